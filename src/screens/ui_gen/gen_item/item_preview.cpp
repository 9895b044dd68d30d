// The price tables of the item preview.

#include "screens/ui_gen/gen_item/item_preview.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "logic/services/count.h"
#include "logic/services/use.h"
#include "model/om_api/item.h"
#include "model/om_api/item_price.h"
#include "model/om_api/size_grid.h"
#include "model/om_api/third_party.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/page_primitives.h"
#include "screens/ui_gen/gen_item/item_settings.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_price_ldao.h"
#include "store/dao_client/lookup_codes/currency_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_client/third_party_ldao.h"

namespace neska {

namespace {

constexpr ArgbColor kItemPreviewBlue = 0xFF1967D2;
constexpr ArgbColor kItemPreviewRed = 0xFFD32F2F;
constexpr ArgbColor kItemPreviewGreen = 0xFF388E3C;

std::string itemPreviewNumber(double value) { return NumericTools::formatFixed(value, 2); }

std::string itemPreviewAmount(double value, const std::string& currency) {
    return itemPreviewNumber(value) + " " + CurrencyLDAO::symbol(currency);
}

// First column left-aligned, the others right-aligned.
std::vector<bool> itemPreviewAlignment(const UiGenItemPreview::Rows& rows) {
    size_t columns = 0;
    for (const auto& row : rows) columns = std::max(columns, row.size());
    std::vector<bool> flags(columns, false);
    if (!flags.empty()) flags.front() = true;
    return flags;
}

Task<std::string> itemPreviewOpenPrices(PageRef context, std::int64_t objectId) {
    co_await GenListForm::openList(context, GenListForms::itemPrice, objectId, GenListForms::item);
    co_return std::string();
}

Task<std::string> itemPreviewOpenDiscounted(PageRef context, std::int64_t entryId, std::int64_t itemId) {
    GenListForm::OpenFormArgs args;
    args.objectId = entryId;
    args.parentId = itemId;
    args.parentTableName = GenListForms::item;
    args.args = GenArgs{{"type", 7}};
    co_await GenListForm::openForm(context, GenListForms::itemPriceDiscounted, std::move(args));
    co_return std::string("{CMD:REFRESH}");
}

void itemPreviewTable(GenControls& list, const UiGenItemPreview::Rows& rows, int countTitle, ArgbColor color,
                      const std::string& icon, GenValidate validate) {
    UiTools::SheetArgs args;
    args.color = color;
    args.countTitle = countTitle;
    args.icon = icon;
    args.isLeftAligned = itemPreviewAlignment(rows);
    args.validate = std::move(validate);
    for (GenControlPtr& c : UiTools::arrayToNeskaSheet(rows, args)) list.push_back(std::move(c));
}

void itemPreviewError(GenControls& list, const std::string& error) {
    for (GenControlPtr& c : UiTools::genFormError(error)) list.push_back(std::move(c));
}

}  // namespace

UiGenItemPreview::Row UiGenItemPreview::textCoefPrice(const std::string& label, std::optional<double> coef,
                                                      const std::string& currency, double price) {
    return {label, coef ? itemPreviewNumber(*coef) : std::string(),
            currency.empty() ? itemPreviewNumber(price) : itemPreviewAmount(price, currency)};
}

UiGenItemPreview::Row UiGenItemPreview::coefTextPrice(const std::string& label, const std::string& currency,
                                                      bool showCoef, double coef, double price) {
    Row row;
    if (showCoef) row.push_back("x " + itemPreviewNumber(coef));
    row.push_back(label);
    row.push_back(currency.empty() ? itemPreviewNumber(price) : itemPreviewAmount(price, currency));
    return row;
}

UiGenItemPreview::Row UiGenItemPreview::textPriceOption(const std::string& label, const std::string& currency,
                                                        const std::string& extra, double value) {
    const std::string symbol = currency == "%" ? std::string("%") : CurrencyLDAO::symbol(currency);
    return {label, itemPreviewNumber(value) + " " + symbol, extra};
}

void UiGenItemPreview::addPrices(GenControls& list, const Item& item, std::int64_t objectId, bool salePrices) {
    GenValidate tap;
    if (Use::get("DISCOUNT") || Use::get("PRICE_QTY"))
        tap = [objectId](GenControls, PageRef context) { return itemPreviewOpenPrices(std::move(context), objectId); };
    Result<std::pair<Rows, int>> perSize = getPricesPerSize(item);
    if (!perSize.ok()) {
        itemPreviewError(list, perSize.error());
    } else if (!perSize->first.empty()) {
        itemPreviewTable(list, perSize->first, perSize->second, kItemPreviewBlue, "euro", tap);
    } else {
        Result<Rows> purchase = getPurchasePrice(item);
        if (!purchase.ok()) itemPreviewError(list, purchase.error());
        else if (!purchase->empty()) itemPreviewTable(list, purchase.value(), 0, kItemPreviewRed, "euro", tap);
    }
    if (salePrices) {
        const std::pair<Rows, int> sale = getSalePrices(item);
        if (!sale.first.empty()) itemPreviewTable(list, sale.first, sale.second, kItemPreviewGreen, "euro", tap);
    }
    addDiscountedPrice(list, item);
}

bool UiGenItemPreview::priceSizeTwoRows() {
    return Use::get("ART_SALE_PRICE") && Use::get("ART_FINAL_PRICE") && isNarrowScreen();
}

UiGenItemPreview::Rows UiGenItemPreview::priceSizeTitle(bool twoRows) {
    Rows rows{{TS::l("470^Size"), TS::l("471^Purchase")}};
    if (Use::get("ART_SALE_PRICE")) {
        rows.back().push_back("  x  ");
        rows.back().push_back(TS::l("472^Sale"));
    }
    if (twoRows) rows.push_back({"", ""});
    if (Use::get("ART_FINAL_PRICE")) {
        rows.back().push_back("  x  ");
        rows.back().push_back(TS::l("473^VAT incl."));
    }
    return rows;
}

UiGenItemPreview::Rows UiGenItemPreview::priceSize(const Item& item, bool first, const std::string& firstName,
                                                   const std::string& lastName, bool twoRows, double purchase,
                                                   double sale, double final) {
    const std::string label = firstName == lastName ? firstName : firstName + ".." + lastName;
    Rows rows{{label, itemPreviewNumber(purchase)}};
    if (Use::get("ART_SALE_PRICE")) {
        rows.back().push_back(first ? itemPreviewNumber(item.salePriceCoef) : std::string());
        rows.back().push_back(itemPreviewNumber(sale));
    }
    if (twoRows) rows.push_back({"", ""});
    if (Use::get("ART_FINAL_PRICE")) {
        rows.back().push_back(first ? itemPreviewNumber(item.finalPriceCoef) : std::string());
        rows.back().push_back(itemPreviewNumber(final));
    }
    return rows;
}

Result<std::pair<UiGenItemPreview::Rows, int>> UiGenItemPreview::getPricesPerSize(const Item& item) {
    std::pair<Rows, int> none{{}, 0};
    if (!Use::get("SIZE") || item.sizeGridId.empty()) return none;
    Result<std::optional<SizeGrid>> grid = SizeGridLDAO::getBySizeGridId(item.sizeGridId);
    if (!grid.ok()) return ResultError(grid.error());
    if (!grid.value() || !(grid.value()->isPurchasePricePerSize || grid.value()->isSalePricePerSize)) return none;
    Result<std::optional<std::vector<std::string>>> sizes = ItemLDAO::getSizes(item);
    if (!sizes.ok()) return ResultError(sizes.error());
    if (!sizes.value()) return none;
    const std::vector<std::string>& names = *sizes.value();

    const bool twoRows = priceSizeTwoRows();
    const size_t n = std::min({names.size(), item.purchasePrices.size(), item.salePrices.size(), item.finalPrices.size()});
    Rows rows;
    struct Group {
        std::string firstName;
        std::string lastName;
        double purchase = 0;
        double sale = 0;
        double final = 0;
    };
    std::optional<Group> group;
    auto flush = [&] {
        if (!group) return;
        if (rows.empty()) rows = priceSizeTitle(twoRows);
        const bool isFirst = static_cast<int>(rows.size()) == (twoRows ? 2 : 1);
        for (Row& row : priceSize(item, isFirst, group->firstName, group->lastName, twoRows, group->purchase,
                                  group->sale, group->final))
            rows.push_back(std::move(row));
    };
    for (size_t i = 0; i < n; ++i) {
        const double p = item.purchasePrices[i];
        const double s = item.salePrices[i];
        const double f = item.finalPrices[i];
        if (names[i].empty() || (p == 0 && s == 0 && f == 0)) continue;
        if (group && group->purchase == p && group->sale == s && group->final == f) {
            group->lastName = names[i];
            continue;
        }
        flush();
        group = Group{names[i], names[i], p, s, f};
    }
    flush();
    if (rows.empty()) return none;
    return std::pair<Rows, int>{std::move(rows), twoRows ? 2 : 1};
}

Result<UiGenItemPreview::Rows> UiGenItemPreview::getPurchasePrice(const Item& item) {
    Rows rows;
    if (item.purchasePrice == 0) return rows;
    const std::string c = itemFolderCurrency();
    std::string d = c;
    if (!item.supplierThirdPartyId.empty()) {
        Result<std::optional<ThirdParty>> supplier = ThirdPartyLDAO::getByThirdPartyId(item.supplierThirdPartyId);
        if (!supplier.ok()) return ResultError(supplier.error());
        if (supplier.value() && !supplier.value()->currencyCode.empty()) d = supplier.value()->currencyCode;
    }
    Result<double> rateRead = itemRateFor1Currency(d);
    if (!rateRead.ok()) return ResultError(rateRead.error());
    const double rate = rateRead.value();
    const std::string cSymbol = CurrencyLDAO::symbol(c);
    auto arrow = [&](double value) { return TS::lArgs("478^ => {0} {1}", {DynValue(value), DynValue(cSymbol)}); };

    // An unknown currency converts nothing: the price alone, without amounts that would read 0.
    if (rate == 0) {
        rows.push_back(textPriceOption(TS::l("471^Purchase"), d, "", item.purchasePrice));
        return rows;
    }
    double value = item.purchasePrice * rate;
    rows.push_back(textPriceOption(TS::l("471^Purchase"), d, rate == 1 ? std::string() : arrow(value), item.purchasePrice));
    if (item.purchaseVatPc != 0) {
        value = value / (item.purchaseVatPc / 100 + 1);
        rows.push_back(textPriceOption(TS::l("474^Including VAT"), "%", arrow(value), item.purchaseVatPc));
    }
    if (item.purchaseDiscountPc != 0) {
        value = value * (1 - item.purchaseDiscountPc / 100);
        rows.push_back(textPriceOption(TS::l("284^Discount"), "%", arrow(value), item.purchaseDiscountPc));
    } else if (rate != 1 || item.purchaseVatPc != 0) {
        rows.push_back(textPriceOption(TS::l("475^Net"), c, "", value));
    }
    if (item.expenses != 0) {
        const std::string expenses = TS::l("476^Expenses");
        if (item.expensesMethod == 2) {
            const double amount = item.expenses * value / 100;
            rows.push_back(textPriceOption(expenses, "%",
                                           TS::lArgs("479^ = {0} {1}", {DynValue(amount), DynValue(cSymbol)}),
                                           item.expenses));
            value += amount;
        } else if (item.expensesMethod == 1) {
            rows.push_back(textPriceOption(expenses, c, "", item.expenses));
            value += item.expenses;
        } else if (item.expensesMethod == 3) {
            const double amount = item.expenses * rate;
            rows.push_back(textPriceOption(expenses, d,
                                           TS::lArgs("479^ = {0} {1}", {DynValue(amount), DynValue(cSymbol)}),
                                           item.expenses));
            value += amount;
        }
        rows.push_back(textPriceOption(TS::l("477^Cost"), c, "", value));
    }
    return rows;
}

bool UiGenItemPreview::displayTariff(const Item& item, bool showSale, bool showFinal) {
    if (!Use::get("TARIF")) return false;
    const int64_t count = Count::get("ART_TARIF");
    for (int64_t k = 0; k < count; ++k) {
        const size_t i = static_cast<size_t>(k);
        if (showSale && i < item.tariffCoefs.size() && i < item.tariffSalePrices.size() &&
            (item.tariffCoefs[i] != 0 || item.tariffSalePrices[i] != 0))
            return true;
        if (showFinal && i < item.tariffFinalPrices.size() && item.tariffFinalPrices[i] != 0) return true;
    }
    return false;
}

std::string UiGenItemPreview::tariffName(std::int64_t n) {
    const std::string suffix = "_" + std::to_string(n);
    const std::string lang = ItemSettingsText::get("COMPANY_LANG1");
    std::string name = lang.empty() ? std::string() : ItemSettingsText::get("TARIF_LIB_" + lang + suffix);
    if (name.empty()) name = ItemSettingsText::get("TARIF_LIB_F" + suffix);
    if (name.empty()) name = TS::format("{0} {1}", {DynValue(TS::l("481^Tariff")), DynValue(n)});
    return name;
}

std::pair<UiGenItemPreview::Rows, int> UiGenItemPreview::getSalePrices(const Item& item) {
    const bool showSale = Use::get("ART_SALE_PRICE");
    const bool showFinal = Use::get("ART_FINAL_PRICE");
    const std::string c = itemFolderCurrency();
    const std::string standard = TS::l("480^Standard");
    Rows rows;
    if (displayTariff(item, showSale, showFinal)) {
        const std::string tariff = TS::l("481^Tariff");
        const bool both = showSale && showFinal;
        int titles = 1;
        if (both) {
            rows.push_back({tariff, "  x  ", TS::l("472^Sale")});
            rows.push_back({"", "  x  ", TS::l("473^VAT incl.")});
            titles = 2;
            rows.push_back(textCoefPrice(standard, item.salePriceCoef, c, item.salePrice));
            rows.push_back(textCoefPrice("", item.finalPriceCoef, c, item.finalPrice));
        } else {
            rows.push_back({tariff, "  x  ", showSale ? TS::l("472^Sale") : TS::l("473^VAT incl.")});
            if (showSale) rows.push_back(textCoefPrice(standard, item.salePriceCoef, c, item.salePrice));
            if (showFinal) rows.push_back(textCoefPrice(standard, item.finalPriceCoef, c, item.finalPrice));
        }
        const int64_t count = Count::get("ART_TARIF");
        for (int64_t k = 0; k < count; ++k) {
            const size_t i = static_cast<size_t>(k);
            if (showSale && (i >= item.tariffCoefs.size() || i >= item.tariffSalePrices.size())) break;
            if (showFinal && i >= item.tariffFinalPrices.size()) break;
            const int64_t n = k + 1;
            std::string currency = ItemSettingsText::get("TARIF_CURRID_" + std::to_string(n));
            if (currency.empty()) currency = c;
            const std::string name = tariffName(n);
            if (both) {
                rows.push_back(textCoefPrice(name, item.tariffCoefs[i], currency, item.tariffSalePrices[i]));
                rows.push_back(textCoefPrice("", 0.0, currency, item.tariffFinalPrices[i]));
            } else {
                if (showSale) rows.push_back(textCoefPrice(name, item.tariffCoefs[i], currency, item.tariffSalePrices[i]));
                if (showFinal) rows.push_back(textCoefPrice(name, std::nullopt, currency, item.tariffFinalPrices[i]));
            }
        }
        return {std::move(rows), titles};
    }
    const bool showCoef = item.purchasePrice != 0 && (!showSale || item.salePriceCoef != 0) &&
                          (!showFinal || item.finalPriceCoef != 0);
    if (showSale && item.salePrice != 0)
        rows.push_back(coefTextPrice(StringTools::toLower(TS::l("472^Sale")), c, showCoef, item.salePriceCoef,
                                     item.salePrice));
    if (showFinal && item.finalPrice != 0)
        rows.push_back(coefTextPrice(StringTools::toLower(TS::l("473^VAT incl.")), c, showCoef, item.finalPriceCoef,
                                     item.finalPrice));
    return {std::move(rows), 0};
}

void UiGenItemPreview::addDiscountedPrice(GenControls& list, const Item& item) {
    if (!Use::get("PRICE_DISCOUNTED")) return;
    Result<std::vector<ItemPrice>> entries = ItemPriceLDAO::getList(item.itemId, 7);
    if (!entries.ok()) {
        itemPreviewError(list, entries.error());
        return;
    }
    const double x = entries->empty() ? 0.0 : entries->front().finalPrice;
    const std::int64_t entryId = entries->empty() ? 0 : entries->front().id;
    const std::string text = x != 0 ? itemPreviewAmount(x, itemFolderCurrency()) : TS::l("483^none");
    const Rows rows{{TS::lArgs("482^Discounted price {0}", {DynValue(text)})}};
    const std::int64_t itemId = item.id;
    GenValidate tap = [entryId, itemId](GenControls, PageRef context) {
        return itemPreviewOpenDiscounted(std::move(context), entryId, itemId);
    };
    itemPreviewTable(list, rows, 1, kItemPreviewGreen, "local_offer", std::move(tap));
}

}  // namespace neska
