#pragma once

#include <optional>
#include <string>
#include <vector>

#include "om_api/action.h"

namespace neska {

struct ApiParam;
struct ServerTable;

// Server access of the follow-up actions (server table "hist").
class ActionDAO {
public:
    // The table's path and names, from the record class.
    static const ServerTable& serverTable();

    // The server's records that match the where text. Throws DaoException.
    static std::optional<std::vector<Action>> getList(const ApiParam& apiParam, const std::string& where = "");
    // Deletes the action on the server with the session's parameters, before it is deleted
    // locally; nothing is sent for an action without server id. Throws DaoException.
    static void deleteOne(const Action& action);
};

}  // namespace neska
