#pragma once

#include <optional>
#include <string>
#include <vector>

#include "om_api/doc.h"

namespace neska {

struct ApiParam;
struct ServerTable;

// Server access of the document heads (server table "dochead"): what a local restore asks.
class DocDAO {
public:
    // The table's path and names, from the record class.
    static const ServerTable& serverTable();

    // The server's document heads that match the where text. Throws DaoException.
    static std::optional<std::vector<Doc>> getList(const ApiParam& apiParam, const std::string& where = "");
};

}  // namespace neska
