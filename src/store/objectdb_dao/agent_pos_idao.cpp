#include "store/objectdb_dao/agent_pos_idao.h"

#include <memory>
#include <utility>

#include "model/dictionary/tables/dic_agent_pos.h"

namespace neska {

template class BaseIDAO<AgentPos>;

AgentPosIDAO::AgentPosIDAO() : BaseIDAO(std::make_shared<DicAgentPos>()) {}

Result<std::optional<AgentPos>> AgentPosIDAO::getSameKeyObjectSync(const AgentPos& agent) const {
    // The business id first: it names the agent the record is, the code only which till login.
    for (const auto& [field, value] : {std::pair<const char*, const std::string*>{"agentPosId", &agent.agentPosId},
                                       std::pair<const char*, const std::string*>{"agentCode", &agent.agentCode}}) {
        if (value->empty()) continue;
        Result<std::optional<AgentPos>> found = firstOf(
            "getSameKeyObject", {.count = 1, .filters = {{field, *value}, {"deleted", false}}}, {otherThan(agent.id)});
        if (!found.ok() || found.value()) return found;
    }
    return std::nullopt;
}

Result<std::vector<AgentPos>> AgentPosIDAO::getList(int64_t count, const std::string& search, bool isDeleted,
                                                    int64_t offset) const {
    return getListFilterSync({.count = count,
                              .filters = {{"deleted", isDeleted}, {"agentCode!=", ""}},
                              .listSearchProperties = {"agentCode", "name"},
                              .offset = offset,
                              .search = search,
                              .sortProperties = {SqlSortProperty::asc("displayOrder"), SqlSortProperty::asc("agentCode")}});
}

Result<std::vector<AgentPosSDAO::Listed>> AgentPosIDAO::getListed(int64_t count, const std::string& search,
                                                                  bool isDeleted, int64_t offset) const {
    Result<std::vector<AgentPos>> agents = getList(count, search, isDeleted, offset);
    if (!agents.ok()) return failure(agents.error());
    std::vector<AgentPosSDAO::Listed> listed;
    listed.reserve(agents->size());
    for (AgentPos& agent : agents.value()) listed.push_back({agent.id, std::move(agent.agentCode), std::move(agent.name)});
    return listed;
}

}  // namespace neska
