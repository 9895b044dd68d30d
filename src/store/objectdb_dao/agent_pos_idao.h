#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/agent_pos.h"
#include "store/dao_sqlite/agent_pos_sdao.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<AgentPos>;

// The point-of-sale agents of the folder in the object database: the twin of AgentPosSDAO,
// found by agentPosId through its index. The password is stored as the server exchanges it.
class AgentPosIDAO : public BaseIDAO<AgentPos> {
public:
    AgentPosIDAO();

    // Another not-deleted agent with the same agentPosId, else one with the same agentCode
    // (exact: "AB" is not "ab"); an empty id or code matches nothing.
    Result<std::optional<AgentPos>> getSameKeyObjectSync(const AgentPos& agent) const override;

    // The agents with that deleted flag and a code, by display order then code; the search text
    // is looked for in the code and the name (count 0: all).
    Result<std::vector<AgentPos>> getList(int64_t count, const std::string& search, bool isDeleted,
                                          int64_t offset) const;
    // What the till's list shows of the same agents (see AgentPosSDAO::Listed), from the whole
    // records: the object database reads a record whole.
    Result<std::vector<AgentPosSDAO::Listed>> getListed(int64_t count, const std::string& search, bool isDeleted,
                                                        int64_t offset) const;
};

}  // namespace neska
