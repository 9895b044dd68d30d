#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/om_api/action.h"
#include "store/dao/server_table_engine.h"

namespace neska {

struct ApiParam;
struct ServerTable;

// Server access of the follow-up actions (server table "hist").
class ActionDAO {
public:
    // The table's path and names, from the record class.
    static const ServerTable& serverTable();
    // What the engine knows of the table; its local side is installed by the local data access.
    static ServerTableDescriptor<Action>& descriptor();

    // The server's records that match the where text; deleted ones come back as empty records
    // with only the server id and `deleted` set. Throws DaoException.
    static std::optional<std::vector<Action>> getList(const ApiParam& apiParam, const std::string& where = "");
    static std::optional<std::vector<Action>> getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                    std::optional<std::string> where);

    // Imports the table's new and changed records (or all of them) into the local database.
    static std::optional<DateTime> importInStore(ImportArgs& args);
    // Posts the records marked for export and writes the server's answers back; none when the
    // table's export failed (recorded on the run).
    static std::optional<std::vector<Action>> postList(const ApiParam& apiParam, bool fix, std::vector<Action> records,
                                                     Synchronization& sync);
    // Deletes the record on the server with the session's parameters, before it is deleted
    // locally; nothing is sent for one without server id. True when the server no longer has it.
    // Throws DaoException.
    static bool deleteOne(const Action& action);
};

}  // namespace neska
