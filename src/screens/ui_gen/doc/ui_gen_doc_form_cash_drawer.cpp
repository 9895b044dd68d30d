// The cash-drawer operations stored as documents: their title, their form and its save. The form's
// amount is unsigned; the operation gives it its sign.

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "store/dao_client/agent_pos_ldao.h"
#include "store/dao_client/cash_drawer_ldao.h"
#include "store/dao_client/lookup_codes/payment_mode_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "model/om_api/journal.h"
#include "model/om_api/doc.h"
#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "model/services/maps.h"
#include "base/tools/string_tools.h"
#include "screens/ui_gen/doc/ui_gen_doc.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_doc.h"

namespace neska {

namespace {

// Upper bound of the scan over the closing's lines in cashDrawerApply; the scan ends sooner, at
// the first index that has no "real#" control.
constexpr int kCashDrawerMaxLines = 100;
constexpr const char* kJournalId = "journalId";

// Lets cashDrawerApply leave the document's own value alone when the form doesn't show that field,
// as with the journal when args.withJournal is false.
bool cashHas(const GenControls& controls, const std::string& fieldName) {
    return Field::getControl(controls, fieldName) != nullptr;
}

// The operation as the form shows it: a transfer that brought cash in reads as one from the bank.
std::string cashShownOperation(const Doc& doc, double cash) {
    // A "TB" stored with 200 shows as "FB", while one stored with -200 or 0 stays "TB".
    // cashDrawerApply turns "FB" back into "TB" with a positive amount, so the two must change
    // together.
    return doc.posOperation == "TB" && cash > 0.0 ? std::string("FB") : doc.posOperation;
}

// Gives the signed cash amount. A failed read counts as 0, so the form still opens.
double cashFirstAmount(const Doc& doc) {
    Result<double> cash = DocLDAO::amountCash(doc);
    return cash.ok() ? cash.value() : 0.0;
}

}  // namespace

// Codes other than "FC" and "CL", the empty one included, get the general title.
std::string UiGenDoc::cashDrawerTitle(const std::string& posOperation) {
    if (posOperation == "FC") return TS::l("143^Open cash drawer");
    if (posOperation == "CL") return TS::l("144^Close cash drawer");
    return TS::l("145^Cash in/out");
}

// Builds the lines of a closing: those createPayments makes from the stored payments, then the
// stored ones it left out. Both the form and the save call this, because line i of the form must
// be payment i. It throws when the lines can't be made, so both callers catch.
std::vector<DocPayment> UiGenDoc::cashDrawerLines(const Doc& doc) {
    const std::vector<DocPayment>& stored = doc.docPayments();
    Result<std::vector<DocPayment>> made = DocLDAO::createPayments("CL", stored);
    if (!made.ok()) throw std::runtime_error(made.error());
    std::vector<DocPayment> lines = std::move(made).value();
    // A stored line of a mode the point of sale no longer offers is kept: its counted amount is
    // part of the closing.
    for (const DocPayment& p : stored) {
        // Lines are matched by mode code. If the made lines are for modes A and B and the stored
        // ones for A and C, the result is A, B, C; adding C at the end keeps the index of the
        // lines before it.
        const bool shown = std::any_of(lines.begin(), lines.end(),
                                       [&](const DocPayment& l) { return l.paymentModeCode == p.paymentModeCode; });
        if (!shown) lines.push_back(p);
    }
    return lines;
}

// Builds the form in display order. Failed reads don't stop it: journals and agents are logged and
// their lists stay empty, and an error in the closing's lines is shown as red text in the form.
GenControls UiGenDoc::cashDrawerControls(const Doc& doc, const CashDrawerFormArgs& args) {
    GenControls controls;
    // A closing's amount is its cash line, the first of the lines it shows, whatever payment the
    // store gives first: saving line 0 with another mode's amount would change the counted cash.
    std::vector<DocPayment> lines;
    // Kept until the place where the lines would stand; meanwhile lines stays empty and the amount
    // shows as 0.
    std::string linesError;
    if (doc.posOperation == "CL") {
        try {
            lines = cashDrawerLines(doc);
        } catch (const std::exception& e) {
            linesError = e.what();
        }
    }
    // Still signed here, because cashShownOperation needs the sign to tell "FB" from "TB".
    const double stored = doc.posOperation == "CL" ? (lines.empty() ? 0.0 : lines.front().amount) : cashFirstAmount(doc);
    const std::string shown = cashShownOperation(doc, stored);
    // "FB" gets its sign here rather than from CashDrawerLDAO. The absolute value then drops it:
    // with a sign of 1 or -1, a stored -50 shows as 50, and cashDrawerApply puts the sign back.
    const double cash = std::abs(stored * (shown == "FB" ? 1 : CashDrawerLDAO::cashDrawerGetOperationSign(shown)));
    const bool openClose = doc.posOperation == "FC" || doc.posOperation == "CL";
    if (args.withJournal) {
        Field::Items journals;
        Result<std::vector<Journal>> cd = JournalLDAO::getJournalsOfTypesSync({"CD"});
        if (cd.ok()) {
            for (const auto& [id, name] : JournalLDAO::getMap(cd.value())) journals.emplace(id, name);
        } else {
            LogService::error("UiGenDocFormCashDrawer: journals: " + cd.error());
        }
        GenControlPtr journal = Field::dropdownCodeNameControl(doc.journalId, kJournalId, std::move(journals),
                                                               TS::l("84^Journal"));
        journal->isReadOnly = args.journalReadOnly;
        controls.push_back(std::move(journal));
    }
    controls.push_back(Field::dateControl(doc.date, FieldDoc::kDate, TS::l("85^Date")));
    Field::Items agents;
    Result<std::vector<std::pair<std::string, std::string>>> agentMap = AgentPosLDAO::getMap();
    // Each agent by its name, or by its code alone when it has none (never "ANNA - ").
    if (agentMap.ok()) {
        for (const auto& [code, name] : agentMap.value())
            agents.emplace(code, StringTools::trim(name).empty() ? code : name);
    } else {
        LogService::error("UiGenDocFormCashDrawer: agents: " + agentMap.error());
    }
    controls.push_back(Field::dropdownControl(doc.agentCode, GenDropdownDisplay::name, FieldDoc::kAgentCode,
                                              std::move(agents), TS::l("148^Agent")));
    Field::Items operations;
    // An opening or a closing takes its labels from the full list; the other operations start from
    // the cash in/out list, so the user can't pick an opening or closing that isn't in it.
    if (openClose) {
        for (const auto& [code, label] : Maps::posOperations()) operations.emplace(code, label);
    } else {
        for (const CashDrawerOperation& op : CashDrawerLDAO::cashDrawerGetOperations()) operations.emplace(op.code, op.label);
        // A code outside the cash in/out list (a deposit "AC") shows its full-list label and
        // stays what it is.
        if (!operations.count(shown))
            for (const auto& [code, label] : Maps::posOperations())
                if (code == shown) operations.emplace(code, label);
    }
    GenControlPtr operation = Field::dropdownNameControl(shown, "posOperation", std::move(operations),
                                                         TS::l("149^Type of cash in/out"));
    // Switching between opening, closing and a plain movement would change which payments the save
    // writes, so the type is fixed for the first two.
    operation->isReadOnly = openClose;
    controls.push_back(std::move(operation));
    GenControlPtr amount = Field::floatControl("amount", TS::l("150^Amount cash (UNSIGNED)"), cash);
    amount->maxLength = 13;
    // Runs on the list the form holds at that moment, so it can also change the closing's cash
    // line there.
    amount->validate = [](GenControls list, PageRef) -> Task<std::string> { co_return cashDrawerValidateAmount(list); };
    controls.push_back(std::move(amount));
    controls.push_back(Field::stringControl(FieldDoc::kComment, TS::l("151^Comment"), 40, doc.comment.value_or("")));
    if (doc.posOperation == "CL") {
        if (!linesError.empty())
            controls.push_back(Field::textControl(linesError, {.textStyle = TextStyle{.color = 0xFFD32F2F}}));
        try {
            Field::beginStick(controls);
            for (std::size_t i = 0; i < lines.size(); ++i) {
                // Gives names such as "real#0.X" for mode X. cashDrawerApply finds the control by
                // the part up to the dot and reads the mode code after it. The dot also ends the
                // index, so "real#1." doesn't match "real#10.".
                const std::string suffix = std::to_string(i) + "." + lines[i].paymentModeCode;
                Field::beginRow(controls, "beginRow_" + std::to_string(i));
                Result<std::string> name = PaymentModeLDAO::getName(lines[i].paymentModeCode);
                // The computed amount is for comparison with the counted one beside it. A mode
                // whose name can't be read is labelled with its code.
                GenControlPtr computed =
                    Field::floatControl("computed#" + suffix, name.ok() ? name.value() : lines[i].paymentModeCode,
                                        lines[i].amountComputed(), {.labelWidth = 100, .widthPercentage = 65});
                computed->isReadOnly = true;
                computed->maxLength = 13;
                controls.push_back(std::move(computed));
                GenControlPtr real = Field::floatControl("real#" + suffix, "", lines[i].amount, {.widthPercentage = 35});
                real->maxLength = 13;
                // The cash line follows the amount above.
                real->isReadOnly = i == 0;
                controls.push_back(std::move(real));
                Field::finishRow(controls, {.resizeWidthPc = false});
            }
            Field::finishStick(controls);
        } catch (const std::exception& e) {
            controls.push_back(Field::textControl(e.what(), {.textStyle = TextStyle{.color = 0xFFD32F2F}}));
        }
    }
    controls.push_back(GenControl::buttonSave());
    return controls;
}

// Returns an error text, an empty string when there is nothing more to do, or a command when the
// closing's cash line was changed along with the amount.
std::string UiGenDoc::cashDrawerValidateAmount(const GenControls& controls) {
    GenControlPtr amount = Field::getControl(controls, "amount");
    if (!amount) return "Control 'amount' not found";
    // The operation gives the sign: a typed minus would turn an expense into an income.
    if (Field::floatGetFromControl(*amount) < 0.0) return TS::l(kNegativeAmount);
    // Looked up by the start of its name, as the mode code after the dot isn't known here. An
    // operation other than a closing has no such line, and then there is nothing to copy.
    GenControlPtr first = Field::getControl(controls, "real#0.", true);
    if (!first) return "";
    // The current and the previous value are set together, so that the two agree after the copy.
    first->value = first->previousValue = amount->value;
    return "{CMD:UPDATE_CONTROLS}";
}

// Returns an empty string when the journal is accepted, else the reason: it can't be read, it
// doesn't exist, or it isn't a "CD" journal that takes payments.
std::string UiGenDoc::cashDrawerJournalRefusal(const std::string& journalId) {
    Result<std::optional<Journal>> journal = JournalLDAO::getByJournalIdSync(journalId);
    if (!journal.ok()) return journal.error();
    if (!journal.value()) return "journal '" + journalId + "' not found";
    if (journal.value()->type != "CD" || !journal.value()->isInputPayment)
        return "journal should be of type customer delivery and allow input of payments";
    return "";
}

// Copies the form into op and returns an empty string, or the reason for a refusal. Once the
// amount is accepted op is changed step by step, so after a later refusal op is half changed and
// must not be stored; cashDrawerSave works on its own copy for this reason.
std::string UiGenDoc::cashDrawerApply(Doc& op, const GenControls& controls) {
    std::string operation = op.posOperation;
    if (cashHas(controls, "posOperation")) {
        const std::string typed = Field::stringGet(controls, "posOperation");
        // An emptied operation would turn the drawer's entry into a sale.
        if (!typed.empty()) operation = typed;
    }
    // Without an amount field the stored amount is used again, unsigned, so that the sign below is
    // applied once and not twice.
    const double amount = cashHas(controls, "amount") ? Field::floatGet(controls, "amount") : std::abs(cashFirstAmount(op));
    // The sign is the operation's: an expense typed as -50 would otherwise come in as +50.
    if (amount < 0.0) return TS::l(kNegativeAmount);
    if (cashHas(controls, kJournalId)) op.journalId = Field::stringGet(controls, kJournalId);
    if (cashHas(controls, FieldDoc::kDate)) op.date = Field::dateGet(controls, FieldDoc::kDate);
    if (cashHas(controls, FieldDoc::kAgentCode)) op.agentCode = Field::stringGet(controls, FieldDoc::kAgentCode);
    if (cashHas(controls, FieldDoc::kComment)) op.comment = StringTools::trim(Field::stringGet(controls, FieldDoc::kComment));

    double signedAmount = amount;
    // "FB" exists on the form only: 200 typed under "FB" is stored as "TB" with 200. For the other
    // operations the sign decides: 50 with a sign of -1 is stored as -50.
    if (operation == "FB") operation = "TB";
    else signedAmount = amount * CashDrawerLDAO::cashDrawerGetOperationSign(operation);
    op.posOperation = operation;

    try {
        // A closing's lines are those its form showed, in the same order: line i of the form is
        // payment i, whatever order the store gave them.
        if (operation == "CL") op.setDocPayments(cashDrawerLines(op));
        // Taken after setDocPayments above, so that it refers to the list the loop has to fill.
        std::vector<DocPayment>& payments = op.docPayments();
        if (operation == "CL") {
            for (int i = 0; i < kCashDrawerMaxLines; ++i) {
                const std::string index = std::to_string(i) + ".";
                GenControlPtr real = Field::getControl(controls, "real#" + index, true);
                if (!real) break;
                const std::string& name = real->fieldName;
                // Cuts at the first dot, so "real#1.X" gives "X" and a mode code that has a dot
                // itself stays whole.
                const std::string code = name.substr(name.find('.') + 1);
                // Makes sure payment i exists before it is written, should the form show more
                // lines than the list has.
                while (payments.size() < static_cast<std::size_t>(i) + 1) {
                    Result<DocPayment> line = DocPaymentLDAO::create();
                    if (!line.ok()) return line.error();
                    payments.push_back(std::move(line).value());
                }
                DocPayment& line = payments[static_cast<std::size_t>(i)];
                line.paymentModeCode = code;
                line.amount = i == 0 ? signedAmount : Field::floatGetFromControl(*real);
                // The computed amount is kept as text in the line's comment; a value that isn't
                // text leaves the comment empty.
                if (GenControlPtr computed = Field::getControl(controls, "computed#" + index, true))
                    line.comment = computed->value.is<std::string>() ? computed->value.get<std::string>() : "";
            }
        } else {
            // An operation without payments gets them from the point of sale's modes. An empty
            // result is refused here because front() below needs at least one payment.
            if (payments.empty()) {
                Result<std::vector<DocPayment>> made = DocLDAO::createPayments(operation);
                if (!made.ok()) return made.error();
                if (made->empty()) return TS::l("3702^There is no point-of-sale payment mode.");
                op.setDocPayments(std::move(made).value());
            }
            DocPayment& first = op.docPayments().front();
            // The whole amount goes on the first payment; further ones are left as they are.
            first.amount = signedAmount;
            first.comment = op.comment.value_or("");
            // An opening is counted in cash, so its payment is put on the cash mode whatever mode
            // it had.
            if (operation == "FC") {
                Result<std::string> cash = PaymentModeLDAO::getCashCode();
                if (!cash.ok()) return cash.error();
                first.paymentModeCode = cash.value();
            }
        }
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Returns the id of the stored document, or 0 with the reason in error. A successful save also
// clears an older message from error.
std::int64_t UiGenDoc::cashDrawerStore(Doc& op, std::string& error) {
    error = DocLDAO::save(op);
    if (!error.empty()) return 0;
    LogService::info("UiGenDocFormCashDrawer: saved " + logIds(op));
    return op.id;
}

// Loads the document again, checks it, applies the form and stores it, in that order, so a refusal
// leaves the store as it was. Returns 0 on failure, with the reason in lastError.
std::int64_t UiGenDoc::cashDrawerSave(const GenRequest& r) {
    const std::string id = std::to_string(r.objectId);
    const auto refuse = [this](std::string message) -> std::int64_t {
        lastError = std::move(message);
        LogService::error("ERROR: _cashDrawFormSave: " + lastError);
        return 0;
    };
    if (r.objectId < 1) return refuse("journalId cannot == 0");
    Result<std::optional<Doc>> found = DocLDAO::get(r.objectId);
    if (!found.ok()) return refuse(found.error());
    if (!found.value()) return refuse("Doc id '" + id + "' not found");
    // A working copy: the open document is not touched until the store has succeeded.
    Doc op = std::move(*found.value());
    // An empty posOperation marks a sale, which this form must not overwrite.
    if (op.posOperation.empty()) return refuse("called for an operation of type sale (" + logIds(op) + ")");
    // The journal may have changed since the operation was stored.
    if (std::string refused = cashDrawerJournalRefusal(op.journalId); !refused.empty()) return refuse(refused);
    if (std::string refused = cashDrawerApply(op, r.controls); !refused.empty()) return refuse(refused);
    const std::int64_t saved = cashDrawerStore(op, lastError);
    if (saved == 0) return 0;
    // Brings the open document up to date, but only if it is the one just saved.
    if (doc && doc->id == op.id) *doc = op;
    return saved;
}

}  // namespace neska
