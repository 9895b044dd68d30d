#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/lookup_code.h"
#include "store/dao/server_table_engine.h"

namespace neska {

struct ApiParam;
struct ServerTable;

// Server access of the lookup-table definitions (server table "codes"). A new table is created
// on the server at once, so that table ids stay unique across the folder's devices; tables are
// never deleted on the server.
class LookupTableDAO {
public:
    // The table's path and names, from the record class.
    static const ServerTable& serverTable();
    // What the engine knows of the table; its local side is installed by the local data access.
    static ServerTableDescriptor<LookupTable>& descriptor();

    // The server's tables that match the where text (by change-tracking version when ctVersion > 0);
    // deleted ones come back as empty tables with only the server id and `deleted` set.
    // Throws DaoException.
    static std::optional<std::vector<LookupTable>> getList(const ApiParam& apiParam, const std::string& where = "",
                                                           int64_t ctVersion = 0);
    // Posts the table's JSON object with the session's parameters; the server id it was given
    // (0: the server did not create it). The table itself is not changed. Throws DaoException.
    static int64_t insertOne(const LookupTable& table);
    // Imports the table's new and changed records (or all of them) into the local database.
    static std::optional<DateTime> importInStore(ImportArgs& args);
    // Posts the records marked for export and writes the server's answers back; none when the
    // table's export failed (recorded on the run).
    static std::optional<std::vector<LookupTable>> postList(const ApiParam& apiParam, bool fix,
                                                    std::vector<LookupTable> records, Synchronization& sync);
};

}  // namespace neska
