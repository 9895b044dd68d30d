/*
 * Runs the item data access against a store that each test fills itself: the grids, journals,
 * document rows and batch records a case needs are saved first, then the item calls are compared
 * with exact lists, messages and log lines. Many answers depend on the options written through
 * Use::save, so a test sets them before the calls and switches them again midway to see the same
 * item answer differently. Some methods take an item that was only built in memory, others need
 * one that was saved, and the helpers of the fixture keep these two steps apart. The last test
 * uses a fixture with an HTTP server, where deleting and undeleting also send requests.
 */
#include "store/dao_client/item_ldao.h"

#include <httplib.h>

#include "logic/services/sync_service_export.h"
#include "logic/services/use.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/journal.h"
#include "model/om_api/size_grid.h"
#include "store/dao_client/batch_serial_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "support/cloud_folder_test.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// The helpers that return void may use ASSERT, which leaves only the helper and not the calling
// test. Those that return a value have to use EXPECT, because ASSERT compiles only in a function
// returning void.
class ItemLDAOTest : public test::FolderTest {
protected:
    // Writes all three options at once, so a test that calls it again midway changes exactly the
    // options it names and leaves none of the three at an unknown value.
    static void options(bool size, bool color, bool lotser) {
        ASSERT_EQ(Use::save("SIZE", size), "");
        ASSERT_EQ(Use::save("COLOR", color), "");
        ASSERT_EQ(Use::save("LOTSER", lotser), "");
    }
    // Saves the names as given, trailing empty ones included, since dropping those is the work of
    // the item methods under test. With both flags false, the item's single prices apply to every
    // size.
    static void grid(const std::string& id, std::vector<std::string> sizes, bool salePerSize = false,
                     bool purchasePerSize = false) {
        SizeGrid g;
        g.sizeGridId = id;
        g.sizes = std::move(sizes);
        g.isSalePricePerSize = salePerSize;
        g.isPurchasePricePerSize = purchasePerSize;
        ASSERT_EQ(SizeGridLDAO::justSaveSync(g), "");
    }
    // Built in memory only, with no id yet. Methods that read just the item's fields and its grid
    // can take it as it is; the others need it to go through stored() or save() first.
    static Item item(const std::string& itemId, const std::string& sizeGridId = "") {
        Item i;
        i.itemId = itemId;
        i.names = {"Name of " + itemId};
        i.sizeGridId = sizeGridId;
        i.sysUId = SessionService::sysUId();
        return i;
    }
    // The item is taken by value, saved and returned, so the result carries the id given by the
    // save and later reads can use it. justSaveSync does not resize the price lists, which the
    // resize test relies on to get a record with empty lists.
    static Item stored(Item i) {
        EXPECT_EQ(ItemLDAO::justSaveSync(i), "");
        return i;
    }
    // A document is known by its journal and number together, so two calls with the same pair make
    // two rows of one document.
    static void row(const std::string& itemId, const std::string& journalId, int64_t number, bool deleted = false) {
        DocRow r;
        r.itemId = itemId;
        r.journalId = journalId;
        r.number = number;
        r.deleted = deleted;
        ASSERT_EQ(DocRowLDAO::justSaveSync(r), "");
    }
    // Not saved: check() receives the journal itself, and what differs between the cases is its
    // type.
    static Journal journalOfType(const std::string& type) {
        Journal j;
        j.journalId = type + "J";
        j.type = type;
        return j;
    }
};

// The grid S, M, L and two empty names, and the lookups around it.
TEST_F(ItemLDAOTest, SizesOfTheGridWithoutItsTrailingEmptyNames) {
    options(true, false, false);
    grid("G1", {"S", "M", "L", "", ""});
    grid("BLANK", {"", "", ""});
    // Only the grids are in the store. The item is passed in by the caller and its sizeGridId
    // leads to the names.
    const Item sized = item("SHIRT", "G1");

    // Five names are stored and the two empty ones at the end are not counted, which gives 3. With
    // the option on, a missing item counts as one size, not zero.
    EXPECT_EQ(must(ItemLDAO::countSize(&sized)), 3);
    EXPECT_EQ(must(ItemLDAO::countSize(nullptr)), 1);
    EXPECT_EQ(must(ItemLDAO::getSizesSync(sized)), (std::vector<std::string>{"S", "M", "L"}));
    EXPECT_EQ(must(ItemLDAO::getSize(&sized, 1)), "M");
    // Position 3 exists in the stored grid but holds an empty name, and -1 lies before the first
    // one. Both give an empty string, not an error, and so does a missing item.
    EXPECT_EQ(must(ItemLDAO::getSize(&sized, 3)), "");
    EXPECT_EQ(must(ItemLDAO::getSize(&sized, -1)), "");
    EXPECT_EQ(must(ItemLDAO::getSize(nullptr, 0)), "");
    EXPECT_EQ(must(ItemLDAO::getSizesMap(sized)), (Maps::CodeLabels{{"S", "S"}, {"M", "M"}, {"L", "L"}}));

    // Every name empty: one size counted, none listed.
    const Item blank = item("BLANKY", "BLANK");
    EXPECT_EQ(must(ItemLDAO::countSize(&blank)), 1);
    EXPECT_EQ(must(ItemLDAO::getSizesSync(blank)), std::vector<std::string>{});
    // An unknown grid and an item without a grid give no value at all, while the blank grid above
    // gives a list that is present but empty. Callers have to tell the two apart.
    EXPECT_FALSE(must(ItemLDAO::getSizesSync(item("LOST", "NOGRID"))).has_value());
    EXPECT_FALSE(must(ItemLDAO::getSizesSync(item("PLAIN"))).has_value());

    // Each failure returns -1, so only the log tells the reasons apart. An item without a grid
    // that is given no size also returns -1, but this is normal and logs nothing.
    struct Case {
        Item item;
        std::string size;
        int64_t index;
        std::string logged;  // "" : nothing logged
    } cases[] = {
        {sized, "M", 1, ""},
        {sized, "XL", -1, "getSizeIndex() Item 'SHIRT' : sizeGrid 'G1' does not contains the size 'XL'"},
        {sized, "", -1, "getSizeIndex() Item 'SHIRT' requires a size"},
        {item("PLAIN"), "M", -1, "getSizeIndex() Item 'PLAIN' does not require a size"},
        {item("PLAIN"), "", -1, ""},
        {item("LOST", "NOGRID"), "M", -1, "getSizeIndex() Item 'LOST' : sizeGrid 'NOGRID' not found"},
    };
    for (const Case& c : cases) {
        // The log grows from case to case. Cutting it at the length it had before the call keeps a
        // message of an earlier case from satisfying, or spoiling, this one.
        const size_t before = logText().size();
        EXPECT_EQ(ItemLDAO::getSizeIndex(c.item, c.size), c.index) << c.item.itemId << " " << c.size;
        const std::string log = logText().substr(before);
        if (c.logged.empty()) EXPECT_EQ(log.find("getSizeIndex()"), std::string::npos) << log;
        else EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }

    // The option off: no sizes at all, but the index still reads the grid.
    options(false, false, false);
    // Zero means that sizes are not in use, unlike the 1 returned for a missing item or a blank
    // grid while the option is on.
    EXPECT_EQ(must(ItemLDAO::countSize(&sized)), 0);
    EXPECT_FALSE(must(ItemLDAO::getSizesSync(sized)).has_value());
    EXPECT_TRUE(must(ItemLDAO::getSizesMap(sized)).empty());
    EXPECT_EQ(ItemLDAO::getSizeIndex(sized, "L"), 2);
}

// The single prices are mirrored into each size unless the grid keeps that kind per size.
TEST_F(ItemLDAOTest, ResizeKeepsPerSizePricesOnlyWhereTheGridHasThem) {
    options(true, false, false);
    // FLAT ends with an empty name, so its price lists must come out with three entries and not
    // four.
    grid("FLAT", {"S", "M", "L", ""});
    grid("SALE", {"S", "M", "L"}, true, false);
    grid("BUY", {"S", "M", "L"}, false, true);
    // The sale flag of the grid governs both the sale and the final prices. For SALE, {1, 2, 3, 4}
    // is cut to {1, 2, 3} and {7} is filled up to {7, 0, 0}, while the purchase price 5 is copied
    // three times. For BUY it is the reverse: {9, 8} becomes {9, 8, 0} and the other two kinds are
    // copied. Without a grid, or with an unknown one, there is one size, holding the single price.
    struct Case {
        std::string grid;
        std::vector<double> sale, final, purchase;
    } cases[] = {
        {"FLAT", {10, 10, 10}, {12, 12, 12}, {5, 5, 5}},
        {"SALE", {1, 2, 3}, {7, 0, 0}, {5, 5, 5}},
        {"BUY", {10, 10, 10}, {12, 12, 12}, {9, 8, 0}},
        {"", {10}, {12}, {5}},
        {"NOGRID", {10}, {12}, {5}},
    };
    for (const Case& c : cases) {
        Item i = item("P-" + c.grid, c.grid);
        i.salePrice = 10;
        i.finalPrice = 12;
        i.purchasePrice = 5;
        // The starting lists have four, one and two entries against three sizes, so both cutting
        // and filling up take place, and old entries are seen to be overwritten where the single
        // price is copied.
        i.salePrices = {1, 2, 3, 4};
        i.finalPrices = {7};
        i.purchasePrices = {9, 8};
        ASSERT_EQ(ItemLDAO::resizeSync(i), "");
        EXPECT_EQ(i.salePrices, c.sale) << c.grid;
        EXPECT_EQ(i.finalPrices, c.final) << c.grid;
        EXPECT_EQ(i.purchasePrices, c.purchase) << c.grid;
    }

    // Reads by id and saves size; reads by code hand the record out as stored.
    Item shirt = item("SHIRT", "FLAT");
    shirt.salePrice = 4;
    ASSERT_EQ(ItemLDAO::save(shirt), "");
    EXPECT_EQ(shirt.salePrices, (std::vector<double>{4, 4, 4}));
    // Saved without resizing, so the stored lists are empty. The read by code returns them empty,
    // while the read by id sizes them to the three names of the grid. SALE keeps its sale prices
    // per size and none was entered, hence three zeros.
    Item raw = stored(item("RAW", "SALE"));
    EXPECT_TRUE(must(ItemLDAO::getByItemIdSync("RAW"))->salePrices.empty());
    EXPECT_EQ(must(ItemLDAO::getSync(raw.id))->salePrices, (std::vector<double>{0, 0, 0}));
    // A new item has no grid, so it counts one size and starts with a single price of 0.
    EXPECT_EQ(must(ItemLDAO::createSync()).salePrices, std::vector<double>{0});
    EXPECT_FALSE(must(ItemLDAO::create()).sysUId.empty());

    // With the option off the three lists are empty.
    options(false, false, false);
    // The item still names a grid of three sizes and brings two prices. The option decides before
    // the grid does, so the lists are emptied, not resized.
    Item off = item("OFF", "FLAT");
    off.salePrices = {1, 2};
    ASSERT_EQ(ItemLDAO::resizeSync(off), "");
    EXPECT_TRUE(off.salePrices.empty());
    EXPECT_TRUE(off.finalPrices.empty());
    EXPECT_TRUE(off.purchasePrices.empty());
    EXPECT_EQ(must(ItemLDAO::countSize(&off)), 0);
}

TEST_F(ItemLDAOTest, ColourListsReadAsTheFormWritesThem) {
    options(false, true, false);
    // A line is a code, a name and a number, separated by dashes. The name is taken only when a
    // second dash closes it, so "R-Red" keeps the code with an empty name, and a line without a
    // dash is dropped. Empty lines and a lone carriage return at the end leave no trace in the
    // names. A repeated code stays twice in this list; only the map merges it.
    struct Case {
        std::string list;
        std::vector<ItemColor> colors;
    } cases[] = {
        {"R-Red-255\r\nG-Green-65280", {{"R", "Red"}, {"G", "Green"}}},
        {"R-Red-255\r\nG-Green-65280\r\n", {{"R", "Red"}, {"G", "Green"}}},
        {"R-Red", {{"R", ""}}},
        {"NODASH\r\nB-Blue-16711680", {{"B", "Blue"}}},
        {"\r\nR-Red-1\r", {{"R", "Red"}}},
        {"R-Red-1\r\nR-Rouge-1", {{"R", "Red"}, {"R", "Rouge"}}},
    };
    for (const Case& c : cases) {
        Item i = item("C");
        // No grid CG is stored in this test: the colours come from the text on the item.
        i.colorGridId = "CG";
        i.colorList = c.list;
        EXPECT_EQ(ItemLDAO::getColors(i), c.colors) << c.list;
    }
    EXPECT_NE(logText().find("      getItemColors('C'):"), std::string::npos);

    Item i = item("C");
    i.colorGridId = "CG";
    i.colorList = "R-Red-255\r\nG-Green-65280\r\nR-Rouge-255";
    // A code met again keeps its place and takes the later name.
    EXPECT_EQ(ItemLDAO::getColorsMap(i), (Maps::CodeLabels{{"R", "Rouge"}, {"G", "Green"}}));

    // No grid, or an empty list: no colours for the map; the option off: none at all.
    Item noGrid = i;
    noGrid.colorGridId.clear();
    EXPECT_TRUE(ItemLDAO::getColorsMap(noGrid).empty());
    Item emptyList = i;
    // An empty text gives no value, not an empty list, even though the item still names a colour
    // grid.
    emptyList.colorList = "";
    EXPECT_FALSE(ItemLDAO::getColors(emptyList).has_value());
    options(false, false, false);
    EXPECT_FALSE(ItemLDAO::getColors(i).has_value());
    EXPECT_TRUE(ItemLDAO::getColorsMap(i).empty());
}

// The checks of a document row, in their order, against a CI (stock out) and a CO (no stock) journal.
TEST_F(ItemLDAOTest, CheckOfADocumentRow) {
    options(true, true, true);
    grid("G1", {"S", "M", "L"});
    Item plain = item("PLAIN");
    Item sized = item("SIZED", "G1");
    Item colored = item("COL");
    colored.colorGridId = "CG";
    colored.colorList = "R-Red-255\r\nG-Green-65280";
    // Names a colour grid but lists no colours. Such an item counts as one without colours, so
    // giving it a colour is refused with the same message as for the plain item.
    Item noList = colored;
    noList.itemId = "NOLIST";
    noList.colorList = "";
    Item batch = item("BATCH");
    // Methods 3 and 5 both ask for a number when the option is on; an item left at its default
    // method refuses one.
    batch.stockMethod = 3;
    Item serial = item("SERIAL");
    serial.stockMethod = 5;
    const Journal out = journalOfType("CI");
    const Journal none = journalOfType("CO");

    // An empty refusal means that the row is accepted. The batch item without a number passes with
    // the CO journal and is refused with CI, since only a stock movement needs the number. L1 is
    // stored nowhere in this test and is still accepted: check() asks for a number to be present,
    // not for it to exist. A colour or a size must be one of the item's own, except the size "*",
    // which passes although the grid does not hold it.
    struct Case {
        const Item* item;
        const Journal* journal;
        std::string number, color, size, refusal;
    } cases[] = {
        {&plain, &out, "", "", "", ""},
        {&colored, &out, "", "", "", "ERROR: item 'COL' requires a colorId"},
        {&plain, &out, "", "R", "", "ERROR: item 'PLAIN' does not require a color"},
        {&noList, &out, "", "R", "", "ERROR: item 'NOLIST' does not require a color"},
        {&sized, &out, "", "", "", "ERROR: Item 'SIZED' requires a size"},
        {&plain, &out, "", "", "M", "ERROR: Item 'PLAIN' does not require a size"},
        {&batch, &none, "", "", "", ""},
        {&batch, &out, "", "", "", "ERROR: Item 'BATCH' requires a batch or serial number"},
        {&serial, &out, "", "", "", "ERROR: Item 'SERIAL' requires a batch or serial number"},
        {&batch, &out, "L1", "", "", ""},
        {&plain, &out, "L1", "", "", "ERROR: Item 'PLAIN' does not require a batch or serial number"},
        {&colored, &out, "", "X", "", "ERROR: Item 'COL' does not have the color 'X'"},
        {&colored, &out, "", "G", "", ""},
        {&sized, &out, "", "", "XL", "ERROR: Item 'SIZED' does not have the size 'XL'"},
        {&sized, &out, "", "", "*", ""},
        {&sized, &out, "", "", "L", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ItemLDAO::check(c.number, c.color, *c.item, *c.journal, c.size), c.refusal)
            << c.item->itemId << " [" << c.number << "|" << c.color << "|" << c.size << "]";
    }
    // A refusal is written to the log as well as returned, with the same text behind the arrow.
    EXPECT_NE(logText().find("       -> ERROR: Item 'SIZED' does not have the size 'XL'"), std::string::npos);

    // Without the option, a stock method asks for nothing and a number is refused.
    options(true, true, false);
    EXPECT_EQ(ItemLDAO::check("", "", batch, out, ""), "");
    EXPECT_EQ(ItemLDAO::check("L1", "", batch, out, ""), "ERROR: Item 'BATCH' does not require a batch or serial number");
}

TEST_F(ItemLDAOTest, BatchAndSerialNumbersByItemAndColour) {
    options(false, true, true);
    Item colored = item("BCOL");
    colored.stockMethod = 3;
    colored.colorGridId = "CG";
    colored.colorList = "R-Red-255\r\nG-Green-65280";
    Item plain = item("BPLAIN");
    plain.stockMethod = 4;
    // L2 is saved before L1 and S2 before S1, so the sorted results below cannot come from the
    // order of saving. L9 is deleted and L0 belongs to another item; neither may appear in any
    // list.
    struct Number {
        std::string item, color, number;
        bool deleted;
    } numbers[] = {{"BCOL", "R", "L2", false},   {"BCOL", "R", "L1", false}, {"BCOL", "R", "L9", true},
                   {"BCOL", "G", "L3", false},   {"OTHER", "R", "L0", false}, {"BPLAIN", "", "S2", false},
                   {"BPLAIN", "", "S1", false}};
    for (const Number& n : numbers) {
        BatchSerial b = must(BatchSerialLDAO::create());
        b.itemId = n.item;
        b.colorId = n.color;
        b.batchSerialNumber = n.number;
        b.deleted = n.deleted;
        ASSERT_EQ(BatchSerialLDAO::justSaveSync(b), "");
    }
    EXPECT_EQ(must(ItemLDAO::getBatchSerialNumbers(colored, "R")), (std::vector<std::string>{"L1", "L2"}));
    EXPECT_EQ(must(ItemLDAO::getBatchSerialNumbers(colored, "G")), (std::vector<std::string>{"L3"}));
    // An item without colours is asked with an empty colour, which matches the records whose
    // colorId is empty.
    EXPECT_EQ(must(ItemLDAO::getBatchSerialNumbers(plain, "")), (std::vector<std::string>{"S1", "S2"}));
    // With nothing to offer, the answer is no value and not an empty list.
    EXPECT_FALSE(must(ItemLDAO::getBatchSerialNumbers(item("NONE"), "")).has_value());

    // A coloured item without its colour: the refusal, as a failed read, and logged.
    Result<std::optional<std::vector<std::string>>> refused = ItemLDAO::getBatchSerialNumbers(colored, "");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "ERROR: Item 'BCOL' requires a color");
    EXPECT_NE(logText().find("       -> ERROR: Item 'BCOL' requires a color"), std::string::npos);
    EXPECT_NE(logText().find("      getItemBatchSerialNumbers('BCOL'"), std::string::npos);
}

// Refused while documents use the item: three of them named, then ", ...".
TEST_F(ItemLDAOTest, DeleteIsRefusedWhileDocumentsUseTheItem) {
    Item busy = stored(item("BUSY"));
    // Documents 1 to 5 use the item, and the extra row repeats document 1. The repeat must not
    // take one of the three places, so the message names 1, 2 and 3 and then shows that more
    // exist.
    for (int n = 1; n <= 5; ++n) row("BUSY", "VF", n);
    row("BUSY", "VF", 1);  // a second row of the first document
    EXPECT_EQ(ItemLDAO::delete_(busy),
              "The item 'BUSY' is used in the following documents:\nVF - 1, VF - 2, VF - 3, ...");
    EXPECT_FALSE(must(ItemLDAO::getSync(busy.id))->deleted);

    // Exactly three documents remain once the second row of VF 7 is merged and the deleted row of
    // VF 8 is left out, so no ", ..." follows. They are named in the order in which their rows
    // were saved.
    Item three = stored(item("THREE"));
    row("THREE", "VF", 7);
    row("THREE", "NC", 2);
    row("THREE", "VF", 7);
    row("THREE", "OF", 9);
    row("THREE", "VF", 8, true);  // a deleted row is no use
    EXPECT_EQ(ItemLDAO::delete_(three), "The item 'THREE' is used in the following documents:\nVF - 7, NC - 2, OF - 9");

    // Unused: deleted, kept out of the export; deleted again: undeleted unless its code came back.
    Item free = stored(item("FREE"));
    row("", "VF", 1);  // text rows have no code
    ASSERT_EQ(ItemLDAO::delete_(free), "");
    EXPECT_TRUE(must(ItemLDAO::getSync(free.id))->deleted);
    EXPECT_FALSE(must(ItemLDAO::getByItemIdSync("FREE")).has_value());
    // delete_ works as a switch on the stored state. While the new FREE exists, the old one cannot
    // come back, because two live items would share a code. Once the new one is deleted the code
    // is free again, and the next call on the old item restores it.
    Item again = stored(item("FREE"));
    EXPECT_EQ(ItemLDAO::delete_(free), "Another item with the same key 'FREE' already exists");
    EXPECT_TRUE(must(ItemLDAO::getSync(free.id))->deleted);
    ASSERT_EQ(ItemLDAO::delete_(again), "");
    ASSERT_EQ(ItemLDAO::delete_(free), "");
    EXPECT_FALSE(must(ItemLDAO::getSync(free.id))->deleted);

    // An empty code is refused by canSave() before anything is written.
    EXPECT_EQ(ItemLDAO::canSave(item("")), "The field 'Code' is required");
}

// The "last" lookups leave deleted items out; the lists keep their order and conditions.
TEST_F(ItemLDAOTest, LastItemsAndTheQueriesOfOtherParts) {
    EXPECT_FALSE(must(ItemLDAO::getLastItem()).has_value());
    // Four items, where AB is hidden and AC is deleted. AC is saved last, so a lookup that forgot
    // to leave out deleted items would return it.
    Item a = item("A");
    a.supplierThirdPartyId = "SUP";
    a.minStockQty = 2;
    a.stockMethod = 1;
    a = stored(a);
    Item b = item("B", "G2");
    b.supplierThirdPartyId = "SUP";
    b.minStockQty = 1;
    b.stockMethod = 3;
    b = stored(b);
    Item c = item("AB", "G1");
    c.supplierThirdPartyId = "ALT";
    c.minStockQty = 1;
    c.stockMethod = 4;
    c.isHidden = true;
    c = stored(c);
    Item d = item("AC", "G1");
    d.supplierThirdPartyId = "SUP";
    d.deleted = true;
    d.minStockQty = 5;
    d.stockMethod = 1;
    d = stored(d);

    // AB is hidden and still counts as the last item, since only deletion excludes here. For the
    // supplier SUP the newest is AC, which is deleted, so B is returned.
    EXPECT_EQ(must(ItemLDAO::getLastItem())->itemId, "AB");
    EXPECT_EQ(must(ItemLDAO::getLastItemAddedFromSupplier("SUP"))->itemId, "B");
    EXPECT_FALSE(must(ItemLDAO::getLastItemAddedFromSupplier("NONE")).has_value());
    // The hidden AB and the deleted AC are missing although their methods 4 and 1 are asked for.
    // This query is stricter than the "last" lookups, which do accept a hidden item.
    EXPECT_EQ(must(ItemLDAO::getListIdWithStockMin({1, 3, 4, 5})), (std::vector<int64_t>{a.id, b.id}));
    EXPECT_EQ(must(ItemLDAO::getListIdWithStockMin({3})), std::vector<int64_t>{b.id});

    std::vector<std::string> codes;
    // The lower case prefix matches codes in upper case. AB comes first because its supplier ALT
    // sorts before SUP.
    for (const Item& i : must(ItemLDAO::getListItemIdStartsWith({"a"}))) codes.push_back(i.itemId);
    EXPECT_EQ(codes, (std::vector<std::string>{"AB", "A"}));  // by supplier first
    // The same a page at a time, by code alone; the deleted AC is never counted.
    auto pageCodes = [](const std::vector<std::string>& prefixes, const std::optional<std::string>& after) {
        std::vector<std::string> out;
        for (const Item& i : must(ItemLDAO::getPageItemIdStartsWith(prefixes, after, 2))) out.push_back(i.itemId);
        return out;
    };
    // The live codes in order are A, AB and B. The first page takes two, the page after AB holds
    // only B, and the page after B is empty. An empty list of prefixes matches nothing, not
    // everything.
    EXPECT_EQ(pageCodes({"a", "B"}, std::nullopt), (std::vector<std::string>{"A", "AB"}));
    EXPECT_EQ(pageCodes({"a", "B"}, "AB"), std::vector<std::string>{"B"});
    EXPECT_EQ(pageCodes({"a", "B"}, "B"), std::vector<std::string>{});
    EXPECT_EQ(pageCodes({}, std::nullopt), std::vector<std::string>{});
    EXPECT_EQ(must(ItemLDAO::countItemIdStartsWith({"a", "B"})), 3);
    EXPECT_EQ(must(ItemLDAO::countItemIdStartsWith({"a"})), 2);
    EXPECT_EQ(must(ItemLDAO::countItemIdStartsWith({})), 0);

    // AB and AC both use G1; the hidden one is counted and the deleted one is not.
    EXPECT_EQ(must(ItemLDAO::countItemsWithSizeGridId("G1")), 1);
    EXPECT_EQ(must(ItemLDAO::get_idFromItemIdSync("B")), b.id);
    // An empty code and the id 0 stand for no item, and each is answered with the other and not
    // with an error.
    EXPECT_EQ(must(ItemLDAO::get_idFromItemIdSync("")), 0);
    EXPECT_EQ(must(ItemLDAO::getItemIdFrom_idSync(c.id)), "AB");
    EXPECT_EQ(must(ItemLDAO::getItemIdFrom_idSync(0)), "");

    // Adds Z1000 down to Z896, which with A, AB and B makes 108 live items, more than the 100
    // returned without a filter. They are saved in falling order, and as text Z1000 sorts before
    // Z896, so the order checked is that of strings.
    for (int i = 0; i < 105; ++i) stored(item("Z" + std::to_string(1000 - i)));
    const std::vector<Item> page = must(ItemLDAO::getListFilter());
    ASSERT_EQ(page.size(), 100u);
    EXPECT_EQ(page.front().itemId, "A");
    EXPECT_TRUE(std::is_sorted(page.begin(), page.end(),
                               [](const Item& x, const Item& y) { return x.itemId < y.itemId; }));
}

TEST_F(ItemLDAOTest, ListSearchOfTheScreenAndThePointOfSale) {
    // SHIRT-3 and SHIRT-4 repeat the data of a visible shirt almost exactly, so only the hidden or
    // deleted flag can keep them out of a result. CAP has "blue" in its family alone, which shows
    // that the text search looks there too.
    struct Row {
        std::string code, name, family;
        std::vector<std::string> analytics;
        bool hidden = false, deleted = false;
    } rows[] = {
        {"SHIRT-1", "Blue shirt", "TOP", {"SPORT", "MEN"}},
        {"SHIRT-2", "Red shirt", "TOP", {"CITY", "MEN"}},
        {"SHIRT-3", "Blue shirt", "TOP", {"SPORT", "WOMEN"}, true},
        {"SHIRT-4", "Blue shirt", "TOP", {"SPORT", "MEN"}, false, true},
        {"PANTS-1", "Trousers", "BOTTOM", {"SPORT", "MEN"}},
        {"BLUEJEAN", "Jeans", "BOTTOM", {"CITY", "MEN"}},
        {"CAP", "Cap", "BLUES", {"CITY", "KID"}},
    };
    for (const Row& r : rows) {
        Item i = item(r.code);
        i.names = {r.name};
        i.familyCode = r.family;
        i.analyticsIds = r.analytics;
        i.isHidden = r.hidden;
        i.deleted = r.deleted;
        i.salePrice = 3;
        stored(i);
    }
    // Keeps the codes in the order returned, so each comparison below checks the sorting as well
    // as the filter.
    auto codes = [](const ItemListQuery& q) {
        std::vector<std::string> out;
        for (const Item& i : must(ItemLDAO::getList(q))) out.push_back(i.itemId);
        return out;
    };
    using V = std::vector<std::string>;
    // An empty query returns five of the seven rows, sorted by code, without the hidden and the
    // deleted one.
    EXPECT_EQ(codes({}), (V{"BLUEJEAN", "CAP", "PANTS-1", "SHIRT-1", "SHIRT-2"}));
    // The text in the code, a name, an analytic code or the family; case ignored.
    EXPECT_EQ(codes({.search = "blue"}), (V{"BLUEJEAN", "CAP", "SHIRT-1"}));
    // Found through the analytic code SPORT, which is an entry of a list and not a plain text
    // field. The hidden and deleted shirts carry it too and stay out.
    EXPECT_EQ(codes({.search = "sport"}), (V{"PANTS-1", "SHIRT-1"}));
    EXPECT_EQ(codes({.searchProperty1 = "familyCode", .searchCode1 = "TOP"}), (V{"SHIRT-1", "SHIRT-2"}));
    // Both conditions must hold: BOTTOM alone would give PANTS-1 and BLUEJEAN, and CITY leaves the
    // second. A property that holds a list matches when one of its entries is the code.
    EXPECT_EQ(codes({.searchProperty1 = "familyCode",
                     .searchCode1 = "BOTTOM",
                     .searchProperty2 = "analyticsIds",
                     .searchCode2 = "CITY"}),
              V{"BLUEJEAN"});
    // A code without its property, or a property without its code, filters nothing.
    EXPECT_EQ(codes({.searchCode1 = "TOP", .searchProperty2 = "familyCode"}).size(), 5u);
    // The text search narrows the property filter: of the two shirts in TOP, only one is red.
    EXPECT_EQ(codes({.searchProperty1 = "familyCode", .searchCode1 = "TOP", .search = "red"}), V{"SHIRT-2"});

    // A page of a text search, filled by the first items or by the whole table.
    EXPECT_EQ(codes({.search = "blue", .count = 2}), (V{"BLUEJEAN", "CAP"}));
    // Three items match in all, so asking for five returns a short page and no error.
    EXPECT_EQ(codes({.search = "blue", .count = 5}), (V{"BLUEJEAN", "CAP", "SHIRT-1"}));
    EXPECT_EQ(codes({.search = "blue", .offset = 1, .count = 1}), V{"CAP"});

    // Pages by offset and by key agree.
    EXPECT_EQ(codes({.offset = 2, .count = 2}), (V{"PANTS-1", "SHIRT-1"}));
    const std::vector<Item> first = must(ItemLDAO::getList({.count = 2}));
    // Has to stop the test here on failure, because back() on an empty vector is undefined.
    ASSERT_EQ(first.size(), 2u);
    // The cursor holds the code and the id of the last item already shown, and the page starts
    // right behind it. Skipping BLUEJEAN and CAP this way gives the same page as the offset of 2
    // above.
    EXPECT_EQ(codes({.count = 2, .after = ItemListCursor{first.back().itemId, first.back().id}}),
              (V{"PANTS-1", "SHIRT-1"}));

    // Only the list's columns.
    const std::vector<Item> narrow = must(ItemLDAO::getList({.search = "jeans", .columns = {"names", "salePrice"}}));
    ASSERT_EQ(narrow.size(), 1u);
    EXPECT_EQ(narrow[0].itemId, "BLUEJEAN");
    EXPECT_EQ(narrow[0].names.at(0), "Jeans");
    EXPECT_EQ(narrow[0].salePrice, 3);
    EXPECT_TRUE(narrow[0].familyCode.empty());
    EXPECT_GT(narrow[0].id, 0);
    // Storing it would empty the columns it lacks: refused, the stored item unchanged.
    Item shown = narrow[0];
    EXPECT_EQ(ItemLDAO::justSaveSync(shown), "A record of Item read for a list only cannot be saved");
    EXPECT_EQ(must(ItemLDAO::getByItemIdSync("BLUEJEAN"))->familyCode, "BOTTOM");

    // A field the table does not have is an error, never the whole table.
    EXPECT_FALSE(ItemLDAO::getList({.searchProperty1 = "nope", .searchCode1 = "X"}).ok());
    EXPECT_FALSE(ItemLDAO::getList({.columns = {"nope"}}).ok());
}

// Every imported item gets its unit, not only the first one of the worker.
TEST_F(ItemLDAOTest, ImportMakesTheUnitOfEveryItem) {
    // zz1 comes twice to show that a unit already made is reused, which the count of 1 below
    // confirms. An empty unit is accepted as well. The items themselves are never saved: the unit
    // is written by importBeforeSave().
    for (const char* unit : {"zz1", "zz2", "zz1", ""}) {
        Item i = item("IMP");
        i.unit = unit;
        EXPECT_EQ(ItemLDAO::importBeforeSave(i), "") << unit;
    }
    // An item that arrives deleted passes without its unit being made, so zz3 must not be found
    // afterwards.
    Item gone = item("GONE");
    gone.unit = "zz3";
    gone.deleted = true;
    EXPECT_EQ(ItemLDAO::importBeforeSave(gone), "");

    const int64_t table = must(LookupTableLDAO::getTableIdSync("UNIT", false));
    // Zero means that no UNIT table was found, and every lookup below would then be made against
    // no table.
    ASSERT_NE(table, 0);
    EXPECT_TRUE(must(LookupCodeLDAO::getByTableIdCodeSyncStatic(table, "zz1")).has_value());
    EXPECT_TRUE(must(LookupCodeLDAO::getByTableIdCodeSyncStatic(table, "zz2")).has_value());
    EXPECT_FALSE(must(LookupCodeLDAO::getByTableIdCodeSyncStatic(table, "zz3")).has_value());
    EXPECT_EQ(must(LookupCodeLDAO::getCountFilter({{"lookupTableId", table}, {"code", "zz1"}})), 1);

    // The import's match: by server id, then by code.
    Item local = stored(item("MATCH"));
    // Given no server id, so the match has to come from the code.
    Item imported = item("MATCH");
    EXPECT_EQ(must(ItemLDAO::getLocalObject(imported))->id, local.id);
}

TEST_F(ItemLDAOTest, PricesShownFollowTheOptionsThenTheSaleJournals) {
    auto journal = [](const std::string& id, const std::string& type, bool vatIncluded, bool hidden = false) {
        Journal j;
        j.journalId = id;
        j.type = type;
        j.isVatIncluded = vatIncluded;
        j.isHidden = hidden;
        ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
    };
    using P = std::pair<bool, bool>;
    // Both options are switched off first, so that the journals alone decide until the last part
    // of the test.
    ASSERT_EQ(Use::save("ART_SALE_PRICE", false), "");
    ASSERT_EQ(Use::save("ART_FINAL_PRICE", false), "");
    // The pair is the sale price, then the final price. With no option and no journal, only the
    // sale price is shown.
    EXPECT_EQ(must(ItemLDAO::isSalePriceFinalPrice()), P(true, false));
    // TK is a sale journal with VAT included, so the final price is shown alone. OLD and BUY are
    // both without VAT and would turn the answer back if hidden or purchase journals counted.
    journal("TK", "CO", true);
    journal("OLD", "CI", false, true);  // hidden: not counted
    journal("BUY", "SI", false);        // not a sale journal
    EXPECT_EQ(must(ItemLDAO::isSalePriceFinalPrice()), P(false, true));
    EXPECT_TRUE(must(ItemLDAO::isFinalPriceDisplayed()));
    // A single visible sale journal without VAT is enough to return to the sale price, even though
    // TK is still there.
    journal("VF", "CI", false);
    EXPECT_EQ(must(ItemLDAO::isSalePriceFinalPrice()), P(true, false));
    EXPECT_FALSE(must(ItemLDAO::isFinalPriceDisplayed()));

    // From here the options decide and VF no longer matters: the final price alone, then both once
    // the second option is on as well.
    ASSERT_EQ(Use::save("ART_FINAL_PRICE", true), "");
    EXPECT_EQ(must(ItemLDAO::isSalePriceFinalPrice()), P(false, true));
    ASSERT_EQ(Use::save("ART_SALE_PRICE", true), "");
    EXPECT_EQ(must(ItemLDAO::isSalePriceFinalPrice()), P(true, true));
}

using ItemCloudTest = test::CloudFolderTest;

TEST_F(ItemCloudTest, ServerDeleteAndTheServerKeyCheck) {
    Item shirt;
    // The apostrophe is there for the last check, where it must arrive doubled inside the quoted
    // text of the server query.
    shirt.itemId = "O'SHIRT";
    shirt.names = {"Shirt"};
    shirt.sysUId = SessionService::sysUId();
    // Unlike justSaveSync(), save() also starts the export, under the name "art", and marks the
    // item as waiting for it.
    ASSERT_EQ(ItemLDAO::save(shirt), "");
    EXPECT_EQ(SyncServiceExport::lastStartApiName(), "art");
    EXPECT_TRUE(shirt.isToSynchronize);

    // With a server id the item is known there, and delete_ addresses it by that id, hence the
    // path /art/41.
    shirt.externalIntId = 41;
    ASSERT_EQ(ItemLDAO::justSaveSync(shirt), "");
    server.del("/art/.*", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
    ASSERT_EQ(ItemLDAO::delete_(shirt), "");
    // back() is the latest request received, so it has to be read before another call reaches the
    // server.
    EXPECT_EQ(server.requests().back().path, "/art/41");
    EXPECT_TRUE(must(ItemLDAO::getSync(shirt.id))->deleted);

    // The server holds an item of that code under another uuid: only the code line is listed.
    server.get("/art", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"([{"sqlid":42,"uuid":"u-42","artid":"O'SHIRT","names":["Other shirt"]}])", "application/json");
    });
    // The item is deleted by now, so this call tries to restore it and first asks the server for
    // the same id, uuid or code. The answer has id 42 and uuid u-42, which both differ from the
    // item's, so only the code is named in the refusal and the item stays deleted.
    EXPECT_EQ(ItemLDAO::delete_(shirt), "Another item with the same key already exists on the server.\n"
                                        "Other shirt has the same key:\n- itemId/artid = O'SHIRT");
    EXPECT_TRUE(must(ItemLDAO::getSync(shirt.id))->deleted);
    // The three conditions are joined by OR, so a clash on any of the keys is found. The space at
    // the end belongs to the expected text.
    EXPECT_EQ(server.requests().back().params.find("where")->second,
              "[sqlid] = 41 OR [uuid] = '" + shirt.sysUId + "' OR [artid] = 'O''SHIRT' ");
}

}  // namespace
}  // namespace neska
