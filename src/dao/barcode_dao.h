#pragma once

#include <optional>
#include <string>
#include <vector>

#include "om_api/barcode.h"

namespace neska {

struct ApiParam;
struct ServerTable;

// Server access of the barcodes (server table "barcode"): the table, its lists and its delete.
class BarcodeDAO {
public:
    // The table's path and names, from the record class.
    static const ServerTable& serverTable();

    // The server's barcodes that match the where text. Throws DaoException.
    static std::optional<std::vector<Barcode>> getList(const ApiParam& apiParam, const std::string& where = "");
    // Deletes the barcode on the server with the session's parameters, nothing is sent without a server id. Throws DaoException.
    static void deleteOne(const Barcode& record);
};

}  // namespace neska
