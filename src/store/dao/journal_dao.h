#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/om_api/journal.h"
#include "store/dao/server_table_engine.h"

namespace neska {

struct ApiParam;
struct ServerTable;

// Server access of the journals (server table "jnl"): the reference member of the server-table
// engine, and what the local deletes and undeletes ask.
class JournalDAO {
public:
    // The table's path and names, from the record class.
    static const ServerTable& serverTable();
    // What the engine knows of the table; its local side is installed by JournalLDAO.
    static ServerTableDescriptor<Journal>& descriptor();

    // The server's journals that match the where text; deleted ones come back as empty journals
    // with only the server id and `deleted` set. Throws DaoException.
    static std::optional<std::vector<Journal>> getList(const ApiParam& apiParam, const std::string& where = "");
    static std::optional<std::vector<Journal>> getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                       std::optional<std::string> where);

    // Imports the table's new and changed journals (or all of them) into the local database.
    static std::optional<DateTime> importInStore(ImportArgs& args);
    // Posts the journals marked for export and writes the server's answers back; none when the
    // table's export failed (recorded on the run).
    static std::optional<std::vector<Journal>> postList(const ApiParam& apiParam, bool fix,
                                                        std::vector<Journal> journals, Synchronization& sync);
    // Deletes the journal on the server with the session's parameters, before it is deleted
    // locally; nothing is sent for a journal without server id. True when the server no longer
    // has it. Throws DaoException.
    static bool deleteOne(const Journal& journal);
};

}  // namespace neska
