/*
 * Shows what the cash drawer holds and offers the buttons for opening, closing and cash movements.
 * genFormGetControls obtains a Reading, on a background job when there is a page, and passes it to
 * summaryControls, which only lays out the figures and reads no drawer data itself. A button opens
 * its operation form, waits until that form is closed and then closes the summary, whose figures
 * date from before the operation.
 */
#include "screens/ui_gen/gen_pos/ui_gen_cash_drawer.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/date_tools.h"
#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/numeric_tools.h"
#include "model/om_api/doc_payment.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/ui_tools.h"
#include "store/dao_client/lookup_codes/payment_mode_ldao.h"

namespace neska {

namespace {

// A zero amount leaves its cell empty instead of showing 0.00; anything else gets two decimals.
std::string drawerMoney(double value) { return value == 0.0 ? std::string() : NumericTools::formatFixed(value, 2); }

// A label at 70 % and its amount right-aligned at 29 %.
void drawerRow(GenControls& controls, const std::string& label, double amount, bool bold = false) {
    std::optional<TextStyle> style;
    // Bold at the size of the plain rows: a style without a size would take the smaller bold look.
    if (bold) style = TextStyle{.fontSize = 16, .fontWeight = 700};
    Field::beginRow(controls);
    GenControlPtr name = Field::textControl(label, {.textStyle = style});
    // The two widths add up to 99 %, and the row is finished with resizeWidthPc off because they
    // are set by hand here.
    name->widthPercentage = 70;
    controls.push_back(std::move(name));
    GenControlPtr value = Field::textControl(drawerMoney(amount), {.textAlign = GenTextAlign::right, .textStyle = style});
    value->widthPercentage = 29;
    controls.push_back(std::move(value));
    Field::finishRow(controls, {.resizeWidthPc = false});
}

// The payment mode's code stands in when its name cannot be read or is empty, so a failed lookup
// never hides an amount.
std::string drawerModeName(const std::string& code) {
    Result<std::string> name = PaymentModeLDAO::getName(code);
    return name.ok() && !name.value().empty() ? name.value() : code;
}

// The block of the sales or of the orders.
void drawerBlock(GenControls& controls, const std::string& separator, const std::vector<DocPayment>& lines,
                 double netTotal, double discount) {
    // Rows come in a fixed order: one for each payment mode with an amount, the net total, then
    // discount and gross total. The net total is shown even when it is zero, though its amount is
    // then blank.
    Field::addSeparator(controls, separator);
    for (const DocPayment& line : lines)
        if (line.amount != 0.0) drawerRow(controls, drawerModeName(line.paymentModeCode), line.amount);
    drawerRow(controls, TS::l("779^NET TOTAL"), netTotal, true);
    // Without a discount the gross total would only repeat the net total, so both closing rows are
    // left out.
    if (discount == 0.0) return;
    const std::optional<std::string> pc = UiGenCashDrawer::discountPercent(netTotal, discount);
    // No percentage exists when net and discount cancel out; the discount and gross rows are then
    // dropped together.
    if (!pc) return;
    drawerRow(controls, TS::lArgs("780^Discount ({0}%)", {DynValue(*pc)}), discount);
    drawerRow(controls, TS::l("781^GROSS TOTAL"), NumericTools::round2(netTotal + discount));
}

// The operation form over the summary; once it is closed the summary closes too.
Task<std::string> drawerOpenOperation(PageRef context, std::string formName, std::string label) {
    GenListForm::OpenFormArgs args;
    // Id 0 makes the operation form start a new document instead of loading a stored one.
    args.objectId = 0;
    args.title = std::move(label);
    args.parentTableName = GenListForms::cashDrawer;
    // The close command must wait for the form to end; returned earlier, it would act on the
    // summary while the operation is still being entered.
    co_await GenListForm::openForm(std::move(context), std::move(formName), std::move(args));
    co_return std::string("{CMD:CLOSE_FORM}");
}

}  // namespace

UiGenCashDrawer::UiGenCashDrawer() : GenListForm(GenListForms::cashDrawer) {
    formDelete = false;
    formSave = false;
}

Task<std::string> UiGenCashDrawer::genFormGetTitle(GenRequest) { co_return TS::l("766^Cash Drawer"); }

// Has three outcomes: an error text, a closed drawer with default figures, or an open drawer with
// its figures. When only the figures fail, isOpen is true and error is set as well, so callers
// have to look at error first.
UiGenCashDrawer::Reading UiGenCashDrawer::read() {
    Reading reading;
    Result<bool> open = CashDrawerLDAO::cashDrawerIsOpen();
    if (!open.ok()) {
        reading.error = open.error();
        return reading;
    }
    reading.isOpen = open.value();
    // A closed drawer needs no figures, so the costlier second read is skipped.
    if (!reading.isOpen) return reading;
    Result<StatCashDrawer> stat = CashDrawerLDAO::cashDrawerGetStat();
    if (!stat.ok()) reading.error = stat.error();
    else reading.stat = std::move(stat).value();
    return reading;
}

Task<GenControls> UiGenCashDrawer::genFormGetControls(GenRequest r) {
    lastError.clear();
    Reading reading;
    // The job calls a static function and captures nothing, so it does not touch this form's
    // members from another thread. Without a page the same read runs directly.
    if (r.context.get()) reading = co_await r.context.background<Reading>([] { return read(); });
    else reading = read();
    if (!reading.error.empty()) {
        lastError = reading.error;
        LogService::error("UiGenCashDrawer genFormGetControls: " + lastError);
        co_return UiTools::genFormError(lastError);
    }
    co_return summaryControls(reading.isOpen, reading.stat);
}

std::optional<std::string> UiGenCashDrawer::discountPercent(double netTotal, double discount) {
    // Rounding to cents first makes the comparison with zero reliable, as a sum of doubles may
    // leave a tiny remainder. For net 30 and discount 10 the gross is 40 and the result "25.0";
    // for net 20 and discount 10 it is "33.33".
    const double gross = NumericTools::round2(netTotal + discount);
    if (gross == 0.0) return std::nullopt;
    std::string text = NumericTools::removeZeroDecimals(NumericTools::round2(discount / gross * 100.0), 2);
    // A whole percentage keeps one decimal, as a decimal number is written.
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

// Name and label are copied into the callback, since the press comes after the caller's strings
// are gone. The control is named after the form it opens, which keeps the buttons of one summary
// distinct.
GenControlPtr UiGenCashDrawer::operationButton(const std::string& formName, const std::string& label,
                                               const std::string& icon, bool highlighted) {
    GenControlPtr button = GenControl::buttonFunction(
        label,
        [formName, label](GenControls, PageRef context) { return drawerOpenOperation(std::move(context), formName, label); },
        {.fieldName = "btn" + formName, .icon = GenIcon{icon, std::nullopt}});
    button->buttonStyle = highlighted ? ButtonStyles::mainStyle() : ButtonStyles::otherStyle();
    return button;
}

GenControls UiGenCashDrawer::summaryControls(bool isOpen, const StatCashDrawer& stat) {
    GenControls controls;
    // A closed drawer offers nothing but its opening, and the figures passed in are not looked at.
    if (!isOpen) {
        controls.push_back(Field::textControl(TS::l("767^The cash drawer is closed"),
                                              {.fieldName = "drawerClosed", .textAlign = GenTextAlign::center}));
        controls.push_back(operationButton(GenListForms::cashOperationOpen, TS::l("143^Open cash drawer"), "lock_open",
                                           true));
        return controls;
    }
    Field::beginRow(controls);
    GenControlPtr inOut = operationButton(GenListForms::cashOperationInOut, TS::l("768^Cash In/out"), "euro", true);
    inOut->widthPercentage = 50;
    controls.push_back(std::move(inOut));
    GenControlPtr close = operationButton(GenListForms::cashOperationClose, TS::l("769^Close"), "close", false);
    close->widthPercentage = 50;
    controls.push_back(std::move(close));
    Field::finishRow(controls, {.resizeWidthPc = false});
    // The drawer can be reported open while no opening date is known; the buttons then stay usable
    // and a note replaces the figures.
    if (!stat.openingDate) {
        controls.push_back(Field::textControl(TS::l("770^The cash drawer was not open"), {.fieldName = "notOpen"}));
        return controls;
    }
    controls.push_back(Field::explanations(
        TS::lArgs("771^Cash drawer opened by {0} on the {1} at {2}",
                  {DynValue(stat.agentName), DynValue(DateTools::ddMMyyyy(stat.openingDate)),
                   DynValue(DateTools::HHmm(stat.openingDate))}),
        "openedBy"));
    Field::addSeparator(controls, TS::l("772^Cash drawer"));
    drawerRow(controls, TS::l("773^Starting cash"), stat.startingCash);
    drawerRow(controls, TS::l("774^Cash payments"), stat.cashPayments);
    drawerRow(controls, TS::l("775^Expenses (cash OUT)"), stat.cashOut);
    drawerRow(controls, TS::l("776^Income (cash IN)"), stat.cashIn);
    // The expected cash is displayed as it was read, not added up from the rows above.
    drawerRow(controls, TS::l("777^Expected cash"), stat.expectedCash, true);
    drawerBlock(controls, TS::lArgs("778^Sales ({0})", {DynValue(stat.salesCount)}), stat.salesPayments,
                stat.salesNetTotal, stat.salesDiscount);
    // The sales block is always present, even with a count of 0, whereas the orders block appears
    // only when there are orders.
    if (stat.ordersCount > 0)
        drawerBlock(controls, TS::lArgs("782^Orders ({0})", {DynValue(stat.ordersCount)}), stat.ordersPayments,
                    stat.ordersNetTotal, stat.ordersDiscount);
    return controls;
}

}  // namespace neska
