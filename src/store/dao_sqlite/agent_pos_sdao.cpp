#include "store/dao_sqlite/agent_pos_sdao.h"

#include "model/dictionary/tables/dic_agent_pos.h"

namespace neska {

template class BaseSDAO<AgentPos>;

AgentPosSDAO::AgentPosSDAO() : BaseSDAO(std::make_shared<DicAgentPos>(), [] { return AgentPos(); }) {}

Result<std::optional<AgentPos>> AgentPosSDAO::getSameKeyObjectSync(const AgentPos& agent) const {
    // The business id first: it names the agent the record is, the code only which till login.
    const std::pair<const char*, const std::string*> keys[] = {{"[agentPosId]", &agent.agentPosId},
                                                                {"[agentCode]", &agent.agentCode}};
    for (const auto& [column, value] : keys) {
        // An empty id or code is no key: two agents without code are not the same agent.
        if (value->empty()) continue;
        Result<std::optional<SqlRow>> row =
            selectFirst("SELECT * FROM " + quotedTable() + " WHERE [deleted] = 0 AND [id] != ? AND " + column +
                            " = ? LIMIT 1",
                        {agent.id, *value});
        if (!row.ok() || row.value()) return toOptional(row);
    }
    return std::nullopt;
}

SqlListQuery AgentPosSDAO::listQuery(int64_t count, const std::string& search, bool isDeleted, int64_t offset) {
    return {.count = count,
            .filters = {{"deleted", isDeleted}, {"agentCode!=", ""}},
            .listSearchProperties = {"agentCode", "name"},
            .offset = offset,
            .search = search,
            .sortProperties = {SqlSortProperty::asc("displayOrder"), SqlSortProperty::asc("agentCode")}};
}

Result<std::vector<AgentPos>> AgentPosSDAO::getList(int64_t count, const std::string& search, bool isDeleted,
                                                    int64_t offset) const {
    return getListFilterSync(listQuery(count, search, isDeleted, offset));
}

Result<std::vector<AgentPosSDAO::Listed>> AgentPosSDAO::getListed(int64_t count, const std::string& search,
                                                                  bool isDeleted, int64_t offset) const {
    SqlListQuery query = listQuery(count, search, isDeleted, offset);
    query.columns = {"id", "agentCode", "name"};
    // Records with those members alone, read as a whole record reads them: they go no further.
    Result<std::vector<AgentPos>> agents = getListFilterSync(query);
    if (!agents.ok()) return failure(agents.error());
    std::vector<Listed> listed;
    listed.reserve(agents->size());
    for (AgentPos& agent : agents.value()) listed.push_back({agent.id, std::move(agent.agentCode), std::move(agent.name)});
    return listed;
}

}  // namespace neska
