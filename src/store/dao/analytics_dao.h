#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/om_api/analytics.h"
#include "store/dao/server_table_engine.h"

namespace neska {

struct ApiParam;
struct ServerTable;

// Server access of the analytic codes (server table "anacode"): what the local same-key check
// and the server delete of a code need.
class AnalyticsDAO {
public:
    // The table's path and names, from the record class.
    static const ServerTable& serverTable();
    // What the engine knows of the table; its local side is installed by the local data access.
    static ServerTableDescriptor<Analytics>& descriptor();

    // The server's codes that match the where text; deleted ones come back as empty codes with
    // only the server id and `deleted` set. Throws DaoException.
    static std::optional<std::vector<Analytics>> getList(const ApiParam& apiParam, const std::string& where = "");
    static std::optional<std::vector<Analytics>> getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                         std::optional<std::string> where);
    // Deletes the code on the server with the session's parameters, before it is deleted locally.
    // Nothing is sent for a code without server id; a code the server no longer has counts as
    // deleted. Throws DaoException.
    static void deleteOne(const Analytics& code);
    // Imports the table's new and changed records (or all of them) into the local database.
    static std::optional<DateTime> importInStore(ImportArgs& args);
    // Posts the records marked for export and writes the server's answers back; none when the
    // table's export failed (recorded on the run).
    static std::optional<std::vector<Analytics>> postList(const ApiParam& apiParam, bool fix,
                                                    std::vector<Analytics> records, Synchronization& sync);
};

}  // namespace neska
