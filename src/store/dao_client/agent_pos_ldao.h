#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/agent_pos.h"
#include "store/dao_sqlite/agent_pos_sdao.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

// What AgentPosLDAO::getList selects (count 0: all).
struct AgentPosListOptions {
    int64_t count = 0;
    std::string filter{};  // looked for in the code and the name
    bool isDeleted = false;
    int64_t offset = 0;
};

// The point-of-sale agents. The password is stored as given and is in no text form: an agent
// is named by its id and code only.
//
// Reads answer a Result (a read that cannot run is its error, never "no agent"); saves and
// deletes answer "" or the message, the store's error included.
class AgentPosLDAO {
public:
    // A new unsaved agent with a fresh sysUId and agentPosId.
    static Result<AgentPos> create();

    static Result<std::optional<AgentPos>> get(int64_t id);
    static Result<std::optional<AgentPos>> getSync(int64_t id);
    static Result<std::optional<AgentPos>> getByExternalId(int64_t externalIntId);
    // The local agent that an imported one must overwrite: by server id, then by agentPosId.
    static Result<std::optional<AgentPos>> getLocalObject(const AgentPos& imported);

    [[nodiscard]] static std::string justSaveSync(AgentPos& agent);
    [[nodiscard]] static std::string justSaveAllSync(std::vector<AgentPos>& agents);
    // The rights check, then agentPosId, the code and the name.
    [[nodiscard]] static std::string canSave(const AgentPos& agent);
    [[nodiscard]] static std::string save(AgentPos& agent, bool callCanSave = true, bool isToSynchronize = true);

    // Another not-deleted agent with the same agentPosId, else with the same code.
    static Result<std::optional<AgentPos>> getSameKeyObject(const AgentPos& agent);
    // Soft delete, first on the server when it has the agent; a deleted agent is undeleted.
    // Documents that name the agent do not stop it.
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string delete_(AgentPos& agent);
    [[nodiscard]] static std::string cloudDelete(const AgentPos& agent);
    [[nodiscard]] static std::string undelete(AgentPos& agent);
    [[nodiscard]] static std::string canRecreateOnCloud(const AgentPos& agent);

    static Result<int64_t> countAll();
    static Result<int64_t> countToSynchronize();
    static Result<std::vector<AgentPos>> getToSynchronize();
    static Result<int64_t> getLastExternalIntId();
    static Result<std::vector<int64_t>> getExternalIds();
    // By agentPosId (count 0: all).
    static Result<std::vector<AgentPos>> getListFilter(int64_t count, const SqlFilterMap& filters, int64_t offset = 0);
    static Result<int64_t> getCountFilter(const SqlFilterMap& filters);

    // The agents with a code, by display order then code.
    static Result<std::vector<AgentPos>> getList(const AgentPosListOptions& options = {});
    // The same agents as the till's list shows them: id, code and name, read without the rest of
    // their records.
    using Listed = AgentPosSDAO::Listed;
    static Result<std::vector<Listed>> getListed(const AgentPosListOptions& options = {});
    // Code and name of every live agent with a code, in list order; a code met again keeps its
    // first place and takes the later agent's name.
    static Result<std::vector<std::pair<std::string, std::string>>> getMap();
    // What a printed text calls the agent of this code: its name, or the code itself when no
    // agent has the code or the agent's name is blank ("" for no code).
    static Result<std::string> nameOrCode(const std::string& agentCode);
};

}  // namespace neska
