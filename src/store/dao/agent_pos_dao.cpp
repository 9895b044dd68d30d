/*
 * Gives the AgentPos records their access to the server through the generic table engine: reading,
 * importing, posting and deleting. All of these go through one descriptor, which supplies the
 * table's names and creates the dictionary when the engine asks for it.
 */
#include "store/dao/agent_pos_dao.h"

#include "model/dictionary/tables/dic_agent_pos.h"
#include "store/dao/base_dao.h"
#include "store/dao/server_table_import.h"
#include "store/dao/server_table_post.h"

namespace neska {

const ServerTable& AgentPosDAO::serverTable() {
    // The plural is given by hand, as AnalyticsDAO does for its own noun; without it an "s" would
    // be added to the name.
    static const ServerTable table = ServerTable::of(AgentPos::recordSchema(), "agentPos");
    return table;
}

ServerTableDescriptor<AgentPos>& AgentPosDAO::descriptor() {
    // hasServerDelete keeps its default here, unlike in the tables whose deletions travel as
    // posted records: this class has a deleteOne() that asks the server directly.
    static ServerTableDescriptor<AgentPos> d = [] {
        ServerTableDescriptor<AgentPos> x;
        x.table = &AgentPosDAO::serverTable;
        x.newDictionary = [] { return std::unique_ptr<DicTable>(new DicAgentPos()); };
        return x;
    }();
    return d;
}

std::optional<std::vector<AgentPos>> AgentPosDAO::getList(const ApiParam& apiParam, const std::string& where) {
    return ServerTableEngine<AgentPos>::getList(descriptor(), apiParam, std::nullopt, where);
}

std::optional<std::vector<AgentPos>> AgentPosDAO::getList(const ApiParam& apiParam, std::optional<int64_t> ctVersion,
                                                          std::optional<std::string> where) {
    return ServerTableEngine<AgentPos>::getList(descriptor(), apiParam, ctVersion, std::move(where));
}

std::optional<DateTime> AgentPosDAO::importInStore(ImportArgs& args) {
    return ServerTableEngine<AgentPos>::importInStore(descriptor(), args);
}

std::optional<std::vector<AgentPos>> AgentPosDAO::postList(const ApiParam& apiParam, bool fix,
                                                           std::vector<AgentPos> records, Synchronization& sync) {
    // The list is taken by value and moved on, so a caller that moves its own list in pays for no
    // copy of the records.
    return ServerTableEngine<AgentPos>::postList(descriptor(), apiParam, fix, std::move(records), sync);
}

bool AgentPosDAO::deleteOne(const AgentPos& agent) {
    return ServerTableEngine<AgentPos>::deleteOne(descriptor(), agent);
}

}  // namespace neska
