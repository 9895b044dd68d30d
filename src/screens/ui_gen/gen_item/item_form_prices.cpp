// The price block of the item form: one price per item ("-" controls) or prices per size ("+"
// controls), the cost price computed from the purchase side, and the specific-price buttons.

#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_codes/currency_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "model/om_client/currency.h"
#include "model/om_api/third_party.h"
#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "logic/services/count.h"
#include "logic/services/settings/settings_company.h"
#include "logic/services/settings_service.h"
#include "logic/services/use.h"
#include "base/tools/numeric_tools.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_item/item_form.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/gen_item/item_settings.h"

namespace neska {

namespace {

constexpr ArgbColor kItemPriceGrey = 0xFFF3F3F3;

using ItemPriceArgs = FieldDictionary::ControlIfArgs;

// Moves the control pointers out of a list taken by value, so an option-dependent field that
// yields an empty list simply adds nothing and leaves no gap to handle.
void itemPriceAppend(GenControls& controls, GenControls more) {
    for (GenControlPtr& c : more) controls.push_back(std::move(c));
}

// Validation for fields whose change has no arithmetic here: it reads no control and answers
// kUpdate every time. Fields that feed the cost price use itemPriceCost instead.
GenValidate itemPriceUpdate() {
    return itemFormValidate([](const GenControls&) { return std::string(UiGenItemForm::kUpdate); });
}

// Binds one purchase field to validatePurchasePrice. The lambda holds its own copy of the shared
// state pointer and of the name, so both stay valid for as long as a control keeps the callback.
// The name must match the one given to controlIf without its "-", since validatePurchasePrice
// looks the control up by it to detect a change.
GenValidate itemPriceCost(const ItemFormStatePtr& state, std::string fieldName) {
    return itemFormValidate([state, fieldName = std::move(fieldName)](const GenControls& c) {
        return UiGenItemForm::validatePurchasePrice(c, state, fieldName);
    });
}

// A grey read-only text field showing a title.
GenControlPtr itemPriceTitle(std::string fieldName, std::string value, double width) {
    GenControlPtr c = GenControl::textField(std::move(fieldName), "",
                                            {.initialValue = GenValue(std::move(value)), .isReadOnly = true,
                                             .maxLength = 20, .widthPercentage = width});
    c->backColor = kItemPriceGrey;
    return c;
}

// An empty text cell that only takes up width, used to centre or spread the coefficient cells of a
// row.
GenControlPtr itemPriceSpace(std::string fieldName, double width) {
    GenControlPtr c = Field::textControl("", {.fieldName = std::move(fieldName)});
    c->widthPercentage = width;
    return c;
}

// The number of a drop-down or integer control's value; 0 when empty or not a number.
int64_t itemPriceMethod(const GenControls& controls) {
    GenControlPtr c = FieldDictionary::getControl(controls, "expensesMethod", std::nullopt, "-");
    if (!c) return 0;
    // The value may arrive as an integer, a double or text. priceNoSize stores the method as text,
    // so "2" is parsed to 2, while "" or unreadable text gives 0, for which validatePurchasePrice
    // adds no expenses.
    if (c->value.is<std::int64_t>()) return c->value.get<std::int64_t>();
    if (c->value.is<double>()) return NumericTools::toInt(c->value.get<double>());
    if (c->value.is<std::string>()) return NumericTools::parseInt(c->value.get<std::string>()).value_or(0);
    return 0;
}

// Reads a "-" control as a number. A field that is absent from the form counts as 0, so a missing
// VAT, discount or expenses field leaves the cost formula neutral.
double itemPriceValue(const GenControls& controls, const std::string& name) {
    GenControlPtr c = FieldDictionary::getControl(controls, name, std::nullopt, "-");
    return c ? Field::floatGetFromControl(*c) : 0.0;
}

}  // namespace

// The currency code that the price labels use, that getPurchaseCurrency falls back to, and that
// itemRateFor1Currency treats as rate 1. All of them must go through this function, or a label
// could name another currency than the one computed with.
std::string itemFolderCurrency() {
    std::string code = ItemSettingsText::get(SettingsCompany::keyCurrency());
    if (!code.empty()) return code;
    // A folder without a currency setting keeps the base currency; only naming it stores nothing
    // (the preview names it on the window thread).
    return CurrencyLDAO::storedBaseCurrency();
}

// Three outcomes to tell apart: an error when the lookup fails, 0 when the currency is unknown or
// has no rate, and a rate otherwise. Callers must test for 0 before converting.
Result<double> itemRateFor1Currency(const std::string& code) {
    // The folder's own currency needs no table entry: it answers 1 before any lookup, so a
    // purchase in that currency gets a cost even if no rate is stored for it.
    if (code.empty() || code == itemFolderCurrency()) return 1.0;
    Result<std::optional<Currency>> found = CurrencyLDAO::getByCode(code);
    if (!found.ok()) return ResultError(found.error());
    if (!found.value() || found.value()->rate == 0) return 0.0;
    return CurrencyLDAO::getRateFor1Currency(code);
}

// Overwrites both flags whatever they held. On success at least one is true, which the column
// layout of pricePerSize relies on; on an error both are false and must not be used.
std::string UiGenItemForm::priceKinds(bool& showSale, bool& showFinal) {
    showFinal = Use::get("ART_FINAL_PRICE");
    showSale = Use::get("ART_SALE_PRICE");
    // An option that is switched on settles the choice alone, and the journals are not read. Only
    // with both options off do the journals decide, and then exactly one kind is shown.
    if (showSale || showFinal) return {};
    Result<bool> withoutVat = JournalLDAO::isSaleJournalWithoutVat();
    if (!withoutVat.ok()) return withoutVat.error();
    // Journals without VAT are tested first, so a folder having both sorts shows the sale price
    // only. With neither sort, the sale price is again the default.
    if (withoutVat.value()) {
        showSale = true;
        return {};
    }
    Result<bool> withVat = JournalLDAO::isSaleJournalWithVat();
    if (!withVat.ok()) return withVat.error();
    if (withVat.value()) showFinal = true;
    else showSale = true;
    return {};
}

// Appends the "-" controls first and, when sizes are in use and a size grid has prices per size,
// the "+" controls after them. Both sets then sit in the same list and share base names, so
// lookups have to give the prefix.
void UiGenItemForm::controlsPrices(GenControls& controls, const ItemFormStatePtr& state) {
    bool showSale = true;
    bool showFinal = false;
    if (std::string e = priceKinds(showSale, showFinal); !e.empty()) {
        // A failure is shown inside the form as a single error control in place of the price
        // block, rather than being returned to the caller.
        controls.push_back(GenListForm::getErrorControls(e).front());
        return;
    }
    priceNoSize(controls, state, showSale, showFinal);
    if (!Use::get("SIZE")) return;
    Result<bool> perSize = SizeGridLDAO::isSizeGridWithPricePerSize();
    if (!perSize.ok()) {
        // The "-" controls are already in the list at this point and stay there; the error only
        // takes the place of the "+" block.
        controls.push_back(GenListForm::getErrorControls(perSize.error()).front());
        return;
    }
    if (perSize.value()) pricePerSize(controls, state, showSale, showFinal);
}

void UiGenItemForm::priceNoSize(GenControls& controls, const ItemFormStatePtr& state, bool showSale, bool showFinal) {
    FieldDictionary& f = state->fields;
    const std::string cur = itemFolderCurrency();
    const std::string sym = CurrencyLDAO::symbol(cur);
    const std::string lang = ItemSettingsText::get("COMPANY_LANG1");
    // The base tariff gets a name only when tariffs are in use; otherwise the coefficient label
    // stays empty.
    const std::string baseName = Use::get("TARIF") ? ItemSettingsText::get("TARIF_LIB_" + lang) : std::string();
    const std::string vatIncl = TS::l("473^VAT incl.");

    controls.push_back(Field::separator("-sepPurchase", TS::l("471^Purchase")));
    Field::beginRow(controls, "-");
    itemPriceAppend(controls, f.controlIf("purchaseQty", {.prefix = "-", .widthPc = 50}));
    itemPriceAppend(controls, f.controlIf("purchaseDelayInDay", {.prefix = "-", .widthPc = 50}));
    Field::finishRow(controls, {.prefix = "-"});
    // The purchase fields from here to the cost price share one stick, and finishStick must be
    // given the same "-PURCHASE " name. The sale and per-size blocks follow the same pairing, with
    // each row closed before its stick.
    Field::beginStick(controls, "-PURCHASE ");
    itemPriceAppend(controls, f.controlIf("purchasePrice", {.label = TS::l("531^Purchase price") + " " + sym,
                                                            .prefix = "-",
                                                            .validate = itemPriceCost(state, "purchasePrice")}));
    itemPriceAppend(controls, f.controlIf("purchaseVatPc", {.prefix = "-", .validate = itemPriceCost(state, "purchaseVatPc")}));
    itemPriceAppend(controls,
                    f.controlIf("purchaseDiscountPc", {.prefix = "-", .validate = itemPriceCost(state, "purchaseDiscountPc")}));
    Field::beginRow(controls, "-");
    itemPriceAppend(controls, f.controlIf("expenses", {.prefix = "-", .validate = itemPriceCost(state, "expenses"),
                                                       .widthPc = 40}));
    // The codes must stay in step with the branches of validatePurchasePrice: 1 is an amount in
    // the folder's currency, 2 a percentage of the net cost, 3 an amount in the supplier's
    // currency. The empty code stands for no method.
    Field::Items methods{{"", ""}, {"1", sym}, {"2", "%"}, {"3", TS::l("532^Currency supplier")}};
    GenControls method = f.controlIf("expensesMethod", {.map = std::move(methods), .prefix = "-",
                                                        .validate = itemPriceCost(state, "expensesMethod"),
                                                        .widthPc = 60});
    for (GenControlPtr& c : method) {
        c->dropdownDisplayControl = GenDropdownDisplay::name;
        c->dropdownDisplayList = GenDropdownDisplay::name;
        // The stored method as its decimal text; none is the empty code.
        const std::string value = state->item.expensesMethod == 0 ? std::string() : std::to_string(state->item.expensesMethod);
        // The drop-down codes are text while the item holds a number, so a stored 2 becomes "2"
        // and 0 becomes "". Value and previous value are set alike so that validatePurchasePrice
        // sees no change until another method is chosen.
        c->value = value;
        c->initialValue = value;
        c->previousValue = value;
    }
    itemPriceAppend(controls, std::move(method));
    Field::finishRow(controls, {.prefix = "-", .resizeWidthPc = false});
    // Starts at 0 and is never typed in: validatePurchasePrice writes it through Field::floatSet
    // under this exact name, "-costPrice".
    GenControlPtr cost = Field::floatControl("-costPrice", TS::l("533^Cost price") + " " + sym, 0, {.decimals = 2});
    cost->isReadOnly = true;
    controls.push_back(std::move(cost));
    Field::finishStick(controls, "-PURCHASE ");

    controls.push_back(Field::separator("-sepSale", TS::l("472^Sale")));
    Field::beginStick(controls, "-SALE ");
    Field::beginRow(controls, "-");
    // The two titles set the 45/55 split that each price row below repeats. With resizing off and
    // the widths adding up to 100, coefficients and prices line up in two columns.
    controls.push_back(itemPriceTitle("-titleCoef", "x", 45));
    controls.push_back(itemPriceTitle("-titleSaleFinal", TS::l("534^Price"), 55));
    Field::finishRow(controls, {.prefix = "-", .resizeWidthPc = false});
    if (showSale) {
        Field::beginRow(controls, "-");
        itemPriceAppend(controls, f.controlIf("salePriceCoef", {.label = baseName, .prefix = "-",
                                                                .validate = itemPriceUpdate(), .widthPc = 45}));
        itemPriceAppend(controls, f.controlIf("salePrice", {.label = sym, .prefix = "-", .validate = itemPriceUpdate(),
                                                            .widthPc = 55}));
        Field::finishRow(controls, {.prefix = "-", .resizeWidthPc = false});
    }
    if (showFinal) {
        Field::beginRow(controls, "-");
        // The base name appears once: on the sale row if there is one, otherwise here.
        itemPriceAppend(controls, f.controlIf("finalPriceCoef", {.label = showSale ? std::string() : baseName,
                                                                 .prefix = "-", .validate = itemPriceUpdate(),
                                                                 .widthPc = 45}));
        itemPriceAppend(controls, f.controlIf("finalPrice", {.label = sym + " " + vatIncl, .prefix = "-",
                                                             .validate = itemPriceUpdate(), .widthPc = 55}));
        Field::finishRow(controls, {.prefix = "-", .resizeWidthPc = false});
    }
    const int64_t tariffs = Count::get("ART_TARIF");
    // Settings number the tariffs from 1, but the item's lists are indexed from 0. For n = 1 the
    // name ends in "_1", the currency comes from "TARIF_CURRID_1", and the fields use index 0.
    for (int64_t n = 1; n <= tariffs; ++n) {
        const std::string name = ItemSettingsText::get("TARIF_LIB_" + lang + "_" + std::to_string(n));
        std::string currency = ItemSettingsText::get("TARIF_CURRID_" + std::to_string(n));
        // A tariff without its own currency is priced in the folder's currency.
        if (currency.empty()) currency = cur;
        const std::string tsym = CurrencyLDAO::symbol(currency);
        const int64_t i = n - 1;
        if (showSale) {
            Field::beginRow(controls, "-");
            itemPriceAppend(controls, f.controlIf("tariffCoefs", {.index = i, .label = name, .prefix = "-",
                                                                  .validate = itemPriceUpdate(), .widthPc = 45}));
            itemPriceAppend(controls, f.controlIf("tariffSalePrices", {.index = i, .label = tsym, .prefix = "-",
                                                                       .validate = itemPriceUpdate(), .widthPc = 55}));
            Field::finishRow(controls, {.prefix = "-", .resizeWidthPc = false});
        }
        if (showFinal) {
            Field::beginRow(controls, "-");
            // The final-price row of a tariff has no coefficient field, so a read-only cell fills
            // the 45 percent column and keeps the price aligned. It carries the tariff name only
            // when no sale row above already shows it. The index in the field name keeps the cells
            // distinct.
            GenControlPtr label = itemPriceTitle("-labelCoefFinal" + std::to_string(i), "", 45);
            label->label = showSale ? std::string() : name;
            controls.push_back(std::move(label));
            itemPriceAppend(controls, f.controlIf("tariffFinalPrices", {.index = i, .label = tsym + " " + vatIncl,
                                                                        .prefix = "-", .validate = itemPriceUpdate(),
                                                                        .widthPc = 55}));
            Field::finishRow(controls, {.prefix = "-", .resizeWidthPc = false});
        }
    }
    Field::finishStick(controls, "-SALE ");
}

void UiGenItemForm::pricePerSize(GenControls& controls, const ItemFormStatePtr& state, bool showSale, bool showFinal) {
    FieldDictionary& f = state->fields;
    // The columns are purchase plus one or both sale kinds: 3 columns of 33 percent, or 2 of 50.
    // This counts on priceKinds having set at least one flag.
    const int k = showSale && showFinal ? 3 : 2;
    const double w = k == 2 ? 50 : 33;
    controls.push_back(Field::separator("+sepPrices", TS::l("535^Prices")));
    if (Use::get("ART_COEF") || Use::get("ART_COEFFINAL")) {
        const std::string coefLabel = TS::l("539^coef x");
        auto coef = [&](const char* name) {
            GenControlPtr c = f.control(name, {.label = coefLabel, .prefix = "+", .widthPc = 33});
            c->validate = itemPriceUpdate();
            return c;
        };
        Field::beginRow(controls, "+");
        if (k == 3) {
            // Two coefficient cells of 33 leave 34 percent, split into three gaps of about 11.3:
            // before, between and after them.
            const double space = (100.0 - 66.0) / 3.0;
            controls.push_back(itemPriceSpace("+space1", space));
            controls.push_back(coef("salePriceCoef"));
            controls.push_back(itemPriceSpace("+space2", space));
            controls.push_back(coef("finalPriceCoef"));
            controls.push_back(itemPriceSpace("+space3", space));
        } else {
            // A single coefficient cell of 33 leaves 67 percent, so a gap of 33.5 on each side
            // centres it. Here only one price kind is shown, and it decides which coefficient is
            // offered.
            const double space = (100.0 - 33.0) / 2.0;
            controls.push_back(itemPriceSpace("+space1", space));
            controls.push_back(coef(showSale ? "salePriceCoef" : "finalPriceCoef"));
            controls.push_back(itemPriceSpace("+space2", space));
        }
        Field::finishRow(controls, {.prefix = "+", .resizeWidthPc = false});
    }
    Field::beginStick(controls, "+PRICESIZE ");
    Field::beginRow(controls, "+");
    controls.push_back(itemPriceTitle("+titlePurchase", TS::l("540^purchase"), w));
    if (showSale) controls.push_back(itemPriceTitle("+titleSale", TS::l("541^sale"), w));
    if (showFinal) controls.push_back(itemPriceTitle("+titleFinal", TS::l("473^VAT incl."), w));
    Field::finishRow(controls, {.prefix = "+"});

    const int64_t sizes = Count::get("SIZE");
    // One row per size, with the same columns as the title row. A count of 0 adds no size rows,
    // and the titles are followed directly by the averages.
    for (int64_t i = 0; i < sizes; ++i) {
        // The label counts from 1 while the field index counts from 0: the first row has index 0
        // and puts 1 in place of {0}.
        const std::vector<DynValue> number{DynValue(i + 1)};
        auto size = [&](const char* name, const char* label) {
            GenControlPtr c =
                f.control(name, {.index = i, .label = TS::format(TS::l(label), number), .prefix = "+", .widthPc = w});
            c->validate = itemPriceUpdate();
            controls.push_back(std::move(c));
        };
        Field::beginRow(controls, "+");
        size("purchasePrices", "536^purchase {0}");
        if (showSale) size("salePrices", "537^sale {0}");
        if (showFinal) size("finalPrices", "538^final {0}");
        Field::finishRow(controls, {.prefix = "+"});
    }
    const std::string average = TS::l("542^average");
    // The averages reuse the per-item fields purchasePrice, salePrice and finalPrice, made
    // read-only and grey under the "+" prefix. The editable "-purchasePrice" of priceNoSize has
    // the same base name, which is why the cost computation asks for "-" explicitly.
    auto averageOf = [&](const char* name) {
        GenControlPtr c = f.control(name, {.label = average, .prefix = "+", .widthPc = w});
        c->isReadOnly = true;
        c->backColor = kItemPriceGrey;
        controls.push_back(std::move(c));
    };
    Field::beginRow(controls, "+");
    averageOf("purchasePrice");
    if (showSale) averageOf("salePrice");
    if (showFinal) averageOf("finalPrice");
    Field::finishRow(controls, {.prefix = "+"});
    Field::finishStick(controls, "+PRICESIZE ");
}

void UiGenItemForm::controlsSpecificPrice(GenControls& controls) {
    // Either option is enough to show both buttons; with neither, the title is left out as well.
    if (!Use::get("DISCOUNT") && !Use::get("PRICE_QTY")) return;
    controls.push_back(Field::textTitle(TS::l("543^Specific prices & discounts")));
    // The price types of the specific-price list: 4 a purchase price per item, 2 a sale one.
    auto button = [](std::string label, std::string fieldName, int type) {
        // The type is captured by value because the callback is kept by the button and can run
        // after this function has returned.
        return GenControl::buttonChildTable(
            GenListForms::itemPrice, std::move(label),
            {.fieldName = std::move(fieldName),
             .getArgs = [type](const GenControls&) { return std::optional<GenArgs>(GenArgs{{"type", type}}); }});
    };
    // These buttons have no "-" or "+" prefix, so they belong to neither the per-item nor the
    // per-size set.
    Field::beginRow(controls);
    controls.push_back(button(TS::l("471^Purchase"), "btnPricesPurchase", 4));
    controls.push_back(button(TS::l("472^Sale"), "btnPricesSale", 2));
    Field::finishRow(controls);
}

std::string UiGenItemForm::getPurchaseCurrency(const GenControls& controls, const ItemFormStatePtr& state,
                                               std::string& currency) {
    // The folder's currency is set before anything can return, so each early exit with an empty
    // text still leaves a usable currency.
    currency = itemFolderCurrency();
    if (!FieldDictionary::getControl(controls, "supplierThirdPartyId")) return {};
    std::optional<FieldValue> read = state->fields.getValueControl(controls, "supplierThirdPartyId");
    const std::string code =
        read && std::holds_alternative<std::string>(*read) ? std::get<std::string>(*read) : std::string();
    if (code.empty()) return {};
    Result<std::optional<ThirdParty>> supplier = ThirdPartyLDAO::getByThirdPartyId(code);
    if (!supplier.ok()) return supplier.error();
    // An unknown supplier, or one without a currency, is no error here; the folder's currency is
    // kept.
    if (supplier.value() && !supplier.value()->currencyCode.empty()) currency = supplier.value()->currencyCode;
    return {};
}

// Renames the purchase price label after the supplier's currency, then recomputes the cost. The
// amount typed in is left as it is: 100 stays 100 and is only read in the new currency. The empty
// field name matters, since no purchase field has changed and a check by name would skip the
// recomputation.
std::string UiGenItemForm::setCurrencyPurchasePrice(const GenControls& controls, const ItemFormStatePtr& state) {
    std::string currency;
    if (std::string e = getPurchaseCurrency(controls, state, currency); !e.empty()) return e;
    if (GenControlPtr c = FieldDictionary::getControl(controls, "purchasePrice", std::nullopt, "-"))
        c->label = TS::l("531^Purchase price") + " " + CurrencyLDAO::symbol(currency);
    return validatePurchasePrice(controls, state, {});
}

// Reads the purchase fields from the controls, not from the item, so unsaved input counts. It
// writes only "-costPrice" and the previous value of the changed field, and answers kUpdate to
// have the form redrawn, "" when nothing changed, or an error text.
std::string UiGenItemForm::validatePurchasePrice(const GenControls& controls, const ItemFormStatePtr& state,
                                                 const std::string& fieldName) {
    if (!fieldName.empty()) {
        GenControlPtr c = FieldDictionary::getControl(controls, fieldName, std::nullopt, "-");
        if (!c || c->value == c->previousValue) return {};
        // Remembering the value makes a second validation of the same input return early instead
        // of reading the supplier and the rate again.
        c->previousValue = c->value;
    }
    std::string currency;
    if (std::string e = getPurchaseCurrency(controls, state, currency); !e.empty()) return e;
    const double price = itemPriceValue(controls, "purchasePrice");
    const double vat = itemPriceValue(controls, "purchaseVatPc");
    const double discount = itemPriceValue(controls, "purchaseDiscountPc");
    const double expenses = itemPriceValue(controls, "expenses");
    const int64_t method = itemPriceMethod(controls);

    // A currency without a rate gives no cost at all: the expenses alone are no cost price.
    Result<double> rate = itemRateFor1Currency(currency);
    if (!rate.ok()) return rate.error();
    if (rate.value() == 0) {
        // The cost is reset to 0 rather than left alone, so that a figure computed for an earlier
        // supplier does not stay on screen.
        Field::floatSet(controls, 0, "-costPrice");
        return kUpdate;
    }
    // The price is taken as including VAT: the VAT is removed first, then the discount, then the
    // result is converted. At rate 1, a price of 120 with 20 percent VAT and a 10 percent discount
    // gives 120 / 1.2 * 0.9 = 90.
    Result<double> net = CurrencyLDAO::toBase(currency, price / (vat / 100 + 1) * (1 - discount / 100));
    if (!net.ok()) return net.error();
    double cost = net.value();
    // Expenses are added after VAT, discount and conversion, so none of the three reduces them.
    // Without a chosen method they are ignored, even when an amount is entered.
    if (expenses != 0) {
        if (method == 1) {
            // Added as entered, without conversion: a net cost of 90 with expenses of 5 gives 95.
            cost += expenses;
        } else if (method == 2) {
            // The percentage applies to the converted net cost, not to the typed price: 5 percent
            // on 90 adds 4.5 and gives 94.5.
            cost += expenses * cost / 100;
        } else if (method == 3) {
            // The expenses are in the same currency as the purchase price, so they need the same
            // conversion before the two can be added.
            Result<double> converted = CurrencyLDAO::toBase(currency, expenses);
            if (!converted.ok()) return converted.error();
            cost += converted.value();
        }
    }
    Field::floatSet(controls, cost, "-costPrice");
    return kUpdate;
}

}  // namespace neska
