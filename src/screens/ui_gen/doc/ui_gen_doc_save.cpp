// The document form's save: the controls are read into a copy of the held document, which takes
// them only once the store took them; a started row is saved instead of the document, and the
// save button terminates the document. A refusal leaves the held document as it was.

#include <charconv>
#include <exception>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "screens/ui_gen/doc/ui_gen_doc.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_analytics.h"
#include "screens/ui_gen/field/field_doc.h"
#include "screens/ui_gen/field/field_row.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/third_party_ldao.h"

namespace neska {

namespace {

constexpr const char* kSaveHead = "ERROR: UiGenDocSave.genFormSave - ";

bool docSaveHas(const GenControls& controls, const std::string& fieldName) {
    return Field::getControl(controls, fieldName) != nullptr;
}

// The payment index of a control "pay#i"; none for another name or a number that does not read.
std::optional<std::size_t> docSavePaymentIndex(const std::string& fieldName) {
    static constexpr std::string_view kPay = "pay#";
    if (!StringTools::startsWith(fieldName, kPay)) return std::nullopt;
    const char* first = fieldName.data() + kPay.size();
    const char* last = fieldName.data() + fieldName.size();
    std::size_t index = 0;
    auto [end, ec] = std::from_chars(first, last, index);
    if (ec != std::errc() || end != last) return std::nullopt;
    return index;
}

// The started row's fields go back to empty, so that the next save of the same controls finds
// no row to save again.
void docSaveEmptyRowFields(const GenControls& controls) {
    Field::lookupSet(controls, 0, FieldRow::kItem_id);
    FieldRow::nameSet(controls, "");
    FieldRow::unitPriceSet(controls, 0);
    FieldRow::qtySet(controls, 0);
}

}  // namespace

bool UiGenDoc::hasStartedRow(const GenControls& controls) {
    if (!docSaveHas(controls, "row")) return false;
    // Each reader only for a field the form shows: an absent item control is no started row.
    if (docSaveHas(controls, FieldRow::kItem_id) && FieldRow::item_idGet(controls) != 0) return true;
    if (!FieldRow::nameGet(controls).empty()) return true;
    if (FieldRow::unitPriceGet(controls) != 0.0) return true;
    return FieldRow::qtyGet(controls) != 0.0;
}

std::string UiGenDoc::readControls(Doc& into, GenControls& controls) {
    if (docSaveHas(controls, FieldDoc::kThirdParty_id)) {
        const std::int64_t id = FieldDoc::thirdParty_idGet(controls);
        std::optional<ThirdParty> thirdParty;
        if (id >= 1) {
            Result<std::optional<ThirdParty>> found = ThirdPartyLDAO::get(id);
            if (!found.ok()) return found.error();
            thirdParty = std::move(found).value();
        }
        if (!thirdParty || thirdParty->thirdPartyId != into.thirdPartyId) DocLDAO::changeThirdPartySync(into, thirdParty);
    }
    if (docSaveHas(controls, FieldDoc::kDate)) into.date = FieldDoc::dateGet(controls);
    if (docSaveHas(controls, FieldDoc::kPaymentTerm)) into.paymentTerm = FieldDoc::paymentTermGet(controls);
    if (docSaveHas(controls, FieldDoc::kDueDate)) into.dueDate = FieldDoc::dueDateGet(controls);
    if (docSaveHas(controls, FieldDoc::kAgentCode)) into.agentCode = FieldDoc::agentCodeGet(controls);
    if (docSaveHas(controls, FieldDoc::kCurrencyCode)) into.currencyCode = FieldDoc::currencyCodeGet(controls);
    if (docSaveHas(controls, FieldDoc::kCurrencyRate)) into.currencyRate = FieldDoc::currencyRateGet(controls);
    if (docSaveHas(controls, FieldDoc::kComment)) into.comment = FieldDoc::commentGet(controls);
    if (docSaveHas(controls, FieldDoc::kYourReference)) into.yourReference = FieldDoc::yourReferenceGet(controls);
    if (docSaveHas(controls, FieldAnalytics::fieldNameOf(0))) into.analyticsIds = FieldAnalytics::getList(controls);

    try {
        std::shared_ptr<const Journal> journal = into.journal();
        if (!journal || !journal->isInputPayment || into.docPayments().empty()) return "";
        std::vector<DocPayment>& payments = into.docPayments();
        for (const GenControlPtr& c : controls) {
            if (!c) continue;
            const std::optional<std::size_t> index = docSavePaymentIndex(c->fieldName);
            if (!index) continue;
            if (*index >= payments.size()) {
                LogService::warning("UiGenDocSave: " + c->fieldName + " names no payment of " + logIds(into));
                continue;
            }
            payments[*index].amount = Field::floatGetFromControl(*c);
        }
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

Task<std::int64_t> UiGenDoc::genFormSave(GenRequest r) {
    lastError.clear();
    const std::string id = std::to_string(r.objectId);
    LogService::infoTitle("Btn Save doc " + id + ", fromSaveButton " + (r.fromSaveButton ? "true" : "false"));

    if (r.objectId > 0) {
        Result<std::optional<Doc>> stored = DocLDAO::get(r.objectId);
        if (!stored.ok()) {
            lastError = stored.error();
            co_return 0;
        }
        if (!stored.value()) {
            lastError = std::string(kSaveHead) + "Doc id '" + id + "' not found";
            LogService::error(lastError);
            co_return 0;
        }
        if (!stored.value()->posOperation.empty()) co_return cashDrawerSave(r);
    }
    if (docSaveHas(r.controls, "btnSaveRow")) {
        lastError = TS::l("893^You must save or delete the row before save the document");
        co_return 0;
    }
    if (!doc) {
        lastError = std::string(kSaveHead) + "doc is null";
        co_return 0;
    }
    Doc copy = *doc;
    if (std::string e = DocLDAO::resize(copy); !e.empty()) {
        lastError = e;
        co_return 0;
    }
    if (r.objectId > 0 && r.objectId != copy.id) {
        lastError = std::string(kSaveHead) + "objectId " + id + " does not match doc.id " + std::to_string(copy.id);
        LogService::error(lastError);
        co_return 0;
    }
    if (std::string e = readControls(copy, r.controls); !e.empty()) {
        lastError = e;
        LogService::error(std::string(kSaveHead) + e);
        co_return 0;
    }
    if (!r.context.mounted()) {
        lastError = "context not mounted";
        co_return 0;
    }
    if (hasStartedRow(r.controls)) {
        // The row screen stores the held document with the row: it takes the form's values (in
        // place, since the row editor may hold the same object), and loses them on a refusal.
        const Doc previous = *doc;
        *doc = std::move(copy);
        std::shared_ptr<GenListForm> rows = GenListForm::get(GenListForms::docRow);
        GenRequest rowRequest;
        rowRequest.controls = r.controls;
        rowRequest.context = r.context;
        rowRequest.objectId = 0;
        rowRequest.parentId = doc->id > 0 ? doc->id : 0;
        rowRequest.parentTableName = tableName;
        rowRequest.fromSaveButton = true;
        const std::int64_t rowId = co_await rows->genFormSave(std::move(rowRequest));
        lastError = rows->lastError;
        if (rowId <= 0) {
            if (lastError.empty()) lastError = std::string(kSaveHead) + "the row was not saved";
            if (doc) *doc = previous;
            co_return 0;
        }
        Result<std::optional<DocRow>> row = DocRowLDAO::getSync(rowId);
        if (!row.ok() || !row.value()) {
            lastError = row.ok() ? std::string(kSaveHead) + "row with id " + std::to_string(rowId) + " not found"
                                 : row.error();
            LogService::error(lastError);
            co_return 0;
        }
        // The row is in; the document is not terminated, whatever button saved it, and says so:
        // the editor stays open on it, and the next save terminates it.
        docSaveEmptyRowFields(r.controls);
        LogService::info("UiGenDocSave: row " + std::to_string(rowId) + " saved in document " +
                         std::to_string(row.value()->doc_id));
        if (r.context.mounted()) {
            r.context.toast(TS::l(kRowSavedNotTerminated));
            r.context.rebuild();
        }
        co_return -1;
    }

    // The copy is checked and stored; the held document takes it only when the store did.
    if (r.fromSaveButton) {
        const ReturnActionMessage can = DocLDAO::canTerminateAndSave(copy);
        if (can.result != 1) {
            lastError = can.message;
            co_return 0;
        }
        if (std::string e = DocLDAO::terminateAndSave(copy); !e.empty()) {
            lastError = e;
            co_return 0;
        }
        *doc = std::move(copy);
        const std::int64_t savedId = doc->id;
        LogService::info("UiGenDocSave: terminated " + logIds(*doc));
        doc.reset();
        co_return savedId;
    }
    if (std::string e = DocLDAO::save(copy); !e.empty()) {
        lastError = e;
        co_return 0;
    }
    *doc = std::move(copy);
    const std::int64_t savedId = doc->id;
    co_return savedId;
}

}  // namespace neska
