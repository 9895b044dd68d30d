#pragma once

#include <optional>
#include <string>
#include <vector>

#include "om_api/user.h"

namespace neska {

struct ApiParam;
struct ServerTable;

// Server access of the users (server table "user"): what the local deletes and undeletes ask.
class UserDAO {
public:
    // The table's path and names, from the record class.
    static const ServerTable& serverTable();

    // The server's users that match the where text; deleted ones come back as empty users with
    // only the server id and `deleted` set. Throws DaoException.
    static std::optional<std::vector<User>> getList(const ApiParam& apiParam, const std::string& where = "");
    // Deletes the user on the server with the session's parameters, before it is deleted
    // locally; nothing is sent for a user without server id. Throws DaoException.
    static void deleteOne(const User& user);
};

}  // namespace neska
