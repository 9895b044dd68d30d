/*
 * Builds and saves the form for one cash operation; the form name given at construction decides
 * between opening, closing and other movements. genFormGetControls creates a new document or loads
 * a stored one and keeps it in doc, which genFormSave later needs. Saving works on a separate copy
 * that takes in the typed values, and doc receives that copy only after it was stored. Layout,
 * reading of the controls and storing are left to UiGenDoc, and failures are reported through
 * lastError.
 */
#include "screens/ui_gen/gen_pos/ui_gen_cash_operation.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "base/tools/string_tools.h"
#include "model/om_api/agent_pos.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_payment.h"
#include "model/om_api/journal.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/ui_gen/doc/ui_gen_doc.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/ui_tools.h"
#include "store/dao_client/cash_drawer_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/journal_ldao.h"

namespace neska {

UiGenCashOperation::UiGenCashOperation(std::string formName) : GenListForm(std::move(formName)) {
    formDelete = false;
    formSave = false;
}

Task<std::string> UiGenCashOperation::genFormGetTitle(GenRequest) {
    if (tableName == GenListForms::cashOperationOpen) co_return TS::l("143^Open cash drawer");
    if (tableName == GenListForms::cashOperationClose) co_return TS::l("144^Close cash drawer");
    if (tableName == GenListForms::cashOperationInOut) co_return TS::l("145^Cash in/out");
    co_return TS::l("146^Unknown cash operation");
}

// "FC" opens the drawer and "CL" closes it; every other form name, including an unknown one,
// starts a "DD" movement.
std::string UiGenCashOperation::newOperation() const {
    if (tableName == GenListForms::cashOperationOpen) return "FC";
    if (tableName == GenListForms::cashOperationClose) return "CL";
    return "DD";
}

std::string UiGenCashOperation::formRefusal(const Doc& stored) const {
    const std::string what = " (" + UiGenDoc::logIds(stored) + ")";
    // An empty operation code marks a sale, which none of these forms accepts. Opening and closing
    // demand their own code, while the in/out form takes any code that is not empty: a stored "CL"
    // is refused by the opening form but not by that one.
    if (stored.posOperation.empty()) return "called for an operation of type sale" + what;
    if (tableName == GenListForms::cashOperationOpen && stored.posOperation != "FC")
        return "form CashOpen called for an operation of type " + stored.posOperation + what;
    if (tableName == GenListForms::cashOperationClose && stored.posOperation != "CL")
        return "form CashClose called for an operation of type " + stored.posOperation + what;
    return "";
}

Task<GenControls> UiGenCashOperation::genFormGetControls(GenRequest r) {
    lastError.clear();
    // Sets lastError and builds the error controls in one step; the flag decides whether the
    // message is logged as well.
    const auto fail = [this](std::string message, bool logged) {
        lastError = std::move(message);
        if (logged) LogService::error(lastError);
        return UiTools::genFormError(lastError);
    };
    const bool isNew = r.objectId <= 0;
    if (isNew) {
        const std::shared_ptr<const Journal>& journal = SessionService::journalPos();
        if (!journal) co_return fail(TS::l("147^No journal available for POS"), false);
        const std::shared_ptr<const AgentPos>& agent = SessionService::agentPos();
        // A till without a chosen agent is no obstacle: the document is then created with an empty
        // agent code.
        Result<Doc> made = DocLDAO::createInJournal(*journal, agent ? agent->agentCode : std::string(), newOperation());
        if (!made.ok()) co_return fail(made.error(), true);
        Doc fresh = std::move(made).value();
        if (fresh.posOperation == "CL") {
            // What the drawer should hold, per mode; the counted amounts stay to be typed.
            const auto expected = [] { return CashDrawerLDAO::cashDrawerComputeClosing(); };
            Result<std::vector<DocPayment>> lines =
                r.context.get() ? co_await r.context.background<Result<std::vector<DocPayment>>>(expected) : expected();
            // Failing to compute the expected amounts is only logged, and the closing form still
            // opens without them.
            if (lines.ok()) fresh.setDocPayments(std::move(lines).value());
            else LogService::error(std::string(kControlsPrefix) + "expected amounts: " + lines.error());
        }
        doc = std::make_shared<Doc>(std::move(fresh));
    } else {
        Result<std::optional<Doc>> found = DocLDAO::get(r.objectId);
        if (!found.ok()) co_return fail(kControlsPrefix + found.error(), true);
        if (!found.value()) co_return fail(kControlsPrefix + ("doc id " + std::to_string(r.objectId) + " not found"), true);
        if (std::string refused = formRefusal(*found.value()); !refused.empty()) {
            // Drops any document from an earlier build, so that a save of a stored operation after
            // this refusal stops at its null check.
            doc.reset();
            co_return fail(kControlsPrefix + refused, true);
        }
        doc = std::make_shared<Doc>(std::move(*found.value()));
    }
    // The journal can be chosen only for a new operation; genFormSave enforces the same rule for
    // stored ones.
    co_return UiGenDoc::cashDrawerControls(*doc, {.withJournal = true, .journalReadOnly = !isNew});
}

Task<std::int64_t> UiGenCashOperation::genFormSave(GenRequest r) {
    lastError.clear();
    // Serves the failures that belong in the log. Messages about what was entered, such as a
    // missing journal, set lastError directly and are not logged.
    const auto refuse = [this](std::string message) -> std::int64_t {
        lastError = std::move(message);
        LogService::error(kSavePrefix + lastError);
        return 0;
    };
    const std::string journalId = StringTools::trim(Field::stringGet(r.controls, "journalId"));
    if (journalId.empty()) {
        lastError = "The journal is mandatory";
        co_return 0;
    }
    Doc op;
    if (r.objectId <= 0) {
        // The journal comes from the form and may differ from the session's, so it is checked
        // before a document is created in it.
        if (std::string refused = UiGenDoc::cashDrawerJournalRefusal(journalId); !refused.empty())
            co_return refuse(refused);
        Result<std::optional<Journal>> journal = JournalLDAO::getByJournalIdSync(journalId);
        if (!journal.ok()) co_return refuse(journal.error());
        Result<Doc> fresh = DocLDAO::createInJournal(*journal.value(), "", "");
        if (!fresh.ok()) co_return refuse(fresh.error());
        // A new closing keeps the expected amounts it was shown, as its lines' comments.
        doc = std::make_shared<Doc>(std::move(fresh).value());
        // A copy, so that the typed values do not reach doc before the operation is stored.
        op = *doc;
    } else {
        if (!doc) co_return refuse("doc is null");
        // The stored version is read afresh and edited, rather than the one kept since the form
        // was built.
        Result<std::optional<Doc>> found = DocLDAO::get(r.objectId);
        if (!found.ok()) co_return refuse(found.error());
        if (!found.value()) co_return refuse("Doc id '" + std::to_string(r.objectId) + "' not found");
        op = std::move(*found.value());
        // Guards against saving into another operation than the one the form was built for, as doc
        // may have been replaced since.
        if (op.id != doc->id) co_return refuse("docToSave!.id != doc!.id");
        if (op.posOperation.empty()) co_return refuse("called for an operation of type sale (" + UiGenDoc::logIds(op) + ")");
        if (journalId != op.journalId) {
            lastError = TS::lArgs("152^The journal {0} cannot be changed", {DynValue(op.journalId)});
            co_return 0;
        }
        // The journal may have changed since the operation was stored.
        if (std::string refused = UiGenDoc::cashDrawerJournalRefusal(op.journalId); !refused.empty())
            co_return refuse(refused);
    }
    // What cashDrawerApply objects to is shown through lastError, and nothing has been stored at
    // that point.
    if (std::string refused = UiGenDoc::cashDrawerApply(op, r.controls); !refused.empty()) {
        lastError = std::move(refused);
        co_return 0;
    }
    const std::int64_t saved = UiGenDoc::cashDrawerStore(op, lastError);
    // Assigned into the existing object, so whoever shares doc sees the saved state; after a
    // failed store it stays as it was.
    if (saved > 0) *doc = op;
    co_return saved;
}

}  // namespace neska
