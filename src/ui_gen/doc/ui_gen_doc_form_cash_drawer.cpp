// The cash-drawer operations stored as documents: their title, their form and its save. The form's
// amount is unsigned; the operation gives it its sign.

#include <cmath>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "dao_client/cash_drawer_ldao.h"
#include "dao_client/doc_ldao.h"
#include "dao_client/doc_payment_ldao.h"
#include "om_api/doc.h"
#include "services/base/log_service.h"
#include "services/base/translation_service.h"
#include "services/model/maps.h"
#include "tools/string_tools.h"
#include "ui_gen/doc/ui_gen_doc.h"
#include "ui_gen/field/field.h"
#include "ui_gen/field/field_doc.h"

namespace neska {

namespace {

// Upper bound for the payment lines read from a closing form, indexes 0 to 99; the loop normally
// ends earlier, at the first index without a control.
constexpr int kCashDrawerMaxLines = 100;

// Tells a field missing from the form, whose stored value is kept, from one that is present but
// empty.
bool cashHas(const GenControls& controls, const std::string& fieldName) {
    return Field::getControl(controls, fieldName) != nullptr;
}

// The operation as the form shows it: a transfer that brought cash in reads as one from the bank.
std::string cashShownOperation(const Doc& doc, double cash) {
    // A "TB" with cash of 50 is shown as "FB"; with -50 it stays "TB". cashDrawerSave turns "FB"
    // back into "TB", so "FB" is a form value and is not written to the document.
    return doc.posOperation == "TB" && cash > 0.0 ? std::string("FB") : doc.posOperation;
}

// An amount that cannot be read counts as 0, both in the form and as the fallback in the save.
double cashFirstAmount(const Doc& doc) {
    Result<double> cash = DocLDAO::amountCash(doc);
    return cash.ok() ? cash.value() : 0.0;
}

}  // namespace

std::string UiGenDoc::cashDrawerTitle(const std::string& posOperation) {
    if (posOperation == "FC") return TS::l("143^Open cash drawer");
    if (posOperation == "CL") return TS::l("144^Close cash drawer");
    return TS::l("145^Cash in/out");
}

// Shows the amount without its sign: -50 appears as 50, and the chosen operation supplies the sign
// again on saving.
GenControls UiGenDoc::cashDrawerControls(const Doc& doc) {
    GenControls controls;
    const double cash = cashFirstAmount(doc);
    controls.push_back(Field::dateControl(doc.date, FieldDoc::kDate, TS::l("85^Date")));
    controls.push_back(FieldDoc::agentCodeControl(doc.agentCode));
    Field::Items operations;
    for (const auto& [code, label] : Maps::posOperations()) operations.emplace(code, label);
    GenControlPtr operation = Field::dropdownControl(cashShownOperation(doc, cash), GenDropdownDisplay::name,
                                                     "posOperation", std::move(operations), TS::l("Operation"));
    // An opening or a closing stays what it is.
    operation->isReadOnly = doc.posOperation == "FC" || doc.posOperation == "CL";
    controls.push_back(std::move(operation));
    controls.push_back(Field::stringControl(FieldDoc::kComment, TS::l("151^Comment"), 250, doc.comment.value_or("")));
    controls.push_back(Field::floatControl("amount", TS::l("Amount"), std::abs(cash)));
    // From here on just for a closing, which lists a computed and a real amount for each payment
    // line.
    if (doc.posOperation != "CL") return controls;
    try {
        const std::vector<DocPayment>& lines = doc.docPayments();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string suffix = std::to_string(i) + "." + lines[i].paymentModeCode;
            GenControlPtr computed = Field::floatControl("computed#" + suffix, lines[i].paymentModeCode,
                                                         lines[i].amountComputed());
            computed->isReadOnly = true;
            controls.push_back(std::move(computed));
            GenControlPtr real = Field::floatControl("real#" + suffix, lines[i].paymentModeCode, lines[i].amount);
            // The cash line is the amount above.
            real->isReadOnly = i == 0;
            controls.push_back(std::move(real));
        }
    } catch (const std::exception& e) {
        // Lines added before the error stay on the form, with the message after them.
        controls.push_back(Field::textControl(e.what(), {.textStyle = TextStyle{.color = 0xFFD32F2F}}));
    }
    return controls;
}

// Works on a document read afresh, not on the one in the editor, so a refusal halfway leaves doc
// unchanged. Returns the id, or 0 with the reason in lastError.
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
    Doc op = std::move(*found.value());
    // A document without an operation is a sale and must not be rewritten by this save.
    if (op.posOperation.empty()) return refuse("called for an operation of type sale (" + logIds(op) + ")");

    const GenControls& controls = r.controls;
    std::string operation = op.posOperation;
    if (cashHas(controls, "posOperation")) {
        const std::string typed = Field::stringGet(controls, "posOperation");
        // An emptied operation would turn the drawer's entry into a sale.
        if (!typed.empty()) operation = typed;
    }
    // Without an amount field the stored amount is used, stripped of its sign, since the sign is
    // applied again below.
    const double amount = cashHas(controls, "amount") ? Field::floatGet(controls, "amount") : std::abs(cashFirstAmount(op));
    // The sign is the operation's: an expense typed as -50 would otherwise come in as +50.
    if (amount < 0.0) return refuse(TS::l(kNegativeAmount));
    if (cashHas(controls, FieldDoc::kDate)) op.date = Field::dateGet(controls, FieldDoc::kDate);
    if (cashHas(controls, FieldDoc::kAgentCode)) op.agentCode = Field::stringGet(controls, FieldDoc::kAgentCode);
    if (cashHas(controls, FieldDoc::kComment)) op.comment = Field::stringGet(controls, FieldDoc::kComment);

    double signedAmount = amount;
    // "FB" with 50 is stored as "TB" with +50, and that plus is what lets the form show "FB"
    // again. The other operations multiply the amount by their own sign.
    if (operation == "FB") operation = "TB";
    else signedAmount = amount * CashDrawerLDAO::cashDrawerGetOperationSign(operation);
    op.posOperation = operation;

    try {
        // A reference into op: changes to the lines are changes to the document that is saved
        // below.
        std::vector<DocPayment>& payments = op.docPayments();
        if (operation == "CL") {
            for (int i = 0; i < kCashDrawerMaxLines; ++i) {
                const std::string index = std::to_string(i) + ".";
                GenControlPtr real = Field::getControl(controls, "real#" + index, true);
                if (!real) break;
                const std::string& name = real->fieldName;
                // Cuts at the first dot: "real#1.X" gives "X", and a code that contains a dot
                // itself stays whole.
                const std::string code = name.substr(name.find('.') + 1);
                // The form may hold more lines than the document just read; the missing ones are
                // created, so that index i exists below.
                while (payments.size() < static_cast<std::size_t>(i) + 1) {
                    Result<DocPayment> line = DocPaymentLDAO::create();
                    if (!line.ok()) return refuse(line.error());
                    payments.push_back(std::move(line).value());
                }
                DocPayment& line = payments[static_cast<std::size_t>(i)];
                line.paymentModeCode = code;
                line.amount = i == 0 ? signedAmount : Field::floatGetFromControl(*real);
                // Keeps the computed amount in the line's comment when the control holds text; a
                // value of another type leaves the comment empty. Without the control the comment
                // is unchanged.
                if (GenControlPtr computed = Field::getControl(controls, "computed#" + index, true))
                    line.comment = computed->value.is<std::string>() ? computed->value.get<std::string>() : "";
            }
        } else {
            // Outside a closing the whole amount goes on the first payment line, so at least one
            // must exist before front() is called.
            if (payments.empty()) {
                Result<std::vector<DocPayment>> made = DocLDAO::createPayments(operation);
                if (!made.ok()) return refuse(made.error());
                if (made->empty()) return refuse(TS::l("There is no point-of-sale payment mode."));
                op.setDocPayments(std::move(made).value());
            }
            // Asked for again because setDocPayments may have replaced the lines that payments
            // refers to.
            DocPayment& first = op.docPayments().front();
            first.amount = signedAmount;
            first.comment = op.comment.value_or("");
        }
    } catch (const std::exception& e) {
        return refuse(e.what());
    }

    if (std::string e = DocLDAO::save(op); !e.empty()) {
        lastError = e;
        return 0;
    }
    LogService::info("UiGenDocFormCashDrawer: saved " + logIds(op));
    // Copies into the existing object instead of replacing the pointer, so whoever shares the
    // editor's document sees the saved values too.
    if (doc && doc->id == op.id) *doc = op;
    return op.id;
}

}  // namespace neska
