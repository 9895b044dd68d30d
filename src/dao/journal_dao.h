#pragma once

#include <optional>
#include <string>
#include <vector>

#include "om_api/journal.h"

namespace neska {

struct ApiParam;
struct ServerTable;

// Server access of the journals (server table "jnl"): what the local deletes and undeletes ask.
class JournalDAO {
public:
    // The table's path and names, from the record class.
    static const ServerTable& serverTable();

    // The server's journals that match the where text; deleted ones come back as empty journals
    // with only the server id and `deleted` set. Throws DaoException.
    static std::optional<std::vector<Journal>> getList(const ApiParam& apiParam, const std::string& where = "");
    // Deletes the journal on the server with the session's parameters, before it is deleted
    // locally; nothing is sent for a journal without server id. Throws DaoException.
    static void deleteOne(const Journal& journal);
};

}  // namespace neska
