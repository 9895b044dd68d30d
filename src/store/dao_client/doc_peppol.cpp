/*
 * Gives the Peppol status of a document for display, and brings stored Peppol fields up to date
 * when the Peppol start date moves. The display status is derived from the document's last Peppol
 * action, or from its reminderLevel on the receiving side. A date change runs in phases: find the
 * journals concerned, read all affected documents, sort them, then recompute each one and save
 * those whose Peppol fields really changed.
 */
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "model/om_api/journal.h"
#include "store/dao_client/action_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_extend/doc_x_dao.h"
#include "store/dao_extend/peppol_status_texts.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/doc_sdao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/doc_idao.h"

namespace neska {

namespace {

constexpr size_t kDocPeppolJournalsPerQuery = 500;

struct DocPeppolOps : TableLDAO<DocPeppolOps, Doc, DocSDAO, DocIDAO> {
    static constexpr const char* kClassName = "DocLDAO";
};

// Two missing dates are the same moment, while one missing date differs from any date.
bool docPeppolSameMoment(const std::optional<DateTime>& a, const std::optional<DateTime>& b) {
    if (!a || !b) return !a && !b;
    return a->millisecondsSinceEpoch() == b->millisecondsSinceEpoch();
}

// These four fields alone decide whether a recomputed document is saved, so a further field set by
// the recomputation must be added here to be stored on its own account.
bool docPeppolSameFields(const Doc& a, const Doc& b) {
    return a.isToSendToPeppol == b.isToSendToPeppol && docPeppolSameMoment(a.dateSentToPeppol, b.dateSentToPeppol) &&
           a.peppolTechnicalStatus == b.peppolTechnicalStatus && a.peppolBusinessStatus == b.peppolBusinessStatus;
}

}  // namespace

// A document without a Peppol action gets a complete "not sent" view, not an error.
Result<DocLDAO::PeppolStatusView> DocLDAO::getPeppolStatus(const Doc& doc) {
    Result<std::optional<Action>> last = ActionLDAO::getLastPeppolActionByDocSync(doc);
    if (!last.ok()) return failure(last.error());
    if (!last.value()) return PeppolStatusView{TS::l("848^not sent"), "blue", "", "", "grey"};
    const Action& action = *last.value();
    PeppolStatusView view;
    view.technicalText = PeppolStatusTexts::technicalText(action.subject);
    view.technicalColour = PeppolStatusTexts::technicalColour(action.subject);
    // The raw body is handed out as a reason only for a rejected status; for others the field
    // keeps its default.
    if (PeppolStatusTexts::isTechnicalStatusRejected(action.subject))
        view.rejectionReason = action.bodyInRawText.value_or("");
    const std::string business = action.peppolBusinessStatus();
    view.businessText = PeppolStatusTexts::businessText(business);
    view.businessColour = PeppolStatusTexts::businessColour(business);
    return view;
}

std::pair<std::string, std::string> DocLDAO::getReceivePeppolStatus(const Doc& doc) {
    return PeppolStatusTexts::inbound(doc.reminderLevel.value_or(0));
}

// Answers "" or the first error. An unchanged date or the lack of a matching journal ends the work
// before any document is read.
std::string DocLDAO::updatePeppolStatusAfterChangePeppolStartDate(const std::optional<DateTime>& oldDate,
                                                                  const std::optional<DateTime>& newDate) {
    if (docPeppolSameMoment(oldDate, newDate)) return "";
    Result<std::vector<Journal>> journals = JournalLDAO::getJournalsOfTypesSync({"CI", "CC"});
    if (!journals.ok()) return journals.error();
    std::vector<DynValue> journalIds;
    for (const Journal& j : journals.value())
        if (!j.isSubscription) journalIds.emplace_back(j.journalId);
    if (journalIds.empty()) return "";

    // Earlier: documents between the two that were not to be sent may now be; later: those that
    // were may no longer be. A null date bounds nothing.
    const bool earlier = !newDate || (oldDate && *newDate < *oldDate);
    // Moving from 1 March to 1 February selects February's documents not marked for sending;
    // moving back selects the same days but the marked ones. The lower bound is included, the
    // upper one is not. If the old date is null and a new one is set, all marked documents before
    // the new date are selected.
    const std::optional<DateTime>& from = earlier ? newDate : oldDate;
    const std::optional<DateTime>& to = earlier ? oldDate : newDate;
    // The journals go in slices, so that a folder with very many never passes the engine's
    // bound-variable limit; the slices' documents are then put in date order together.
    std::vector<Doc> docs;
    // With 1200 journals the slices start at 0, 500 and 1000, the last holding 200.
    for (size_t first = 0; first < journalIds.size(); first += kDocPeppolJournalsPerQuery) {
        const size_t last = std::min(journalIds.size(), first + kDocPeppolJournalsPerQuery);
        SqlFilterMap filters = {
            {"journalId", SqlFilterValue(std::vector<DynValue>(journalIds.begin() + static_cast<std::ptrdiff_t>(first),
                                                               journalIds.begin() + static_cast<std::ptrdiff_t>(last)))},
            {"deleted", false},
            {"isToSendToPeppol", !earlier}};
        if (from) filters.set("date>=", *from);
        if (to) filters.set("date<", *to);
        Result<std::vector<Doc>> slice = DocPeppolOps::list(
            "updatePeppolStatusAfterChangePeppolStartDate", [&](const auto& s) { return s.getListFilterSync({.filters = filters}); });
        // All slices are read before the first document is changed, so a failed read leaves every
        // document untouched.
        if (!slice.ok()) {
            LogService::error("DocLDAO.updatePeppolStatusAfterChangePeppolStartDate: " + slice.error());
            return slice.error();
        }
        for (Doc& d : slice.value()) docs.push_back(std::move(d));
    }
    std::stable_sort(docs.begin(), docs.end(), [](const Doc& a, const Doc& b) {
        // Undated documents sort first, and the id settles equal moments, which keeps the order
        // the same from run to run.
        const auto at = [](const Doc& d) { return d.date ? d.date->millisecondsSinceEpoch() : INT64_MIN; };
        return at(a) != at(b) ? at(a) < at(b) : a.id < b.id;
    });
    std::string firstError;
    for (Doc& doc : docs) {
        // The update below works on the document in place, so the old values must be copied first
        // to be compared.
        const Doc before = doc;
        std::string error = DocXDAO::updatePeppolStatusFromAction(doc, std::nullopt, false);
        if (error.empty() && !docPeppolSameFields(before, doc)) {
            error = justSaveSync(doc);
            // Reached only after a successful save, so a run that stores nothing sets no update
            // mark.
            if (error.empty()) error = setUpdated(true);
        }
        // A failing document does not stop the others; documents saved before or after it stay
        // saved, and only the first error is reported.
        if (!error.empty() && firstError.empty()) firstError = error;
    }
    return firstError;
}

}  // namespace neska
