#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/om_api/inventory.h"
#include "store/dao/server_table_engine.h"

namespace neska {

struct ApiParam;
struct ServerTable;

// Server access of the stock positions (server table "stk").
class InventoryDAO {
public:
    // The table's path and names, from the record class.
    static const ServerTable& serverTable();
    // What the engine knows of the table; its local side is installed by the local data access.
    static ServerTableDescriptor<Inventory>& descriptor();

    // The server's records that match the where text; deleted ones come back empty but for the
    // server id and `deleted`. Throws DaoException.
    static std::optional<std::vector<Inventory>> getList(const ApiParam& apiParam, const std::string& where = "");
    static std::optional<std::vector<Inventory>> getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                         std::optional<std::string> where);

    // Imports the table's new and changed records (or all of them) into the local database.
    static std::optional<DateTime> importInStore(ImportArgs& args);
    // Stock travels only from the server to the device: nothing is posted or deleted there.
};

}  // namespace neska
