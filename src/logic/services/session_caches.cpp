/*
 * Reads the journals and the point-of-sale agents through their DAOs on first use and keeps them
 * in one holder per thread that all the functions share. The map and the id list are built from
 * the journal list, so whichever is asked first does the read and the filtering by rights. A list
 * is stored only once it is complete: after a failure its slot stays unset and the next call reads
 * again. Nothing here notices a change of user or rights, so a kept list holds until it is
 * cleared.
 */
#include "logic/services/session_caches.h"

#include <optional>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "model/om_api/user.h"
#include "store/dao_client/agent_pos_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/services/right_service.h"

namespace neska {

namespace {

// An unset optional means not read yet; a set but empty vector is a valid answer that is not read
// again.
struct SessionLists {
    std::optional<std::vector<Journal>> journals;
    std::optional<std::vector<AgentPos>> agents;
};

// Thread-local, so no lock is needed, but clearing on one thread leaves the lists of the others as
// they are.
SessionLists& lists() {
    thread_local SessionLists l;
    return l;
}

// {"A", "B"} gives "A, B"; an empty list gives "".
std::string joinCodes(const std::vector<std::string>& codes) {
    std::string out;
    for (const std::string& code : codes) {
        if (!out.empty()) out += ", ";
        out += code;
    }
    return out;
}

void warnNoJournalOpen(const std::vector<std::string>& removed) {
    const std::optional<User>& user = SessionService::user();
    const std::string who = user ? user->toString() : std::string();
    const std::vector<std::string>& groups = SessionService::groupList();
    std::string belonging;
    // The message puts {1} straight after {0}, so this part brings its own commas: groups G1 and
    // G2 add ", belonging to the user group(s) G1, G2,". Without groups it stays empty and the
    // sentence still reads on.
    if (!groups.empty())
        belonging = TS::l("2787^, belonging to the user group(s)") + " " + joinCodes(groups) + ",";
    LogService::warning(TS::lArgs("2788^The user {0}{1} has no access to the journals {2}",
                                  {who, belonging, joinCodes(removed)}));
}

}  // namespace

Result<std::vector<Journal>> SessionCaches::listJournals() {
    SessionLists& l = lists();
    if (l.journals) return *l.journals;
    Result<std::vector<Journal>> found = JournalLDAO::getJournalsOfTypesSync({"CD", "CO", "KT"});
    if (!found.ok()) return failure(found.error());
    std::vector<Journal> journals = std::move(found).value();
    if (journals.empty()) {
        LogService::warning(TS::l("2786^No journal of type customer order or customer delivery"));
        l.journals = std::move(journals);
        return *l.journals;
    }
    std::vector<Journal> kept;
    std::vector<std::string> removed;
    // Not const, so that a kept journal can be moved out; a refused one is not moved and its id is
    // still there to read.
    for (Journal& journal : journals) {
        // canAdd answers with a text, and the empty one means allowed.
        if (RightService::canAdd("J." + journal.journalId).empty())
            kept.push_back(std::move(journal));
        else
            removed.push_back(journal.journalId);
    }
    // Warns only when the rights removed every journal: with three found and two refused, the
    // third is kept and nothing is logged.
    if (kept.empty()) warnNoJournalOpen(removed);
    l.journals = std::move(kept);
    return *l.journals;
}

Result<std::vector<std::pair<std::string, std::string>>> SessionCaches::mapJournals() {
    Result<std::vector<Journal>> journals = listJournals();
    if (!journals.ok()) return failure(journals.error());
    std::vector<std::pair<std::string, std::string>> out{{"", ""}};
    for (const Journal& journal : journals.value()) out.emplace_back(journal.journalId, journal.name);
    return out;
}

Result<std::vector<std::string>> SessionCaches::journalIds() {
    Result<std::vector<Journal>> journals = listJournals();
    if (!journals.ok()) return failure(journals.error());
    std::vector<std::string> out;
    for (const Journal& journal : journals.value()) out.push_back(journal.journalId);
    return out;
}

Result<std::vector<AgentPos>> SessionCaches::listAgentPos() {
    SessionLists& l = lists();
    if (l.agents) return *l.agents;
    Result<std::vector<AgentPos>> found = AgentPosLDAO::getList();
    if (!found.ok()) return failure(found.error());
    std::vector<AgentPos> agents = std::move(found).value();
    // The lookup is set up at the first agent without a name, so a list with all its names never
    // needs it.
    std::optional<LookupCodeLDAO> names;
    for (AgentPos& agent : agents) {
        if (!agent.name.empty()) continue;
        if (!names) names.emplace("AGENT", false);
        Result<std::string> name = names->getAlpha(agent.agentCode, 1);
        // A failed lookup gives up the whole list, though agents named earlier in the loop may
        // already be stored; the next call starts from a new read.
        if (!name.ok()) return failure(name.error());
        agent.name = name.value().empty() ? agent.agentCode : name.value();
        LogService::info("Update agent " + agent.agentCode + " name = " + agent.name);
        // The name is derived: the list stays usable when it cannot be stored back.
        if (std::string error = AgentPosLDAO::justSaveSync(agent); !error.empty())
            LogService::error("SessionCaches.listAgentPos: " + error);
    }
    l.agents = std::move(agents);
    return *l.agents;
}

std::string SessionCaches::getAgentName(const std::string& agentCode) {
    const SessionLists& l = lists();
    if (!l.agents) return agentCode;
    for (const AgentPos& agent : *l.agents)
        if (agent.agentCode == agentCode) return agent.name;
    return agentCode;
}

bool SessionCaches::hasJournals() { return lists().journals.has_value(); }
bool SessionCaches::hasAgents() { return lists().agents.has_value(); }

void SessionCaches::clearJournals() { lists().journals.reset(); }

void SessionCaches::clear() {
    lists().journals.reset();
    lists().agents.reset();
}

}  // namespace neska
