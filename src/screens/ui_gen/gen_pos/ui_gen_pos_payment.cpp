/*
 * Builds the payment form and carries out its Save. formControls picks the document, checks its
 * journal and lays out one amount field per payment line; each handler that needs the document or
 * its amounts shares one Form object through a shared_ptr. Typing or pressing a mode button goes
 * through updateBalance, which sums the fields and lets balanceOf decide text, colour and whether
 * Save may pass. onSave applies the same rule again, then either stores the document's payments or
 * terminates the ticket in a background job, after which an optional print job follows. Form::busy
 * and Form::done keep a sale from being handled twice.
 */
#include "screens/ui_gen/gen_pos/ui_gen_pos_payment.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include <cmath>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "logic/services/settings/settings.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_payment.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "screens/ui_gen/doc/ui_gen_doc.h"
#include "screens/ui_gen/doc/ui_gen_doc_card.h"
#include "screens/ui_gen/doc/ui_gen_doc_preview.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/gen_pos/ui_gen_pos.h"
#include "screens/ui_gen/ui_tools.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/journal_ldao.h"

namespace neska {

namespace {

// Half a cent in the millionths the balance compares.
constexpr std::int64_t kPayHalfCent = 5000;

// Rounds to whole millionths: 0.1 + 0.2 as doubles is slightly above 0.3, yet both give 300000.
std::int64_t payMicros(double value) { return std::llround(value * 1e6); }

// One opener per thread: a function set through setFileOpener is seen only by code running on that
// same thread.
UiGenPosPayment::FileOpener& payOpener() {
    thread_local UiGenPosPayment::FileOpener opener;
    return opener;
}

bool payOpenFile(const std::string& path) {
    // An empty std::function tests false, so without a set opener the file goes to the desktop's
    // own.
    if (const UiGenPosPayment::FileOpener& opener = payOpener()) return opener(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

TextStyle payBalanceStyle(ArgbColor color) { return TextStyle{.color = color, .fontSize = 20, .fontWeight = 700}; }

bool payIsOrder(const Doc& doc, const Journal* journal) {
    // The journal's type wins when the journal was read; the type kept in the document is only the
    // fallback.
    return (journal ? journal->type : doc.journalType) == "CO";
}

// The line number after the prefix; -1 when it is no number.
int payLineOf(const std::string& fieldName) {
    // The caller must already have matched the prefix: "amount#3" leaves "3", which gives 3.
    const std::string digits = fieldName.substr(std::string(UiGenPosPayment::kAmountPrefix).size());
    std::optional<std::int64_t> n = NumericTools::parseInt(digits);
    return n ? static_cast<int>(*n) : -1;
}

// What the terminate job hands back to the window thread.
struct PayTerminated {
    // Both fields can be set at once: a sale that was stored but not mailed has an error and is
    // still terminated.
    std::string error;
    bool terminated = false;
};

// What the print job hands back: its message, and the PDF it wrote (none for a network receipt).
struct PayPrinted {
    std::string error;
    std::string writtenPdf;
};

// Nullopt covers an empty path, a missing file and an unreadable time alike. The error_code
// overloads keep these cases from throwing.
std::optional<std::filesystem::file_time_type> payFileTime(const std::string& path) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    const auto time = std::filesystem::last_write_time(path, ec);
    if (ec) return std::nullopt;
    return time;
}

bool payPrintSetting() {
    try {
        const DynValue v = Settings::get(UiGenPosPayment::kPrintTicketKey);
        // The setting is accepted as a bool or as an integer, where nonzero means yes. Another
        // type or a failed read ends in false, so nothing is printed by default.
        if (v.isBool()) return v.asBool();
        if (v.isInt()) return v.asInt() != 0;
    } catch (const std::exception& e) {
        LogService::error(std::string("UiGenPosPayment: ") + e.what());
    }
    return false;
}

std::string payJoin(const std::string& a, const std::string& b) {
    // The line break is added only between two texts, so a lone message gets no blank line.
    if (a.empty()) return b;
    if (b.empty()) return a;
    return a + "\n" + b;
}

}  // namespace

struct UiGenPosPayment::Form {
    // The paid document: the point of sale's ticket or the editor's document (the holder's object).
    std::shared_ptr<Doc> doc;
    bool isTicket = false;
    bool isOrder = false;
    // toPay is what the form asks for and docToPay the whole amount of the document. They differ
    // for an order: a 30% deposit on 100.00 gives 30.00 and 100.00. Both are fixed when the form
    // is built.
    double toPay = 0.0;
    double docToPay = 0.0;
    // Set and cleared by FormBusy alone.
    bool busy = false;
    // The sale was terminated: the form has nothing left to store.
    bool done = false;
};

// Scope guard for Form::busy. As a local of a coroutine it lives across each co_await, so the flag
// stays set until the whole save has ended, whichever return is taken.
class UiGenPosPayment::FormBusy {
public:
    explicit FormBusy(std::shared_ptr<Form> form) : form_(std::move(form)) {
        // A guard that finds the flag set leaves acquired_ false, and its destructor then leaves
        // the running action's flag alone.
        if (form_->busy) return;
        form_->busy = true;
        acquired_ = true;
    }
    ~FormBusy() {
        if (acquired_) form_->busy = false;
    }
    FormBusy(const FormBusy&) = delete;
    FormBusy& operator=(const FormBusy&) = delete;
    bool acquired() const { return acquired_; }

private:
    // Shared ownership keeps the flag's object alive until the destructor has cleared it, even if
    // the page's controls are gone by then.
    std::shared_ptr<Form> form_;
    bool acquired_ = false;
};

UiGenPosPayment::UiGenPosPayment() : GenListForm(GenListForms::posPayment) {
    formDelete = false;
    formSave = false;
}

void UiGenPosPayment::setFileOpener(FileOpener opener) { payOpener() = std::move(opener); }

Task<std::string> UiGenPosPayment::genFormGetTitle(GenRequest) { co_return TS::l("790^POS Payments"); }

UiGenPosPayment::Balance UiGenPosPayment::balanceOf(bool isOrder, double toPay, double docToPay, double totalPaid) {
    Balance b;
    const std::int64_t paid = payMicros(totalPaid);
    // Positive while money is missing, negative when too much was paid.
    const std::int64_t left = payMicros(toPay) - paid;
    if (isOrder) {
        // An order is short only against the minimum deposit: with 30.00 of 100.00 asked, paying
        // 20.00 shows a red 10.00 and blocks Save.
        if (left >= kPayHalfCent) {
            b.label = TS::l("796^Balance");
            b.color = kRed;
            b.amount = NumericTools::formatFixed(NumericTools::round2(static_cast<double>(left) / 1e6), 2);
            return b;
        }
        b.maySave = true;
        b.color = kGreen;
        // A refund is measured against the whole order, not the deposit. With 30.00 asked of
        // 100.00, paying 50.00 shows green without text, while 120.00 shows a refund of 20.00.
        const std::int64_t over = paid - payMicros(docToPay);
        if (over >= kPayHalfCent) {
            b.label = TS::l("794^Refund");
            b.amount = NumericTools::formatFixed(NumericTools::round2(static_cast<double>(over) / 1e6), 2);
        }
        return b;
    }
    // The half cent is the border: 9.99 paid of 10.00 leaves 10000 millionths, which is red and
    // 0.01, whereas a rest of 0.004 counts as balanced.
    if (left >= kPayHalfCent) {
        b.label = TS::l("796^Balance");
        b.color = kRed;
        b.amount = NumericTools::formatFixed(NumericTools::round2(static_cast<double>(left) / 1e6), 2);
    } else if (left > -kPayHalfCent) {
        b.label = TS::l("797^Balanced");
        b.color = kBlue;
        b.maySave = true;
    } else {
        b.label = TS::l("794^Refund");
        b.color = kGreen;
        // left is negative in this branch; the sign is turned so that the refund is shown as a
        // positive amount.
        b.amount = NumericTools::formatFixed(NumericTools::round2(static_cast<double>(-left) / 1e6), 2);
        b.maySave = true;
    }
    return b;
}

double UiGenPosPayment::amountToPay(const Doc& doc, const Journal* journal) {
    // The percentage needs the journal; an order whose journal is absent falls through to the full
    // amount. Example: 30% of 250.50 is 75.15.
    if (payIsOrder(doc, journal) && journal)
        return NumericTools::round2(journal->depositMinPc * doc.amountToPay / 100.0);
    return doc.amountToPay;
}

std::string UiGenPosPayment::labelToPay(const Doc& doc, const Journal* journal) {
    // Uses the same condition as amountToPay, so the label and the amount beside it speak of the
    // same thing. Keep the two in step.
    if (payIsOrder(doc, journal) && journal)
        return TS::lArgs("798^Minimum deposit ({0}%)", {NumericTools::formatFixed(journal->depositMinPc, 0)});
    return TS::l("274^To pay");
}

double UiGenPosPayment::totalPaid(const GenControls& controls) {
    // Summed in millionths: ten lines of 0.1 make 1.00, not 0.9999999.
    std::int64_t sum = 0;
    // Fields are found by name prefix alone, so a control whose name starts with "amount#" is
    // counted as money. The title "amountToPay" lacks the "#" and stays out.
    for (const GenControlPtr& c : controls)
        if (c && c->fieldName.rfind(kAmountPrefix, 0) == 0) sum += payMicros(Field::floatGetFromControl(*c));
    return static_cast<double>(sum) / 1e6;
}

std::vector<DocPayment> UiGenPosPayment::typedLines(const GenControls& controls) {
    std::vector<DocPayment> lines;
    for (const GenControlPtr& c : controls) {
        if (!c || c->fieldName.rfind(kAmountPrefix, 0) != 0) continue;
        const int line = payLineOf(c->fieldName);
        const double amount = Field::floatGetFromControl(*c);
        if (amount == 0.0 && line != 0) continue;
        Result<DocPayment> made = DocPaymentLDAO::create();
        // If no payment can be created, a default-constructed one takes its place, so the typed
        // amount is not lost.
        DocPayment p = made.ok() ? std::move(made).value() : DocPayment();
        // The mode code travels in the field's query, where formControls put it; the field's name
        // carries only the line number.
        p.paymentModeCode = c->query;
        p.amount = amount;
        lines.push_back(std::move(p));
    }
    return lines;
}

void UiGenPosPayment::updateButtonStyle(const GenControls& controls, bool maySave) {
    // Each button is restyled only if present. The style is a hint and disables nothing: onSave
    // checks the balance itself.
    if (GenControlPtr save = Field::getControl(controls, kBtnSavePayment))
        save->buttonStyle = maySave ? ButtonStyles::mainStyle() : ButtonStyles::otherStyle();
    if (GenControlPtr cancel = Field::getControl(controls, kBtnCancel))
        cancel->buttonStyle = maySave ? ButtonStyles::otherStyle() : ButtonStyles::mainStyle();
}

std::string UiGenPosPayment::updateBalance(const GenControls& controls, bool isOrder, double toPay, double docToPay) {
    const Balance b = balanceOf(isOrder, toPay, docToPay, totalPaid(controls));
    // Both controls are looked up before either is written, so a missing one never leaves the
    // label and amount showing different balances.
    GenControlPtr label = Field::getControl(controls, kLabelBalance);
    if (!label) return "ERROR: labelBalance not found";
    GenControlPtr amount = Field::getControl(controls, kBalance);
    if (!amount) return "ERROR: balance not found";
    label->label = b.label;
    label->textStyle = payBalanceStyle(b.color);
    amount->label = b.amount;
    amount->textStyle = payBalanceStyle(b.color);
    updateButtonStyle(controls, b.maySave);
    return "{CMD:UPDATE_CONTROLS}";
}

Task<GenControls> UiGenPosPayment::genFormGetControls(GenRequest r) { co_return formControls(r); }

GenControls UiGenPosPayment::formControls(const GenRequest& r) {
    auto form = std::make_shared<Form>();
    // The parent table decides the mode for the life of the form: the editor's document, or
    // otherwise the point of sale's ticket.
    const bool docMode = r.parentTableName == GenListForms::doc;
    std::shared_ptr<UiGenPos> pos;
    if (docMode) {
        if (r.objectId == 0) return UiTools::genFormError("ERROR: UiGenPosPayment.genFormGetControls - objectId is 0");
        auto editor = std::dynamic_pointer_cast<UiGenDoc>(GenListForm::getRegistered(GenListForms::doc));
        // An editor without a document gets one loaded into it, rather than into this form alone,
        // so that both hold the same object and a saved payment shows up in the editor.
        if (editor && !editor->doc) {
            Result<std::optional<Doc>> read = DocLDAO::getSync(r.objectId);
            if (!read.ok()) return UiTools::genFormError(read.error());
            if (read.value()) editor->doc = std::make_shared<Doc>(std::move(*read.value()));
        }
        if (!editor || !editor->doc)
            return UiTools::genFormError("ERROR: UiGenPosPayment.genFormGetControls - doc id " +
                                         std::to_string(r.objectId) + " not found");
        form->doc = editor->doc;
    } else {
        pos = UiGenPos::registered();
        if (pos) form->doc = pos->newDoc();
        // Covers both no registered point of sale and one that gave no ticket; in the second case
        // its lastError, if any, is added to the message.
        if (!form->doc)
            return UiTools::genFormError("ERROR: UiGenPosPayment.genFormGetControls - no ticket" +
                                         (pos && !pos->lastError.empty() ? ": " + pos->lastError : std::string()));
        form->isTicket = true;
    }
    Doc& doc = *form->doc;
    // Guards against paying a document other than the one requested, for instance when the holder
    // has moved on to another since the request was made.
    if (r.objectId != doc.id)
        return UiTools::genFormError("ERROR: UiGenPosPayment.genFormGetControls - objectId " +
                                     std::to_string(r.objectId) + " does not match " +
                                     (docMode ? "uiGenDoc.doc" : "uiGenPos.newDoc") + ".id " + std::to_string(doc.id));

    Result<std::optional<Journal>> journalRead = JournalLDAO::getByJournalId(doc.journalId);
    if (!journalRead.ok()) return UiTools::genFormError(journalRead.error());
    // Points into journalRead and is valid only within this function. The handlers below capture
    // form instead, which already carries what was derived from the journal.
    const Journal* journal = journalRead.value() ? &*journalRead.value() : nullptr;
    form->isOrder = payIsOrder(doc, journal);
    // An order needs a journal with a deposit; a percentage below 0.005, which would round to
    // 0.00, counts as none.
    if (form->isOrder && (!journal || journal->depositMinPc < 0.005))
        return {Field::textControl(TS::lArgs("791^The journal {0} does not handle deposit payments", {doc.journalId}))};
    // Any other document needs a journal that is marked as taking payments.
    if (!form->isOrder && (!journal || !journal->isInputPayment))
        return {Field::textControl(TS::lArgs("792^The journal {0} does not handle payments", {doc.journalId}))};

    std::vector<DocPayment> existing;
    try {
        // Reading the payments may throw; caught here, it becomes the error form instead of
        // escaping from the build.
        existing = doc.docPayments();
    } catch (const std::exception& e) {
        return UiTools::genFormError(e.what());
    }
    Result<std::vector<DocPayment>> lines = DocLDAO::createPayments("", existing);
    if (!lines.ok()) return UiTools::genFormError(lines.error());
    form->toPay = amountToPay(doc, journal);
    form->docToPay = doc.amountToPay;

    GenControls controls;
    // The head of what is paid: the ticket's card, or the document itself (reading the ticket
    // card here would make a ticket the user never asked for).
    if (form->isTicket) {
        // pos is set whenever isTicket is true, since the ticket came from it.
        for (GenControlPtr& c : pos->headerTicketCard(false, false)) controls.push_back(std::move(c));
    } else {
        DocCardPage page;
        GenCardPtr head = GenCard::make({UiGenDocCard::getCenterColumn(doc, UiGenDocCard::kBlack, page)}, doc.id);
        controls.push_back(GenControl::genCardControl(std::move(head), "card"));
    }

    Field::beginRow(controls);
    controls.push_back(Field::textTitle(labelToPay(doc, journal)));
    controls.push_back(Field::textTitle(NumericTools::formatFixed(form->toPay, 2), {.fieldName = "amountToPay"}));
    Field::finishRow(controls);

    DocCardPage names;
    for (size_t i = 0; i < lines.value().size(); ++i) {
        const DocPayment& line = lines.value()[i];
        // The handler captures this copy of the loop index, which must match the number in the
        // field names "btnPay#" and "amount#".
        const int index = static_cast<int>(i);
        Field::beginRow(controls);
        GenControlPtr button = GenControl::buttonFunction(
            names.paymentModeName(line.paymentModeCode),
            [form, index](GenControls list, PageRef) -> Task<std::string> {
                return onModeButton(form, std::move(list), index);
            },
            {.fieldName = kBtnPayPrefix + std::to_string(i), .widthPercentage = 50});
        button->buttonStyle = ButtonStyles::mainStyle();
        controls.push_back(std::move(button));
        GenControlPtr amount = Field::floatControl(kAmountPrefix + std::to_string(i), "", line.amount,
                                                   {.decimals = 2, .labelWidth = 0, .widthPercentage = 50});
        amount->maxLength = 13;
        // Carries the payment mode to typedLines, which has no other way to know it.
        amount->query = line.paymentModeCode;
        amount->onChanged = [form](GenControls list, PageRef) -> Task<std::optional<std::string>> {
            // The handler takes the amounts from form and the typed values from the list it is
            // given, so it needs no access to the document.
            return ready(std::optional<std::string>(
                updateBalance(list, form->isOrder, form->toPay, form->docToPay)));
        };
        controls.push_back(std::move(amount));
        Field::finishRow(controls);
    }

    Field::beginRow(controls);
    // Left empty here and filled by updateBalance at the end of the build, when the amount fields
    // exist to be summed.
    controls.push_back(Field::textTitle("", {.fieldName = kLabelBalance, .textStyle = payBalanceStyle(0xFF000000)}));
    controls.push_back(Field::textTitle("", {.fieldName = kBalance}));
    Field::finishRow(controls);

    if (form->isTicket) {
        std::string email;
        try {
            // The customer only supplies the suggested address. If it cannot be read, the error is
            // logged and the field starts empty, so the ticket can still be paid.
            if (std::shared_ptr<const ThirdParty> customer = doc.thirdParty()) email = customer->email;
        } catch (const std::exception& e) {
            LogService::error(std::string("UiGenPosPayment: the customer of the ticket cannot be read: ") + e.what());
        }
        GenControlPtr field = Field::stringControl(kEmail, TS::l("120^Email"), 65, email);
        field->isEmail = true;
        controls.push_back(std::move(field));
        // The box starts from the saved setting, which saveTicket updates after each terminated
        // sale.
        controls.push_back(Field::booleanControl(payPrintSetting(), kTicket, TS::l("795^Print ticket")));
    }

    Field::beginRow(controls);
    controls.push_back(GenControl::buttonFunction(
        TS::l("3^Save"),
        [form](GenControls list, PageRef context) -> Task<std::string> {
            return onSave(form, std::move(list), std::move(context));
        },
        {.fieldName = kBtnSavePayment}));
    controls.push_back(GenControl::buttonFunction(
        TS::l("4^Cancel"),
        [](GenControls, PageRef) -> Task<std::string> {
            LogService::infoTitle("posPayments btnCancel clicked");
            // Nothing needs undoing, because typed amounts live only in the controls until a save.
            return ready(std::string("{CMD:CLOSE_FORM}"));
        },
        {.fieldName = kBtnCancel}));
    Field::finishRow(controls);

    // Gives the first display its balance and button styles. There is no handler to return the
    // message to, so an error is only logged.
    if (std::string e = updateBalance(controls, form->isOrder, form->toPay, form->docToPay);
        e.rfind("ERROR", 0) == 0)
        LogService::error("UiGenPosPayment: " + e);
    return controls;
}

// Works as a toggle: pressing beside a filled line empties it, pressing beside an empty one fills
// in what is still missing.
Task<std::string> UiGenPosPayment::onModeButton(std::shared_ptr<Form> form, GenControls controls, int line) {
    const std::string fieldName = kAmountPrefix + std::to_string(line);
    GenControlPtr amount = Field::getControl(controls, fieldName);
    if (!amount) co_return fieldName + " not found";
    // Must be read before the field is cleared on the next line, or each press would look like one
    // on an empty line.
    const bool wasEmpty = Field::stringGet(controls, fieldName).empty();
    Field::stringSet(controls, "", fieldName);
    if (wasEmpty) {
        // Example: with 20.00 to pay and 12.50 on another line, this gives 7.50. If the other
        // lines already exceed the amount, the rest is negative. For an order it fills up to the
        // minimum deposit.
        const double rest = NumericTools::round2(form->toPay - totalPaid(controls));
        Field::stringSet(controls, NumericTools::formatFixed(rest, 2), fieldName);
    }
    co_return updateBalance(controls, form->isOrder, form->toPay, form->docToPay);
}

Task<std::string> UiGenPosPayment::onSave(std::shared_ptr<Form> form, GenControls controls, PageRef context) {
    // A second Enter while a save runs is dropped: nothing is terminated, mailed or printed twice.
    FormBusy busy(form);
    if (!busy.acquired()) co_return std::string();
    LogService::infoTitle("posPayments btnSavePayment clicked");
    // Reached when the sale went through but a mail or print message kept the form open: the next
    // Save just leaves, without terminating again.
    if (form->done) co_return std::string("{CMD:GO_BACK_REFRESH}");
    // Computed anew from the fields as they are now, because the button can be pressed while it is
    // styled as not ready.
    const Balance b = balanceOf(form->isOrder, form->toPay, form->docToPay, totalPaid(controls));
    if (!b.maySave) co_return TS::l("799^The amount paid is lower than the amount to pay");
    if (!form->isTicket) {
        const std::string error = saveDocument(form, controls);
        co_return error.empty() ? std::string("{CMD:GO_BACK_REFRESH}") : error;
    }
    const std::string message = co_await saveTicket(form, controls, context);
    // The page may have been closed during the wait. The sale itself is finished by then, so only
    // the answer is dropped.
    if (!context.mounted()) co_return std::string();
    // After a terminate the form stays only to show what went wrong with the mail or the print.
    if (!message.empty()) co_return message;
    co_return std::string("{CMD:GO_BACK_REFRESH}");
}

std::string UiGenPosPayment::saveDocument(const std::shared_ptr<Form>& form, const GenControls& controls) {
    // The payments go into a copy, which replaces the shared document only after the store has
    // accepted it; a failed save leaves the editor's object unchanged.
    Doc copy = *form->doc;
    copy.setDocPayments(typedLines(controls));
    LogService::infoTitle("Save doc payment for " + UiGenDoc::logIds(copy));
    if (std::string e = DocLDAO::save(copy); !e.empty()) return e;
    *form->doc = std::move(copy);
    return "";
}

Task<std::string> UiGenPosPayment::saveTicket(std::shared_ptr<Form> form, GenControls controls, PageRef context) {
    Doc copy = *form->doc;
    copy.setDocPayments(typedLines(controls));
    // Asked before the background job starts, so a refusal costs nothing: no ticket was changed
    // and the form stays open with the reason.
    const ReturnActionMessage can = DocLDAO::canTerminateAndSave(copy);
    if (can.result != 1) co_return can.message;
    const std::string email = StringTools::trim(Field::stringGet(controls, kEmail));
    LogService::infoTitle("Save POS payment for " + UiGenDoc::logIds(copy));
    // Shared between the job and this coroutine: the job changes the object, and the lines after
    // the wait read the outcome from it.
    auto done = std::make_shared<Doc>(copy);
    const PayTerminated t = co_await context.background<PayTerminated>([done, email]() {
        // Taken before terminating, which may change isNew. The turn from new to not new is what
        // proves that the sale was stored although an error came back.
        const bool wasNew = done->isNew;
        PayTerminated answer;
        DocLDAO::TerminateOptions options;
        options.sendToEmail = email;
        answer.error = DocLDAO::terminateAndSave(*done, options);
        // A refusal gives the object back as it was; a sale that was stored and then failed to
        // be mailed is terminated all the same.
        answer.terminated = answer.error.empty() || (wasNew && !done->isNew);
        return answer;
    });
    // Not stored: form->doc and the point of sale are untouched, so the cashier can correct the
    // entry and save again.
    if (!t.terminated) co_return t.error;
    // The sale is done whatever the page does now: the point of sale starts a new ticket.
    form->done = true;
    *form->doc = *done;
    // No page check comes before this: even if the form was closed meanwhile, the point of sale
    // must let go of the finished ticket, or it could be paid again.
    if (std::shared_ptr<UiGenPos> pos = UiGenPos::registered()) pos->setNewDoc(nullptr);
    LogService::infoTitle("New ticket");
    // Read from this coroutine's own copy of the control list, which stays valid after the wait.
    const bool print = Field::booleanGet(controls, kTicket);
    // The choice is remembered only after a completed sale, and a failure to store it is logged
    // without disturbing the sale.
    if (std::string e = Settings::save(kPrintTicketKey, DynValue(print)); !e.empty())
        LogService::error("UiGenPosPayment: " + std::string(kPrintTicketKey) + " not saved: " + e);
    // t.error may still hold a mail failure here, and returning it is what keeps the form open to
    // show it.
    if (!print) co_return t.error;
    const std::string printed = co_await printTicket(*done, context);
    // Mail and print can both fail; the two messages are then shown together.
    co_return payJoin(t.error, printed);
}

Task<std::string> UiGenPosPayment::printTicket(Doc ticket, PageRef context) {
    auto doc = std::make_shared<Doc>(std::move(ticket));
    const PayPrinted p = co_await context.background<PayPrinted>([doc]() {
        PayPrinted answer;
        Result<std::string> path = DocLDAO::getFileNamePdf(*doc);
        // A path that cannot be determined becomes an empty string. The print still runs, but no
        // file is reported as written.
        const std::string file = path.ok() ? path.value() : std::string();
        // Must be taken before createPdf, as the comparison afterwards is how a fresh file is told
        // from an old one.
        const auto before = payFileTime(file);
        answer.error = DocLDAO::createPdf(*doc);
        if (!answer.error.empty()) return answer;
        // A receipt printed on a network printer writes no file: nothing to open then.
        const auto after = payFileTime(file);
        // Reported as written when the file is new or its time has changed. A PDF left from an
        // earlier print with the same time is not opened.
        if (after && (!before || *after != *before)) answer.writtenPdf = file;
        return answer;
    });
    if (!p.error.empty()) co_return p.error;
    // Ends quietly when there is nothing to open or when it was opened; the rest deals only with a
    // PDF that exists but did not open.
    if (p.writtenPdf.empty() || payOpenFile(p.writtenPdf)) co_return std::string();
    LogService::warning("UiGenPosPayment: the PDF of ticket " + std::to_string(doc->id) + " could not be opened");
    // The cashier is told in words, with the place of the PDF, as the documents' output does.
    const std::int64_t shown = doc->number != 0 ? doc->number : doc->id;
    std::string message = TS::lArgs(kReceiptNotOpened, {DynValue(std::to_string(shown)), DynValue(p.writtenPdf)});
    co_return co_await UiGenDocPreview::showWrittenFile(std::move(context), p.writtenPdf, std::move(message));
}

}  // namespace neska
