// The item and price collections of the object database: their property tables, kinds and
// indexes as their stores rely on them, and the items' search text on a real file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "model/om_api/base_convert.h"
#include "model/om_api/item.h"
#include "store/objectdb_dao/collection_descriptor.h"
#include "store/objectdb_dao/object_db.h"
#include "support/collection_tables.h"
#include "support/temp_dir.h"

namespace neska {
namespace {

using test::IndexShape;

// Compares the item and price descriptors with written tables, then follows the item search text
// through saves, removals, rollbacks and reopening. The search returns ids of candidates, so the
// tests put items first, keep the ids that the puts assign, and compare lists of them. One test
// changes the same few items step by step, each check building on the state left by the one
// before. The last test creates a folder with a descriptor that has no search text and opens it
// again with the current collections.
TEST(ItemCollectionsTest, PropertiesAreNumberedByNameWithTheirKindsAndTheStoresIndexes) {
    const struct {
        const char* collection;
        // One name:kind pair for each property, separated by spaces and written in number order,
        // since the position in this text is the number expected.
        std::string properties;
        // Each index has one flag for each of its components, so type_itemIdFamilyCode carries
        // two.
        std::vector<IndexShape> indexes;
    } cases[] = {
        {"Item",
         "analyticsIds:texts barcodeSource:int bookingCategory:text colorGridId:text colorList:opt comment:opt "
         "compoundType:int computeOrderMethod:int customs:text deleted:bool expenses:dec expensesMethod:int "
         "externalIntId:int familyCode:text finalPrice:dec finalPriceCoef:dec finalPrices:decs intrastatCode:text "
         "intrastatOriginCountryCode:text intrastatWeightKg:dec isComponent:bool isCompound:bool isHidden:bool "
         "isNoDiscount:bool isNoGlobalDiscount:bool isNotInTotalQty:bool isNotOnLoyaltyCard:bool "
         "isOrderComputed:bool isTemplate:bool isToSynchronize:bool itemId:text loyaltyDiscountPc:dec "
         "maxStockQty:dec minStockQty:dec names:texts options:text productionCostPrice:dec "
         "purchaseAccountCommunity:text purchaseAccountInternational:text purchaseAccountNational:text "
         "purchaseDelayInDay:int purchaseDiscountPc:dec purchasePrice:dec purchasePrices:decs purchaseQty:dec "
         "purchaseVatCodeCommunity:text purchaseVatCodeInternational:text purchaseVatCodeNational:text "
         "purchaseVatPc:dec rotationDays:int saleAccountCommunity:text saleAccountInternational:text "
         "saleAccountNational:text saleDiscountPc:dec salePrice:dec salePriceCoef:dec salePriceMarginPc:dec "
         "salePrices:decs saleQty:dec saleVatCodeCommunity:text saleVatCodeInternational:text "
         "saleVatCodeNational:text sizeGridId:text stockMethod:int supplierReference:text "
         "supplierThirdPartyId:text synchronizeError:text sysCreationDateTime:date sysCreationUserId:text "
         "sysModificationDateTime:date sysModificationUserId:text sysUId:text tariffCoefs:decs "
         "tariffFinalPrices:decs tariffQtys:decs tariffSalePriceMarginPcs:decs tariffSalePrices:decs "
         "taxAuvibelCode:text taxAuvibelDuration:dec taxBebatCode:text taxBebatQty:dec taxBebatWeight:dec "
         "taxFostPlusCode:text taxRecupelCode:text taxReprobelCode:text unit:text warrantyDuration:text",
         {{"externalIntId", {false}},
          {"isToSynchronize", {false}},
          {"sysUId", {true}},
          {"itemId", {false}},
          {"supplierThirdPartyId", {false}}}},
        {"ItemPrice",
         "coefficient:dec colorId:text currencyCode:text customs:text date:date dateFrom:date dateTo:date "
         "deleted:bool deliveryDelay:int discountPc:dec docRowId:text externalIntId:int finalPrice:dec "
         "finalPrices:decs isToSynchronize:bool itemIdFamilyCode:text itemPriceId:text journalId:text "
         "marginPc:dec number:int options:text price:dec prices:decs qtyFrom:dec qtyTo:dec synchronizeError:text "
         "sysCreationDateTime:date sysCreationUserId:text sysModificationDateTime:date "
         "sysModificationUserId:text sysUId:text tariffNumber:int thirdPartyId:text thirdPartyItemName:text "
         "thirdPartyItemReference:text type:int",
         {{"externalIntId", {false}},
          {"isToSynchronize", {false}},
          {"sysUId", {true}},
          {"itemPriceId", {true}},
          {"type_itemIdFamilyCode", {false, false}},
          {"thirdPartyId", {true}}}},
    };
    for (const auto& c : cases) {
        const auto d = test::collectionNamed(c.collection);
        ASSERT_TRUE(d) << c.collection;
        const auto expected = test::storedKinds(c.properties);
        // Must stop the test on a difference, because the loop below reads both lists with the
        // same position.
        ASSERT_EQ(d->properties.size(), expected.size()) << c.collection;
        for (size_t n = 0; n < expected.size(); ++n) {
            EXPECT_EQ(d->properties[n].name, expected[n].first) << c.collection << " " << n;
            // Compares the names of the kinds so that a failure can be read; the std::string makes
            // it a comparison of text.
            EXPECT_EQ(storedKindName(d->properties[n].kind), std::string(storedKindName(expected[n].second)))
                << c.collection << " " << expected[n].first;
            // Position and number must agree both ways: analyticsIds is at 0 and
            // number("analyticsIds") is 0.
            EXPECT_EQ(d->number(expected[n].first), static_cast<int>(n));
        }
        EXPECT_EQ(d->number("id"), -1);
        EXPECT_EQ(test::indexShapes(*d), c.indexes) << c.collection;
    }
}

using Ids = std::vector<int64_t>;

// Sets just the four members whose texts the search covers: code, names, family and analytic
// codes.
Item itemWith(const std::string& code, std::vector<std::string> names, const std::string& family,
              std::vector<std::string> analytics) {
    Item i;
    i.itemId = code;
    i.names = std::move(names);
    i.familyCode = family;
    i.analyticsIds = std::move(analytics);
    return i;
}

TEST(ItemCollectionsTest, TheSearchTextFollowsEverySaveAndRemovalInItsTransaction) {
    test::TempDir dir;
    auto db = ObjectDb::open(dir.path(), "acme", companyCollections());
    // The first four items hold "abc" in one place each: the code, the second name, the family and
    // the second analytic code. The fifth holds it nowhere and must stay out of the results.
    Item code = itemWith("XABCY", {"Shirt"}, "F1", {"A7"});
    Item name = itemWith("N1", {"Red", "Abc shoe"}, "F2", {"A70"});
    Item family = itemWith("Q1", {"Plain"}, "XABCF", {});
    Item analytic = itemWith("Q2", {"Plain"}, "F3", {"B1", "ZABC"});
    Item none = itemWith("Q3", {"Plain"}, "F3", {"A12"});
    // Goes through pointers so that put writes the new id into these variables; a loop over copies
    // would leave them without the ids used below.
    for (Item* i : {&code, &name, &family, &analytic, &none}) db->put(*i);
    // The texts to find are given already in small letters. The ids are compared in order, which
    // is the order of the puts.
    const struct {
        const char* what;
        std::string folded;
        Ids expected;
    } cases[] = {
        {"in a code, a name, a family and an analytic code, ASCII case folded", "abc",
         {code.id, name.id, family.id, analytic.id}},
        {"a second name", "shoe", {name.id}},
        {"a text over two names is no candidate of one", "redabc", {}},
        {"an analytic code as a text: A7 in A70 too", "a7", {code.id, name.id}},
        {"nowhere", "zqx", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(db->searchTextCandidates("Item", c.folded), c.expected) << c.what;

    // A renamed code leaves its old text; a new name brings its own.
    code.itemId = "X1";
    code.names = {"Zqx"};
    // The record already has its id, so this replaces the stored item and its search text instead
    // of adding a second one.
    db->put(code);
    EXPECT_EQ(db->searchTextCandidates("Item", "abc"), (Ids{name.id, family.id, analytic.id}));
    EXPECT_EQ(db->searchTextCandidates("Item", "zqx"), (Ids{code.id}));
    EXPECT_TRUE(db->remove("Item", name.id));
    EXPECT_EQ(db->searchTextCandidates("Item", "abc"), (Ids{family.id, analytic.id}));
    // A save rolled back leaves the text it replaced.
    Item renamed = family;
    // Changes a copy, so that family still describes what is stored once the write is undone. Had
    // this save lasted, no "abc" would be left in the item.
    renamed.familyCode = "F9";
    // A text returned from the function refuses the write: everything put inside it is undone and
    // write() answers with a text that is not empty.
    EXPECT_NE(db->write([&]() -> std::string {
        db->put(renamed);
        return "refused";
    }), "");
    EXPECT_EQ(db->searchTextCandidates("Item", "abc"), (Ids{family.id, analytic.id}));
    // A text too long to be kept whole makes its item a candidate of every search.
    Item longName = itemWith("L1", {std::string(600, 'x')}, "", {});
    db->put(longName);
    EXPECT_EQ(db->searchTextCandidates("Item", "abc"), (Ids{family.id, analytic.id, longName.id}));
    EXPECT_EQ(db->checkIndexes("Item"), "");
    db->clear("Item");
    // Even the long item, a candidate of every search until now, must be gone after the clearing.
    EXPECT_EQ(db->searchTextCandidates("Item", ""), Ids{});
    // Prices keep no search text, and asking for it is an error rather than an empty result.
    EXPECT_THROW(db->searchTextCandidates("ItemPrice", "abc"), ObjectDbError);
}

TEST(ItemCollectionsTest, AnOlderFolderGetsTheSearchTextAtItsNextOpening) {
    test::TempDir dir;
    auto make = []() -> std::unique_ptr<BaseConvert> { return std::make_unique<Item>(); };
    // The same schema as today's items, but with two indexes of its own and no search text, which
    // stands for a folder created earlier.
    auto older = std::make_shared<const CollectionDescriptor>(
        CollectionDescriptor::fromSchema(Item::recordSchema(), make, {{{"itemId"}}, {{"supplierThirdPartyId"}}}));
    // Lives outside the block because the ids are needed after the first database is closed.
    Ids abc;
    {
        auto db = ObjectDb::open(dir.path(), "acme", {older});
        for (int i = 0; i < 4; ++i) {
            Item item = itemWith("I" + std::to_string(i), {i % 2 == 0 ? "Abc" : "Def"}, "F1", {});
            db->put(item);
            // Read after the put, which assigns the id. I0 and I2 are named "Abc", so two ids are
            // expected.
            if (i % 2 == 0) abc.push_back(item.id);
        }
        // Proves that the folder really lacks the search text; otherwise the check after reopening
        // would show nothing.
        EXPECT_THROW(db->searchTextCandidates("Item", "abc"), ObjectDbError);
        // The folder must be released before it is opened again below with other descriptors.
        ASSERT_TRUE(db->close());
    }
    auto db = ObjectDb::open(dir.path(), "acme", companyCollections());
    // No item was saved since the reopening, so these ids can only come from a text built for the
    // existing records as the folder was opened.
    EXPECT_EQ(db->searchTextCandidates("Item", "abc"), abc);
    EXPECT_EQ(db->checkIndexes("Item"), "");
}

}  // namespace
}  // namespace neska
