#include "store/dao_client/pos_rights_ldao.h"

#include "base/services/session_service.h"
#include "model/om_api/agent_pos.h"
#include "store/dao_client/journal_ldao.h"

namespace neska {

namespace {

// The type of the document's journal: the stored journal's, else what the document carries
// (a journal read that fails is logged by the read and treated as not found).
std::string journalTypeOf(const Doc& doc) {
    Result<std::optional<Journal>> journal = JournalLDAO::getByJournalIdSync(doc.journalId);
    if (journal.ok() && journal.value()) return journal.value()->type;
    return doc.journalType;
}

}  // namespace

bool PosRightsLDAO::canAddItem(const Doc& doc) {
    const std::shared_ptr<const AgentPos>& agent = SessionService::agentPos();
    if (!agent) return false;
    if (doc.isNew) return true;
    const bool isOwn = doc.agentCode == agent->agentCode;
    const bool salesRight = isOwn ? agent->canModifyHisSales : agent->canModifyAllSales;
    const bool ordersRight = isOwn ? agent->canModifyHisOrders : agent->canModifyAllOrders;
    const std::string type = journalTypeOf(doc);
    // No right is granted on a guess of the type.
    if (type.empty()) return salesRight && ordersRight;
    return type == "CD" ? salesRight : ordersRight;
}

bool PosRightsLDAO::canModifyPayment(const Doc& doc) {
    const std::shared_ptr<const AgentPos>& agent = SessionService::agentPos();
    if (!agent) return false;
    if (doc.isNew) return true;
    return doc.agentCode == agent->agentCode ? agent->canModifyHisPayments : agent->canModifyAllPayments;
}

}  // namespace neska
