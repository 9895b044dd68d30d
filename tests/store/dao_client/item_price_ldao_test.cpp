#include "store/dao_client/item_price_ldao.h"
#include "store/dao_client/size_grid_ldao.h"

#include "logic/services/settings/settings.h"
#include "logic/services/use.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

Journal journalOf(const std::string& type, bool vatIncluded) {
    Journal j;
    j.journalId = type.empty() ? "XX" : type;
    j.type = type;
    j.isVatIncluded = vatIncluded;
    return j;
}

class ItemPriceLDAOTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        ASSERT_EQ(Use::saveSync("SIZE", true), "");
        saveGrid("G3", true);
        saveGrid("GFLAT", false);
    }
    void TearDown() override {
        ItemPriceLDAO::setClockForTest(nullptr);
        test::FolderTest::TearDown();
    }

    // A new grid, or the stored one changed.
    static void saveGrid(const std::string& id, bool salePerSize) {
        std::optional<SizeGrid> stored = must(SizeGridLDAO::getBySizeGridIdSync(id));
        SizeGrid grid = stored.value_or(SizeGrid{});
        grid.sizeGridId = id;
        grid.sysUId = "uid-" + id;
        grid.isSalePricePerSize = salePerSize;
        grid.sizes = {"S", "M", "L"};
        ASSERT_EQ(SizeGridLDAO::justSaveSync(grid), "");
    }
    // Single prices 10 / 12.1 / 5; per size the final price of size 0 is 0.
    static Item sizedItem(const std::string& grid = "G3") {
        Item item;
        item.itemId = "SHIRT";
        item.sizeGridId = grid;
        item.salePrice = 10;
        item.salePrices = {11, 0, 13};
        item.finalPrice = 12.1;
        item.finalPrices = {0, 14, 15};
        item.purchasePrice = 5;
        item.purchasePrices = {6, 7, 8};
        return item;
    }
    static ItemPrice saveDiscounted(const std::string& itemId, double finalPrice, double qtyFrom = 0,
                                    std::optional<DateTime> dateFrom = std::nullopt) {
        ItemPrice p = ItemPriceLDAO::create();
        p.type = ItemPriceLDAO::kTypeDiscountedPrice;
        p.itemIdFamilyCode = itemId;
        p.finalPrice = finalPrice;
        p.qtyFrom = qtyFrom;
        p.dateFrom = dateFrom;
        EXPECT_EQ(ItemPriceLDAO::save(p), "");
        return p;
    }
    static double price(const Item& item, const Journal* journal, int64_t sizeIndex) {
        return must(ItemPriceLDAO::getPrice(item, journal, sizeIndex));
    }
    static void at(const DateTime& now) {
        ItemPriceLDAO::setClockForTest([now] { return now; });
    }
};

TEST_F(ItemPriceLDAOTest, ThePriceFollowsTheJournalKindAndTheSizeIndex) {
    const Item item = sizedItem();
    const Journal vatIn = journalOf("CI", true), vatOut = journalOf("CO", false), supplier = journalOf("SI", false);
    const Journal stockOut = journalOf("KT", true), stockIn = journalOf("KM", true), inventory = journalOf("KI", true),
                  other = journalOf("FD", true), untyped = journalOf("", true);
    struct Case {
        const Journal* journal;
        int64_t sizeIndex;
        double expected;
    } cases[] = {
        // No journal: the final price, the sale price where the final one is exactly 0.
        {nullptr, -1, 12.1}, {nullptr, 0, 11}, {nullptr, 1, 14}, {nullptr, 2, 15}, {nullptr, 3, 12.1},
        // Customer, prices VAT included: the final price, even 0.
        {&vatIn, -1, 12.1}, {&vatIn, 0, 0}, {&vatIn, 1, 14}, {&vatIn, 9, 12.1},
        // Customer without VAT: the sale price (a per-size 0 stays 0).
        {&vatOut, -1, 10}, {&vatOut, 1, 0}, {&vatOut, 2, 13},
        // Supplier: the purchase price.
        {&supplier, -1, 5}, {&supplier, 0, 6}, {&supplier, 3, 5},
        // Stock journals and every other kind: nothing.
        {&stockOut, 1, 0}, {&stockIn, -1, 0}, {&inventory, 0, 0}, {&other, 1, 0}, {&untyped, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(price(item, c.journal, c.sizeIndex), c.expected)
            << (c.journal ? c.journal->type : "no journal") << " size " << c.sizeIndex;
}

TEST_F(ItemPriceLDAOTest, AnItemThatKeepsNoPricePerSizeGetsItsSinglePrice) {
    const Journal vatOut = journalOf("CO", false);
    // A grid without per-size prices, no grid, a grid no one has.
    for (const char* grid : {"GFLAT", "", "NOGRID"}) {
        const Item item = sizedItem(grid);
        EXPECT_DOUBLE_EQ(price(item, &vatOut, 2), 10) << grid;
        EXPECT_DOUBLE_EQ(price(item, nullptr, 0), 12.1) << grid;
    }
    // A grid that stops keeping prices per size, once the pricing caches are told.
    EXPECT_DOUBLE_EQ(price(sizedItem(), &vatOut, 2), 13);
    saveGrid("G3", false);
    ItemPriceLDAO::clearCache();
    EXPECT_DOUBLE_EQ(price(sizedItem(), &vatOut, 2), 10);
    saveGrid("G3", true);
    CacheService::clear();
    EXPECT_DOUBLE_EQ(price(sizedItem(), &vatOut, 2), 13);
    // A grid saved through its data access needs no telling.
    SizeGrid g3 = *must(SizeGridLDAO::getBySizeGridIdSync("G3"));
    g3.isSalePricePerSize = false;
    ASSERT_EQ(SizeGridLDAO::save(g3), "");
    EXPECT_DOUBLE_EQ(price(sizedItem(), &vatOut, 2), 10);
    // The option off.
    ASSERT_EQ(Use::saveSync("SIZE", false), "");
    EXPECT_DOUBLE_EQ(price(sizedItem(), &vatOut, 2), 10);
    EXPECT_DOUBLE_EQ(must(ItemPriceLDAO::getPurchasePrice(sizedItem(), 1)), 5);
}

TEST_F(ItemPriceLDAOTest, TheDiscountedPriceRunsFromItsFirstToItsLastInstantIncluded) {
    const DateTime from = DateTime::local(2024, 3, 1, 8, 0, 0);
    const DateTime to = DateTime::local(2024, 3, 31, 20, 0, 0);
    ASSERT_EQ(Settings::save(ItemPriceLDAO::kDiscountedPriceFrom, from), "");
    ASSERT_EQ(Settings::save(ItemPriceLDAO::kDiscountedPriceTo, to), "");
    saveDiscounted("SHIRT", 8);
    const Item item = sizedItem();
    struct Case {
        DateTime now;
        double expected;
    } cases[] = {{from.addSeconds(-1), 0}, {from, 8}, {to, 8}, {to.addSeconds(1), 0}};
    for (const Case& c : cases) {
        at(c.now);
        EXPECT_DOUBLE_EQ(must(ItemPriceLDAO::getDiscountedPrice(item)), c.expected) << c.now.toIso8601();
        // Outside the period the final price is the item's own again, per size too.
        EXPECT_DOUBLE_EQ(must(ItemPriceLDAO::getFinalPrice(item, 1)), c.expected ? c.expected : 14)
            << c.now.toIso8601();
    }

    // It reaches a document without journal and a customer journal with prices VAT included,
    // never one without VAT, a supplier journal or a stock journal; the same for every size.
    at(from);
    const Journal vatIn = journalOf("CI", true), vatOut = journalOf("CC", false), supplier = journalOf("SC", true),
                  stock = journalOf("KT", true);
    for (int64_t size : {-1, 0, 2}) {
        EXPECT_DOUBLE_EQ(price(item, nullptr, size), 8);
        EXPECT_DOUBLE_EQ(price(item, &vatIn, size), 8);
    }
    EXPECT_DOUBLE_EQ(price(item, &vatOut, -1), 10);
    EXPECT_DOUBLE_EQ(price(item, &supplier, -1), 5);
    EXPECT_DOUBLE_EQ(price(item, &stock, -1), 0);

    // A bound moved while prices are kept is seen by the next row; an unset bound holds always.
    ASSERT_EQ(Settings::save(ItemPriceLDAO::kDiscountedPriceFrom, from.addDays(1)), "");
    EXPECT_DOUBLE_EQ(must(ItemPriceLDAO::getDiscountedPrice(item)), 0);
    ASSERT_EQ(Settings::remove(ItemPriceLDAO::kDiscountedPriceFrom), "");
    ASSERT_EQ(Settings::remove(ItemPriceLDAO::kDiscountedPriceTo), "");
    at(DateTime::local(2031, 1, 1));
    EXPECT_DOUBLE_EQ(must(ItemPriceLDAO::getDiscountedPrice(item)), 8);
}

TEST_F(ItemPriceLDAOTest, TheFirstLiveEntryByQuantityThenDateGivesTheDiscountedPrice) {
    const Item item = sizedItem();
    saveDiscounted("SHIRT", 6, 5, DateTime::local(2024, 1, 1));
    ItemPrice early = saveDiscounted("SHIRT", 7, 1, DateTime::local(2024, 2, 1));
    saveDiscounted("SHIRT", 9, 1, DateTime::local(2024, 3, 1));
    saveDiscounted("OTHER", 1);
    // Another type for the same item is not a discounted price.
    ItemPrice sale = ItemPriceLDAO::create();
    sale.type = 2;
    sale.itemIdFamilyCode = "SHIRT";
    sale.finalPrice = 2;
    ASSERT_EQ(ItemPriceLDAO::save(sale), "");
    EXPECT_DOUBLE_EQ(must(ItemPriceLDAO::getDiscountedPrice(item)), 7);

    // Deleted, the next one takes over at once; a deleted entry is never used.
    ASSERT_EQ(ItemPriceLDAO::delete_(early), "");
    EXPECT_DOUBLE_EQ(must(ItemPriceLDAO::getDiscountedPrice(item)), 9);

    // An entry at 0 counts as no discounted price: the item's final price is used.
    ItemPrice zero = saveDiscounted("SHIRT", 0, 0);
    EXPECT_DOUBLE_EQ(must(ItemPriceLDAO::getDiscountedPrice(item)), 0);
    EXPECT_DOUBLE_EQ(price(item, nullptr, -1), 12.1);
    // An item without code has no entry, whatever other items have.
    Item nameless = sizedItem();
    nameless.itemId = "";
    EXPECT_DOUBLE_EQ(must(ItemPriceLDAO::getDiscountedPrice(nameless)), 0);
    (void)zero;
}

// Read all at once, every item gets the entry its own read would give; a write afterwards is seen.
TEST_F(ItemPriceLDAOTest, PreloadedDiscountedPricesAnswerAsTheirOwnReads) {
    saveDiscounted("SHIRT", 6, 5, DateTime::local(2024, 1, 1));
    saveDiscounted("SHIRT", 7, 1, DateTime::local(2024, 2, 1));
    saveDiscounted("SHIRT", 9, 1, DateTime::local(2024, 3, 1));
    saveDiscounted("OTHER", 1);
    ItemPrice gone = saveDiscounted("GONE", 3);
    ASSERT_EQ(ItemPriceLDAO::delete_(gone), "");
    ItemPrice sale = ItemPriceLDAO::create();
    sale.type = 2;
    sale.itemIdFamilyCode = "PLAIN";
    sale.finalPrice = 2;
    ASSERT_EQ(ItemPriceLDAO::save(sale), "");
    ASSERT_EQ(ItemPriceLDAO::preloadDiscountedPrices(), "");
    const std::pair<std::string, double> cases[] = {{"SHIRT", 7}, {"OTHER", 1}, {"GONE", 0}, {"PLAIN", 0}, {"NONE", 0}};
    for (const auto& [id, expected] : cases) {
        Item item = sizedItem();
        item.itemId = id;
        EXPECT_DOUBLE_EQ(must(ItemPriceLDAO::getDiscountedPrice(item)), expected) << id;
    }
    saveDiscounted("NONE", 4);
    Item none = sizedItem();
    none.itemId = "NONE";
    EXPECT_DOUBLE_EQ(must(ItemPriceLDAO::getDiscountedPrice(none)), 4);
}

TEST_F(ItemPriceLDAOTest, ThePriceListFiltersSortsAndPages) {
    struct Entry {
        const char* code;
        int64_t type;
        const char* thirdParty;
        double qtyFrom;
    } entries[] = {{"ABC1", 2, "", 10}, {"XABC", 2, "C1", 0}, {"ABC1", 2, "", 1},
                   {"DEF", 2, "", 0},   {"ABC1", 1, "C1", 0}, {"abc9", 4, "", 0}};
    for (const Entry& e : entries) {
        ItemPrice p = ItemPriceLDAO::create();
        p.itemIdFamilyCode = e.code;
        p.type = e.type;
        p.thirdPartyId = e.thirdParty;
        p.qtyFrom = e.qtyFrom;
        ASSERT_EQ(ItemPriceLDAO::save(p), "");
    }
    ItemPrice gone = ItemPriceLDAO::create();
    gone.itemIdFamilyCode = "ABC1";
    gone.type = 2;
    ASSERT_EQ(ItemPriceLDAO::save(gone), "");
    ASSERT_EQ(ItemPriceLDAO::delete_(gone), "");

    auto codes = [](const std::vector<ItemPrice>& list) {
        std::vector<std::string> out;
        for (const ItemPrice& p : list)
            out.push_back(std::to_string(p.type) + ":" + p.itemIdFamilyCode + "@" + std::to_string(int(p.qtyFrom)));
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(codes(must(ItemPriceLDAO::getListSync(0, "", 0))),
              (V{"1:ABC1@0", "2:ABC1@1", "2:ABC1@10", "2:DEF@0", "2:XABC@0", "4:abc9@0"}));
    EXPECT_EQ(codes(must(ItemPriceLDAO::getListSync(0, "ABC1", 2))), (V{"2:ABC1@1", "2:ABC1@10"}));
    EXPECT_EQ(codes(must(ItemPriceLDAO::getListSync(0, "", 0, {.thirdPartyId = "C1"}))), (V{"1:ABC1@0", "2:XABC@0"}));
    // The free text is looked for inside the code.
    EXPECT_EQ(codes(must(ItemPriceLDAO::getListSync(0, "", 2, {.filter = "ABC"}))),
              (V{"2:ABC1@1", "2:ABC1@10", "2:XABC@0"}));
    EXPECT_EQ(codes(must(ItemPriceLDAO::getListSync(2, "", 0, {.offset = 1}))), (V{"2:ABC1@1", "2:ABC1@10"}));
    EXPECT_EQ(codes(must(ItemPriceLDAO::getListSync(0, "", 0, {.isDeleted = true}))), (V{"2:ABC1@0"}));
    EXPECT_EQ(must(ItemPriceLDAO::getCountFilter({{"type", 2}})), 5);
}

TEST_F(ItemPriceLDAOTest, AnEntryNeedsItsKeyAndKeepsItUnique) {
    ItemPrice p = ItemPriceLDAO::create();
    EXPECT_FALSE(p.itemPriceId.empty());
    EXPECT_FALSE(p.sysUId.empty());
    const std::string key = p.itemPriceId;
    p.itemPriceId = "";
    const std::string refused = ItemPriceLDAO::save(p);
    EXPECT_EQ(refused.rfind("ItemPriceLDAO.save(", 0), 0u) << refused;
    EXPECT_NE(refused.find("): itemPriceId is empty"), std::string::npos) << refused;
    EXPECT_EQ(must(ItemPriceLDAO::countAll()), 0);

    p.itemPriceId = key;
    ASSERT_EQ(ItemPriceLDAO::save(p), "");
    ASSERT_EQ(ItemPriceLDAO::delete_(p), "");
    ItemPrice again = ItemPriceLDAO::create();
    again.itemPriceId = key;
    ASSERT_EQ(ItemPriceLDAO::save(again), "");
    // Deleting a deleted entry undeletes it, unless another holds its key.
    EXPECT_EQ(ItemPriceLDAO::delete_(p), "Another itemPrice with the same key '" + key + "' already exists");
    EXPECT_TRUE(p.deleted);
    ItemPrice imported = again;
    imported.id = 0;
    imported.externalIntId = 0;
    std::optional<ItemPrice> local = must(ItemPriceLDAO::getLocalObject(imported));
    ASSERT_TRUE(local.has_value());
    EXPECT_EQ(local->id, again.id);
}

}  // namespace
}  // namespace neska
