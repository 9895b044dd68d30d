#pragma once

#include <optional>
#include <string>
#include <vector>

#include "om_api/action_type.h"

namespace neska {

struct ApiParam;
struct ServerTable;

// Server access of the action types (server table "histtype").
class ActionTypeDAO {
public:
    // The table's path and names, from the record class.
    static const ServerTable& serverTable();

    // The server's records that match the where text. Throws DaoException.
    static std::optional<std::vector<ActionType>> getList(const ApiParam& apiParam, const std::string& where = "");
};

}  // namespace neska
