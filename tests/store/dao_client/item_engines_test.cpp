// The items and the price list answer alike on both engines: each case runs on SQLite and, in
// CTest's second run, on the object database.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/services/session_service.h"
#include "model/om_api/item.h"
#include "model/om_api/item_price.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_price_ldao.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;
using Codes = std::vector<std::string>;

class ItemEnginesTest : public test::FolderTest {
protected:
    // Filled by position in the tests, so a change in the order of these fields changes what their
    // lists mean. The two flags may be left out.
    struct Spec {
        std::string code;
        std::string name;
        std::string family;
        std::vector<std::string> analytics;
        bool hidden = false;
        bool deleted = false;
    };
    // Saves the item and returns it as saved. Tests change the returned item and save it again to
    // update the same record, or use its id. The sysUId is new on each call, so a deleted and a
    // live item can share a code.
    static Item stored(const Spec& s) {
        Item i;
        i.itemId = s.code;
        i.names = {s.name};
        i.familyCode = s.family;
        i.analyticsIds = s.analytics;
        i.isHidden = s.hidden;
        i.deleted = s.deleted;
        i.sysUId = SessionService::sysUId();
        EXPECT_EQ(ItemLDAO::justSaveSync(i), "") << s.code;
        return i;
    }
    // Keeps the order of the list, so a comparison with the expected codes also checks the
    // sorting.
    static Codes codes(const ItemListQuery& q) {
        Codes out;
        for (const Item& i : must(ItemLDAO::getList(q))) out.push_back(i.itemId);
        return out;
    }
    // Every page of 20 from the cursor of the one before, an item added between the first two.
    static Codes pagesOf20(const std::string& search, const Spec& addedAfterFirstPage) {
        Codes all;
        std::optional<ItemListCursor> after;
        // The limit of 100 ends the loop should a cursor ever stop advancing; the test then fails
        // on the repeated codes instead of hanging.
        for (int page = 0; page < 100; ++page) {
            const std::vector<Item> items = must(ItemLDAO::getList({.search = search, .count = 20, .after = after}));
            for (const Item& i : items) all.push_back(i.itemId);
            if (page == 0) {
                EXPECT_EQ(items.size(), 20u);
                stored(addedAfterFirstPage);
            }
            // A short page is the last one. A list that ends on a full page takes one more, empty,
            // read.
            if (items.size() < 20) break;
            // The cursor holds the code and the id of the last item read, so the next page starts
            // from that item's place and not from a count of items.
            after = ItemListCursor{items.back().itemId, items.back().id};
        }
        return all;
    }
    // Pads to four digits, so that code order is number order: 7 gives "0007" and sorts before
    // "0010". n must be from 0 to 9999: a longer number would make the unsigned 4 - s.size() wrap
    // around.
    static std::string number(int n) {
        std::string s = std::to_string(n);
        return std::string(4 - s.size(), '0') + s;
    }
};

TEST_F(ItemEnginesTest, TheItemSearchFindsWholeAnalyticCodesAndLooksForTheTextInCodeNamesCodesAndFamily) {
    // Most items match a search through one field and nearly match another. XABCY holds "abc" in
    // its code, N1 in its name, Q1 in its family and Q2 in an analytic code. F1A70 has a family
    // and an analytic code in its item code, and "Undeleted" contains the word "deleted".
    for (const Spec& s : std::vector<Spec>{
             {"XABCY", "Shirt", "F1", {"A7"}},
             {"N1", "Abc shoe", "F2", {"A70"}},
             {"DEL1", "deleted abc", "F1", {"A7"}, false, true},
             {"HID1", "abc hidden", "F1", {"A7"}, true},
             {"UND", "Undeleted stock", "F1", {"B1", "A70"}},
             {"F1A70", "Plain", "F1", {"A70"}},
             {"Q1", "Plain", "XABCF", {}},
             {"Q2", "Plain", "F3", {"ZABC", "A1"}},
             {"Q3", "Plain", "F3", {"A12"}},
         })
        stored(s);
    const struct {
        const char* what;
        ItemListQuery query;
        Codes expected;
    } cases[] = {
        {"no values: every item neither hidden nor deleted, by code",
         {},
         {"F1A70", "N1", "Q1", "Q2", "Q3", "UND", "XABCY"}},
        {"\"deleted\" alone is a text, never the deleted items", {.search = "deleted"}, {"UND"}},
        {"\"deleted\" with a value", {.searchProperty1 = "familyCode", .searchCode1 = "F1", .search = "deleted"}, {"UND"}},
        {"\"Deleted\" is a text, ASCII case ignored", {.search = "Deleted"}, {"UND"}},
        {"\"abc\" in a code, a name, a family and an analytic code", {.search = "abc"}, {"N1", "Q1", "Q2", "XABCY"}},
        {"family F1 and analytic A7: A70 is not A7",
         {.searchProperty1 = "familyCode", .searchCode1 = "F1", .searchProperty2 = "analyticsIds", .searchCode2 = "A7"},
         {"XABCY"}},
        {"analytic A1 alone: A12 is not A1", {.searchProperty2 = "analyticsIds", .searchCode2 = "A1"}, {"Q2"}},
        {"analytic A70 alone, whatever its place", {.searchProperty1 = "analyticsIds", .searchCode1 = "A70"},
         {"F1A70", "N1", "UND"}},
        {"a family code keeps its case", {.searchProperty1 = "familyCode", .searchCode1 = "f1"}, {}},
        {"an analytic code keeps its case", {.searchProperty1 = "analyticsIds", .searchCode1 = "a7"}, {}},
        {"the text and an analytic code", {.searchProperty1 = "analyticsIds", .searchCode1 = "A70", .search = "plain"},
         {"F1A70"}},
    };
    for (const auto& c : cases) EXPECT_EQ(codes(c.query), c.expected) << c.what;
}

// The first items in code order fill the pages of a common text; a rare text, whose items come
// last, is looked for in every item.
TEST_F(ItemEnginesTest, PagesOf20StayWholeWhenAnItemIsAddedBetweenTwo) {
    // Even numbers are Blue, which makes 300 matches. The first page of "blue" therefore ends at
    // R0038, and that of no text at R0019.
    for (int n = 0; n < 600; ++n) stored({"R" + number(n), n % 2 == 0 ? "Blue" : "Plain", "F", {}});
    // Forty rare items sort after all 600 R codes. The first page of "rare" runs from S0560 to
    // S0579.
    for (int n = 560; n < 600; ++n) stored({"S" + number(n), "Rare", "F", {}});
    const struct {
        const char* what;
        std::string search;
        Spec added;  // after the first page's last item
    } cases[] = {
        {"a common text", "blue", {"R0038A", "Blue", "F", {}}},
        {"no text", "", {"R0019A", "Plain", "F", {}}},
        {"a rare text", "rare", {"S0579A", "Rare", "F", {}}},
    };
    // The cases share one store, so an item added by one is still there for the next: the list
    // without a text also holds R0038A. That is why the expected codes are read anew for each
    // case.
    for (const auto& c : cases) {
        // Every item that matched before, and the one added after the first page, each once.
        Codes expected = codes({.search = c.search});
        // Each added code is the last code of the first page plus "A". It sorts directly after the
        // cursor, so it must open the second page: R0038A comes between R0038 and R0040.
        expected.push_back(c.added.code);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(pagesOf20(c.search, c.added), expected) << c.what;
    }
}

// Beyond the first items in code order: a text that many items hold, and a family without a
// text, are looked for in every item; so is a rare text, deleted and hidden items left out.
TEST_F(ItemEnginesTest, ASearchTheFirstItemsMissLooksThroughEveryItem) {
    std::vector<Item> items;
    // Only collects the item. The 3,303 items are then saved by one justSaveAllSync call instead
    // of one save each.
    auto add = [&](const std::string& code, const std::string& name, const std::string& family, bool deleted = false,
                   bool hidden = false) {
        Item i;
        i.itemId = code;
        i.names = {name};
        i.familyCode = family;
        i.deleted = deleted;
        i.isHidden = hidden;
        i.sysUId = SessionService::sysUId();
        items.push_back(std::move(i));
    };
    // A0005 is the one early item holding "zqx". The other live one, C0003, comes after 3,300
    // items, so a search that stops early would return A0005 alone.
    for (int n = 0; n < 1200; ++n) add("A" + number(n), n == 5 ? "Early zqx" : "Early", "F");
    // Only the last three, B2097 to B2099, are of family FZ. With C0001 deleted and C0002 hidden,
    // they are all that a search for that family may return.
    for (int n = 0; n < 2100; ++n) add("B" + number(n), "Late", n >= 2097 ? "FZ" : "F");
    add("C0001", "Zqx deleted", "FZ", true);
    add("C0002", "Zqx hidden", "FZ", false, true);
    add("C0003", "Zqx", "F");
    ASSERT_EQ(ItemLDAO::justSaveAllSync(items), "");
    const struct {
        const char* what;
        ItemListQuery query;
        Codes expected;
    } cases[] = {
        {"a text of 2,100 items after 1,200 others", {.search = "late", .count = 3}, {"B0000", "B0001", "B0002"}},
        {"the same from an offset", {.search = "late", .offset = 2, .count = 2}, {"B0002", "B0003"}},
        {"a family of the last items, deleted and hidden ones left out",
         {.searchProperty1 = "familyCode", .searchCode1 = "FZ", .count = 20},
         {"B2097", "B2098", "B2099"}},
        {"a rare text, deleted and hidden items left out", {.search = "ZQX", .count = 20}, {"A0005", "C0003"}},
        {"a rare text from an offset", {.search = "zqx", .offset = 1, .count = 20}, {"C0003"}},
        {"a rare text after a cursor", {.search = "zqx", .count = 20, .after = ItemListCursor{"A0006", 0}}, {"C0003"}},
    };
    for (const auto& c : cases) EXPECT_EQ(codes(c.query), c.expected) << c.what;
}

TEST_F(ItemEnginesTest, TheItemsToRecomputeHaveAStockMethodAndAMinimumOrMaximum) {
    const struct {
        const char* code;
        int64_t method;
        double min, max;
        bool hidden, deleted;
    } items[] = {
        {"A", 1, 2, 0, false, false},  {"B", 3, 1, 0, false, false},  {"C", 4, 1, 0, true, false},
        {"D", 5, 0, 0, false, false},  {"E", 5, 1, 0, false, true},   {"F", 0, 3, 0, false, false},
        {"G", 2, 3, 0, false, false},  {"H", 4, 0, 5, false, false},  {"I", 5, -1, 0, false, false},
    };
    // Filled in the order of the table, so ids[k] is the id of items[k]; codesOf depends on this.
    std::vector<int64_t> ids;
    for (const auto& s : items) {
        Item i;
        i.itemId = s.code;
        i.stockMethod = s.method;
        i.minStockQty = s.min;
        i.maxStockQty = s.max;
        i.isHidden = s.hidden;
        i.deleted = s.deleted;
        ASSERT_EQ(ItemLDAO::justSaveSync(i), "");
        ids.push_back(i.id);
    }
    // Turns ids back into codes through their position in ids. It expects ids stored by this test,
    // since the position is used directly as an index into the table.
    auto codesOf = [&](const std::vector<int64_t>& found) {
        Codes out;
        for (int64_t id : found) out.push_back(items[std::find(ids.begin(), ids.end(), id) - ids.begin()].code);
        return out;
    };
    // An empty list of methods means no condition on the method, which brings in F and G. A method
    // that no item has gives an empty result.
    const struct {
        std::vector<int64_t> methods;
        Codes expected;
    } cases[] = {
        {{1, 3, 4, 5}, {"A", "B", "H"}},
        {{3}, {"B"}},
        {{}, {"A", "B", "F", "G", "H"}},
        {{9}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codesOf(must(ItemLDAO::getListIdWithStockMin(c.methods))), c.expected) << c.methods.size();
}

TEST_F(ItemEnginesTest, TheKeyPrefixListFoldsAsciiLettersOnly) {
    // In UTF-8 the bytes C3 89 are É and C3 A9 are é. The literal is split before "clair" because
    // a hex escape takes in every hex digit that follows, and "c" is one.
    for (const char* code : {"AB1", "ab2", "Ab3", "AC1", "\xC3\x89" "clair", "\xC3\xA9" "t\xC3\xA9"}) stored({code, "", "", {}});
    // Its code starts with the prefix too, so it would show up in the list and in the count if
    // deleted items were taken.
    Item gone = stored({"ab9", "", "", {}});
    gone.deleted = true;
    ASSERT_EQ(ItemLDAO::justSaveSync(gone), "");
    // Sorted here, so the checks do not depend on the order of the list itself. Capitals sort
    // before small letters, which puts "Ab3" before "ab2".
    auto starting = [](const Codes& prefixes) {
        Codes out;
        for (const Item& i : must(ItemLDAO::getListItemIdStartsWith(prefixes))) out.push_back(i.itemId);
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(starting({"ab"}), (Codes{"AB1", "Ab3", "ab2"}));
    // An item needs to start with just one of the prefixes.
    EXPECT_EQ(starting({"aB", "ac"}), (Codes{"AB1", "AC1", "Ab3", "ab2"}));
    // É and é are not ASCII letters, so they stay different and the item starting with É is not
    // found.
    EXPECT_EQ(starting({"\xC3\xA9"}), Codes{"\xC3\xA9" "t\xC3\xA9"});
    EXPECT_EQ(must(ItemLDAO::countItemIdStartsWith({"AB"})), 3);
}

TEST_F(ItemEnginesTest, TheOrderFlagIsWrittenAloneAndTheLastItemsSkipTheDeleted) {
    Item a = stored({"A", "First", "", {}});
    // This name is never saved. Reading "First" back below shows that setting the flag did not
    // write the rest of the item.
    a.names = {"Changed in memory only"};
    ASSERT_EQ(ItemLDAO::setOrderComputedSync(a.id, true), "");
    const Item read = must(ItemLDAO::getSync(a.id)).value();
    EXPECT_TRUE(read.isOrderComputed);
    EXPECT_EQ(read.names.at(0), "First");
    // An id that no item has is not an error: there is nothing to write and the result is still
    // empty.
    EXPECT_EQ(ItemLDAO::setOrderComputedSync(a.id + 1000, true), "");

    Item b = stored({"B", "", "", {}});
    b.supplierThirdPartyId = "SUP";
    ASSERT_EQ(ItemLDAO::justSaveSync(b), "");
    // Stored after B and with the same supplier, so it would be the last item in both checks below
    // if it were not deleted.
    Item c = stored({"C", "", "", {}, false, true});
    c.supplierThirdPartyId = "SUP";
    ASSERT_EQ(ItemLDAO::justSaveSync(c), "");
    EXPECT_EQ(must(ItemLDAO::getLastItem())->itemId, "B");
    EXPECT_EQ(must(ItemLDAO::getLastItemAddedFromSupplier("SUP"))->itemId, "B");
    // The supplier code compares with its case.
    EXPECT_FALSE(must(ItemLDAO::getLastItemAddedFromSupplier("sup")).has_value());
}

// What a stock movement reads of an item: its code, size grid and stock method, of the live item
// of that code alone; the code compares with its case.
TEST_F(ItemEnginesTest, TheStockFieldsAreThoseOfTheLiveItemOfTheCode) {
    // The deleted item is stored first and has the same code and another size grid, so a read that
    // took it would give "OLD" instead of "G3".
    Item gone = stored({"S1", "Old", "", {}, false, true});
    gone.sizeGridId = "OLD";
    ASSERT_EQ(ItemLDAO::justSaveSync(gone), "");
    Item live = stored({"S1", "New", "", {}});
    live.sizeGridId = "G3";
    // 300 does not fit in one byte, so a narrower column or field would not give it back whole.
    live.stockMethod = 300;
    ASSERT_EQ(ItemLDAO::justSaveSync(live), "");
    const std::optional<ItemSDAO::StockFields> f = must(ItemLDAO::getStockFieldsSync("S1"));
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->itemId, "S1");
    EXPECT_EQ(f->sizeGridId, "G3");
    EXPECT_EQ(f->stockMethod, 300);
    EXPECT_FALSE(must(ItemLDAO::getStockFieldsSync("s1")).has_value());
    EXPECT_FALSE(must(ItemLDAO::getStockFieldsSync("S2")).has_value());
    // Now the code exists, but on a deleted item alone, and the answer has to be the same as for
    // an unknown code.
    stored({"S2", "Only deleted", "", {}, false, true});
    EXPECT_FALSE(must(ItemLDAO::getStockFieldsSync("S2")).has_value());
}

class ItemPriceEnginesTest : public test::FolderTest {
protected:
    static ItemPrice stored(const std::string& code, int64_t type, const std::string& party, double qty,
                            bool deleted = false) {
        ItemPrice p = ItemPriceLDAO::create();
        p.itemIdFamilyCode = code;
        p.type = type;
        p.thirdPartyId = party;
        p.qtyFrom = qty;
        p.deleted = deleted;
        EXPECT_EQ(ItemPriceLDAO::justSaveSync(p), "");
        return p;
    }
    // Writes an entry as type:code@quantity, with /party when it has one: type 2, A1, quantity 0
    // and C5 give "2:A1@0/C5". The quantity is cut to a whole number, so the tests use whole
    // quantities.
    static Codes codes(const std::vector<ItemPrice>& list) {
        Codes out;
        for (const ItemPrice& p : list)
            out.push_back(std::to_string(p.type) + ":" + p.itemIdFamilyCode + "@" + std::to_string(int(p.qtyFrom)) +
                          (p.thirdPartyId.empty() ? "" : "/" + p.thirdPartyId));
        return out;
    }
};

TEST_F(ItemPriceEnginesTest, ThePriceListTakesTheCodeAndKindTheThirdPartyOrEveryKindOfTheList) {
    // Quantity 10 is stored before 0 and 1, so the expected order cannot come from the order of
    // saving. The lists go by type, then code, then quantity.
    stored("A1", 2, "", 10);
    stored("A1", 2, "C5", 0);
    stored("A1", 2, "", 1);
    stored("A1", 1, "", 0);
    stored("A1", 7, "", 0);
    stored("A1", 4, "C5", 0);
    stored("B2", 2, "C5", 0);
    stored("B2", 6, "", 0);
    stored("B2", 7, "C5", 0);
    // Would come between quantities 1 and 10 if deleted entries were listed. With isDeleted set,
    // it is the only one returned.
    stored("A1", 2, "", 5, true);
    // Differs from A1 by case alone: a search by code keeps the two apart, while the text filter
    // "a" finds both.
    stored("a1", 2, "", 0);
    using O = ItemPriceLDAO::ListOptions;
    const struct {
        const char* what;
        std::string code;
        int64_t type;
        O options;
        int64_t count;
        Codes expected;
    } cases[] = {
        {"A1 type 2: by quantity", "A1", 2, {}, 0, {"2:A1@0/C5", "2:A1@1", "2:A1@10"}},
        {"A1 type 0: the kinds 1 to 6, not the discounted price", "A1", 0, {}, 0,
         {"1:A1@0", "2:A1@0/C5", "2:A1@1", "2:A1@10", "4:A1@0/C5"}},
        {"A1 type 7: its discounted price", "A1", 7, {}, 0, {"7:A1@0"}},
        {"type 7 alone: every discounted price", "", 7, {}, 0, {"7:A1@0", "7:B2@0/C5"}},
        {"supplier C5: every kind of the list", "", 0, {.thirdPartyId = "C5"}, 0,
         {"2:A1@0/C5", "2:B2@0/C5", "4:A1@0/C5"}},
        {"supplier C5 and A1", "A1", 0, {.thirdPartyId = "C5"}, 0, {"2:A1@0/C5", "4:A1@0/C5"}},
        {"supplier C5 and type 7", "", 7, {.thirdPartyId = "C5"}, 0, {"7:B2@0/C5"}},
        {"the deleted ones", "A1", 2, {.isDeleted = true}, 0, {"2:A1@5"}},
        {"a page of the general list", "", 0, {.offset = 1}, 3, {"2:A1@0/C5", "2:A1@1", "2:A1@10"}},
        {"the text in the code, ASCII case ignored", "", 2, {.filter = "a"}, 0,
         {"2:A1@0/C5", "2:A1@1", "2:A1@10", "2:a1@0"}},
        {"a code keeps its case", "a1", 0, {}, 0, {"2:a1@0"}},
    };
    // A count of 0 sets no limit. The paged case takes 3 entries from offset 1, which skips
    // 1:A1@0.
    for (const auto& c : cases)
        EXPECT_EQ(codes(must(ItemPriceLDAO::getListSync(c.count, c.code, c.type, c.options))), c.expected) << c.what;
}

TEST_F(ItemPriceEnginesTest, ADeletedEntryIsFoundByItsServerIdAndTypesKeepTheirWidth) {
    ItemPrice p = stored("A1", 300, "", 0);
    EXPECT_EQ(must(ItemPriceLDAO::get(p.id))->type, 300);
    p.externalIntId = 77;
    p.deleted = true;
    ASSERT_EQ(ItemPriceLDAO::justSaveSync(p), "");
    // The lookup by server id has to see deleted entries, or an import could not find the one it
    // should overwrite.
    EXPECT_EQ(must(ItemPriceLDAO::getByExternalIdSync(77))->id, p.id);
    // The import of the same entry overwrites it, never adds a twin.
    ItemPrice imported = p;
    // Takes the id of a new, unsaved entry, so the match cannot come from the local id copied from
    // p.
    imported.id = ItemPrice().id;
    imported.deleted = false;
    EXPECT_EQ(must(ItemPriceLDAO::getLocalObject(imported))->id, p.id);
    imported.deleted = true;
    EXPECT_EQ(must(ItemPriceLDAO::getLocalObject(imported))->id, p.id);
    // The lookup by itemPriceId does leave deleted entries out, unlike the one by server id above.
    EXPECT_FALSE(must(ItemPriceLDAO::getByItemPriceIdSync(p.itemPriceId)).has_value());
}

}  // namespace
}  // namespace neska
