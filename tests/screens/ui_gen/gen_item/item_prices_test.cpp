/*
 * Checks the price block of the item form: which price fields exist, which are visible, and how
 * the cost price follows from them. A test builds the controls with form(), writes values into
 * them as a user would, then calls validate() on the changed control; that call recalculates,
 * relabels or switches fields inside the same control list. Field names starting with "-" belong
 * to the single-price family and those starting with "+" to the per-size family.
 * ItemSizePricesTest adds size grids and a stored shirt on top of the options, currency and
 * suppliers that ItemPricesTest prepares.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "item_screen_fixture.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_item/item_form.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/lookup_codes/currency_ldao.h"
#include "store/dao_client/third_party_ldao.h"

namespace neska {
namespace item_prices_test {

using item_screen_fixture::ItemScreenTest;
using test::answerOf;
using test::must;

// The full form of a cloud folder (the local-only one has no price block).
class ItemPricesTest : public ItemScreenTest {
protected:
    // The base SetUp must run first because the helpers below write into the folder it opens.
    // Options are set both on and off explicitly, so the expected controls do not depend on a
    // folder's defaults; single tests then switch an option back with option().
    void SetUp() override {
        ItemScreenTest::SetUp();
        count("ART_LANG", 1);
        count("ART_TARIF", 0);
        count("ART_ANA", 0);
        count("SIZE", 10);
        for (const char* key : {"ART_SALE_PRICE", "ART_BUY_PRICE", "BUYPRICEVATI", "ART_DISCOUNT", "ART_EXPENSES",
                                "ART_MAIN_SUP", "ART_COEF"})
            option(key, true);
        for (const char* key : {"ART_FINAL_PRICE", "SIZE", "COLOR", "TARIF", "DISCOUNT", "PRICE_QTY", "STOCK", "TAX",
                                "ACCOUNT", "BARCODE", "POS", "FIDELITY", "INTRASTAT"})
            option(key, false);
        // Runs before currency(), which saves a currency and loads the map again.
        ASSERT_EQ(CurrencyLDAO::init(), "");
        // One unit of "DBL" is worth 2 of the folder's currency.
        currency("DBL", 0.5);
        // S1 gets no currency code, which stands for the folder's own currency. S2 uses the
        // currency saved above, and S3 names a code that is never saved, so no rate can be found
        // for it.
        supplier("S1", "Home supplier");
        supplier("S2", "Double supplier", "DBL");
        supplier("S3", "Unknown currency", "ZZZ");
        setFolderKind("logistics");
        noAutomaticExport();
    }
    // Only puts the text in the control, as typing does. Nothing is recalculated until the test
    // calls validate() on a control, so several fields can be typed before one recalculation.
    static void type(const GenControls& controls, const std::string& fieldName, const std::string& text) {
        GenControlPtr c = control(controls, fieldName);
        ASSERT_TRUE(c) << fieldName;
        c->value = text;
    }
    // Reads the calculated cost as the form shows it. An empty text means that no cost could be
    // worked out, which differs from a cost of "0.00".
    static std::string cost(const GenControls& controls) { return text(control(controls, "-costPrice")->value); }
    // The control holds the numeric record id while the tests speak in supplier codes, so the code
    // is looked up first. An empty code becomes id 0, no supplier.
    static void chooseSupplier(const GenControls& controls, const std::string& code) {
        GenControlPtr c = control(controls, "@supplierThirdPartyId");
        ASSERT_TRUE(c);
        c->value = code.empty() ? std::int64_t{0} : must(ThirdPartyLDAO::getByThirdPartyIdSync(code))->id;
    }
};

// Worked through: 121 with 21% VAT is 121 / 1.21 = 100, and a 10% discount leaves 90.00. The
// second validate answers an empty string because the inputs are the same as at the last
// calculation.
TEST_F(ItemPricesTest, TheCostPriceTakesOutTheVatThenTheDiscountThenAddsTheExpenses) {
    const GenControls controls = form(0);
    EXPECT_EQ(cost(controls), "");
    type(controls, "-€purchasePrice", "121");
    type(controls, "-€purchaseVatPc", "21");
    type(controls, "-€purchaseDiscountPc", "10");
    EXPECT_EQ(validate(control(controls, "-€purchasePrice"), controls), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(cost(controls), "90.00");
    // Unchanged since: nothing to do.
    EXPECT_EQ(validate(control(controls, "-€purchasePrice"), controls), "");

    // Method 2 takes the expenses as a percentage of the discounted price: 90 x 1.05 = 94.50.
    // Method 1, chosen below, takes the same 5 as an amount: 90 + 5 = 95.00.
    type(controls, "-€expenses", "5");
    type(controls, "-!expensesMethod", "2");
    EXPECT_EQ(validate(control(controls, "-!expensesMethod"), controls), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(cost(controls), "94.50");
    type(controls, "-!expensesMethod", "1");
    validate(control(controls, "-!expensesMethod"), controls);
    EXPECT_EQ(cost(controls), "95.00");
}

TEST_F(ItemPricesTest, TheSupplierCurrencyRelabelsThePurchasePriceAndConvertsTheCost) {
    const GenControls controls = form(0);
    // With S2 both amounts are in its currency, because method 3 converts the expenses too: 50 /
    // 0.5 + 3 / 0.5 = 100 + 6 = 106.00.
    type(controls, "-€purchasePrice", "50");
    type(controls, "-€expenses", "3");
    type(controls, "-!expensesMethod", "3");
    chooseSupplier(controls, "S2");
    EXPECT_EQ(validate(control(controls, "@supplierThirdPartyId"), controls), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(control(controls, "-€purchasePrice")->label, "Purchase price DBL");
    EXPECT_EQ(cost(controls), "106.00");

    // A currency without a rate: no cost at all, not the expenses alone.
    type(controls, "-!expensesMethod", "1");
    // Method 1 was typed just before, so the expenses of 3 need no conversion. They could be shown
    // alone, as a misleading cost of 3.00; the expected result is an empty cost.
    chooseSupplier(controls, "S3");
    validate(control(controls, "@supplierThirdPartyId"), controls);
    EXPECT_EQ(control(controls, "-€purchasePrice")->label, "Purchase price ZZZ");
    EXPECT_EQ(cost(controls), "");

    // Back to a supplier of the folder's currency.
    chooseSupplier(controls, "S1");
    validate(control(controls, "@supplierThirdPartyId"), controls);
    EXPECT_EQ(control(controls, "-€purchasePrice")->label, "Purchase price \xE2\x82\xAC");
    // Nothing to convert and no VAT or discount typed: 50 + 3. It also shows that the empty cost
    // of S3 does not stick.
    EXPECT_EQ(cost(controls), "53.00");
}

TEST_F(ItemPricesTest, ANewItemTakesTheSupplierDataOfItsLastItemButNeverItsPrices) {
    // SetUp switched this option off, and the test reads the "!stockMethod" control, so it is
    // needed here.
    option("STOCK", true);
    Item earlier = storeItem({.itemId = "E1", .name = "Earlier", .salePrice = 99, .supplier = "S1"});
    earlier.purchaseDiscountPc = 5;
    earlier.purchasePrice = 40;
    earlier.supplierReference = "REF-9";
    earlier.stockMethod = 1;
    earlier.salePriceCoef = 1.8;
    // The supplier data is set after storeItem() already saved the item, so it takes a second save
    // before the form can find it.
    keep(earlier);

    GenControls controls = form(0);
    // Choosing the supplier on an unsaved item (object id 0) is what triggers the copy. Discount,
    // coefficient and stock method come across, while the purchase price of 40, the sale price of
    // 99 and the name stay empty.
    chooseSupplier(controls, "S1");
    EXPECT_EQ(validate(control(controls, "@supplierThirdPartyId"), controls), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(text(control(controls, "-€purchaseDiscountPc")->value), "5.00");
    EXPECT_EQ(text(control(controls, "-€salePriceCoef")->value), "1.80");
    EXPECT_EQ(text(control(controls, "!stockMethod")->value), "1");
    EXPECT_EQ(text(control(controls, "-€purchasePrice")->value), "");
    EXPECT_EQ(text(control(controls, "-€salePrice")->value), "");
    EXPECT_EQ(text(control(controls, "@names[0")->value), "");

    // A supplier without earlier items still redraws the label and cost it changed.
    GenControls fresh = form(0);
    chooseSupplier(fresh, "S2");
    EXPECT_EQ(validate(control(fresh, "@supplierThirdPartyId"), fresh), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(control(fresh, "-€purchasePrice")->label, "Purchase price DBL");

    // A saved item copies nothing.
    const Item saved = storeItem({.itemId = "SAVED", .name = "Saved"});
    // The same supplier as in the first case, but the form is opened on an existing id. The
    // controls are still redrawn, yet the discount of 5 is not taken over, so data already saved
    // is not overwritten by choosing a supplier.
    GenControls edit = form(saved.id);
    chooseSupplier(edit, "S1");
    EXPECT_EQ(validate(control(edit, "@supplierThirdPartyId"), edit), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(text(control(edit, "-€purchaseDiscountPc")->value), "");
}

TEST_F(ItemPricesTest, WithoutPriceOptionsTheSaleJournalsChooseThePriceKind) {
    // ART_FINAL_PRICE is already off from SetUp, so with this one off too neither price option
    // decides and priceKinds() looks at the journals.
    option("ART_SALE_PRICE", false);
    // ART_COEF is on from SetUp. With both coefficient options on, the price kind alone determines
    // which coefficient row the form shows.
    option("ART_COEFFINAL", true);
    // The same two flags are passed to every priceKinds() call below, so each call has to write
    // both of them; one left untouched would keep the previous answer and fail the checks.
    bool sale = false;
    bool final = false;
    // No sale journal: the sale row.
    EXPECT_EQ(UiGenItemForm::priceKinds(sale, final), "");
    EXPECT_TRUE(sale);
    EXPECT_FALSE(final);
    GenControls controls = form(0);
    EXPECT_TRUE(control(controls, "-€salePriceCoef"));
    EXPECT_FALSE(control(controls, "-€finalPriceCoef"));
    EXPECT_FALSE(control(controls, "-€salePrice")) << "the field's own option is off";

    // Only journals with VAT: the final row.
    journal("TTC", "CI", true);
    EXPECT_EQ(UiGenItemForm::priceKinds(sale, final), "");
    EXPECT_FALSE(sale);
    EXPECT_TRUE(final);
    // The form is built again because the price kind is chosen while the controls are made; the
    // list from the first form would still hold the sale row.
    controls = form(0);
    EXPECT_FALSE(control(controls, "-€salePriceCoef"));
    EXPECT_TRUE(control(controls, "-€finalPriceCoef"));

    // A journal without VAT as well: the sale row again.
    journal("HT", "CI", false);
    EXPECT_EQ(UiGenItemForm::priceKinds(sale, final), "");
    EXPECT_TRUE(sale);
    EXPECT_FALSE(final);
}

TEST_F(ItemPricesTest, TheSpecificPriceButtonsPassTheirOwnPriceTypes) {
    // Off in SetUp; the two buttons are looked up with it switched on.
    option("DISCOUNT", true);
    const GenControls controls = form(0);
    GenControlPtr purchase = control(controls, "btnPricesPurchase");
    GenControlPtr sale = control(controls, "btnPricesSale");
    ASSERT_TRUE(purchase && sale);
    EXPECT_EQ(purchase->childTableName, "ItemPrice");
    EXPECT_EQ(purchase->label, "Purchase");
    EXPECT_EQ(sale->label, "Sale");
    // The arguments are worked out on demand from the current controls. The type is what tells the
    // two buttons apart when they open the list: 4 goes with "Purchase" and 2 with "Sale".
    EXPECT_EQ(purchase->getArgs(controls)->at("type").asInt(), 4);
    EXPECT_EQ(sale->getArgs(controls)->at("type").asInt(), 2);
}

// Adds two grids: G10 prices sales per size but purchases not, and PLAIN prices neither per size.
// The shirt uses G10, so the per-size family is the one shown at first.
class ItemSizePricesTest : public ItemPricesTest {
protected:
    // The size option is switched on after the base SetUp, which turns it off. G10 fills all ten
    // sizes counted there and leaves index 3 without a name, to test a gap in the middle.
    void SetUp() override {
        ItemPricesTest::SetUp();
        option("SIZE", true);
        option("ART_FINAL_PRICE", true);
        sizeGrid("G10", {"XS", "S", "M", "", "L", "XL", "XXL", "3XL", "4XL", "5XL"}, false, true);
        sizeGrid("PLAIN", {"ONE"}, false, false);
        shirt = storeItem({.itemId = "SHIRT", .name = "Shirt", .salePrice = 20, .finalPrice = 24.2});
        shirt.sizeGridId = "G10";
        shirt.purchasePrice = 10;
        // Must come before salePrices[1] is written, since that element has to exist. Index 1 is
        // size "S", which then differs from the item's single sale price of 20.
        ASSERT_EQ(ItemLDAO::resize(shirt), "");
        shirt.salePrices[1] = 22;
        keep(shirt);
    }
    Item shirt;
};

TEST_F(ItemSizePricesTest, AGridWithSalePricesPerSizeShowsThePerSizeFamilyLabelledBySize) {
    const GenControls controls = form(shirt.id);
    // The single-price controls stay in the list but hidden, so a later change of grid can show
    // them without building the form again.
    for (const GenControlPtr& c : controls)
        if (!c->fieldName.empty() && c->fieldName[0] == '-') EXPECT_FALSE(c->isVisible) << c->fieldName;
    GenControlPtr s = control(controls, "+€salePrices[1");
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isVisible);
    EXPECT_FALSE(s->isReadOnly);
    EXPECT_EQ(s->label, "S");
    EXPECT_EQ(text(s->value), "22.00");
    // A size without name is hidden; the grid's sizes past its last name too.
    GenControlPtr gap = control(controls, "+€salePrices[3");
    ASSERT_TRUE(gap);
    EXPECT_FALSE(gap->isVisible);
    EXPECT_EQ(gap->label, "size 3");
    // Index 9 is the tenth size, so the last named size is still labelled after the gap at index
    // 3.
    EXPECT_EQ(control(controls, "+€finalPrices[9")->label, "5XL");
    // The purchase column is not priced per size: read-only, the single price; its average typed.
    GenControlPtr p = control(controls, "+€purchasePrices[0");
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->isReadOnly);
    EXPECT_EQ(text(p->value), "10.00");
    EXPECT_FALSE(control(controls, "+€purchasePrice")->isReadOnly);
    EXPECT_TRUE(control(controls, "+€salePrice")->isReadOnly);
    EXPECT_TRUE(control(controls, "+titlePurchase")->isVisible);

    // Saved: the typed average is every size's purchase price, the typed size price is kept.
    control(controls, "+€purchasePrice")->value = std::string("12");
    control(controls, "+€salePrices[2")->value = std::string("23");
    ASSERT_EQ(save(controls), shirt.id) << screen->lastError;
    const Item after = stored(shirt.id);
    EXPECT_EQ(after.purchasePrice, 12);
    for (double price : after.purchasePrices) EXPECT_EQ(price, 12);
    EXPECT_EQ(after.salePrices.at(1), 22);
    EXPECT_EQ(after.salePrices.at(2), 23);
    EXPECT_EQ(after.salePrice, 20);
}

TEST_F(ItemSizePricesTest, ChoosingAGridWithoutPricesPerSizeShowsTheSinglePriceFamily) {
    const GenControls controls = form(shirt.id);
    GenControlPtr grid = control(controls, "@sizeGridId");
    ASSERT_TRUE(grid);
    // The same grid again: nothing.
    EXPECT_EQ(validate(grid, controls), "");
    // The control takes the grid's record id, not its code. PLAIN has no price per size, so
    // validate swaps the two families in the list it is given.
    grid->value = must(SizeGridLDAO::get_idFromSizeGridId("PLAIN"));
    EXPECT_EQ(validate(grid, controls), "{CMD:UPDATE_CONTROLS}");
    for (const GenControlPtr& c : controls) {
        if (c->fieldName.empty()) continue;
        if (c->fieldName[0] == '+') EXPECT_FALSE(c->isVisible) << c->fieldName;
        if (c->fieldName[0] == '-') EXPECT_TRUE(c->isVisible) << c->fieldName;
    }
    // The new grid has been applied by now, so a repeated validate finds no change and asks for no
    // redraw.
    EXPECT_EQ(validate(grid, controls), "");
}

TEST_F(ItemSizePricesTest, WithoutAnyGridPricedPerSizeThereIsNoPerSizeFamily) {
    // G10 was the only grid with a price per size, as PLAIN has neither flag. Once this is saved
    // no grid needs the "+" controls, and the form leaves them out altogether instead of hiding
    // them.
    SizeGrid g = *must(SizeGridLDAO::getBySizeGridId("G10"));
    g.isSalePricePerSize = false;
    ASSERT_EQ(SizeGridLDAO::justSaveSync(g), "");
    const GenControls controls = form(shirt.id);
    for (const GenControlPtr& c : controls) EXPECT_NE(c->fieldName.substr(0, 1), "+") << c->fieldName;
}

}  // namespace item_prices_test
}  // namespace neska
