/*
 * Builds the preview panel of one document as a flat list of controls, with the parts appending to
 * the same list one after the other. genPreviewGetControls loads the document and then takes one
 * of two paths: an empty posOperation gives the full panel with rows, totals and attachments, a
 * filled one gives the header and the payments. The order of the calls is therefore the order of
 * the controls. Failures end as text in the panel or as a log entry, so the caller still receives
 * a list. computeMaxLines turns the window's height into the line count of the rows grid.
 */
#include "screens/ui_gen/doc/ui_gen_doc_preview.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "base/services/date_tools.h"
#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "screens/simple_form_generator/page_primitives.h"
#include "screens/ui_gen/doc/ui_gen_doc.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/ui_tools.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/services/sqlite_service.h"

namespace neska {

namespace {

constexpr ArgbColor kComposeRed = 0xFFF44336;

// Narrow below 1200 logical pixels; without a window the panel is drawn wide.
bool composeIsWide() {
    const std::optional<ScreenMetrics> screen = currentScreenMetrics();
    return !screen || screen->width >= 1200;
}

}  // namespace

// A negative objectId gives an empty list before the database is touched. When selectAction is
// set, the select, edit and delete buttons are left out and the action is handed to the output and
// flow buttons instead.
GenControls UiGenDocPreview::genPreviewGetControls(bool isSelect, std::int64_t objectId,
                                                   std::optional<DocSelectAction> selectAction) {
    LogService::debugPrint("UiGenDocPreview.genPreviewGetControls objectId: " + std::to_string(objectId));
    GenControls controls;
    if (objectId < 0) return controls;
    // The head, its rows, totals, payments and attachments are read from one snapshot.
    SqliteService::ReadScope reads;
    Result<std::optional<Doc>> loaded = DocLDAO::get(objectId);
    if (!loaded.ok() || !loaded.value()) {
        // A failed read and an absent document show the same line in the panel. The read's own
        // error is added to the log entry alone, so the log is where the two cases can be told
        // apart.
        const std::string line = "ERROR genListPreview: the document id " + std::to_string(objectId) + " does not exist";
        LogService::error(loaded.ok() ? line : line + ": " + loaded.error());
        controls.push_back(GenControl::text(line));
        return controls;
    }
    // doc refers into loaded, which must stay alive and unchanged until the last part is added. A
    // callback that runs after this method returns has to copy what it needs from doc.
    const Doc& doc = *loaded.value();
    const bool wide = composeIsWide();
    try {
        if (!selectAction) addButtonSelectEditDelete(controls, doc, isSelect, wide);
        addDbfImportButton(controls, doc);
        addHeader(controls, doc);
        // Payments are reached differently on the two paths: addTotals calls addPayments itself
        // for an ordinary document, so a second call in this branch would show the table twice.
        if (doc.posOperation.empty()) {
            addPeppolButtons(controls, doc);
            addRows(controls, doc);
            addTotals(controls, doc);
            // The next step and the linked documents feed the flow buttons alone. A failed read is
            // logged and replaced by an empty text or by false, and the rest of the panel is still
            // built.
            Result<std::string> transform = DocLDAO::getTextTransformTo(doc);
            if (!transform.ok())
                LogService::error("UiGenDocPreview: the next step of " + UiGenDoc::logIds(doc) +
                                  " could not be read: " + transform.error());
            Result<std::vector<std::int64_t>> linked = DocLDAO::getLinkedDocuments(doc, true);
            if (!linked.ok())
                LogService::error("UiGenDocPreview: the linked documents of " + UiGenDoc::logIds(doc) +
                                  " could not be read: " + linked.error());
            addButtonOutput(controls, doc, wide, selectAction);
            addButtonFlow(controls, doc, wide, selectAction, transform.ok() ? transform.value() : std::string(),
                          linked.ok() && !linked.value().empty());
            addAttachments(controls, doc);
        } else {
            addPayments(controls, doc);
        }
    } catch (const std::exception& e) {
        // A fault of one part must not take the page down: the panel shows it.
        LogService::error("UiGenDocPreview.genPreviewGetControls " + UiGenDoc::logIds(doc) + ": " + e.what());
        // Controls added before the exception stay in the list, so the error appears below the
        // parts that succeeded.
        for (GenControlPtr& c : UiTools::genFormError(e.what())) controls.push_back(std::move(c));
    }
    return controls;
}

void UiGenDocPreview::addHeader(GenControls& controls, const Doc& doc) {
    std::shared_ptr<const Journal> journal = doc.journal();
    Field::beginRow(controls);
    // A document whose number is still 0 is identified by its database id: journal "INV" with id
    // 57 reads "INV # 57", and with number 12 it reads "INV 12".
    const std::string title =
        doc.journalId + " " + (doc.number == 0 ? "# " + std::to_string(doc.id) : std::to_string(doc.number));
    GenControlPtr titleText = Field::textTitle(title);
    titleText->isSmall = true;
    controls.push_back(std::move(titleText));
    std::string journalName;
    // The first entry of names wins when it is filled, otherwise the journal's plain name is used.
    // Without a journal the text is an empty pair of parentheses.
    if (journal) journalName = !journal->names.empty() && !journal->names.front().empty() ? journal->names.front() : journal->name;
    GenControlPtr name = Field::textControl("(" + journalName + ")", {.textStyle = TextStyle{.fontSize = 14}});
    name->isSmall = true;
    controls.push_back(std::move(name));
    Field::finishRow(controls, {.label = "header"});

    if (!doc.synchronizeError.empty())
        for (GenControlPtr& c : Field::iconText("refresh", doc.synchronizeError,
                                                {.color = kComposeRed,
                                                 .textStyle = TextStyle{.color = kComposeRed, .fontSize = 12}}))
            controls.push_back(std::move(c));

    UiTools::Rows table{{TS::l("85^Date"), DateTools::ddMMyyyyHHmm(doc.date)}};
    if (doc.dueDate) table.push_back({TS::l("86^Due date"), DateTools::ddMMyyyy(doc.dueDate)});
    if (!doc.agentCode.empty()) {
        // When the lookup fails, the bare agent code is shown, so the row does not disappear.
        Result<std::string> agent = LookupCodeLDAO("AGENT").getAlpha(doc.agentCode, 1);
        table.push_back({TS::l("148^Agent"), agent.ok() ? agent.value() : doc.agentCode});
    }
    // A document with a posOperation shows its operation and cash amount in place of the third
    // party. If the amount cannot be computed, the error text takes its cell.
    if (!doc.posOperation.empty()) {
        Result<std::string> operation = DocLDAO::getPosOperationText(doc);
        table.push_back({TS::l("870^Operation"), operation.ok() ? operation.value() : doc.posOperation});
        Result<double> cash = DocLDAO::amountCash(doc);
        table.push_back({TS::l("281^Amount"), cash.ok() ? NumericTools::formatFixed(cash.value(), 2) : cash.error()});
    } else if (!doc.thirdPartyId.empty()) {
        table.push_back({JournalLDAO::getThirdPartyLabel(journal.get()), doc.thirdPartyName});
        std::shared_ptr<const ThirdParty> third = doc.thirdParty();
        // The label cell is blank when the VAT country is known and carries the warning when it is
        // not. Without a VAT number there is no row, and so no warning either.
        if (third && !third->vatNumber.empty())
            table.push_back({third->vatCountryCode.empty() ? TS::l("3022^No VAT country !!") : std::string(),
                             third->vatCountryCode + " " + third->vatNumber});
    }
    if (doc.posOperation.empty() && !doc.yourReference.empty())
        table.push_back({TS::l("87^Reference"), doc.yourReference});
    if (doc.comment && !doc.comment->empty()) table.push_back({TS::l("151^Comment"), *doc.comment});
    for (GenControlPtr& c : UiTools::arrayToNeskaSheet(table, {.countTitle = 0, .isLeftAligned = {true, true}}))
        controls.push_back(std::move(c));
}

int UiGenDocPreview::computeMaxLines(double screenHeight, double rowHeight) {
    // Between 501 and 529 pixels the division gave 0, which showed the titles alone.
    constexpr int kLeast = 3;
    // Written as negated comparisons so that a NaN also falls into this branch. A height of 0,
    // which addRows passes when there is no window, ends here too.
    if (!(screenHeight > 500) || !(rowHeight > 0)) return kLeast;
    // 500 pixels are kept for the rest of the page: a height of 800 with rows of 25 gives 300 / 25
    // = 12 lines. The cap at one million keeps the conversion to int in range when rowHeight is
    // tiny.
    const double lines = std::min((screenHeight - 500) / rowHeight, 1e6);
    return std::max(kLeast, static_cast<int>(lines));
}

}  // namespace neska
