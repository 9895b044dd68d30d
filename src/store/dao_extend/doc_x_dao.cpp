#include "store/dao_extend/doc_x_dao.h"

#include <algorithm>
#include <exception>

#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/tools/string_tools.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "model/services/maps.h"
#include "store/dao_extend/peppol_status_texts.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/action_idao.h"
#include "store/objectdb_dao/journal_idao.h"
#include "store/objectdb_dao/third_party_idao.h"

namespace neska {

namespace {

int64_t docXIndexIn(const Maps::CodeLabels& map, const std::string& name) {
    if (name.empty()) return 0;
    for (size_t i = 0; i < map.size(); ++i) {
        if (map[i].first == name) return static_cast<int64_t>(i);
    }
    return 1;
}

// The company setting of that name, for the journal's booking company when it has one.
std::string docXCompanyKey(const std::string& name, const std::string& bookingCompany) {
    const std::string prefix = StringTools::trim(bookingCompany);
    return prefix.empty() ? "COMPANY_" + name : prefix + "_COMPANY_" + name;
}

bool docXSameMoment(const std::optional<DateTime>& a, const std::optional<DateTime>& b) {
    if (!a || !b) return !a && !b;
    return a->millisecondsSinceEpoch() == b->millisecondsSinceEpoch();
}

// The documents' rules sit below the local data access, so they read the stores themselves: a
// read that cannot run is its error (logged), never "nothing found".
template <typename Store, typename F>
auto docXRead(const char* operation, F&& f) -> decltype(f(Store())) {
    if (!SessionService::isSqlite()) return failure(std::string("DocXDAO.") + operation + ": the object database is not available");
    try {
        auto answer = f(Store());
        if (!answer.ok()) LogService::error(std::string("DocXDAO.") + operation + ": " + answer.error());
        return answer;
    } catch (const std::exception& e) {
        LogService::error(std::string("DocXDAO.") + operation + ": " + e.what());
        return failure(e.what());
    }
}

// The same on the object database, for the tables that have an object store.
template <typename Store, typename F>
auto docXObjectRead(const char* operation, F&& f) -> decltype(f(Store())) {
    try {
        auto answer = f(Store());
        if (!answer.ok()) LogService::error(std::string("DocXDAO.") + operation + ": " + answer.error());
        return answer;
    } catch (const std::exception& e) {
        LogService::error(std::string("DocXDAO.") + operation + ": " + e.what());
        return failure(e.what());
    }
}

}  // namespace

Result<std::optional<Action>> DocXDAO::lastPeppolAction(const Doc& doc) {
    // One rule on both engines: the latest start (an action without one comes last), ties by
    // the highest local id.
    const auto last = [&](const auto& s) -> Result<std::optional<Action>> {
        // A document has few of them: all are read and the rule is applied here, alike on both.
        Result<std::vector<Action>> found =
            s.getListFilterSync({.filters = {{"docJournalId", doc.journalId},
                                             {"docNumber", doc.number},
                                             {"actionTypeId", std::string(Action::kPeppolActionType)},
                                             {"deleted", false}}});
        if (!found.ok()) return failure(found.error());
        const auto later = [](const Action& a, const Action& b) {
            if (a.startDate.has_value() != b.startDate.has_value()) return a.startDate.has_value();
            if (a.startDate && a.startDate->millisecondsSinceEpoch() != b.startDate->millisecondsSinceEpoch())
                return a.startDate->millisecondsSinceEpoch() > b.startDate->millisecondsSinceEpoch();
            return a.id > b.id;
        };
        std::optional<Action> best;
        for (Action& a : found.value())
            if (!best || later(a, *best)) best = std::move(a);
        return best;
    };
    if (!SessionService::isSqlite()) return docXObjectRead<ActionIDAO>("lastPeppolAction", last);
    return docXRead<ActionSDAO>("lastPeppolAction", last);
}

bool DocXDAO::isToSendToPeppolWithoutDate(const Doc& doc) {
    if (doc.journalType != "CI" && doc.journalType != "CC") return false;
    if (!doc.posOperation.empty() || doc.thirdPartyId.empty()) return false;
    const auto byKey = [&](const auto& s) { return s.getByKeySync(doc.thirdPartyId); };
    Result<std::optional<ThirdParty>> third =
        SessionService::isSqlite() ? docXRead<ThirdPartySDAO>("isToSendToPeppolWithoutDate", byKey)
                                   : docXObjectRead<ThirdPartyIDAO>("isToSendToPeppolWithoutDate", byKey);
    if (!third.ok() || !third.value()) return false;
    const ThirdParty& t = *third.value();
    if (!t.peppolEndpointID.empty()) return true;
    return !t.vatCountryCode.empty() && !t.vatNumber.empty();
}

bool DocXDAO::isToSendToPeppol(const Doc& doc) {
    if (!isToSendToPeppolWithoutDate(doc)) return false;
    std::string bookingCompany;
    const auto byKey = [&](const auto& s) { return s.getByKeySync(doc.journalId); };
    if (Result<std::optional<Journal>> journal = SessionService::isSqlite()
                                                     ? docXRead<JournalSDAO>("isToSendToPeppol", byKey)
                                                     : docXObjectRead<JournalIDAO>("isToSendToPeppol", byKey);
        journal.ok() && journal.value()) {
        bookingCompany = journal.value()->bookingCompany;
    }
    const DynValue start = FolderHooks::setting(docXCompanyKey("PEPPOL_START_DATE", bookingCompany));
    if (!start.isDateTime()) return true;
    return doc.date && *doc.date >= start.asDateTime();
}

std::string DocXDAO::updatePeppolStatusFromAction(Doc& doc, const std::optional<Action>& action, bool save) {
    if (!isToSendToPeppolWithoutDate(doc)) return "";
    const bool toSend = isToSendToPeppol(doc);
    std::optional<Action> last = action;
    if (!last) {
        Result<std::optional<Action>> found = lastPeppolAction(doc);
        if (!found.ok()) return found.error();
        last = std::move(found).value();
    }
    std::optional<DateTime> date;
    int64_t technical = 0;
    int64_t business = 0;
    if (last) {
        technical = technicalStatusIndex(last->peppolTechnicalStatus());
        business = businessStatusIndex(last->peppolBusinessStatus());
        date = last->startDate;
    }
    if (toSend == doc.isToSendToPeppol && docXSameMoment(date, doc.dateSentToPeppol) &&
        technical == doc.peppolTechnicalStatus && business == doc.peppolBusinessStatus) {
        return "";
    }
    doc.isToSendToPeppol = toSend;
    doc.dateSentToPeppol = date;
    doc.peppolTechnicalStatus = technical;
    doc.peppolBusinessStatus = business;
    if (!save) return "";
    std::string error = storeHead ? storeHead(doc) : std::string(kNotInstalled);
    if (!error.empty()) LogService::error("DocXDAO.updatePeppolStatusFromAction: " + error);
    return error;
}

int64_t DocXDAO::technicalStatusIndex(const std::string& name) {
    return docXIndexIn(Maps::zaviviOutboundDocumentTechnicalStatus(), name);
}
int64_t DocXDAO::businessStatusIndex(const std::string& name) {
    return docXIndexIn(Maps::zaviviOutboundDocumentBusinessStatus(), name);
}

namespace {

// The indexes of the listed names that the technical table has, in the list's order.
std::vector<int64_t> docXStatusIndexes(const char* key) {
    const DynValue value = FolderHooks::setting(key, true);
    const Maps::CodeLabels map = Maps::zaviviOutboundDocumentTechnicalStatus();
    std::vector<int64_t> out;
    for (const std::string& name : PeppolStatusTexts::entries(value.isString() ? value.asString() : std::string())) {
        for (size_t i = 1; i < map.size(); ++i) {
            if (map[i].first == name) {
                out.push_back(static_cast<int64_t>(i));
                break;
            }
        }
    }
    return out;
}

}  // namespace

bool DocXDAO::canSendToPeppol(const Doc& doc) {
    if (!isToSendToPeppolWithoutDate(doc)) return false;
    Result<std::optional<Action>> last = lastPeppolAction(doc);
    if (!last.ok()) return false;
    if (!last.value()) return true;
    return PeppolStatusTexts::isTechnicalStatusRejected(last.value()->peppolTechnicalStatus());
}

std::vector<int64_t> DocXDAO::getStatusesToCheck() { return docXStatusIndexes("COMPANY_PEPPOL_CHECK_STATUSES"); }

std::vector<int64_t> DocXDAO::getStatusesRejected() { return docXStatusIndexes("COMPANY_PEPPOL_REJECTED_STATUSES"); }

std::vector<int64_t> DocXDAO::getStatusesToResend() {
    std::vector<int64_t> statuses = getStatusesRejected();
    const int64_t notRegistered = technicalStatusIndex("not-registered");
    if (auto it = std::find(statuses.begin(), statuses.end(), notRegistered); it != statuses.end()) statuses.erase(it);
    return statuses;
}

std::vector<int64_t> DocXDAO::getStatusesToSend() { return {0}; }

}  // namespace neska
