#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/agent_pos.h"
#include "store/dao_sqlite/base_sdao.h"

namespace neska {

extern template class BaseSDAO<AgentPos>;

// The point-of-sale agents.
class AgentPosSDAO : public BaseSDAO<AgentPos> {
public:
    AgentPosSDAO();

    // Another not-deleted agent with the same agentPosId, else one with the same agentCode
    // (exact: "AB" is not "ab"); none when neither is taken. An empty id or code matches nothing.
    Result<std::optional<AgentPos>> getSameKeyObjectSync(const AgentPos& agent) const override;

    // The agents with that deleted flag and a code, by display order then code; the search text
    // is looked for in the code and the name. Agents without a code are left out by the query
    // itself, so a page holds count agents whenever that many qualify (count 0: all).
    Result<std::vector<AgentPos>> getList(int64_t count, const std::string& search, bool isDeleted,
                                          int64_t offset) const;
};

}  // namespace neska
