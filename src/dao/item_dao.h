#pragma once

#include <optional>
#include <string>
#include <vector>

#include "om_api/item.h"

namespace neska {

struct ApiParam;
struct ServerTable;

// Server access of the items (server table "art"): what the local same-key check and the
// server delete need.
class ItemDAO {
public:
    // The table's path and names, from the record class.
    static const ServerTable& serverTable();

    // The server's items that match the where text. Throws DaoException.
    static std::optional<std::vector<Item>> getList(const ApiParam& apiParam, const std::string& where = "");
    // Deletes the item on the server with the session's parameters, before it is deleted
    // locally; nothing is sent without a server id. Throws DaoException.
    static void deleteOne(const Item& record);
};

}  // namespace neska
