/*
 * Tests the field dictionaries of the tables around an item: orders, discounts, size and color
 * grids, barcodes, batches, components, minimum stocks and inventory. One data-driven test
 * compares the attributes, fields, keys and size keys of each table with a literal row; the others
 * work on single records through resize, set, get and toText. Field maps are built at the first
 * construction of a table and then shared, while the display name follows the current language at
 * every construction. Tests that change language or raise the database flag must do so before
 * constructing the table they examine.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/dictionary/sample_table.h"
#include "model/dictionary/tables/dic_barcode.h"
#include "model/dictionary/tables/dic_batch_serial.h"
#include "model/dictionary/tables/dic_color.h"
#include "model/dictionary/tables/dic_color_grid.h"
#include "model/dictionary/tables/dic_discount.h"
#include "model/dictionary/tables/dic_inventory.h"
#include "model/dictionary/tables/dic_item_component.h"
#include "model/dictionary/tables/dic_item_min_stock.h"
#include "model/dictionary/tables/dic_item_order.h"
#include "model/dictionary/tables/dic_size_grid.h"
#include "model/om_api/barcode.h"
#include "model/om_api/batch_serial.h"
#include "model/om_api/color.h"
#include "model/om_api/color_grid.h"
#include "model/om_api/discount.h"
#include "model/om_api/inventory.h"
#include "model/om_api/item_component.h"
#include "model/om_api/item_min_stock.h"
#include "model/om_api/record_json.h"
#include "model/om_api/size_grid.h"
#include "model/om_client/item_order.h"

namespace neska::test {
namespace {

using ItemDetailTablesTest = DictionaryTest;

// The order line as the local store makes one before it reads a row.
struct BlankItemOrder : ItemOrder {
    // Supplies the four arguments of the base constructor, so that the tests can declare a blank
    // order line without repeating them.
    BlankItemOrder() : ItemOrder(0, "", "", "") {}
};

using Strings = std::vector<std::string>;

Strings fieldNames(const DicTable& t) {
    Strings out;
    for (const DicField& f : t.fields()) out.push_back(f.name);
    return out;
}

Strings keyNames(const DicTable& t) {
    Strings out;
    for (const DicField& f : t.fields())
        if (f.isKey) out.push_back(f.name);
    return out;
}

// Returns the field's own answer: empty when the value was stored, otherwise the refusal. The
// field name is not checked, so it must exist in the table. Callers spell out int64_t or
// std::string because the kind of value decides whether it is accepted.
std::string setAt(const DicTable& t, BaseConvert& r, const char* field, std::optional<int64_t> index, FieldValue v) {
    return t.field(field)->set(r, index, v);
}

// One expected row per table. It holds a factory instead of a finished table because the display
// name is fixed at construction and has to be looked at once per language.
struct TableCase {
    std::function<std::unique_ptr<DicTable>()> make;
    std::string apiName, singularKey, pluralKey;
    Strings displayNames;  // English, French, Dutch
    TableGroup group;
    Strings fields;
    Strings keys;
    Strings sizeKeys;  // field=key for every field with a size key
};

// Wraps the construction of one table type so that different types fit in the same list. The
// returned pointer converts to one to DicTable, so D must derive from it.
template <typename D>
std::function<std::unique_ptr<DicTable>()> maker() {
    return [] { return std::make_unique<D>(); };
}

TEST_F(ItemDetailTablesTest, TablesHaveTheirAttributesFieldsKeysAndSizeKeys) {
    // Field lists are compared in order. An empty key list is a real expectation: colors, batches,
    // components and inventory have no field marked as key. In the last list, QTY and QTYI are
    // different size keys, and the per-size quantities of components use QTY where those of
    // orders, minimum stocks and inventory use QTYI.
    const std::vector<TableCase> cases = {
        {maker<DicItemOrder>(), "", "the_item order", "the_item orders",
         {"Item order", "Commandes articles", "Item order"}, TableGroup::local,
         {"item_id", "itemId", "colorId", "warehouseCode", "analyticsIds", "sizeGridId", "supplierThirdPartyId",
          "familyCode", "stockMin", "stockMax", "customerBOqty", "supplierBOqty", "stockAvailableQty",
          "stockNotAvailableQty", "stockFutureQty", "toOrderQty", "orderQty", "stockMins", "stockMaxs",
          "customerBOqtys", "supplierBOqtys", "stockAvailableQtys", "stockNotAvailableQtys", "stockFutureQtys",
          "toOrderQtys", "orderQtys", "isRowToOrder", "selectedToOrder", "errors"},
         {"item_id", "colorId", "warehouseCode"},
         {"colorId=COLOR", "analyticsIds=ART_ANA#", "stockMin=QTY", "stockMax=QTY", "customerBOqty=QTY",
          "supplierBOqty=QTY", "stockAvailableQty=QTY", "stockNotAvailableQty=QTY", "stockFutureQty=QTY",
          "toOrderQty=QTY", "orderQty=QTY", "stockMins=QTYI", "stockMaxs=QTYI", "customerBOqtys=QTYI",
          "supplierBOqtys=QTYI", "stockAvailableQtys=QTYI", "stockNotAvailableQtys=QTYI", "stockFutureQtys=QTYI",
          "toOrderQtys=QTYI", "orderQtys=QTYI"}},
        {maker<DicDiscount>(), "discount", "the_multi-criteria discount", "the_multi-criteria discoun",
         {"Multi-criteria discounts", "Remise multi-critères", "Multi-criteria kortingen"}, TableGroup::document,
         {"discountId", "type", "fieldValues", "fieldValueMaxs", "evaluationOrder", "discountPc", "unitPrice",
          "finalPrice", "dateFrom", "dateTo"},
         {"discountId"},
         {}},
        {maker<DicSizeGrid>(), "category", "the_size grid", "the_size grids",
         {"Size grids", "Grilles de tailles", "Matentabellen"}, TableGroup::item,
         {"sizeGridId", "names", "isPurchasePricePerSize", "isSalePricePerSize", "isProductionCostPerSize", "sizes",
          "copyPriceToIndexs", "copyQtyToIndexs", "isHiddens"},
         {"sizeGridId"},
         {"sizes=SIZE"}},
        {maker<DicColor>(), "color", "the_color", "the_colors", {"Colors", "Couleurs", "Kleuren"}, TableGroup::item,
         {"colorGridId", "colorId", "names", "rgb"},
         {},
         {"colorId=COLOR"}},
        {maker<DicColorGrid>(), "colrange", "the_color grid", "the_color grids",
         {"Color grids", "Palettes de couleurs", "Kleurenpalletten"}, TableGroup::code,
         {"colorGridId", "names"},
         {"colorGridId"},
         {}},
        {maker<DicBarcode>(), "barcode", "the_barcode", "the_barcodes", {"Barcodes", "Codes à barres", "Barcodes"},
         TableGroup::item,
         {"barcodeId", "number", "barcode", "itemId", "colorId", "size", "indexOfSize", "qty"},
         {"barcodeId"},
         {"barcode=BARCODE", "colorId=COLOR", "size=SIZE", "qty=QTY"}},
        {maker<DicBatchSerial>(), "lotser", "the_batch/serial number", "the_batch/serial numbers",
         {"Batch/serial numbers", "Numéros de lot et série", "Batch- en serienummers"}, TableGroup::item,
         {"batchSerialNumber", "itemId", "colorId", "saleEndWarranty"},
         {},
         {"batchSerialNumber=LOTSER", "colorId=COLOR"}},
        {maker<DicItemComponent>(), "artpart", "the_component", "the_components",
         {"Components of compound items", "Composition des articles", "Samenstelling artikelen"}, TableGroup::item,
         {"itemId", "itemColorId", "order", "componentItemId", "componentColorId", "qty", "qtys", "comment", "level",
          "componentTypeCode"},
         {},
         {"itemColorId=COLOR", "componentColorId=COLOR", "qty=QTY", "qtys=QTY"}},
        {maker<DicItemMinStock>(), "stkmin", "the_minimum stock", "the_minimum stocks",
         {"Minimum/maximum quantities to keep in the inventory", "Stocks minimum", "Min.voorraden"}, TableGroup::item,
         {"itemId", "warehouseCode", "colorId", "minQty", "minQtys", "maxQty", "maxQtys"},
         {"itemId", "warehouseCode", "colorId"},
         {"colorId=COLOR", "minQty=QTY", "minQtys=QTYI", "maxQty=QTY", "maxQtys=QTYI"}},
        {maker<DicInventory>(), "stk", "the_stock position", "the_stock positions",
         {"Inventories", "Stocks", "Voorraden"}, TableGroup::stock,
         {"itemId", "colorId", "warehouseCode", "batchSerialNumber", "stockQty", "stockQtys"},
         {},
         {"colorId=COLOR", "batchSerialNumber=LOTSER", "stockQty=QTY", "stockQtys=QTYI"}},
    };
    for (const TableCase& c : cases) {
        auto t = c.make();
        // Adds the table name to a failure message, since the same assertions run for every row.
        SCOPED_TRACE(t->name);
        EXPECT_EQ(t->apiName, c.apiName);
        EXPECT_EQ(t->singularKey, c.singularKey);
        EXPECT_EQ(t->pluralKey, c.pluralKey);
        EXPECT_EQ(t->tableGroup, c.group);
        EXPECT_EQ(fieldNames(*t), c.fields);
        EXPECT_EQ(keyNames(*t), c.keys);
        // Written as field=key in field order, leaving out fields without a size key, so a key
        // that is lost, added or moved to another field shows up in one comparison.
        Strings sizeKeys;
        for (const DicField& f : t->fields())
            if (!f.legacyFieldName.empty()) sizeKeys.push_back(f.name + "=" + f.legacyFieldName);
        EXPECT_EQ(sizeKeys, c.sizeKeys);
        // The display name follows the language at every construction; "X" reads as English.
        const char* languages[] = {"X", "F", "N"};
        // The position in languages matches the position in displayNames, so both lists must keep
        // the order English, French, Dutch.
        for (size_t i = 0; i < 3; ++i) {
            SessionService::setLanguage(languages[i]);
            EXPECT_EQ(c.make()->displayName, c.displayNames[i]) << languages[i];
        }
        // The inner loop ends in Dutch, and the next row builds its table before setting a
        // language, so English is put back here.
        SessionService::setLanguage("E");
    }
}

TEST_F(ItemDetailTablesTest, UserSizesChangeLengthsButNeverTheDecimalsOfDecimalFields) {
    // Built while the flag is down, to record the declared length of 12. The same field reads 10
    // once a table has been built with the flag up.
    DicItemComponent before;
    EXPECT_EQ(before.field("qty")->length, 12);
    SqliteService::setDbReady(true);
    DicItemComponent component;
    // Stops the test here if the fields are not settled, since the sizes below would then be
    // compared with declared values.
    ASSERT_TRUE(component.fieldsReady());
    for (const char* name : {"qty", "qtys"}) {
        EXPECT_EQ(component.field(name)->length, 10) << name;  // the default of "QTY"
        EXPECT_EQ(component.field(name)->decimals, 2) << name;
    }
    DicBarcode barcode;
    // Both this field and the component's qty have the size key QTY, yet this one shows three
    // decimals and the other two. The decimals cannot be told from the size key.
    EXPECT_EQ(barcode.field("qty")->decimals, 3);
    EXPECT_EQ(DicBatchSerial().field("batchSerialNumber")->length, 15);
}

TEST_F(ItemDetailTablesTest, ItemOrderTableResizeLeavesTheErrorsAlone) {
    DicItemOrder dic;
    BlankItemOrder r;
    r.stockMins = {1.5};
    r.analyticsIds = {"A", "B", "C"};
    r.errors = {101};
    // Two counts act on different lists in one call. SIZE=3 grows stockMins from one value to
    // three, filling with 0.0, and ART_ANA=2 cuts analyticsIds from three entries to two.
    EXPECT_EQ(dic.resize(r, {{"SIZE", 3}, {"ART_ANA", 2}}), "");
    EXPECT_EQ(r.stockMins, (std::vector<double>{1.5, 0.0, 0.0}));
    // The other per-size lists started empty and must reach the same length, because one size
    // index is used across them.
    for (auto* list : {&r.stockMaxs, &r.customerBOqtys, &r.supplierBOqtys, &r.stockAvailableQtys,
                       &r.stockNotAvailableQtys, &r.stockFutureQtys, &r.toOrderQtys, &r.orderQtys})
        EXPECT_EQ(list->size(), 3u);
    EXPECT_EQ(r.analyticsIds, (Strings{"A", "B"}));
    EXPECT_EQ(r.errors, (std::vector<int64_t>{101}));

    // Its own resize needs the entry "0": there is no such configured count.
    const DicField& errors = *dic.field("errors");
    // With neither a passed entry nor a configured count, resize returns a message and leaves the
    // list as it was. Passing the entry, as below, makes it work: 101 stays first and three zeros
    // follow.
    EXPECT_EQ(errors.resize(r, {}), "Count key '0' not found");
    EXPECT_EQ(r.errors, (std::vector<int64_t>{101}));
    EXPECT_EQ(errors.resize(r, {{"0", 4}}), "");
    EXPECT_EQ(r.errors, (std::vector<int64_t>{101, 0, 0, 0}));
    // Index 7 lies outside the four entries, so the read gives the blank of an integer field, 0. A
    // caller cannot tell that from a stored zero.
    EXPECT_EQ(errors.get(r, 7), FieldValue(int64_t{0}));

    BlankItemOrder empty;
    EXPECT_EQ(setAt(dic, empty, "errors", 0, int64_t{5}), "set errors: index 0 is out [0 .. -1]");
    // The check looks at the kind of value, not its amount: 2.0 is refused for an integer list
    // although it is a whole number. The next line does the reverse, an integer for a decimal
    // field.
    EXPECT_EQ(setAt(dic, r, "errors", 1, 2.0), "set errors: integer expected, decimal given");
    EXPECT_NE(setAt(dic, r, "stockMin", std::nullopt, int64_t{1}), "");
    EXPECT_NE(setAt(dic, r, "isRowToOrder", std::nullopt, std::string("true")), "");
    EXPECT_EQ(r.errors, (std::vector<int64_t>{101, 0, 0, 0}));
    EXPECT_EQ(r.stockMin, 0.0);
    // The refused text "true" did not switch the flag on, and a flag that is off prints as empty
    // text.
    EXPECT_EQ(dic.field("isRowToOrder")->toText(r, std::nullopt, ""), "");
}

TEST_F(ItemDetailTablesTest, ItemOrderLabelsAreTheSameInEveryLanguage) {
    SessionService::setLanguage("F");
    DicItemOrder dic;
    EXPECT_EQ(dic.field("item_id")->label, "id");
    EXPECT_EQ(dic.field("stockMins")->label, "Stock min");
    EXPECT_EQ(dic.field("orderQtys")->label, dic.field("orderQty")->label);
    EXPECT_EQ(dic.field("selectedToOrder")->description, "this is updated by the user");
    for (const DicField& f : dic.fields()) {
        // The whole table has no server names, yet none of its fields is marked local. An empty
        // apiName therefore does not imply isLocal, and code must not derive one from the other.
        EXPECT_EQ(f.apiName, "") << f.name;
        EXPECT_FALSE(f.isLocal) << f.name;
    }
}

TEST_F(ItemDetailTablesTest, DiscountCriteriaListsResizeTogetherAndRefuseBadIndexes) {
    DicDiscount dic;
    Discount d;
    d.fieldValues = {"A", "B", "C", "D"};
    d.fieldValueMaxs = {"Z"};
    // One count drives both lists, so the lower and upper values of a criterion keep the same
    // index. With 3, the first list loses D and the second gains two empty strings after Z.
    EXPECT_EQ(dic.resize(d, {{"CRIT_DISC", 3}}), "");
    EXPECT_EQ(d.fieldValues, (Strings{"A", "B", "C"}));
    EXPECT_EQ(d.fieldValueMaxs, (Strings{"Z", "", ""}));

    EXPECT_EQ(setAt(dic, d, "fieldValues", 3, std::string("x")), "set fieldValues: index 3 is out [0 .. 2]");
    EXPECT_EQ(setAt(dic, d, "fieldValues", std::nullopt, std::string("x")),
              "set fieldValues: index null is out [0 .. 2]");
    EXPECT_NE(setAt(dic, d, "fieldValues", 1, int64_t{7}), "");
    // Refused writes, whether for the index or for the kind of value, leave the list untouched.
    EXPECT_EQ(d.fieldValues, (Strings{"A", "B", "C"}));
    const DicField& maxs = *dic.field("fieldValueMaxs");
    EXPECT_EQ(maxs.get(d, 5), FieldValue(std::string()));
    // As text, a bad index is made visible with the index and the valid range, while get on the
    // line above hides it behind an empty string.
    EXPECT_EQ(maxs.toText(d, 5, ""), " index 5 out of range [0..2] ");

    // Without an entry the configured count applies: none by default.
    EXPECT_EQ(dic.resize(d), "");
    EXPECT_TRUE(d.fieldValues.empty());
    EXPECT_TRUE(d.fieldValueMaxs.empty());
    EXPECT_EQ(setAt(dic, d, "fieldValues", 0, std::string("x")), "set fieldValues: index 0 is out [0 .. -1]");
}

TEST_F(ItemDetailTablesTest, DiscountPricesAndTypeMap) {
    DicDiscount dic;
    // The server names cross the field names.
    ASSERT_NE(dic.getDicFieldByApiName("unitprice"), nullptr);
    // unitprice on the server is finalPrice here, and unitPrice here is UPOUTVAT there. Matching
    // the two sides by similar spelling would swap the two prices.
    EXPECT_EQ(dic.getDicFieldByApiName("unitprice")->name, "finalPrice");
    EXPECT_EQ(dic.getDicFieldByApiName("UPOUTVAT")->name, "unitPrice");

    const DicField& type = *dic.field("type");
    // Stops the test if the map is missing, because the comparison below reads through the
    // optional.
    ASSERT_TRUE(type.map.has_value());
    const DicValueMap expected = {{"0", ""}, {"1", "Purchase"}, {"2", "Sale"}};
    EXPECT_EQ(*type.map, expected);
    EXPECT_EQ(type.description, "1=purchase, 2=sale");
}

TEST_F(ItemDetailTablesTest, LabelsStayInTheLanguageOfTheFirstBuild) {
    SessionService::setLanguage("N");
    // This temporary is gone after the statement, but the field map it caused to be built stays.
    // That is why the same label is still Dutch after the switch to French below.
    EXPECT_EQ(DicDiscount().field("discountPc")->label, "% koting");
    DicItemComponent component;
    EXPECT_EQ(component.field("qty")->description, "Required quantity");
    EXPECT_EQ(component.field("qtys")->description, "Required quantity for size #");
    EXPECT_EQ(component.field("level")->label, "Niveau");
    EXPECT_EQ(DicSizeGrid().field("isHiddens")->label, "Zichtbaar");

    SessionService::setLanguage("F");
    // Shows the two lifetimes side by side: this table takes its labels from the map built in
    // Dutch, but its display name is looked up anew and is French.
    DicDiscount later;
    EXPECT_EQ(later.field("discountPc")->label, "% koting");
    EXPECT_EQ(later.displayName, "Remise multi-critères");
    // A table first used now takes French.
    EXPECT_EQ(DicBatchSerial().field("batchSerialNumber")->label, "N° de lot/série");
    EXPECT_EQ(DicInventory().field("batchSerialNumber")->label, "N° de lot/série");
    EXPECT_EQ(DicColor().field("rgb")->description, "Equivalence RGB");
}

TEST_F(ItemDetailTablesTest, MinimumStockHelpTextsExistInFrenchAndDutchOnly) {
    // The descriptions follow field order, so a new field in the table needs a new entry in each
    // language row.
    struct Case {
        const char* language;
        Strings descriptions;  // itemId, warehouseCode, colorId, minQty, minQtys, maxQty, maxQtys
    };
    const Case cases[] = {
        {"E", {"", "", "", "", "", "", ""}},
        {"F", {"Article", "Dépôt", "Couleur", "", "Stock minimum taille #", "", "Stock maximum taille #"}},
        {"N", {"", "", "", "", "Minimumvoorraad maat #", "", "Maximumvoorraad maat #"}},
    };
    for (const Case& c : cases) {
        SessionService::setLanguage(c.language);
        // Needed in each pass: without it the French and Dutch rounds would read the descriptions
        // built in the first, English round.
        DicTable::clearFieldCaches();
        Strings descriptions;
        for (const DicField& f : DicItemMinStock().fields()) descriptions.push_back(f.description);
        EXPECT_EQ(descriptions, c.descriptions) << c.language;
    }
}

TEST_F(ItemDetailTablesTest, SizeGridListsFollowTheSizeCount) {
    DicSizeGrid dic;
    SizeGrid g;
    g.sizes = {"S"};
    // SIZE sets the length of the sizes, both copy lists and the hidden flags, and USER_LANG that
    // of the names. New places get the blank of their type: an empty string, 0 or false.
    EXPECT_EQ(dic.resize(g, {{"SIZE", 3}, {"USER_LANG", 2}}), "");
    EXPECT_EQ(g.sizes, (Strings{"S", "", ""}));
    EXPECT_EQ(g.copyPriceToIndexs, (std::vector<int64_t>{0, 0, 0}));
    EXPECT_EQ(g.copyQtyToIndexs.size(), 3u);
    EXPECT_EQ(g.isHiddens, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(g.names.size(), 2u);

    EXPECT_EQ(setAt(dic, g, "isHiddens", 3, true), "set isHiddens: index 3 is out [0 .. 2]");
    EXPECT_EQ(setAt(dic, g, "isHiddens", 2, true), "");
    EXPECT_EQ(g.isHiddens, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(setAt(dic, g, "copyPriceToIndexs", 0, int64_t{2}), "");

    // Going down to one size keeps index 0 in each list. The copy index 2 written there survives,
    // while the hidden flag set at index 2 is dropped with its place.
    EXPECT_EQ(dic.resize(g, {{"SIZE", 1}, {"USER_LANG", 2}}), "");
    EXPECT_EQ(g.copyPriceToIndexs, (std::vector<int64_t>{2}));
    EXPECT_EQ(g.isHiddens, (std::vector<bool>{false}));

    // The configured size count is 0 by default.
    EXPECT_EQ(dic.resize(g), "");
    EXPECT_EQ(dic.field("sizes")->count(g), 0);
    // Reading a flag from an empty list gives false, so a size that does not exist looks the same
    // as a visible one.
    EXPECT_EQ(dic.field("isHiddens")->get(g, 0), FieldValue(false));

    // Colours are named per item language, grids per user language.
    EXPECT_EQ(DicColor().field("names")->repeatCountKey, "ART_LANG");
    EXPECT_EQ(DicColorGrid().field("names")->repeatCountKey, "USER_LANG");
    Color c;
    // 255.0 is refused because it is a decimal, even without a fraction, and the color value stays
    // 0.
    EXPECT_NE(DicColor().field("rgb")->set(c, std::nullopt, 255.0), "");
    EXPECT_EQ(c.rgb, 0);
}

TEST_F(ItemDetailTablesTest, BarcodeAndBatchValuesAsText) {
    DicBarcode dic;
    Barcode b;
    b.qty = 1.5;
    b.indexOfSize = 2;
    // Without a format 1.5 is printed with two decimals; d=3 asks for three and gives 1.500. The
    // format changes the text and not the stored value.
    EXPECT_EQ(dic.field("qty")->toText(b, std::nullopt, ""), "1.50");
    EXPECT_EQ(dic.field("qty")->toText(b, std::nullopt, "d=3"), "1.500");
    EXPECT_EQ(dic.field("indexOfSize")->toText(b, std::nullopt, ""), "2");
    // An integer 1 is refused and the old 1.5 stays, where 1.0 is accepted. Code filling this
    // field from an integer has to convert it first.
    EXPECT_NE(dic.field("qty")->set(b, std::nullopt, int64_t{1}), "");
    EXPECT_EQ(b.qty, 1.5);
    EXPECT_EQ(dic.field("qty")->set(b, std::nullopt, 1.0), "");
    EXPECT_EQ(b.qty, 1.0);
    // Kept in the local database only.
    EXPECT_TRUE(dic.field("number")->isLocal);
    EXPECT_EQ(dic.field("number")->apiName, "");

    DicBatchSerial batches;
    BatchSerial s;
    // Starts from a date that is present, so that the clearing below has a visible effect.
    s.saleEndWarranty = DateTime();
    const DicField& warranty = *batches.field("saleEndWarranty");
    EXPECT_EQ(warranty.set(s, std::nullopt, std::monostate{}), "");
    EXPECT_FALSE(s.saleEndWarranty.has_value());
    // An absent date is returned as "no value", not as some default date. As text it is empty, or
    // as many spaces as the requested width.
    EXPECT_EQ(warranty.get(s, std::nullopt), FieldValue(std::monostate{}));
    EXPECT_EQ(warranty.toText(s, std::nullopt, ""), "");
    EXPECT_EQ(warranty.toText(s, std::nullopt, "l=4"), "    ");
}

TEST_F(ItemDetailTablesTest, ComponentCommentMayBeAbsentAndPerSizeListsRefuseBadIndexes) {
    DicItemComponent dic;
    ItemComponent c;
    const DicField& comment = *dic.field("comment");
    // This text is optional, so a missing comment comes back as "no value". It differs from an
    // empty string, which is what a plain text field holds when blank.
    EXPECT_EQ(comment.get(c, std::nullopt), FieldValue(std::monostate{}));
    EXPECT_EQ(comment.toText(c, std::nullopt, ""), "");
    EXPECT_EQ(comment.set(c, std::nullopt, std::string("glue")), "");
    EXPECT_EQ(c.comment, "glue");
    // Takes the comment away again instead of storing an empty text. An integer is still refused,
    // so being optional does not loosen the check on the kind of value.
    EXPECT_EQ(comment.set(c, std::nullopt, std::monostate{}), "");
    EXPECT_FALSE(c.comment.has_value());
    EXPECT_NE(comment.set(c, std::nullopt, int64_t{1}), "");

    c.qtys = {1.5};
    EXPECT_EQ(dic.field("qtys")->resize(c, {{"SIZE", 3}}), "");
    EXPECT_EQ(c.qtys, (std::vector<double>{1.5, 0.0, 0.0}));
    // A count of 0 given by the caller is a valid request and empties the list. It is not treated
    // as a missing entry.
    EXPECT_EQ(dic.field("qtys")->resize(c, {{"SIZE", 0}}), "");
    EXPECT_TRUE(c.qtys.empty());
    // A record of another table is refused.
    ItemMinStock other;
    EXPECT_NE(dic.field("qty")->set(other, std::nullopt, 1.0), "");

    DicItemMinStock minStock;
    ItemMinStock m;
    m.minQtys = {1, 2, 3};
    // With three entries the last valid index is 2, so writing at 3 is refused instead of
    // extending the list.
    EXPECT_EQ(setAt(minStock, m, "minQtys", 3, 4.0), "set minQtys: index 3 is out [0 .. 2]");
    EXPECT_NE(setAt(minStock, m, "minQty", std::nullopt, int64_t{4}), "");
    Inventory inv;
    // A per-size list needs an index, and a null one is refused with the same message as a number
    // out of range. The new record has no sizes yet, hence the bounds 0 and -1.
    EXPECT_EQ(setAt(DicInventory(), inv, "stockQtys", std::nullopt, 1.0), "set stockQtys: index null is out [0 .. -1]");
}

}  // namespace
}  // namespace neska::test
