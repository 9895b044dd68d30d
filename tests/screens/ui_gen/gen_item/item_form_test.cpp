/*
 * Builds the item form under different options and folder kinds and checks which controls appear,
 * with what values and which arguments. ItemFormTest covers the short form of a local-only folder,
 * and ItemFullFormTest switches to a cloud folder for the full one. Tests set options and records
 * first and then call form, since a change of options shows in a form built afterwards. The
 * controls are compared as lines of text made by table, or looked up one by one by field name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "item_screen_fixture.h"
#include "screens/ui_gen/field/field.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"

namespace neska {
namespace item_form_test {

using item_screen_fixture::ItemScreenTest;
using test::answerOf;
using test::must;
using Lines = std::vector<std::string>;

// One line per control: fieldName | kind | label | value | visible | read-only; the row and stick
// markers as their kind alone (their names are numbered by the builders).
Lines table(const GenControls& controls) {
    Lines out;
    for (const GenControlPtr& c : controls) {
        if (!c) continue;
        if (c->controlType == GenControlType::stick || c->controlType == GenControlType::row ||
            c->controlType == GenControlType::startRow || c->controlType == GenControlType::endRow) {
            out.push_back(enumName(c->controlType));
            continue;
        }
        // A text value is taken as it is; other values go through toText.
        const std::string value = c->value.is<std::string>() ? c->value.get<std::string>() : c->value.toText();
        out.push_back(c->fieldName + " | " + enumName(c->controlType) + " | " + c->label + " | " + value + " | " +
                      (c->isVisible ? "V" : "H") + " | " + (c->isReadOnly ? "RO" : "RW"));
    }
    return out;
}

// Used both as the message of a failing check and as one text to search in, so find sees field
// names as well as labels.
std::string join(const Lines& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

class ItemFormTest : public ItemScreenTest {
protected:
    // Stores a unit and answers its record id, because the unit control holds this id and not the
    // code.
    static std::int64_t unitCode(const std::string& code) {
        LookupCode c = LookupCodeLDAO::create();
        c.code = code;
        // The list is lengthened before its first entry is written; writing past its end would be
        // undefined.
        c.valueAlphas.resize(2);
        c.valueAlphas[0] = code;
        EXPECT_EQ(LookupCodeLDAO("UNIT").save(c), "");
        return must(LookupCodeLDAO("UNIT").getByCode(code))->id;
    }
    void SetUp() override {
        ItemScreenTest::SetUp();
        // Two languages are counted but only the first has a name, and the short form is expected
        // to show one name field, "Name FR".
        count("ART_LANG", 2);
        setting("ART_LANG1", "FR");
        setting("ART_LANG2", "");
        for (const char* key : {"ART_SALE_PRICE", "ART_UNIT", "ART_SALE_NATIONAL", "ART_MEMO"}) option(key, true);
    }
};

TEST_F(ItemFormTest, TheShortFormOfALocalFolderTakesUnitAndSaleAccountsOfTheLastItem) {
    // Stored before the form is built, so the "PCS" of the last item can be turned into the id the
    // control shows.
    const std::int64_t pcs = unitCode("PCS");
    Item last = storeItem({.itemId = "OLD", .name = "Old"});
    last.unit = "PCS";
    last.saleVatCodeNational = "21";
    last.saleAccountNational = "700000";
    keep(last);

    const GenControls controls = form(0);
    const Lines lines = table(controls);
    ASSERT_GE(lines.size(), 10u) << join(lines);
    // The record id travels as a hidden, read-only field. It is empty for a new item.
    EXPECT_EQ(lines[0], "id | textField | id |  | H | RO");
    EXPECT_EQ(lines[1], "stick");
    EXPECT_EQ(lines[2], "@itemId | textField | Code |  | V | RW");
    EXPECT_EQ(lines[3], "@names[0 | textField | Name FR |  | V | RW");
    EXPECT_EQ(lines[4], "€salePrice | textField | Sale price |  | V | RW");
    EXPECT_EQ(lines[5], "stick");
    EXPECT_EQ(lines[6], "stick");
    EXPECT_EQ(lines.back(), "btnSave | button | Save |  | V | RW") << join(lines);
    // The unit and the national sale accounts of the last item; the code and the price are new.
    GenControlPtr unit = control(controls, "@unit");
    ASSERT_TRUE(unit);
    // The item record holds the text "PCS", the control the id of that unit.
    EXPECT_EQ(unit->value.toText(), std::to_string(pcs)) << join(lines);
    GenControlPtr vat = control(controls, "@saleVatCodeNational");
    ASSERT_TRUE(vat);
    EXPECT_TRUE(vat->isNotEmpty);
    ASSERT_TRUE(vat->getArgs);
    const std::optional<GenArgs> args = vat->getArgs(controls);
    ASSERT_TRUE(args);
    // Type 2 stands for a sale and region 1 for national. The accounting test shows the others:
    // type 1 on the purchase side and region 2 for the community.
    EXPECT_EQ(args->at("type").asInt(), 2);
    EXPECT_EQ(args->at("region").asInt(), 1);
    GenControlPtr comment = control(controls, "@comment");
    ASSERT_TRUE(comment);
    EXPECT_EQ(comment->maxLines, 10);
    EXPECT_TRUE(control(controls, "@itemId")->isNotEmpty);
    // No separator, no price block, no grids.
    for (const GenControlPtr& c : controls) {
        EXPECT_NE(c->controlType, GenControlType::separator) << c->fieldName;
        // Names starting with "-" belong to the price block of the full form. substr(0, 1) of an
        // empty name is empty and does not throw.
        EXPECT_NE(c->fieldName.substr(0, 1), "-");
    }

    // Without the options: no unit, no sale VAT, no comment, no price.
    for (const char* key : {"ART_SALE_PRICE", "ART_UNIT", "ART_SALE_NATIONAL", "ART_MEMO"}) option(key, false);
    // The last item is still stored with its unit and accounts, so the missing controls come from
    // the options alone. The whole form is compared, which also catches an unexpected extra
    // control.
    const Lines bare = table(form(0));
    EXPECT_EQ(bare, (Lines{"id | textField | id |  | H | RO", "stick", "@itemId | textField | Code |  | V | RW",
                           "@names[0 | textField | Name FR |  | V | RW", "stick",
                           "btnSave | button | Save |  | V | RW"}))
        << join(bare);
}

TEST_F(ItemFormTest, AnExistingItemHasAReadOnlyCodeAndTheModifyTitle) {
    const Item bolt = storeItem({.itemId = "BOLT", .name = "Bolt", .salePrice = 3});
    const GenControls controls = form(bolt.id);
    GenControlPtr code = control(controls, "@itemId");
    ASSERT_TRUE(code);
    EXPECT_TRUE(code->isReadOnly);
    EXPECT_EQ(code->value.toText(), "BOLT");
    EXPECT_EQ(control(controls, "id")->value.toText(), std::to_string(bolt.id));
    // The price 3 is shown with two decimals.
    EXPECT_EQ(control(controls, "€salePrice")->value.toText(), "3.00");

    GenRequest r;
    // The title depends on the object id alone: a stored id gives the modify title, 0 the one for
    // adding.
    r.objectId = bolt.id;
    EXPECT_EQ(answerOf(screen->genFormGetTitle(r)), "modify item");
    r.objectId = 0;
    EXPECT_EQ(answerOf(screen->genFormGetTitle(r)), "add");

    // Unknown record or sub-form: one red text saying so, kept as the last error.
    const GenControls missing = form(9999);
    // The form does not throw for a missing record; it answers with one control that holds the
    // message. The size is asserted before element 0 is read.
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0]->label, "ERROR genFormGetControls: the item id 9999 does not exist");
    EXPECT_EQ(screen->lastError, missing[0]->label);
    // The item exists this time, so the name of the sub-form is the only thing wrong.
    const GenControls unknown = form(bolt.id, "sizes");
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown[0]->label, "ERROR genFormGetControls: unknown subForm sizes");
}

TEST_F(ItemFormTest, TheCodeIsUpperCasedAndRefusedWhileALiveItemHoldsIt) {
    storeItem({.itemId = "TAKEN", .name = "Taken"});
    // A deleted item keeps its record, yet its code must be free again.
    storeItem({.itemId = "GONE", .name = "Gone", .deleted = true});
    const GenControls controls = form(0);
    GenControlPtr code = control(controls, "@itemId");
    ASSERT_TRUE(code);
    struct Case {
        const char* typed;
        const char* shown;
        std::string answer;
    };
    // The text is upper-cased before it is looked up, so "taken" finds TAKEN. A refused code stays
    // in the field in capitals, and an accepted one is answered with a command instead of an empty
    // text.
    for (const Case& c : {Case{"new1", "NEW1", "{CMD:UPDATE_CONTROLS}"},
                          Case{"taken", "TAKEN", "Item 'TAKEN' already exist"},
                          Case{"gone", "GONE", "{CMD:UPDATE_CONTROLS}"}}) {
        code->value = std::string(c.typed);
        EXPECT_EQ(validate(code, controls), c.answer) << c.typed;
        EXPECT_EQ(code->value.toText(), c.shown);
    }
}

// Moves the short form's set-up to a cloud folder. The currencies and the unit are stored while
// the folder is still local-only, and the kind is changed after that.
class ItemFullFormTest : public ItemFormTest {
protected:
    void SetUp() override {
        ItemFormTest::SetUp();
        // The lookup tables a cloud folder would ask the server to create exist already.
        ASSERT_EQ(CurrencyLDAO::init(), "");
        pcs = unitCode("PCS");
        setFolderKind("logistics");
        noAutomaticExport();
    }
    // Kept so that a test can tell an empty unit, shown as 0, from the stored one.
    std::int64_t pcs = 0;
};

TEST_F(ItemFullFormTest, TheFullFormFollowsItsOptions) {
    // The options are set explicitly in both directions, so the expected form does not rest on
    // their defaults.
    for (const char* key : {"ART_TEMPLATE", "ART_MAIN_SUP", "ART_BUYARTID", "ART_FAMILY", "SIZE", "COLOR", "STOCK",
                            "TAX", "ART_COEF", "ART_BUY_PRICE"})
        option(key, true);
    for (const char* key : {"ART_MEMO", "BARCODE", "POS", "FIDELITY", "ACCOUNT", "INTRASTAT", "FOSTPLUS", "RECUPEL",
                            "REPROBEL", "AUVIBEL", "BEBAT", "DISCOUNT", "PRICE_QTY", "ART_FINAL_PRICE",
                            "ART_BUYQTY", "ART_BUYDELAY", "BUYPRICEVATI", "ART_DISCOUNT", "ART_EXPENSES", "TARIF"})
        option(key, false);
    count("ART_TARIF", 0);
    count("ART_ANA", 0);
    // A cloud folder's new item takes nothing from the last one.
    Item last = storeItem({.itemId = "OLD", .name = "Old"});
    // Gives the last item a unit that the short form would copy; here the unit control must show 0
    // instead.
    last.unit = "PCS";
    keep(last);
    option("ART_UNIT", true);
    const GenControls controls = form(0);
    ASSERT_TRUE(control(controls, "@unit"));
    EXPECT_EQ(control(controls, "@unit")->value.toText(), "0");
    // Proves that 0 cannot be the id of PCS, so the check above really means that no unit was
    // taken over.
    EXPECT_NE(pcs, 0);
    const Lines lines = table(controls);
    const std::string all = join(lines);
    // The head: hidden and template side by side, the hidden id, the code and names framed.
    ASSERT_GE(lines.size(), 8u) << all;
    // The order of the head matters, so these lines are compared by position. Controls further
    // down are looked up by name and may move.
    EXPECT_EQ(lines[0], "row") << all;
    EXPECT_EQ(lines[1], "@isHidden | switchBox | Hidden | false | V | RW") << all;
    EXPECT_EQ(lines[2], "@isTemplate | switchBox | Template | false | V | RW") << all;
    EXPECT_EQ(lines[3], "row") << all;
    EXPECT_EQ(lines[4], "id | textField | id |  | H | RO") << all;
    EXPECT_EQ(lines[5], "stick") << all;
    EXPECT_EQ(lines[6], "@itemId | textField | Code |  | V | RW") << all;
    // The categories, the grids, the single-price family shown (no grid has prices per size).
    EXPECT_NE(all.find(" | separator | Categories | "), std::string::npos) << all;
    // Asserted before use, because the checks that follow dereference the pointer.
    GenControlPtr supplierControl = control(controls, "@supplierThirdPartyId");
    ASSERT_TRUE(supplierControl) << all;
    EXPECT_EQ(supplierControl->childTableName, "Supplier");
    EXPECT_TRUE(control(controls, "@supplierReference"));
    EXPECT_TRUE(control(controls, "@familyCode"));
    EXPECT_TRUE(control(controls, "@sizeGridId"));
    EXPECT_TRUE(control(controls, "@colorGridId"));
    GenControlPtr edit = control(controls, "editColors");
    ASSERT_TRUE(edit);
    // The button is part of the form of a new item but hidden. Its type and target are set all the
    // same.
    EXPECT_FALSE(edit->isVisible);
    EXPECT_EQ(edit->label, "Edit colors");
    EXPECT_EQ(edit->buttonType, GenButtonType::subForm);
    EXPECT_EQ(edit->subForm, "colors");
    EXPECT_TRUE(control(controls, "-€purchasePrice"));
    // The escaped bytes are the UTF-8 form of the euro sign at the end of the label.
    EXPECT_EQ(control(controls, "-€purchasePrice")->label, "Purchase price \xE2\x82\xAC");
    EXPECT_EQ(control(controls, "-costPrice")->label, "Cost price \xE2\x82\xAC");
    EXPECT_TRUE(control(controls, "-costPrice")->isReadOnly);
    EXPECT_TRUE(control(controls, "-€salePriceCoef"));
    EXPECT_TRUE(control(controls, "-€salePrice"));
    EXPECT_FALSE(control(controls, "-€finalPrice"));
    // Names with "+" and an index are the prices per size, names with "-" the single prices; this
    // form has only the second kind.
    EXPECT_FALSE(control(controls, "+€purchasePrices[0")) << "no grid prices per size: no per-size family";
    EXPECT_FALSE(control(controls, "-€purchaseQty"));
    // Stock, and the tax group's title alone.
    EXPECT_NE(all.find(" | separator | Inventory | "), std::string::npos) << all;
    EXPECT_TRUE(control(controls, "!stockMethod"));
    EXPECT_NE(all.find(" | separator | Taxes | "), std::string::npos) << all;
    // The tax options were switched off, so the group has its title but none of its fields.
    EXPECT_EQ(all.find("@taxBebatCode"), std::string::npos);
    EXPECT_EQ(all.find("Miscellaneous"), std::string::npos);
    EXPECT_EQ(all.find("Accounting"), std::string::npos);
    EXPECT_EQ(all.find("Specific prices"), std::string::npos);
    EXPECT_EQ(lines.back(), "btnSave | button | Save |  | V | RW") << all;
    EXPECT_TRUE(controls.back()->isSmall);
    // Every control has a name.
    for (const GenControlPtr& c : controls) EXPECT_FALSE(c->fieldName.empty());
}

// The category takes precedence: while ACCOUNT_CATEGORY is on, the VAT and account blocks stay
// away even though some of their own options are on.
TEST_F(ItemFullFormTest, AccountingShowsTheCategoryAloneOrTheBlocksOfItsOptions) {
    option("ACCOUNT", true);
    option("ACCOUNT_CATEGORY", true);
    for (const char* key : {"ART_PURCHASE_NATIONAL", "ART_SALE_COMMUNITY", "ART_SALE_NATIONAL"}) option(key, true);
    for (const char* key : {"ART_PURCHASE_COMMUNITY", "ART_PURCHASE_INTERNATIONAL", "ART_SALE_INTERNATIONAL"})
        option(key, false);
    GenControls controls = form(0);
    EXPECT_TRUE(control(controls, "@bookingCategory"));
    EXPECT_FALSE(control(controls, "@purchaseVatCodeNational"));
    EXPECT_FALSE(control(controls, "@saleVatCodeNational"));

    option("ACCOUNT_CATEGORY", false);
    option("ART_SALE_NATIONAL", false);
    // Built anew after the options changed; the earlier list still describes the old ones.
    controls = form(0);
    const std::string all = join(table(controls));
    EXPECT_FALSE(control(controls, "@bookingCategory"));
    EXPECT_TRUE(control(controls, "@purchaseVatCodeNational")) << all;
    EXPECT_TRUE(control(controls, "@purchaseAccountNational"));
    // Purchase and sale are decided separately within a region: national keeps its purchase side
    // only, the community its sale side only.
    EXPECT_FALSE(control(controls, "@saleVatCodeNational"));
    EXPECT_TRUE(control(controls, "@saleVatCodeCommunity"));
    EXPECT_FALSE(control(controls, "@purchaseVatCodeCommunity"));
    EXPECT_NE(all.find("National"), std::string::npos);
    EXPECT_NE(all.find("European Union"), std::string::npos);
    // The searched text includes field names, so this rules out the fields of that region as well
    // as its title. The search for "National" is not met by "International", whose n is a small
    // letter.
    EXPECT_EQ(all.find("International"), std::string::npos);
    const GenControlPtr vat = control(controls, "@saleVatCodeCommunity");
    const std::optional<GenArgs> args = vat->getArgs(controls);
    EXPECT_EQ(args->at("type").asInt(), 2);
    // Region 2 is the community, and type 2 again the sale side.
    EXPECT_EQ(args->at("region").asInt(), 2);
    EXPECT_EQ(control(controls, "@purchaseVatCodeNational")->getArgs(controls)->at("type").asInt(), 1);
}

TEST_F(ItemFullFormTest, TaxesGetOneHalfWidthRowPerTaxOption) {
    option("TAX", true);
    for (const char* key : {"FOSTPLUS", "RECUPEL", "REPROBEL", "AUVIBEL"}) option(key, false);
    // Only this tax is switched on, so its three fields must appear while those of the others,
    // checked with FOSTPLUS, stay away.
    option("BEBAT", true);
    const GenControls controls = form(0);
    for (const char* name : {"@taxBebatCode", "€taxBebatQty", "€taxBebatWeight"}) {
        GenControlPtr c = control(controls, name);
        ASSERT_TRUE(c) << name << "\n" << join(table(controls));
        // Each field takes half of the width.
        EXPECT_EQ(c->widthPercentage, 50) << name;
    }
    EXPECT_FALSE(control(controls, "@taxFostPlusCode"));
}

}  // namespace item_form_test
}  // namespace neska
