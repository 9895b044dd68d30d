#include "logic/services/can.h"

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "model/om_api/action.h"
#include "store/dao_client/access_point_hooks.h"
#include "store/dao_client/action_ldao.h"
#include "store/dao_client/pos_rights_ldao.h"
#include "store/services/right_service.h"

namespace neska {

namespace {

// Whether a sent invoice is still open to change: never sent, or rejected by the access point.
// A history that cannot be read keeps the invoice closed to change rather than guess.
bool peppolAllowsChange(const Doc& doc) {
    Result<std::optional<Action>> last = ActionLDAO::getLastPeppolActionByDocSync(doc);
    if (!last.ok()) {
        LogService::error("Can.docModify: " + last.error());
        return false;
    }
    if (!last.value()) return true;
    return AccessPointHooks::isTechnicalStatusRejected(last.value()->peppolTechnicalStatus());
}

}  // namespace

bool Can::docModify(const Doc& doc) {
    if (!RightService::journalCanModify(doc.journalId)) return false;
    if (doc.journalType == "CI" || doc.journalType == "CC") {
        if (doc.isClosed == 1) return false;
        return peppolAllowsChange(doc);
    }
    if (SessionService::isPos()) return PosRightsLDAO::canAddItem(doc);
    return true;
}

bool Can::docDelete(const Doc& doc) {
    if (!RightService::journalCanDelete(doc.journalId) || !docModify(doc)) return false;
    if (SessionService::isPos()) return doc.isNew;
    return true;
}

bool Can::docModifyPayment(const Doc& doc) {
    if (!RightService::journalCanModify(doc.journalId)) return false;
    if (SessionService::isPos()) return PosRightsLDAO::canModifyPayment(doc);
    return true;
}

}  // namespace neska
