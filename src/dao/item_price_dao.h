#pragma once

#include <optional>
#include <string>
#include <vector>

#include "om_api/item_price.h"

namespace neska {

struct ApiParam;
struct ServerTable;

// Server access of the prices (server table "price"): what the local deletes and undeletes ask.
class ItemPriceDAO {
public:
    // The table's path and names, from the record class.
    static const ServerTable& serverTable();

    // The server's prices that match the where text; deleted ones come back with only the
    // server id and `deleted` set. Throws DaoException.
    static std::optional<std::vector<ItemPrice>> getList(const ApiParam& apiParam, const std::string& where = "");
    // Deletes the entry on the server with the session's parameters, before it is deleted
    // locally; nothing is sent without a server id. Throws DaoException.
    static void deleteOne(const ItemPrice& record);
};

}  // namespace neska
