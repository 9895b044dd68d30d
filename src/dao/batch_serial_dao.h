#pragma once

#include <optional>
#include <string>
#include <vector>

#include "om_api/batch_serial.h"

namespace neska {

struct ApiParam;
struct ServerTable;

// Server access of the numbers (server table "lotser"): what the local same-key check and the
// server delete need.
class BatchSerialDAO {
public:
    // The table's path and names, from the record class.
    static const ServerTable& serverTable();

    // The server's numbers that match the where text. Throws DaoException.
    static std::optional<std::vector<BatchSerial>> getList(const ApiParam& apiParam, const std::string& where = "");
    // Deletes the batch or serial number on the server with the session's parameters, before it is deleted
    // locally; nothing is sent without a server id. Throws DaoException.
    static void deleteOne(const BatchSerial& record);
};

}  // namespace neska
