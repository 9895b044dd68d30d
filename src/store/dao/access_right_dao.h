#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/om_api/access_right.h"
#include "store/dao/server_table_engine.h"

namespace neska {

struct ApiParam;
struct ServerTable;

// Server access of the access rights (server table "rights"): imported only. The server is the
// only source of a cloud folder's rights: nothing is posted and nothing deleted from here.
class AccessRightDAO {
public:
    // The table's path and names, from the record class.
    static const ServerTable& serverTable();
    // What the engine knows of the table; its local side is installed by the local data access.
    static ServerTableDescriptor<AccessRight>& descriptor();

    // The server's records that match the where text; deleted ones come back with only the
    // server id and `deleted` set. Throws DaoException.
    static std::optional<std::vector<AccessRight>> getList(const ApiParam& apiParam, const std::string& where = "");
    static std::optional<std::vector<AccessRight>> getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                   std::optional<std::string> where);

    // Imports the table's new and changed records (or all of them) into the local database.
    static std::optional<DateTime> importInStore(ImportArgs& args);
};

}  // namespace neska
