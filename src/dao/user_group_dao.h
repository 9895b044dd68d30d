#pragma once

#include <optional>
#include <string>
#include <vector>

#include "om_api/user_group.h"

namespace neska {

struct ApiParam;
struct ServerTable;

// Server access of the user groups (server table "ugroup"): what the local deletes and
// undeletes ask.
class UserGroupDAO {
public:
    // The table's path and names, from the record class.
    static const ServerTable& serverTable();

    // The server's groups that match the where text; deleted ones come back as empty groups with
    // only the server id and `deleted` set. Throws DaoException.
    static std::optional<std::vector<UserGroup>> getList(const ApiParam& apiParam, const std::string& where = "");
    // Deletes the group on the server with the session's parameters, before it is deleted
    // locally; nothing is sent for a group without server id. Throws DaoException.
    static void deleteOne(const UserGroup& group);
};

}  // namespace neska
