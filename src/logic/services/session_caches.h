#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/agent_pos.h"
#include "model/om_api/journal.h"

namespace neska {

// The session's lists that need the folder's data: the journals open to the user for customer
// orders, deliveries and stock transfers, and the point-of-sale agents. Each is read on first use
// and kept until clear() (CacheService::clear reaches it). Per thread, like the other caches.
class SessionCaches {
public:
    // The journals of types "CD", "CO" and "KT" (by display order) in which the user may add. An
    // empty answer is kept like any other, its warning written once. A failed read is its error
    // and is not kept.
    static Result<std::vector<Journal>> listJournals();
    // The empty code first (mapped to ""), then code to name in list order.
    static Result<std::vector<std::pair<std::string, std::string>>> mapJournals();
    static Result<std::vector<std::string>> journalIds();

    // The live agents with a code, by display order; an agent without a name takes the
    // description of its code in lookup table "AGENT", else its code, and is stored back.
    static Result<std::vector<AgentPos>> listAgentPos();
    // The name of the first listed agent of that code; the code itself before the list is read
    // or when no agent has it.
    static std::string getAgentName(const std::string& agentCode);

    static bool hasJournals();
    static bool hasAgents();
    static void clear();
    // Drops the journals alone (a journal was saved or deleted).
    static void clearJournals();
};

}  // namespace neska
