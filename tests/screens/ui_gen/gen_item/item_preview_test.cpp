/*
 * Checks the price part of the item preview: the table per size, the purchase lines down to the
 * cost, the sale prices with their tariffs and the discounted price. Most tests compare the rows
 * returned by UiGenItemPreview, already formatted as text; two of the functions return with them
 * the number of title rows, 0 when there are none. The last test builds the controls, runs their
 * tap callbacks and looks at the pages pushed on the host. Options, settings, currency rates and
 * the screen width steer the result, so a test sets them before each call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "item_screen_fixture.h"
#include "model/om_api/item_price.h"
#include "screens/simple_form_generator/page_primitives.h"
#include "screens/ui_gen/gen_item/item_preview.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_price_ldao.h"
#include "store/dao_client/lookup_codes/currency_ldao.h"

namespace neska {
namespace item_preview_test {

using item_screen_fixture::ItemScreenTest;
using test::answerOf;
using test::must;
using Rows = UiGenItemPreview::Rows;

// Starts with sizes, sale and final prices on, no tariffs and a wide screen; the tests change from
// there. The screen size comes from a replaceable source, which is put back in TearDown so that
// the fixed size does not reach later tests.
class ItemPreviewTest : public ItemScreenTest {
protected:
    void SetUp() override {
        ItemScreenTest::SetUp();
        count("SIZE", 10);
        count("ART_TARIF", 0);
        for (const char* key : {"SIZE", "ART_SALE_PRICE", "ART_FINAL_PRICE"}) option(key, true);
        for (const char* key : {"TARIF", "DISCOUNT", "PRICE_QTY", "PRICE_DISCOUNTED"}) option(key, false);
        setScreenMetricsSource([] { return ScreenMetrics{1200, 800}; });
    }
    void TearDown() override {
        setScreenMetricsSource({});
        ItemScreenTest::TearDown();
    }
    // S, M, L, XL at (10, 20, 24.2), (10, 20, 24.2), (0, 0, 0), (12, 22, 26.62).
    Item sized() {
        sizeGrid("G4", {"S", "M", "L", "XL"}, true, true);
        Item item = storeItem({.itemId = "TEE", .name = "Tee"});
        item.sizeGridId = "G4";
        // S and M follow both coefficients: 10 x 2 = 20 and 10 x 2.42 = 24.20. XL follows neither,
        // as 12 x 2 is 24 and not 22, and its coefficient cells are expected blank.
        item.salePriceCoef = 2;
        item.finalPriceCoef = 2.42;
        // The price lists need an entry for each size before at() is used below, which throws on a
        // missing index. EXPECT is used because ASSERT cannot stand in a function that returns a
        // value.
        EXPECT_EQ(ItemLDAO::resize(item), "");
        const double prices[4][3] = {{10, 20, 24.2}, {10, 20, 24.2}, {0, 0, 0}, {12, 22, 26.62}};
        for (size_t i = 0; i < 4; ++i) {
            item.purchasePrices.at(i) = prices[i][0];
            item.salePrices.at(i) = prices[i][1];
            item.finalPrices.at(i) = prices[i][2];
        }
        keep(item);
        return stored(item.id);
    }
    // With the flag off, the rate is a direct factor to the folder currency: 100 NOK at 0.9 is 90
    // euro. The map is loaded after the save so that the new rate is in it before a price is
    // converted.
    static void currencyDirect(const std::string& code, double factor) {
        Currency c;
        c.code = code;
        c.rate = factor;
        c.isRateForOneFolderCurrency = false;
        ASSERT_EQ(CurrencyLDAO::save(c), "");
        ASSERT_EQ(CurrencyLDAO::loadMap(), "");
    }
};

TEST_F(ItemPreviewTest, EqualNeighbourSizesShareALineAndEmptyOnesAreSkipped) {
    const Item tee = sized();
    // S and M have the same prices and share the line "S..M". L has only zeros and gets no line,
    // which leaves XL on its own.
    auto wide = must(UiGenItemPreview::getPricesPerSize(tee));
    EXPECT_EQ(wide.second, 1);
    EXPECT_EQ(wide.first, (Rows{{"Size", "Purchase", "  x  ", "Sale", "  x  ", "VAT incl."},
                                {"S..M", "10.00", "2.00", "20.00", "2.42", "24.20"},
                                {"XL", "12.00", "", "22.00", "", "26.62"}}));

    // On 420 the VAT columns no longer fit beside the others and move to a second row under each
    // size. The titles then take two rows as well, which the returned number tells.
    setScreenMetricsSource([] { return ScreenMetrics{420, 800}; });
    auto narrow = must(UiGenItemPreview::getPricesPerSize(tee));
    EXPECT_EQ(narrow.second, 2);
    EXPECT_EQ(narrow.first, (Rows{{"Size", "Purchase", "  x  ", "Sale"},
                                  {"", "", "  x  ", "VAT incl."},
                                  {"S..M", "10.00", "2.00", "20.00"},
                                  {"", "", "2.42", "24.20"},
                                  {"XL", "12.00", "", "22.00"},
                                  {"", "", "", "26.62"}}));

    // Sale prices only: no final columns, whatever the screen.
    option("ART_FINAL_PRICE", false);
    // The narrow screen is still in force here, yet one title row is enough because there is
    // nothing to fold.
    auto saleOnly = must(UiGenItemPreview::getPricesPerSize(tee));
    EXPECT_EQ(saleOnly.second, 1);
    EXPECT_EQ(saleOnly.first.front(), (UiGenItemPreview::Row{"Size", "Purchase", "  x  ", "Sale"}));

    // A grid without prices per size gives no table.
    SizeGrid grid = *must(SizeGridLDAO::getBySizeGridId("G4"));
    grid.isPurchasePricePerSize = false;
    grid.isSalePricePerSize = false;
    ASSERT_EQ(SizeGridLDAO::justSaveSync(grid), "");
    EXPECT_TRUE(must(UiGenItemPreview::getPricesPerSize(stored(tee.id))).first.empty());
}

TEST_F(ItemPreviewTest, ASizeBetweenEqualOnesWithoutNameOrPricesDoesNotEndTheGroup) {
    sizeGrid("G3", {"S", "", "L"}, true, true);
    Item item = storeItem({.itemId = "CAP", .name = "Cap"});
    item.sizeGridId = "G3";
    ASSERT_EQ(ItemLDAO::resize(item), "");
    // All three sizes get equal prices, the one without a name too, so only the missing name could
    // break the group. The label is then made from the named ends.
    for (size_t i = 0; i < 3; ++i) {
        item.purchasePrices.at(i) = 5;
        item.salePrices.at(i) = 8;
        item.finalPrices.at(i) = 9.68;
    }
    keep(item);
    const auto table = must(UiGenItemPreview::getPricesPerSize(stored(item.id)));
    // One title row and one line for the whole group. ASSERT is needed here because the next check
    // indexes the second row.
    ASSERT_EQ(table.first.size(), 2u);
    EXPECT_EQ(table.first[1][0], "S..L");
}

TEST_F(ItemPreviewTest, ThePurchaseLinesGoFromThePriceToTheCostInTheFolderCurrency) {
    currencyDirect("NOK", 0.9);
    supplier("N1", "Nordic", "NOK");
    supplier("U1", "Unknown", "ZZZ");
    // The currency comes from the supplier. The fields set below are not saved: the function works
    // on the item it is given.
    Item item = storeItem({.itemId = "P1", .name = "Pump", .supplier = "N1"});
    // The amounts run 100 x 0.9 = 90, less 10 % = 81, plus 5 of expenses = 86. The expenses are
    // taken as an amount in the folder currency and not as a percentage.
    item.purchasePrice = 100;
    item.purchaseDiscountPc = 10;
    item.expenses = 5;
    item.expensesMethod = 1;
    EXPECT_EQ(must(UiGenItemPreview::getPurchasePrice(item)),
              (Rows{{"Purchase", "100.00 NOK", " => 90.00 \xE2\x82\xAC"},
                    {"Discount", "10.00 %", " => 81.00 \xE2\x82\xAC"},
                    {"Expenses", "5.00 \xE2\x82\xAC", ""},
                    {"Cost", "86.00 \xE2\x82\xAC", ""}}));

    // The folder's currency with VAT: no arrow on the price, the net after the VAT, no cost.
    Item local = storeItem({.itemId = "P2", .name = "Pipe"});
    // The price includes the VAT, so the net is 121 / 1.21 = 100. Without a supplier the price is
    // in the folder currency.
    local.purchasePrice = 121;
    local.purchaseVatPc = 21;
    EXPECT_EQ(must(UiGenItemPreview::getPurchasePrice(local)),
              (Rows{{"Purchase", "121.00 \xE2\x82\xAC", ""},
                    {"Including VAT", "21.00 %", " => 100.00 \xE2\x82\xAC"},
                    {"Net", "100.00 \xE2\x82\xAC", ""}}));
    // Without VAT, discount or expenses there is nothing to derive and the price line stands
    // alone. A price of zero gives no line at all.
    local.purchaseVatPc = 0;
    local.purchasePrice = 100;
    EXPECT_EQ(must(UiGenItemPreview::getPurchasePrice(local)).size(), 1u);
    local.purchasePrice = 0;
    EXPECT_TRUE(must(UiGenItemPreview::getPurchasePrice(local)).empty());

    // A currency without rate: the price alone, no converted amounts.
    item.supplierThirdPartyId = "U1";
    EXPECT_EQ(must(UiGenItemPreview::getPurchasePrice(item)), (Rows{{"Purchase", "100.00 ZZZ", ""}}));
}

TEST_F(ItemPreviewTest, TariffsAreNamedInTheFirstLanguageThenFrenchThenByNumber) {
    option("TARIF", true);
    option("ART_FINAL_PRICE", false);
    count("ART_TARIF", 3);
    // Tariff 1 has a name in the first language, tariff 2 only in French and tariff 3 in neither,
    // so it is shown by its number. Only tariff 1 has its own currency; the others fall back to
    // the folder's.
    setting("COMPANY_LANG1", "N");
    setting("TARIF_LIB_N_1", "Groothandel");
    setting("TARIF_LIB_F_2", "Revendeur");
    setting("TARIF_CURRID_1", "USD");
    Item item = storeItem({.itemId = "T1", .name = "Tap", .salePrice = 20});
    item.salePriceCoef = 2;
    // Index 0 belongs to tariff 1. The lists are as long as the number of tariffs set above; the
    // standard price is kept in fields of its own.
    item.tariffCoefs = {1.5, 0, 0};
    item.tariffSalePrices = {30, 0, 0};
    item.tariffFinalPrices = {0, 0, 0};
    const auto sale = UiGenItemPreview::getSalePrices(item);
    EXPECT_EQ(sale.second, 1);
    EXPECT_EQ(sale.first, (Rows{{"Tariff", "  x  ", "Sale"},
                                {"Standard", "2.00", "20.00 \xE2\x82\xAC"},
                                {"Groothandel", "1.50", "30.00 $"},
                                {"Revendeur", "0.00", "0.00 \xE2\x82\xAC"},
                                {"Tariff 3", "0.00", "0.00 \xE2\x82\xAC"}}));

    // Both kinds: two title lines, and each tariff's second line reads a coefficient of 0.00.
    option("ART_FINAL_PRICE", true);
    item.finalPrice = 24.2;
    item.finalPriceCoef = 2.42;
    item.tariffFinalPrices = {36.3, 0, 0};
    const auto both = UiGenItemPreview::getSalePrices(item);
    EXPECT_EQ(both.second, 2);
    // After the two title rows each price takes two rows: 2 and 3 for the standard price, 4 and 5
    // for the first tariff. Row 5 has to exist before it is read.
    ASSERT_GE(both.first.size(), 6u);
    EXPECT_EQ(both.first[3], (UiGenItemPreview::Row{"", "2.42", "24.20 \xE2\x82\xAC"}));
    EXPECT_EQ(both.first[5], (UiGenItemPreview::Row{"", "0.00", "36.30 $"}));
}

TEST_F(ItemPreviewTest, WithoutTariffsTheSaleLinesShowTheCoefficientOnlyWhenItMeansSomething) {
    option("ART_FINAL_PRICE", false);
    Item item = storeItem({.itemId = "S1", .name = "Saw", .salePrice = 20});
    auto sale = UiGenItemPreview::getSalePrices(item);
    // Zero title rows: without tariffs each line names its own price.
    EXPECT_EQ(sale.second, 0);
    EXPECT_EQ(sale.first, (Rows{{"sale", "20.00 \xE2\x82\xAC"}}));
    // A coefficient needs a purchase price to apply to. With 10 and 2 it accounts for the 20 and
    // is shown; without a purchase price the line has no cell for it.
    item.purchasePrice = 10;
    item.salePriceCoef = 2;
    EXPECT_EQ(UiGenItemPreview::getSalePrices(item).first, (Rows{{"x 2.00", "sale", "20.00 \xE2\x82\xAC"}}));
}

TEST_F(ItemPreviewTest, TheDiscountedPriceLineOpensItsFormAndTheTablesOpenThePriceList) {
    option("PRICE_DISCOUNTED", true);
    option("DISCOUNT", true);
    option("SIZE", false);
    Item item = storeItem({.itemId = "D1", .name = "Drill", .salePrice = 50});
    item.purchasePrice = 30;
    GenControls list;
    UiGenItemPreview::addPrices(list, item, item.id);
    std::vector<std::string> labels;
    GenControlPtr discountedTap;
    std::vector<GenControlPtr> taps;
    for (const GenControlPtr& c : list) {
        if (c->controlType == GenControlType::text) labels.push_back(c->label);
        // A control that reacts to a tap carries a validate callback, and the order of the list is
        // the order on the screen.
        if (c->validate) taps.push_back(c);
    }
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Discounted price none"), labels.end());
    // At least two are needed, or the first and the last tap would be the same control.
    ASSERT_GE(taps.size(), 2u);
    // The last tap is the discounted price's: a new entry of the item, type 7, then a refresh.
    EXPECT_EQ(answerOf(taps.back()->validate(list, host.ref())), "{CMD:REFRESH}");
    ASSERT_EQ(host.pushes.size(), 1u);
    EXPECT_EQ(host.pushes[0].name, "/gen_form");
    const auto& form = std::get<GenFormArguments>(host.pushes[0].arguments);
    EXPECT_EQ(form.tableName, "ItemPriceDiscounted");
    EXPECT_EQ(form.objectId, 0);
    EXPECT_EQ(form.parentId, item.id);
    EXPECT_EQ(form.parentTableName, "Item");
    // Checked with ASSERT because the next line reads through it.
    ASSERT_TRUE(form.getArgs);
    EXPECT_EQ(form.getArgs->at("type").asInt(), 7);
    // The first table's tap opens the item's price list.
    EXPECT_EQ(answerOf(taps.front()->validate(list, host.ref())), "");
    ASSERT_EQ(host.pushes.size(), 2u);
    EXPECT_EQ(host.pushes[1].name, "/gen_list");

    // With an entry: its price, and its form.
    ItemPrice entry = ItemPriceLDAO::create();
    // The entry is tied to the item by its code and not by its numeric id. Together with type 7
    // this is what makes it the discounted price of D1.
    entry.itemIdFamilyCode = "D1";
    entry.type = 7;
    entry.finalPrice = 44.5;
    ASSERT_EQ(ItemPriceLDAO::justSaveSync(entry), "");
    GenControls again;
    UiGenItemPreview::addDiscountedPrice(again, item);
    std::string line;
    // Keeps the last text found, which in this fresh list is the discounted price line.
    for (const GenControlPtr& c : again)
        if (c->controlType == GenControlType::text) line = c->label;
    EXPECT_EQ(line, "Discounted price 44.50 \xE2\x82\xAC");
}

}  // namespace item_preview_test
}  // namespace neska
