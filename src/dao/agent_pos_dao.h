#pragma once

#include <optional>
#include <string>
#include <vector>

#include "om_api/agent_pos.h"

namespace neska {

struct ApiParam;
struct ServerTable;

// Server access of the point-of-sale agents (server table "agentpos"): what the local deletes
// and undeletes ask.
class AgentPosDAO {
public:
    // The table's path and names, from the record class.
    static const ServerTable& serverTable();

    // The server's agents that match the where text. Throws DaoException.
    static std::optional<std::vector<AgentPos>> getList(const ApiParam& apiParam, const std::string& where = "");
    // Deletes the agent on the server with the session's parameters, before it is deleted
    // locally. Throws DaoException.
    static void deleteOne(const AgentPos& agent);
};

}  // namespace neska
