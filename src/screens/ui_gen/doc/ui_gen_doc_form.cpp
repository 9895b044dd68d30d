// The entry into the document editor: the form title, which loads the document to edit, and the
// editor's header: title row, third party, the pop-up header form with its summary line, the
// reference, and the pay, save or undelete buttons. Rows and totals are in
// ui_gen_doc_form_rows.cpp, the cash-drawer form in ui_gen_doc_form_cash_drawer.cpp.

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_codes/currency_ldao.h"
#include "model/om_client/currency.h"
#include "model/om_api/agent_pos.h"
#include "store/dao_client/lookup_codes/vat_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "base/services/date_tools.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings/settings_company.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "screens/ui_gen/doc/ui_gen_doc.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_analytics.h"
#include "screens/ui_gen/field/field_doc.h"
#include "screens/ui_gen/field/field_row.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/ui_tools.h"

namespace neska {

namespace {

constexpr const char* kPopupForm = "popupForm";

// The answer of a handler that has nothing to wait for.
Task<std::string> docFormReady(std::string text) { co_return text; }

std::shared_ptr<const Journal> docFormJournal(const Doc& doc) {
    try {
        return doc.journal();
    } catch (const std::exception& e) {
        LogService::error("UiGenDocForm: journal of " + UiGenDoc::logIds(doc) + ": " + e.what());
    }
    return nullptr;
}

// The third-party list that serves the journal's documents ("ThirdParty" without journal).
std::string docFormThirdPartyTable(const Doc& doc) {
    const std::shared_ptr<const Journal> journal = docFormJournal(doc);
    return JournalLDAO::getTableName(journal.get());
}

std::string docFormSetting(const std::string& key) {
    try {
        const DynValue v = Settings::get(key, true);
        return v.isString() ? v.asString() : StringTools::dynamicToString(v);
    } catch (const std::exception& e) {
        LogService::error("UiGenDocForm: setting " + key + ": " + e.what());
    }
    return "";
}

std::int64_t docFormNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string docFormTitle(const Doc& doc, std::int64_t objectId) {
    if (objectId != 0) return DocLDAO::getJnlNumber(doc) + " - " + DateTools::ddMMyy(doc.date);
    return TS::lArgs("852^Add in {0}", {DynValue(doc.journalId)});
}

}  // namespace

UiGenDoc::EditorBusy::EditorBusy(std::shared_ptr<Editor> editor) : editor_(std::move(editor)) {
    if (editor_ && !editor_->busy) {
        editor_->busy = true;
        acquired_ = true;
    }
}

UiGenDoc::EditorBusy::~EditorBusy() {
    if (acquired_) editor_->busy = false;
}

std::string UiGenDoc::patched(const std::shared_ptr<Editor>& editor, const GenControls& controls,
                              const std::string& focus) {
    editor->live = controls;
    editor->pending = true;
    // The field to focus first: the page takes it at the build that the fetch brings.
    return (focus.empty() ? std::string() : "{CMD:FOCUS=" + focus + "}") + "{CMD:REFRESH_ALL}";
}

int UiGenDoc::findControl(const GenControls& controls, const std::string& fieldName) {
    for (int i = static_cast<int>(controls.size()) - 1; i >= 0; --i)
        if (controls[static_cast<std::size_t>(i)] && controls[static_cast<std::size_t>(i)]->fieldName == fieldName)
            return i;
    return -1;
}

Task<std::string> UiGenDoc::genFormGetTitle(GenRequest r) {
    if (r.objectId >= 1) {
        Result<std::optional<Doc>> found = DocLDAO::get(r.objectId);
        if (!found.ok()) {
            doc.reset();
            LogService::error(tableName + ".genFormGetTitle: " + found.error());
            co_return found.error();
        }
        if (!found.value()) {
            doc.reset();
            co_return "Doc id " + std::to_string(r.objectId) + " not found";
        }
        // A new page on this document starts from the store, not from an earlier page's list.
        if (editor_) editor_->pending = false;
        if (!doc || doc->id != r.objectId) doc = std::make_shared<Doc>(std::move(*found.value()));
        if (!doc->posOperation.empty()) co_return cashDrawerTitle(doc->posOperation);
        LogService::infoTitle("Modify document " + logIds(*doc));
        co_return TS::l("851^Modify document");
    }
    co_return !doc || doc->isNew ? TS::l("850^Add document") : TS::l("851^Modify document");
}

void UiGenDoc::getDocument(std::int64_t objectId, const std::optional<GenControls>& searchControls) {
    if (objectId > 0) {
        if (doc && doc->id == objectId) return;
        Result<std::optional<Doc>> found = DocLDAO::get(objectId);
        if (!found.ok()) {
            doc.reset();
            lastError = found.error();
            return;
        }
        if (!found.value()) {
            doc.reset();
            lastError = "ERROR genFormGetControls: Doc id " + std::to_string(objectId) + " not found";
            return;
        }
        doc = std::make_shared<Doc>(std::move(*found.value()));
        return;
    }
    // The held stored document opens again as it is, unsaved changes included.
    if (doc && doc->id > 0) {
        Result<std::optional<Doc>> stored = DocLDAO::get(doc->id);
        if (stored.ok() && stored.value() && !stored.value()->deleted) return;
    }
    // The journal chosen in the list's header; the screen keeps it when no header came along.
    std::string journalCode;
    if (searchControls && !searchControls->empty()) journalCode = StringTools::trim(headerJournalId(*searchControls));
    if (journalCode.empty()) journalCode = journalId;
    if (journalCode.empty()) {
        lastError = TS::l("853^You must select a journal first in the previous form");
        return;
    }
    Result<std::optional<Journal>> journal = JournalLDAO::getByJournalId(journalCode);
    if (!journal.ok()) {
        lastError = journal.error();
        return;
    }
    if (!journal.value()) {
        lastError = "ERROR genFormGetControls: JournalId '" + journalCode + "' not found";
        return;
    }
    const std::shared_ptr<const AgentPos>& agent = SessionService::agentPos();
    Result<Doc> made = DocLDAO::createSale(*journal.value(), agent ? agent->agentCode : std::string(), std::nullopt,
                                           false);
    if (!made.ok()) {
        lastError = made.error();
        return;
    }
    if (journal.value()->type == "CI") {
        Result<std::optional<DateTime>> due = DocLDAO::computeDueDate(made->date, "");
        if (due.ok()) made->dueDate = due.value();
        else LogService::error("UiGenDocForm._getDocument: " + due.error());
    }
    doc = std::make_shared<Doc>(std::move(made).value());
}

GenControls UiGenDoc::formGetControls(std::int64_t objectId, const std::optional<GenControls>& searchControls) {
    lastError.clear();
    if (SessionService::isDbDbf()) {
        lastError = TS::l(kDbfRefusal);
        return UiTools::genFormError(lastError);
    }
    getDocument(objectId, searchControls);
    if (!doc) {
        LogService::error("UiGenDoc.genFormGetControls: " + lastError);
        return UiTools::genFormError(lastError);
    }
    // The page fetches again after a handler patched the list: it takes that list.
    if (editor_ && editor_->pending && editor_->docId == doc->id) {
        editor_->pending = false;
        return editor_->live;
    }
    auto editor = std::make_shared<Editor>();
    editor->docId = doc->id;
    editor_ = editor;

    GenControls controls;
    Field::beginRow(controls);
    controls.push_back(GenControl::text(docFormTitle(*doc, objectId),
                                        {.textStyle = TextStyle{.fontWeight = 700}}));
    controls.back()->isSmall = true;
    std::string journalName;
    if (const std::shared_ptr<const Journal> journal = docFormJournal(*doc))
        journalName = journal->names.empty() ? journal->name : journal->names.front();
    controls.push_back(GenControl::text(DateTools::HHmm(doc->date) + " (" + journalName + ")",
                                        {.textStyle = TextStyle{.fontSize = 12}}));
    controls.back()->isSmall = true;
    Field::finishRow(controls);

    if (doc->posOperation.empty()) mainFormControls(controls, *doc, editor);
    else {
        GenControls cash = cashDrawerControls(*doc);
        controls.insert(controls.end(), cash.begin(), cash.end());
    }
    editor->live = controls;
    return controls;
}

Task<GenControls> UiGenDoc::genFormGetControls(GenRequest r) {
    GenControls controls;
    try {
        controls = formGetControls(r.objectId, r.searchControls);
    } catch (const std::exception& e) {
        lastError = e.what();
        LogService::error("UiGenDoc.genFormGetControls(" + std::to_string(r.objectId) + "): " + lastError);
        controls = UiTools::genFormError(lastError);
    }
    co_return controls;
}

void UiGenDoc::addThirdParty(GenControls& controls, const Doc& d) {
    std::int64_t localId = 0;
    if (!d.thirdPartyId.empty()) {
        try {
            if (std::shared_ptr<const ThirdParty> tp = d.thirdParty()) localId = tp->id;
        } catch (const std::exception& e) {
            LogService::error("UiGenDoc.genFormGetControls(" + logIds(d) + "): " + e.what());
        }
    }
    GenControlPtr c = FieldDoc::thirdParty_idControl(d, docFormThirdPartyTable(d), localId);
    std::weak_ptr<UiGenDoc> weak = self();
    c->validate = [weak](GenControls list, PageRef) {
        std::shared_ptr<UiGenDoc> screen = weak.lock();
        return docFormReady(screen ? screen->validateThirdParty(std::move(list)) : std::string());
    };
    controls.push_back(std::move(c));
}

void UiGenDoc::addPopupForm(GenControls& controls, const Doc& d) {
    controls.push_back(GenControl::popupFormBegin(
        kPopupForm, TS::l("854^Date - term - due date - agent - currency - comment"),
        {.initialValue = GenValue(std::string()),
         .select = [](PageRef, std::int64_t) -> Task<std::optional<std::string>> { co_return std::string(); },
         .validate = [weak = self()](GenControls list, PageRef) {
             std::shared_ptr<UiGenDoc> screen = weak.lock();
             if (screen && screen->doc) setPopupFormSummary(list, *screen->doc);
             return docFormReady("{CMD:UPDATE_CONTROLS}");
         }}));
    // An invoice's due date follows its date and its term: exactly the date plus the term.
    const GenValidate dueDateFollows = [weak = self()](GenControls list, PageRef) {
        std::shared_ptr<UiGenDoc> screen = weak.lock();
        if (!screen || !screen->doc || screen->doc->journalType != "CI") return docFormReady("");
        Result<std::optional<DateTime>> due =
            DocLDAO::computeDueDate(FieldDoc::dateGet(list), FieldDoc::paymentTermGet(list));
        if (!due.ok()) return docFormReady(due.error());
        Field::dateSet(list, due.value(), FieldDoc::kDueDate);
        return docFormReady("{CMD:UPDATE_CONTROLS}");
    };
    GenControlPtr date = FieldDoc::dateControl(d.date);
    date->validate = dueDateFollows;
    controls.push_back(std::move(date));
    GenControlPtr term = FieldDoc::paymentTermControl(d.paymentTerm);
    term->validate = dueDateFollows;
    controls.push_back(std::move(term));
    controls.push_back(FieldDoc::dueDateControl(d.dueDate));
    controls.push_back(FieldDoc::agentCodeControl(d.agentCode));
    addCurrency(controls, d);
    FieldAnalytics::controls(controls, "D", d.analyticsIds);
    controls.push_back(FieldDoc::comment(d.comment));
}

void UiGenDoc::addCurrency(GenControls& controls, const Doc& d) {
    GenControlPtr code = FieldDoc::currencyCodeControl(d.currencyCode);
    code->validate = [](GenControls list, PageRef) -> Task<std::string> { co_return validateCurrencyCode(list); };
    controls.push_back(std::move(code));
    GenControlPtr rate = FieldDoc::currencyRateControl(d.currencyRate);
    rate->validate = [](GenControls list, PageRef) -> Task<std::string> { co_return validateCurrencyRate(list); };
    controls.push_back(std::move(rate));
}

void UiGenDoc::mainFormControls(GenControls& controls, Doc& d, const std::shared_ptr<Editor>& editor) {
    editor->lastInsertDeleteMs = nowMs ? nowMs() : docFormNowMs();
    controls.push_back(Field::stick("headerBegin"));
    addThirdParty(controls, d);
    addPopupForm(controls, d);
    setPopupFormSummary(controls, d);
    controls.push_back(GenControl::popupFormEnd());
    controls.back()->fieldName = "popupFormEnd";
    controls.push_back(FieldDoc::yourReferenceControl(d.yourReference));
    controls.push_back(Field::stick("headerEnd"));
    // A deleted document is shown, not edited (its pop-up still opens, on read-only fields).
    if (d.deleted)
        for (int i = findControl(controls, "headerBegin"); i >= 0 && i < static_cast<int>(controls.size()); ++i)
            if (controls[static_cast<std::size_t>(i)]->fieldName != kPopupForm)
                controls[static_cast<std::size_t>(i)]->isReadOnly = true;
    addRowsPart(controls, d, editor);
    addBtnPaySaveOrUndelete(controls, d, editor);
}

std::string UiGenDoc::companyCurrency(const Doc& d) {
    const std::shared_ptr<const Journal> journal = docFormJournal(d);
    return docFormSetting(SettingsCompany::keyCurrency(journal ? journal->bookingCompany : std::string()));
}

std::string UiGenDoc::setPopupFormSummary(const GenControls& controls, const Doc& d) {
    std::vector<std::optional<std::string>> parts;
    parts.push_back(TS::l("3566^date") + ": " + DateTools::ddMMyy(FieldDoc::dateGet(controls)));
    if (const std::string term = FieldDoc::paymentTermGet(controls); !term.empty())
        parts.push_back(TS::l("855^term") + ": " + term);
    if (const std::optional<DateTime> due = FieldDoc::dueDateGet(controls))
        parts.push_back(TS::l("856^due") + ": " + DateTools::ddMMyy(due));
    if (const std::string agent = FieldDoc::agentCodeGet(controls); !agent.empty())
        parts.push_back(TS::l("857^agent") + ": " + agent);
    const std::string currency = FieldDoc::currencyCodeGet(controls);
    // No code is the company's currency as well.
    if (!currency.empty() && currency != companyCurrency(d))
        parts.push_back(currency + " (" +
                        NumericTools::removeZeroDecimals(FieldDoc::currencyRateGet(controls),
                                                         FieldDoc::kCurrencyRateDecimals) +
                        ")");
    if (const std::string analytics = FieldAnalytics::get(controls); !analytics.empty())
        parts.push_back(TS::l("124^analytics") + ": " + analytics);
    if (const std::string comment = FieldDoc::commentGet(controls); !comment.empty())
        parts.push_back("\n" + TS::l("135^comment") + ": " + comment);
    std::string summary = StringTools::concatenate(parts);
    Field::stringSet(controls, summary, kPopupForm);
    return summary;
}

std::string UiGenDoc::validateThirdParty(GenControls controls) {
    const std::int64_t id = FieldDoc::thirdParty_idGet(controls);
    if (id == 0) return TS::l("861^cannot be empty");
    Result<std::optional<ThirdParty>> found = ThirdPartyLDAO::get(id);
    if (!found.ok()) return found.error();
    if (!found.value()) return TS::l("862^not found");
    if (!doc) return "ERROR _validateThirdParty: doc is null";
    const ThirdParty& thirdParty = *found.value();
    // Stored at once: the row editor and a save after it see the same third party.
    if (std::string e = DocLDAO::changeThirdParty(*doc, thirdParty); !e.empty()) return e;
    const std::shared_ptr<const Journal> journal = docFormJournal(*doc);
    if (GenControlPtr vat = Field::getControl(controls, FieldRow::kVatCode)) {
        std::string country = thirdParty.vatCountryCode;
        if (country.empty()) country = thirdParty.addrCountryCode;
        if (country.empty())
            country = docFormSetting(SettingsCompany::keyLegislation(journal ? journal->bookingCompany : ""));
        const bool isSale = journal && JournalLDAO::isTypeCustomer(journal->type);
        Result<Maps::CodeLabels> codes = VatLDAO::getMapOnCountryCode(country, !isSale, isSale);
        if (codes.ok()) {
            std::map<std::string, std::string> items(codes->begin(), codes->end());
            vat->dropdownItems = std::move(items);
        } else {
            LogService::error("UiGenDocForm._validateThirdParty: " + codes.error());
        }
    }
    if (journal && journal->type == "CI") {
        std::string term = thirdParty.paymentTerm;
        if (term.empty()) {
            Result<std::optional<LookupCode>> standard = DocLDAO::getDefaultPaymentTerm();
            if (standard.ok() && standard.value()) term = standard.value()->code;
        }
        Result<std::optional<DateTime>> due = DocLDAO::computeDueDate(FieldDoc::dateGet(controls), term);
        if (!due.ok()) return due.error();
        FieldDoc::paymentTermSet(controls, term);
        Field::dateSet(controls, due.value(), FieldDoc::kDueDate);
        setPopupFormSummary(controls, *doc);
    }
    return "{CMD:UPDATE_CONTROLS}";
}

std::string UiGenDoc::validateCurrencyCode(const GenControls& controls) {
    const std::string code = StringTools::trim(FieldDoc::currencyCodeGet(controls));
    if (code.empty()) return TS::l("861^cannot be empty");
    Result<std::optional<Currency>> currency = CurrencyLDAO::getByCode(code);
    if (!currency.ok()) return currency.error();
    if (!currency.value()) return TS::lArgs("863^{0} not found", {DynValue(code)});
    // The rate keeps its 5 decimals: 1.23456 must not become 1.23.
    FieldDoc::currencyRateSet(controls, currency.value()->rate);
    return "";
}

std::string UiGenDoc::validateCurrencyRate(const GenControls& controls) {
    return FieldDoc::currencyRateGet(controls) > 0 ? std::string() : TS::l("864^must be > 0");
}

void UiGenDoc::addBtnPaySaveOrUndelete(GenControls& controls, const Doc& d, const std::shared_ptr<Editor>& editor) {
    if (d.deleted) {
        GenControlPtr undelete = GenControl::buttonDelete();
        undelete->label = TS::l("75^Undelete");
        controls.push_back(std::move(undelete));
        return;
    }
    Field::beginRow(controls);
    Result<bool> pay = DocLDAO::isPaymentRequired(d);
    if (pay.ok() && pay.value()) {
        controls.push_back(GenControl::buttonFunction(
            TS::l("816^Pay"),
            [weak = self(), weakEditor = std::weak_ptr<Editor>(editor)](GenControls list,
                                                                         PageRef context) -> Task<std::string> {
                return onPay(weak, weakEditor.lock(), std::move(list), std::move(context));
            },
            {.fieldName = "btnPay"}));
    }
    controls.push_back(GenControl::buttonSave());
    Field::finishRow(controls, {.label = "buttons"});
}

Task<std::string> UiGenDoc::onPay(std::weak_ptr<UiGenDoc> weak, std::shared_ptr<Editor> editor, GenControls controls,
                                  PageRef context) {
    // A later build of the form took the editor's place: this list's buttons do nothing.
    if (!editor) co_return std::string();
    if (Field::getControl(editor->live, "btnSaveRow") || Field::getControl(controls, "btnSaveRow"))
        co_return TS::l("860^You must save or delete the row before adding a payment");
    EditorBusy busy(editor);
    if (!busy.acquired()) co_return std::string();
    std::shared_ptr<UiGenDoc> screen = weak.lock();
    if (!screen || !screen->doc) co_return std::string("ERROR btnPay: doc is null");
    std::shared_ptr<Doc> held = screen->doc;
    const std::int64_t id = held->id;
    screen.reset();
    co_await openForm(context, GenListForms::posPayment, TS::l("803^Payment"), id);
    if (!context.mounted()) co_return std::string();
    Result<std::optional<Doc>> stored = DocLDAO::get(id);
    if (!stored.ok()) co_return stored.error();
    if (!stored.value()) co_return "ERROR btnPay: Doc id " + std::to_string(id) + " not found";
    // The payment form stored payments and totals: the held document takes them, so that a later
    // save never writes the old ones back.
    *held = std::move(*stored.value());
    updateTotals(editor->live, *held);
    co_return std::string("{CMD:REFRESH_ALL}");
}

}  // namespace neska
