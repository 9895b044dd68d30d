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

    // What the till's list of agents shows of each: the agents of getList, in its order, read
    // without the rest of their records (a wide row, most of it flags the list never shows).
    struct Listed {
        int64_t id = 0;
        std::string agentCode;
        std::string name;
        bool operator==(const Listed&) const = default;
    };
    Result<std::vector<Listed>> getListed(int64_t count, const std::string& search, bool isDeleted,
                                          int64_t offset) const;

private:
    static SqlListQuery listQuery(int64_t count, const std::string& search, bool isDeleted, int64_t offset);
};

}  // namespace neska
