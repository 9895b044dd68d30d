/*
 * Pins the item and item price tables: field names and positions, orders, sections, texts, value
 * maps, sizes, and the values their fields read from and write to a record. Built field maps are
 * cached and shared by later tables, so the language and the database state are set before a table
 * is constructed, and the caches are cleared before it is built in another language. Setting a
 * value and resizing both return an error text, where an empty text means success.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model/dictionary/sample_table.h"
#include "model/dictionary/tables/dic_item.h"
#include "model/dictionary/tables/dic_item_price.h"
#include "model/om_api/item.h"
#include "model/om_api/item_price.h"
#include "model/om_api/record_json.h"

namespace neska::test {
namespace {

using ItemTablesTest = DictionaryTest;

// Keeps the stored order of the map, so comparing the result with a list checks the order of the
// choices as well as their presence.
std::vector<std::string> keysOf(const DicValueMap& map) {
    std::vector<std::string> keys;
    for (const auto& [code, label] : map) keys.push_back(code);
    return keys;
}

// Builds the field maps anew in another interface language.
void switchLanguage(const char* code) {
    SessionService::setLanguage(code);
    // Setting the language alone is not enough: tables built later would reuse the cached labels,
    // and only their display name would change.
    DicTable::clearFieldCaches();
}

// --- Items ---

TEST_F(ItemTablesTest, ItemTableShapeKeyAndLocalField) {
    DicItem dic;
    EXPECT_EQ(dic.apiName, "art");
    EXPECT_EQ(dic.singularKey, "the_item");
    EXPECT_EQ(dic.pluralKey, "the_items");
    EXPECT_EQ(dic.displayName, "Items");
    EXPECT_EQ(dic.tableGroup, TableGroup::item);

    const DicFieldMap& fields = dic.fields();
    // An ASSERT, because the fixed positions below, up to 75, must not be read from a shorter map.
    ASSERT_EQ(fields.size(), 76u);
    EXPECT_EQ(fields[0].name, "itemId");
    EXPECT_EQ(fields[44].name, "isOrderComputed");
    EXPECT_EQ(fields[75].name, "isNotInTotalQty");
    for (const DicField& f : fields) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.isKey, f.name == "itemId");
        // Order 1 belongs to the key alone; 0 means the field has no place in the ordered list.
        EXPECT_EQ(f.order, f.name == "itemId" ? 1 : 0);
        EXPECT_EQ(f.isLocal, f.name == "isOrderComputed");
        // Together with the line above, this ties the two properties: the local field is the one
        // without a server name.
        EXPECT_EQ(f.apiName.empty(), f.name == "isOrderComputed");
        EXPECT_NE(f.type, "N");  // user sizes change lengths only
    }
    // Discount criteria name item fields by server name.
    ASSERT_NE(dic.getDicFieldByApiName("catalogues"), nullptr);
    EXPECT_EQ(dic.getDicFieldByApiName("catalogues")->name, "tariffFinalPrices");
    EXPECT_EQ(dic.getDicFieldByApiName("CUSTID")->name, "supplierThirdPartyId");

    // The "Sale" section is split by the sizes, in field order.
    const DicField& booking = *dic.field("bookingCategory");
    EXPECT_EQ(booking.family, "Sale");
    EXPECT_EQ(booking.subFamily, "Book");
    EXPECT_EQ(dic.field("sizeGridId")->family, "Size");
    EXPECT_EQ(dic.field("purchaseAccountInternational")->subFamily, "Accounting");
    EXPECT_EQ(dic.field("loyaltyDiscountPc")->family, "Point of sale");
    EXPECT_EQ(dic.field("barcodeSource")->family, "Pos");
    EXPECT_EQ(dic.field("itemId")->family, "");
}

TEST_F(ItemTablesTest, ItemValueMapsInOrder) {
    DicItem dic;
    // The codes are deliberately compared unsorted. computeOrderMethod runs 0, 1, 4, 2, 3, 5, 8,
    // so a container that sorts its keys would fail here.
    const std::vector<std::pair<const char*, std::vector<std::string>>> coded{
        {"expensesMethod", {"0", "1", "2", "3"}},
        {"computeOrderMethod", {"0", "1", "4", "2", "3", "5", "8"}},
        {"stockMethod", {"0", "2", "1", "3", "4", "5"}},
        {"compoundType", {"0", "1", "2", "3", "4", "5"}},
        {"barcodeSource", {"0", "1", "2", "3"}},
    };
    for (const auto& [name, keys] : coded) {
        SCOPED_TRACE(name);
        // Reading an empty optional is undefined, so the test stops here if the map is absent.
        ASSERT_TRUE(dic.field(name)->map.has_value());
        EXPECT_EQ(keysOf(*dic.field(name)->map), keys);
    }
    // Adds 1 for each field with a map; a total of 5 shows that no field outside the list above
    // has one.
    int withMap = 0;
    for (const DicField& f : dic.fields()) withMap += f.map.has_value();
    EXPECT_EQ(withMap, 5);

    const DicValueMap& stock = *dic.field("stockMethod")->map;
    // The index is a position, not a code. The codes start 0, 2, 1, so position 1 holds code "2".
    EXPECT_EQ(stock[1].second, "Not managed in stock");  // translated, without its number
    EXPECT_EQ(dic.field("compoundType")->map->front().second, "");
    EXPECT_EQ(dic.field("computeOrderMethod")->map->back().second, "Do not order");
}

TEST_F(ItemTablesTest, ItemUserSizesChangeLengthsOnly) {
    SqliteService::setDbReady(true);
    DicItem dic;
    // The map has to be finished before its sizes mean anything, so the comparison does not start
    // otherwise.
    ASSERT_TRUE(dic.fieldsReady());
    struct Size {
        const char* name;
        int length;
        int decimals;
    };
    // Length and decimals are checked separately because they vary independently:
    // productionCostPrice is 12 with 2 decimals, taxBebatWeight 12 with 3.
    const std::vector<Size> sizes{
        {"names", 40, 0},          {"tariffFinalPrices", 12, 2}, {"productionCostPrice", 12, 2},
        {"taxBebatWeight", 12, 3}, {"tariffCoefs", 6, 2},        {"salePriceCoef", 6, 2},
        {"taxBebatQty", 10, 3},    {"intrastatWeightKg", 8, 2},  {"analyticsIds", 10, 0},
        {"itemId", 20, 0},         {"saleDiscountPc", 5, 2},     {"taxAuvibelDuration", 8, 2},
    };
    for (const Size& s : sizes) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(dic.field(s.name)->length, s.length);
        EXPECT_EQ(dic.field(s.name)->decimals, s.decimals);
    }
}

TEST_F(ItemTablesTest, ItemResizeFollowsEachCountKey) {
    DicItem dic;
    Item item;
    // Without explicit counts the configured ones apply: names grows to two blank entries, while
    // the lists checked below stay empty.
    EXPECT_EQ(dic.resize(item), "");
    EXPECT_EQ(item.names, std::vector<std::string>(2, ""));
    EXPECT_TRUE(item.analyticsIds.empty());
    EXPECT_TRUE(item.salePrices.empty());
    EXPECT_TRUE(item.tariffQtys.empty());

    item.tariffCoefs = {1.5};
    // Each list follows its own count key, SIZE for the size lists and ART_TARIF for the tariff
    // lists. Different counts, 3 and 2, expose a field bound to the wrong key. Values already
    // present survive: {1.5} grows to {1.5, 0.0}.
    EXPECT_EQ(dic.resize(item, {{"SIZE", 3}, {"ART_TARIF", 2}}), "");
    for (const auto* list : {&item.salePrices, &item.finalPrices, &item.purchasePrices})
        EXPECT_EQ(*list, std::vector<double>(3, 0.0));
    EXPECT_EQ(item.tariffCoefs, (std::vector<double>{1.5, 0.0}));
    for (const auto* list : {&item.tariffQtys, &item.tariffSalePrices, &item.tariffFinalPrices,
                             &item.tariffSalePriceMarginPcs})
        EXPECT_EQ(list->size(), 2u);

    // An index outside the list is refused and stores nothing.
    EXPECT_EQ(dic.field("tariffCoefs")->set(item, 2, 9.0), "set tariffCoefs: index 2 is out [0 .. 1]");
    // A list field needs an index, so an absent one is refused like an index past the end. The
    // range shows that names still has its two entries, although the last resize gave no count for
    // it.
    EXPECT_EQ(dic.field("names")->set(item, std::nullopt, std::string("x")), "set names: index null is out [0 .. 1]");
    EXPECT_EQ(item.tariffCoefs, (std::vector<double>{1.5, 0.0}));
    EXPECT_EQ(item.names, std::vector<std::string>(2, ""));
}

TEST_F(ItemTablesTest, ItemCommentAndColorListMayBeAbsent) {
    DicItem dic;
    Item item;
    for (const char* name : {"comment", "colorList"}) {
        SCOPED_TRACE(name);
        const DicField& f = *dic.field(name);
        // The monostate stands for an absent value. The text is empty both for an absent value and
        // for an empty string, so only get can tell them apart.
        EXPECT_EQ(f.get(item, std::nullopt), FieldValue(std::monostate{}));
        EXPECT_EQ(f.toText(item, std::nullopt, ""), "");
        EXPECT_EQ(f.set(item, std::nullopt, std::string("memo")), "");
        EXPECT_EQ(f.toText(item, std::nullopt, ""), "memo");
        EXPECT_EQ(f.set(item, std::nullopt, std::monostate{}), "");
        EXPECT_EQ(f.get(item, std::nullopt), FieldValue(std::monostate{}));
    }
    EXPECT_FALSE(item.comment.has_value());
    // Only the two memos take an absent value.
    EXPECT_NE(dic.field("itemId")->set(item, std::nullopt, std::monostate{}), "");
    // The field holds a double and does not convert: even a whole number given as int64_t is
    // refused, and the stored 0.0 stays.
    EXPECT_NE(dic.field("salePrice")->set(item, std::nullopt, int64_t{3}), "");
    EXPECT_EQ(item.salePrice, 0.0);
}

TEST_F(ItemTablesTest, ItemTextsInTheLanguageOfTheFirstBuild) {
    switchLanguage("N");
    {
        DicItem dic;
        EXPECT_EQ(dic.displayName, "Artikelen");
        EXPECT_EQ(dic.field("salePrice")->description, "Sales price");
        EXPECT_EQ(dic.field("salePriceCoef")->description, "salePrice = purchasePrice * coefficient");
        EXPECT_EQ(dic.field("purchaseVatPc")->description,
                  "% VAT of purchase price when it is a price supplier's Vat included");
        EXPECT_EQ(dic.field("purchaseAccountInternational")->description, "internationa");
        EXPECT_EQ(dic.field("isTemplate")->label, "Template");
        EXPECT_EQ(dic.field("unit")->label, "Eenheid");
        EXPECT_EQ(dic.field("tariffQtys")->label, "Hvl >=");
        EXPECT_EQ(dic.field("sizeGridId")->family, "Size");
    }
    // The Dutch table has left its scope, and the cleared caches force the next one to be built
    // with French texts.
    switchLanguage("F");
    DicItem dic;
    EXPECT_EQ(dic.field("tariffCoefs")->description, "Prix de vente = Prix de revient * CoefTarif");
    EXPECT_EQ(dic.field("warrantyDuration")->label, "Période de garantie (ex: 2Y)");
    EXPECT_EQ(dic.field("stockMethod")->description,
              "1 = regular stock management, 2 = no stock management, 3 = batch, 4 = serial, 5 = big series");
    EXPECT_EQ(dic.field("itemId")->description, "");
    switchLanguage("E");
    // The temporary table lives until the end of the whole expression, so the field pointer is
    // still valid while the texts are compared.
    EXPECT_EQ(DicItem().field("salePrices")->description, "Sales price of size  #");
}

// The option flags take the labels of their item options from these fields.
TEST_F(ItemTablesTest, ItemGivesTheLabelsOfTheItemOptions) {
    const std::vector<std::string> optionFields{
        "comment",           "isTemplate",     "supplierThirdPartyId", "supplierReference",  "familyCode",
        "unit",              "purchaseQty",    "purchaseDelayInDay",   "purchasePrice",      "purchaseVatPc",
        "purchaseDiscountPc", "expenses",      "salePriceCoef",        "salePrice",          "finalPriceCoef",
        "finalPrice",        "saleQty",        "saleDiscountPc",       "isNoDiscount",       "isNoGlobalDiscount",
        "isNotOnLoyaltyCard", "loyaltyDiscountPc", "minStockQty",      "maxStockQty",        "rotationDays",
        "warrantyDuration"};
    // Labels are fixed when the map is built, so each language needs its own rebuild; otherwise
    // all three rounds would check the labels of the first one.
    for (const char* language : {"E", "F", "N"}) {
        switchLanguage(language);
        DicItem dic;
        for (const std::string& name : optionFields) {
            SCOPED_TRACE(std::string(language) + " " + name);
            const DicField* f = dic.field(name);
            // Stops the test at an unknown name instead of reading through a null pointer.
            ASSERT_NE(f, nullptr);
            EXPECT_FALSE(f->label.empty());
        }
    }
    switchLanguage("F");
    EXPECT_EQ(DicItem().field("isNoGlobalDiscount")->label, "Article hors remise globale");
}

// --- Specific prices ---

TEST_F(ItemTablesTest, ItemPriceTableShapeOrdersAndServerNames) {
    DicItemPrice dic;
    EXPECT_EQ(dic.apiName, "price");
    EXPECT_EQ(dic.singularKey, "the_specific price/discount");
    EXPECT_EQ(dic.pluralKey, "the_specific prices/discou");
    EXPECT_EQ(dic.displayName, "Specific prices and discounts");
    EXPECT_EQ(dic.tableGroup, TableGroup::item);

    const DicFieldMap& fields = dic.fields();
    ASSERT_EQ(fields.size(), 25u);
    EXPECT_EQ(fields[0].name, "itemPriceId");
    EXPECT_EQ(fields[24].name, "marginPc");
    // Holds the fields with a place in the ordered list; one missing here must have order 0.
    // Orders need not be unique: colorId and discountPc share 5.
    const std::map<std::string, int> listed{{"itemPriceId", 1}, {"type", 2}, {"itemIdFamilyCode", 3},
                                            {"thirdPartyId", 4}, {"colorId", 5}, {"discountPc", 5},
                                            {"price", 6}};
    for (const DicField& f : fields) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.isKey, f.name == "itemPriceId");
        EXPECT_FALSE(f.isLocal);
        EXPECT_FALSE(f.apiName.empty());
        EXPECT_EQ(f.subFamily, "");
        EXPECT_EQ(f.useKey, "");
        EXPECT_EQ(f.map.has_value(), f.name == "type");
        auto it = listed.find(f.name);
        EXPECT_EQ(f.order, it == listed.end() ? 0 : it->second);
    }
    EXPECT_EQ(dic.getDicFieldByApiName("finalpris")->name, "finalPrices");
    // The server name "id" leads to itemIdFamilyCode, not to the key itemPriceId, so a server name
    // must not be taken for the role of a field.
    EXPECT_EQ(dic.getDicFieldByApiName("id")->name, "itemIdFamilyCode");
    EXPECT_EQ(dic.field("coefficient")->family, "Discount");
    EXPECT_EQ(dic.field("colorId")->family, "");
    EXPECT_EQ(dic.field("marginPc")->family, "Miscellaneous");

    const DicValueMap& types = *dic.field("type")->map;
    EXPECT_EQ(keysOf(types), (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(types[0].second, "");
    // Here positions and codes agree, because the codes run from 0 to 7 without a gap.
    EXPECT_EQ(types[7].second, "Discounted price");
}

TEST_F(ItemTablesTest, ItemPricePerSizeListsResizeAndGuardTheirIndex) {
    DicItemPrice dic;
    ItemPrice price;
    price.prices = {1, 2, 3, 4};
    // Shrinking cuts from the end, {1, 2, 3, 4} to {1, 2, 3}, while the empty finalPrices grows to
    // three zeros in the same call.
    EXPECT_EQ(dic.resize(price, {{"SIZE", 3}}), "");
    EXPECT_EQ(price.prices, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(price.finalPrices, std::vector<double>(3, 0.0));
    // A count of 0 is a valid request that empties the lists, not a sign to use the configured
    // count.
    EXPECT_EQ(dic.resize(price, {{"SIZE", 0}}), "");
    EXPECT_TRUE(price.prices.empty());
    EXPECT_EQ(dic.resize(price), "");  // the configured count: none by default
    EXPECT_TRUE(price.finalPrices.empty());

    const DicField& finalPrices = *dic.field("finalPrices");
    // The upper bound is the size minus one, so an empty list reports -1 and refuses even index 0.
    EXPECT_EQ(finalPrices.set(price, 0, 5.0), "set finalPrices: index 0 is out [0 .. -1]");
    price.finalPrices = {7, 8};
    EXPECT_EQ(finalPrices.set(price, 2, 5.0), "set finalPrices: index 2 is out [0 .. 1]");
    EXPECT_EQ(finalPrices.set(price, std::nullopt, 5.0), "set finalPrices: index null is out [0 .. 1]");
    EXPECT_EQ(price.finalPrices, (std::vector<double>{7, 8}));
    price.prices = {1, 2};
    // Reading is more lenient than writing: index 5 in a list of two gives the zero value, without
    // an error.
    EXPECT_EQ(dic.field("prices")->get(price, 5), FieldValue(0.0));

    // Values of another kind are refused.
    EXPECT_NE(dic.field("type")->set(price, std::nullopt, std::string("2")), "");
    EXPECT_NE(dic.field("price")->set(price, std::nullopt, int64_t{2}), "");
    EXPECT_NE(dic.field("dateFrom")->set(price, std::nullopt, std::string("2024-01-01")), "");
    // Dates accept an absent value, though they refuse a date written as text.
    EXPECT_EQ(dic.field("dateFrom")->set(price, std::nullopt, std::monostate{}), "");
}

TEST_F(ItemTablesTest, ItemPriceSizesAndTexts) {
    SqliteService::setDbReady(true);
    switchLanguage("F");
    {
        DicItemPrice dic;
        EXPECT_EQ(dic.field("thirdPartyItemName")->length, 40);
        EXPECT_EQ(dic.field("coefficient")->length, 6);
        EXPECT_EQ(dic.field("itemPriceId")->length, 10);
        EXPECT_EQ(dic.field("discountPc")->label, "% remise");
        EXPECT_EQ(dic.field("thirdPartyItemReference")->description, "Third party item reference");
        EXPECT_EQ(dic.field("type")->label, "Type");
        EXPECT_EQ(dic.field("docRowId")->description, "");
    }
    // The labels stay those of the first build; the display name follows the language.
    SessionService::setLanguage("N");
    DicItemPrice dic;
    EXPECT_EQ(dic.field("discountPc")->label, "% remise");
    EXPECT_EQ(dic.displayName, "Specifieke prijzen en kortingen");
    // Now the caches are cleared as well, so the descriptions are built in Dutch.
    switchLanguage("N");
    EXPECT_EQ(DicItemPrice().field("thirdPartyItemReference")->description, "Referentie derden van het artikel");
    EXPECT_EQ(DicItemPrice().field("docRowId")->description, "");
}

}  // namespace
}  // namespace neska::test
