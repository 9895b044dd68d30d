// The entry into the document editor: the form title, which loads the document to edit, and the
// form's controls. The editor's full controls (rows, analytics by level, the payment form) come
// with the editor itself; this form holds the fields that save reads back.

#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "dao_client/doc_ldao.h"
#include "dao_client/journal_ldao.h"
#include "dao_client/lookup_codes/payment_mode_ldao.h"
#include "om_api/doc.h"
#include "om_api/journal.h"
#include "om_api/third_party.h"
#include "services/base/log_service.h"
#include "services/base/session_service.h"
#include "services/base/translation_service.h"
#include "ui_gen/doc/ui_gen_doc.h"
#include "ui_gen/field/field.h"
#include "ui_gen/field/field_analytics.h"
#include "ui_gen/field/field_doc.h"
#include "ui_gen/gen_list_forms.h"

namespace neska {

namespace {

// The third-party list that serves the journal's documents ("ThirdParty" without journal).
std::string docFormThirdPartyTable(const Doc& doc) {
    // A journal that cannot be read does not stop the form: the error is logged and the list falls
    // back to the one for no journal.
    try {
        std::shared_ptr<const Journal> journal = doc.journal();
        return JournalLDAO::getTableName(journal.get());
    } catch (const std::exception& e) {
        LogService::error("UiGenDoc.genFormGetControls(" + UiGenDoc::logIds(doc) + "): " + e.what());
    }
    return JournalLDAO::getTableName(nullptr);
}

}  // namespace

// Reads the document afresh on each call with an id and puts it in doc, where genFormGetControls
// finds it. An error is returned as the title text itself.
Task<std::string> UiGenDoc::genFormGetTitle(GenRequest r) {
    if (r.objectId >= 1) {
        Result<std::optional<Doc>> found = DocLDAO::get(r.objectId);
        if (!found.ok()) {
            // Dropped on failure, so that the document edited before does not stay behind under a
            // title that reports an error.
            doc.reset();
            LogService::error(tableName + ".genFormGetTitle: " + found.error());
            co_return found.error();
        }
        if (!found.value()) {
            doc.reset();
            co_return "Doc id " + std::to_string(r.objectId) + " not found";
        }
        doc = std::make_shared<Doc>(std::move(*found.value()));
        // Tested before the log line and the general title: a filled posOperation marks a
        // cash-drawer operation, and genFormGetControls chooses its form by the same test.
        if (!doc->posOperation.empty()) co_return cashDrawerTitle(doc->posOperation);
        LogService::infoTitle("Modify document " + logIds(*doc));
        co_return TS::l("851^Modify document");
    }
    co_return !doc || doc->isNew ? TS::l("850^Add document") : TS::l("851^Modify document");
}

// Returns "" with doc set, or the reason with doc left as it was. Callers may dereference doc only
// after "".
std::string UiGenDoc::loadFormDoc(std::int64_t objectId) {
    if (objectId > 0) {
        // Keeps the object already in the editor along with its unsaved changes. After the title
        // has loaded document 42, the form's call for 42 ends here without a second read.
        if (doc && doc->id == objectId) return "";
        Result<std::optional<Doc>> found = DocLDAO::get(objectId);
        if (!found.ok()) return found.error();
        if (!found.value()) return "Doc id " + std::to_string(objectId) + " not found";
        doc = std::make_shared<Doc>(std::move(*found.value()));
        return "";
    }
    // A new document of the header's journal; one begun and not terminated is taken up again.
    if (doc && doc->isNew && doc->journalId == journalId) return "";
    // Comes after the test for a document already begun; from here on a journal is needed to
    // create one.
    if (journalId.empty()) return TS::l(kNoJournal);
    Result<std::optional<Journal>> journal = JournalLDAO::getByJournalId(journalId);
    if (!journal.ok()) return journal.error();
    if (!journal.value()) return TS::lArgs("1395^Journal '{0}' not found", {DynValue(journalId)});
    Result<Doc> made = DocLDAO::createInJournal(*journal.value(), "", "");
    if (!made.ok()) return made.error();
    // isNew is what lets the next call take this document up again and what makes the title read
    // "Add document".
    made->isNew = true;
    made->isEditing = true;
    doc = std::make_shared<Doc>(std::move(made).value());
    return "";
}

GenControls UiGenDoc::documentControls(const Doc& d) {
    GenControls controls;
    controls.push_back(Field::textTitle(DocLDAO::getJnlNumber(d) + " - " + d.thirdPartyName, {.fieldName = "docHeader"}));
    // The document stores the third party's id as text, while the control also takes the local
    // number. It is 0 when no third party is set, when none is found, or when reading it throws;
    // the last case is logged and the form still opens.
    const std::int64_t thirdPartyLocalId = [&]() -> std::int64_t {
        if (d.thirdPartyId.empty()) return 0;
        std::shared_ptr<const ThirdParty> tp;
        try {
            tp = d.thirdParty();
        } catch (const std::exception& e) {
            LogService::error("UiGenDoc.genFormGetControls(" + logIds(d) + "): " + e.what());
        }
        return tp ? tp->id : 0;
    }();
    controls.push_back(FieldDoc::thirdParty_idControl(d, docFormThirdPartyTable(d), thirdPartyLocalId));
    controls.push_back(FieldDoc::dateControl(d.date));
    controls.push_back(FieldDoc::paymentTermControl(d.paymentTerm));
    controls.push_back(FieldDoc::dueDateControl(d.dueDate));
    controls.push_back(FieldDoc::agentCodeControl(d.agentCode));
    controls.push_back(FieldDoc::currencyCodeControl(d.currencyCode));
    controls.push_back(FieldDoc::currencyRateControl(d.currencyRate));
    controls.push_back(FieldDoc::comment(d.comment));
    controls.push_back(FieldDoc::yourReferenceControl(d.yourReference));
    FieldAnalytics::controls(controls, "D", d.analyticsIds);

    // Payment fields appear just for journals with isInputPayment. They are named by position in
    // docPayments: two payments give "pay#0" and "pay#1", so the order of the payments links a
    // field to its line. A mode whose name cannot be read shows its code as the caption.
    bool inputPayment = false;
    try {
        std::shared_ptr<const Journal> journal = d.journal();
        inputPayment = journal && journal->isInputPayment;
        if (inputPayment) {
            const std::vector<DocPayment>& payments = d.docPayments();
            for (std::size_t i = 0; i < payments.size(); ++i) {
                Result<std::string> name = PaymentModeLDAO::getName(payments[i].paymentModeCode);
                controls.push_back(Field::floatControl("pay#" + std::to_string(i),
                                                       name.ok() ? name.value() : payments[i].paymentModeCode,
                                                       payments[i].amount));
            }
        }
    } catch (const std::exception& e) {
        // An error in the journal or the payments adds a message at this point; the fields above
        // stay, and the row list and the save button still follow.
        controls.push_back(getErrorControls(e.what()).front());
    }
    // The row list is looked up by the document's id, so a document without one gets no list.
    if (d.id > 0) controls.push_back(GenControl::list(GenListForms::docRow, d.id));
    controls.push_back(GenControl::buttonSave());
    return controls;
}

// The order matters: the DBF refusal comes before anything is loaded or created, so doc is
// untouched by it. A loading error goes both into lastError and onto the form.
Task<GenControls> UiGenDoc::genFormGetControls(GenRequest r) {
    // Clears what an earlier call left, so that a refusal from before is not taken for one of this
    // form.
    lastError.clear();
    if (SessionService::isDbDbf())
        co_return getErrorControls(TS::l("New documents cannot be added in a folder bridged to DBF files."));
    if (std::string error = loadFormDoc(r.objectId); !error.empty()) {
        lastError = error;
        co_return getErrorControls(error);
    }
    // loadFormDoc returned "", so doc is not null here.
    if (!doc->posOperation.empty()) co_return cashDrawerControls(*doc);
    co_return documentControls(*doc);
}

}  // namespace neska
