/*
 * Puts the operations on agents behind a class of static functions, most of which hand their
 * arguments straight to AgentPosOps. That struct supplies what is particular to agents (key
 * lookup, required fields, messages, undelete, the server calls) and takes the rest from the
 * TableLDAO template. Errors travel back as values: a failed Result or a non-empty message ends
 * the operation at that step. The code-to-name lookups at the end are built on one another:
 * nameOrCode searches the list of getMap, which condenses the rows of getListed. They keep nothing
 * between calls, so each lookup reads the store again.
 */
#include "store/dao_client/agent_pos_ldao.h"

#include <unordered_map>

#include "base/tools/string_tools.h"
#include "store/dao/agent_pos_dao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/agent_pos_sdao.h"
#include "store/objectdb_dao/agent_pos_idao.h"

namespace neska {

namespace {

// The struct passes itself as the first template argument, so the base can reach these static
// functions by name at compile time, without virtual calls. Renaming one or changing its signature
// can therefore break code in the template.
struct AgentPosOps : TableLDAO<AgentPosOps, AgentPos, AgentPosSDAO, AgentPosIDAO> {
    static constexpr const char* kClassName = "AgentPosLDAO";
    static constexpr const char* kCollection = "agentPos";

    // Matches on agentPosId alone; a local agent that shares just the code is not found here.
    static Result<std::optional<AgentPos>> getLocalByKey(const AgentPos& imported) {
        return read("getLocalObject", [&](const auto& s) { return s.getByKeySync(imported.agentPosId); });
    }
    static std::vector<SqlSortProperty> fixedSort() { return {BaseLDAO::sqlSortAsc("agentPosId")}; }
    // The first failing check decides the message, so a user without the right learns nothing
    // about the fields. The checks refuse zero-length texts only: a name made of blanks passes,
    // and nameOrCode then answers with the code.
    static std::string canSave(const AgentPos& agent) {
        if (std::string m = RightService::canSaveObj(agent); !m.empty()) return m;
        // The text form leaves the password out, so the message may name the record.
        if (agent.agentPosId.empty()) return "AgentPosLDAO.save(" + agent.toString() + "): agentPosId is empty";
        if (agent.agentCode.empty()) return TS::l("1431^Agent Code is required");
        if (agent.name.empty()) return TS::l("1432^Name is required");
        return "";
    }
    // The message names the key the other agent holds: its id when that is the same, else the code.
    static std::string sameKeyMessage(const AgentPos& agent, const AgentPos& other) {
        // With agent id A1 and code 7, another agent with id A1 and code 9 gives "internal id =
        // A1", while one with id B2 and code 7 gives "7".
        const std::string key = other.agentPosId == agent.agentPosId
                                    ? TS::lArgs("1373^internal id = {0}", {agent.agentPosId})
                                    : agent.agentCode;
        return TS::lArgs("1434^Another agentPos with the same key '{0}' already exists", {key});
    }
    // Both checks run before the record is touched, so a refusal leaves the agent as it was. On
    // success the agent is no longer marked deleted and has been saved.
    static std::string undelete(AgentPos& agent) {
        // A key that cannot be checked is not taken for free.
        Result<std::optional<AgentPos>> other = getSameKeyObject(agent);
        // This test must come before value() is read: a failed lookup holds no answer about the
        // key.
        if (!other.ok()) return other.error();
        if (other.value()) return sameKeyMessage(agent, *other.value());
        if (std::string m = canRecreateOnCloud(agent); !m.empty()) return m;
        // The flag is cleared first because saveRecord receives this same object. If the save
        // fails it is set again, so the caller's copy does not show as live an agent whose
        // undelete failed.
        agent.deleted = false;
        std::string result = saveRecord(agent, true, true);
        if (!result.empty()) agent.deleted = true;
        return result;
    }
    static std::optional<std::vector<AgentPos>> serverGetList(const std::string& where) {
        return AgentPosDAO::getList(SessionService::apiParam(), where);
    }
    // The text returned by the first call is the input of the second, so the line for the id comes
    // before the one for the code.
    static std::string sameKeyLines(const std::string& text, const AgentPos& local, const AgentPos& server) {
        std::string out = AttachmentLDAO::_add(text, local.agentPosId, server.agentPosId, "agentPosId/agentposid");
        return AttachmentLDAO::_add(out, local.agentCode, server.agentCode, "agentCode/agent");
    }
    // The server has no name column: this is empty for a record it sent.
    static std::string serverName(const AgentPos& server) { return server.name; }
    static std::string sameKeyOnServerMessage(const std::string& inner) {
        return TS::lArgs("1433^Another agentPos with the same key already exists on the server.\n{0}", {inner});
    }
    static void serverDeleteOne(const AgentPos& agent) { AgentPosDAO::deleteOne(agent); }
};

}  // namespace

Result<AgentPos> AgentPosLDAO::create() {
    Result<AgentPos> made = AgentPosOps::createBase();
    if (!made.ok()) return made;
    Result<std::string> id = AgentPosOps::drawId();
    // Without an id the new agent is dropped and the error returned, so no caller receives one
    // with a missing key.
    if (!id.ok()) return failure(id.error());
    made->agentPosId = std::move(id).value();
    return made;
}

Result<std::optional<AgentPos>> AgentPosLDAO::get(int64_t id) { return AgentPosOps::get(id); }
Result<std::optional<AgentPos>> AgentPosLDAO::getSync(int64_t id) { return AgentPosOps::getSync(id); }
Result<std::optional<AgentPos>> AgentPosLDAO::getByExternalId(int64_t externalIntId) {
    return AgentPosOps::getByExternalId(externalIntId);
}
Result<std::optional<AgentPos>> AgentPosLDAO::getLocalObject(const AgentPos& imported) {
    return AgentPosOps::getLocalObject(imported);
}

std::string AgentPosLDAO::justSaveSync(AgentPos& agent) { return AgentPosOps::justSaveSync(agent); }
std::string AgentPosLDAO::justSaveAllSync(std::vector<AgentPos>& agents) { return AgentPosOps::justSaveAllSync(agents); }
std::string AgentPosLDAO::canSave(const AgentPos& agent) { return AgentPosOps::canSave(agent); }
std::string AgentPosLDAO::save(AgentPos& agent, bool callCanSave, bool isToSynchronize) {
    return AgentPosOps::save(agent, callCanSave, isToSynchronize);
}

Result<std::optional<AgentPos>> AgentPosLDAO::getSameKeyObject(const AgentPos& agent) {
    return AgentPosOps::getSameKeyObject(agent);
}
std::string AgentPosLDAO::delete_(AgentPos& agent) { return AgentPosOps::delete_(agent); }
std::string AgentPosLDAO::cloudDelete(const AgentPos& agent) { return AgentPosOps::cloudDelete(agent); }
std::string AgentPosLDAO::undelete(AgentPos& agent) { return AgentPosOps::undelete(agent); }
std::string AgentPosLDAO::canRecreateOnCloud(const AgentPos& agent) { return AgentPosOps::canRecreateOnCloud(agent); }

Result<int64_t> AgentPosLDAO::countAll() { return AgentPosOps::countAll(); }
Result<int64_t> AgentPosLDAO::countToSynchronize() { return AgentPosOps::countToSynchronize(); }
Result<std::vector<AgentPos>> AgentPosLDAO::getToSynchronize() { return AgentPosOps::getToSynchronize(); }
Result<int64_t> AgentPosLDAO::getLastExternalIntId() { return AgentPosOps::getLastExternalIntId(); }
Result<std::vector<int64_t>> AgentPosLDAO::getExternalIds() { return AgentPosOps::getExternalIds(); }

Result<std::vector<AgentPos>> AgentPosLDAO::getListFilter(int64_t count, const SqlFilterMap& filters, int64_t offset) {
    return AgentPosOps::getListFilter(count, filters, offset);
}
Result<int64_t> AgentPosLDAO::getCountFilter(const SqlFilterMap& filters) {
    return AgentPosOps::getCountFilter(filters);
}

Result<std::vector<AgentPos>> AgentPosLDAO::getList(const AgentPosListOptions& options) {
    return AgentPosOps::list("getList", [&](const auto& s) {
        return s.getList(options.count, options.filter, options.isDeleted, options.offset);
    });
}

Result<std::vector<AgentPosLDAO::Listed>> AgentPosLDAO::getListed(const AgentPosListOptions& options) {
    // The row type is named explicitly because these rows are Listed, not full AgentPos records.
    return AgentPosOps::guarded<std::vector<Listed>>("getListed", [&](const auto& s) {
        return s.getListed(options.count, options.filter, options.isDeleted, options.offset);
    });
}

// The vector keeps the list order while placeOf remembers the index of each code in it. Rows (7,
// Ann), (9, Bob), (7, Cy) give (7, Cy), (9, Bob).
Result<std::vector<std::pair<std::string, std::string>>> AgentPosLDAO::getMap() {
    Result<std::vector<Listed>> agents = getListed();
    if (!agents.ok()) return failure(agents.error());
    std::vector<std::pair<std::string, std::string>> out;
    std::unordered_map<std::string, size_t> placeOf;
    for (Listed& agent : agents.value()) {
        // out.size() is the index the new pair is about to take, so the insertion into placeOf and
        // the append below must stay together. The key is copied here, which leaves agentCode
        // intact to be moved into the pair.
        auto [at, isNew] = placeOf.try_emplace(agent.agentCode, out.size());
        if (isNew)
            out.emplace_back(std::move(agent.agentCode), std::move(agent.name));
        else
            out[at->second].second = std::move(agent.name);
    }
    return out;
}

// Reads the whole list for a single code; for many codes, call getMap once and search its result.
// An unknown code is a normal answer, whereas a failed read comes back as an error.
Result<std::string> AgentPosLDAO::nameOrCode(const std::string& agentCode) {
    if (agentCode.empty()) return std::string();
    Result<std::vector<std::pair<std::string, std::string>>> agents = getMap();
    if (!agents.ok()) return failure(agents.error());
    // Trimming serves the blank test only: a name " Ann " is returned with its spaces, and a name
    // of spaces alone gives the code.
    for (const auto& [code, name] : agents.value())
        if (code == agentCode) return StringTools::trim(name).empty() ? agentCode : name;
    return agentCode;
}

}  // namespace neska
