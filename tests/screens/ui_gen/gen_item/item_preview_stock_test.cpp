/*
 * Checks the stock and order parts of the item preview against a real store filled by small
 * helpers. Each test saves warehouses, stock and document rows, lets UiGenItemPreview build its
 * controls, flattens these to plain strings with shown() and compares the strings with a table of
 * cases. Some tests call a single builder, others go through the whole preview and cut off what
 * precedes the part of interest. Folder options and the static fields of UiGenItemPreview decide
 * what is drawn, so they must be set before the controls are built. The last test makes reads of
 * one table fail to see what is left on screen.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "item_screen_fixture.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/inventory.h"
#include "model/om_api/lookup_code.h"
#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_control_sheet_cell.h"
#include "screens/ui_gen/gen_item/item_preview.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/services/store_faults.h"

namespace neska {
namespace item_preview_stock_test {

using item_screen_fixture::ItemScreenTest;
using test::answerOf;
using test::must;

constexpr ArgbColor kRed = 0xFFFF0000;

// A folder with two warehouses: MAIN counts everywhere, REPAIR for the inventory but not as
// available.
class ItemPreviewStockTest : public ItemScreenTest {
protected:
    // The base set-up comes first because the options and warehouses below are written into the
    // folder it prepares.
    void SetUp() override {
        ItemScreenTest::SetUp();
        // With these options off, a test sees only the columns and lines that it switches on
        // itself. An option left on would add texts to the expected lists.
        for (const char* key : {"STOCK", "ORDER", "BARCODE", "ARTPART", "ACCOUNT", "TAX", "INTRASTAT", "SIZE",
                                "COLOR", "ART_SALE_PRICE", "ART_FINAL_PRICE", "TARIF", "DISCOUNT", "PRICE_QTY",
                                "PRICE_DISCOUNTED"})
            option(key, false);
        // These two are static, so a value chosen by one test would still hold in the next one.
        UiGenItemPreview::itemPreviewPage = ItemPreviewPage::none;
        UiGenItemPreview::showItemPicture = false;
        warehouse("MAIN", false);
        warehouse("REPAIR", true);
    }
    // ASSERT in a helper only leaves the helper: a failed save is reported, but the calling test
    // goes on.
    static void warehouse(const std::string& code, bool notAvailable) {
        LookupCode c = LookupCodeLDAO::create();
        c.code = code;
        c.valueAlphas[0] = code;
        // The flags are read by position, and the second one keeps a warehouse out of the
        // available stock. That is why the 3 pieces in REPAIR below count in an inventory of 13
        // but not in the 10 available.
        c.valueBooleans = {false, notAvailable};
        ASSERT_EQ(LookupCodeLDAO("STOCK").save(c), "");
    }
    // The total and the quantities per size are stored as given and nothing here adds them up. A
    // caller that passes sizes must keep both in step, as 5 with {2, 3}.
    static void stock(const Item& item, const std::string& color, const std::string& warehouse, double qty,
                      std::vector<double> qtys = {}) {
        Inventory i;
        i.itemId = item.itemId;
        i.colorId = color;
        i.warehouseCode = warehouse;
        i.stockQty = qty;
        i.stockQtys = std::move(qtys);
        ASSERT_EQ(InventoryLDAO::justSaveSync(i), "");
    }
    // Filled by position in the tests, so the order of the fields matters: a new field belongs at
    // the end with a default. Rows are in MAIN and not closed unless the last two values say
    // otherwise; "C" marks a closed row.
    struct OpenRow {
        std::string type;
        std::string journal;
        std::int64_t number;
        std::string color;
        double qty;
        double dlv;
        double amount;
        std::string warehouse = "MAIN";
        std::string status{};
    };
    // Saves the row as it is, without a document around it. The amount including VAT is derived at
    // 21 %, so 12 becomes the 14.52 expected in the order tab.
    static void openRow(const Item& item, const OpenRow& o) {
        DocRow row = must(DocRowLDAO::create());
        row.itemId = item.itemId;
        row.journalType = o.type;
        row.journalId = o.journal;
        row.number = o.number;
        row.colorId = o.color;
        row.qty = o.qty;
        row.dlv = o.dlv;
        row.amount = o.amount;
        row.amountVatIncluded = o.amount * 1.21;
        row.warehouseCode = o.warehouse;
        row.status = o.status;
        ASSERT_EQ(DocRowLDAO::justSaveSync(row), "");
    }
    // The item carries its colours twice, in the grid RGB and in its own text list, where the RGB
    // value is written in decimal: 0xFF0000 is 16711680. Both have to name the same colours.
    // Method 1 is the one shown as "Managed in stock".
    Item colourItem(const std::string& code) {
        color("RGB", "R", "Red", 0xFF0000);
        color("RGB", "B", "Blue", 0x0000FF);
        Item item = storeItem({.itemId = code, .name = code});
        item.colorGridId = "RGB";
        item.colorList = "R-Red-16711680\r\nB-Blue-255";
        item.stockMethod = 1;
        keep(item);
        return item;
    }
    // Takes the route of the screen itself, so the result holds the general lines, the overview,
    // the tab bar and the open tab. The tests that call a builder directly get only that builder's
    // controls.
    GenControls preview(std::int64_t id) {
        GenRequest r;
        r.objectId = id;
        r.context = page.ref();
        return answerOf(screen->genPreviewGetControls(std::move(r)));
    }
    // What the controls show, one entry per text ("!" before a red one) and per sheet row (cells
    // joined by "|"); the tab bar, buttons and time line are left out.
    static std::vector<std::string> shown(const GenControls& list) {
        std::vector<std::string> out;
        for (const GenControlPtr& c : list) {
            if (c->neskaSheet) {
                // A visible header gets a "#" to tell it from a data row. The overview and the
                // stock tab are expected without it, as their titles are the first data row of a
                // sheet with a hidden header.
                if (c->neskaSheet->isHeaderVisible) out.push_back("#" + joined(c->neskaSheet->titles()));
                for (const SheetRow& row : c->neskaSheet->data()) {
                    std::vector<std::string> cells;
                    for (const SheetCell& cell : row) cells.push_back(NeskaSheet::plainText(cell));
                    out.push_back(joined(cells));
                }
            } else if (c->controlType == GenControlType::text && !c->label.ends_with(" ms")) {
                // A text without a style of its own counts as not red; the null check has to come
                // before the colour is read.
                const bool red = c->textStyle && c->textStyle->color == kRed;
                out.push_back((red ? "!" : "") + c->label);
            }
        }
        return out;
    }
    // What follows the general lines: from the stock line (or the tab bar) on.
    static std::vector<std::string> after(const std::vector<std::string>& all, const std::string& first) {
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i] == first) return {all.begin() + static_cast<std::ptrdiff_t>(i), all.end()};
        // An absent first line gives an empty list. A case that expects {} therefore says that the
        // stock line is missing, not that the preview is empty.
        return {};
    }
    static std::string joined(const std::vector<std::string>& cells) {
        std::string s;
        // An empty cell still gets its separator, so a missing column and a blank one give
        // different strings.
        for (size_t i = 0; i < cells.size(); ++i) s += (i ? "|" : "") + cells[i];
        return s;
    }
    test::RecordingPageHost page;
};

// The overview: the stock method, then the stock and open orders, restricted to one colour when
// asked; only under stock keeping.
TEST_F(ItemPreviewStockTest, StockOverviewByOptionMethodAndColour) {
    option("COLOR", true);
    const Item shirt = colourItem("SHIRT");
    // For every colour the inventory is 6 + 4 + 3 = 13 and the available stock 6 + 4 = 10. With 5
    // open for customers and 2 from suppliers the future stock is 10 - 5 + 2 = 7. For blue alone
    // it is 4 - 0 + 2 = 6.
    stock(shirt, "R", "MAIN", 6);
    stock(shirt, "B", "MAIN", 4);
    stock(shirt, "R", "REPAIR", 3);
    openRow(shirt, {"CO", "CO1", 1, "R", 5, 0, 50});
    // Open is 4 - 4.5, below zero, and must count as nothing. If it were added as it is, the
    // customer orders would read 4.5 instead of 5.0.
    openRow(shirt, {"CO", "CO1", 2, "B", 4, 4.5, 40});  // more delivered than ordered: nothing open
    openRow(shirt, {"CO", "CO1", 3, "B", 9, 0, 90, "MAIN", "C"});  // closed
    openRow(shirt, {"SO", "SO1", 1, "B", 2, 0, 10});
    Item plain = storeItem({.itemId = "PLAIN", .name = "Plain"});
    plain.stockMethod = 1;
    keep(plain);
    // All of this stock is available, so no separate Inventory line is expected. The same goes for
    // blue, which has nothing in REPAIR.
    stock(plain, "", "MAIN", 2.5);

    struct Case {
        const char* name;
        bool stockOption;
        std::int64_t method;
        std::string itemId;
        std::string colorId;
        std::vector<std::string> shown;
    };
    // Method 2 stops after its line, while the unknown method 9 still gets the table. Colour G has
    // neither stock nor orders, which leaves the method line without a table.
    const std::vector<Case> cases = {
        {"no stock keeping", false, 1, "SHIRT", "", {}},
        {"not in stock", true, 2, "SHIRT", "", {"Not managed in stock"}},
        {"every colour",
         true,
         1,
         "SHIRT",
         "",
         {"Managed in stock", "Stock overview|Quantity", "Inventory|    13.0", "Available|    10.0",
          "- customer orders|     5.0", "+ supplier orders|     2.0", "Future|     7.0"}},
        {"one colour",
         true,
         1,
         "SHIRT",
         "B",
         {"Managed in stock", "Stock overview|Quantity", "Available|     4.0", "- customer orders|     0.0",
          "+ supplier orders|     2.0", "Future|     6.0"}},
        {"a colour without anything", true, 3, "SHIRT", "G", {"Managed in stock with batch numbers"}},
        {"a method of no name", true, 9, "PLAIN", "", {"Stock management not defined", "Stock overview|Quantity",
                                                        "Available|     2.5", "- customer orders|     0.0",
                                                        "+ supplier orders|     0.0", "Future|     2.5"}},
    };
    for (const Case& c : cases) {
        option("STOCK", c.stockOption);
        // The item is read again and its method overwritten for each case, so no case depends on
        // the method left by the one before.
        Item item = stored(c.itemId == "SHIRT" ? shirt.id : plain.id);
        item.stockMethod = c.method;
        keep(item);
        GenControls list;
        UiGenItemPreview::addStockOverview(list, stored(item.id), c.colorId);
        EXPECT_EQ(shown(list), c.shown) << c.name;
    }
}

TEST_F(ItemPreviewStockTest, OverviewQuantityAlwaysHasAFractionAndEightCharacters) {
    struct Case {
        double value;
        std::string text;
    };
    // Short numbers are padded on the left to eight characters, which lines up the decimals in the
    // sheet. Eight is a minimum: 123456789.0 has eleven characters and is not cut.
    for (const Case& c : std::vector<Case>{{12, "    12.0"}, {2.5, "     2.5"}, {-3, "    -3.0"}, {0, "     0.0"},
                                            {123456789, "123456789.0"}})
        EXPECT_EQ(UiGenItemPreview::overviewQuantity(c.value), c.text) << c.value;
}

// In the whole preview the overview stands above the tabs under ORDER and STOCK, and the stock
// tab shows the stock per warehouse and size, its quantity column to the right.
TEST_F(ItemPreviewStockTest, PreviewShowsOverviewAboveTheTabsAndTheStockTab) {
    setFolderKind("logistics");
    option("SIZE", true);
    count("SIZE", 10);
    sizeGrid("G2", {"S", "M"}, false, false);
    Item tee = storeItem({.itemId = "TEE", .name = "Tee"});
    tee.sizeGridId = "G2";
    tee.stockMethod = 1;
    keep(tee);
    // The quantities follow the order of the grid, S then M. The zero for S in REPAIR must give no
    // row, so the detail has three rows instead of four, sorted by size and then by warehouse.
    stock(tee, "", "MAIN", 5, {2, 3});
    stock(tee, "", "REPAIR", 1, {0, 1});

    struct Case {
        const char* name;
        bool order;
        bool stock;
        std::vector<std::string> shown;  // from the stock line on
    };
    // The overview in the whole preview needs both options. With only one of them the stock line
    // itself is absent, so after() returns an empty list.
    const std::vector<Case> cases = {
        {"neither", false, false, {}},
        {"order without stock", true, false, {}},
        {"stock without order", false, true, {}},
        {"both",
         true,
         true,
         {"Managed in stock", "Stock overview|Quantity", "Inventory|     6.0", "Available|     5.0",
          "- customer orders|     0.0", "+ supplier orders|     0.0", "Future|     5.0", "", "", "",  // between the four tab icons
         
          "Size|Warehouse|Quantity", "S|MAIN|2", "M|MAIN|3", "M|REPAIR|1"}},
    };
    for (const Case& c : cases) {
        option("ORDER", c.order);
        option("STOCK", c.stock);
        // The open tab is chosen through static state, not through the request, so it is set
        // before each preview is built.
        UiGenItemPreview::itemPreviewPage = ItemPreviewPage::stock;
        const GenControls list = preview(tee.id);
        EXPECT_EQ(after(shown(list), "Managed in stock"), c.shown) << c.name;
    }
    // The last column of the detail is aligned to the right, the others to the left.
    const GenControls list = preview(tee.id);
    // This preview still runs with the options of the last case, both on. The detail is the second
    // control from the end; the size check comes first because size() - 2 on a shorter list would
    // wrap around to a huge index.
    const std::shared_ptr<NeskaSheet> detail = list.size() > 1 ? list[list.size() - 2]->neskaSheet : nullptr;
    ASSERT_NE(detail, nullptr);
    std::vector<GenTextAlign> aligns;
    // The first data row is the title row, whose cells carry the alignment of their columns.
    for (const SheetCell& cell : detail->data().front()) aligns.push_back(genControlOf(cell)->textAlign);
    EXPECT_EQ(aligns, (std::vector<GenTextAlign>{GenTextAlign::left, GenTextAlign::left, GenTextAlign::right}));
}

// The order tab: the open customer rows, then the open supplier rows, each under its title and
// only when there are some; the colour and warehouse columns as the item has them.
TEST_F(ItemPreviewStockTest, OrderTabShowsCustomerThenSupplierOpenRows) {
    setFolderKind("logistics");
    option("ORDER", true);
    option("COLOR", true);
    const Item shirt = colourItem("SHIRT");
    Item bolt = storeItem({.itemId = "BOLT", .name = "Bolt"});
    bolt.stockMethod = 2;
    keep(bolt);
    Item nut = storeItem({.itemId = "NUT", .name = "Nut"});
    // The BO column shows the ordered minus the delivered quantity without its fraction: 3 - 4.5 =
    // -1.5 reads -1, and 2.9 reads 2 for the bolt. Here a row with too much delivered stays
    // visible, while the overview counts it as zero.
    openRow(shirt, {"CO", "CO1", 4, "R", 3, 4.5, 12});
    openRow(shirt, {"CO", "CO1", 5, "B", 10, 2, 100, "REPAIR"});
    openRow(shirt, {"CO", "CO1", 6, "B", 1, 0, 1, "MAIN", "C"});  // closed
    openRow(shirt, {"SO", "SO2", 7, "R", 8, 0, 40});
    openRow(bolt, {"SO", "SO2", 8, "", 2.9, 0, 5.25});
    openRow(nut, {"CO", "CO1", 9, "", 1, 0, 2});
    openRow(nut, {"IN", "IN1", 9, "", 1, 0, 2});  // an invoice is no order

    struct Case {
        const char* name;
        std::int64_t itemId;
        bool stockOption;
        std::vector<std::string> shown;  // from the tab bar on
    };
    // The warehouse column needs the STOCK option and an item kept in stock, so the bolt with
    // method 2 has none even with the option on. The colour column appears for the shirt only,
    // though COLOR is on for all cases.
    const std::vector<Case> cases = {
        {"colour item kept in stock",
         shirt.id,
         true,
         {"Customer orders", "#Color|Doc|BO|Vat excl.|Vat incl.|Warehouse", "R|CO1 4|-1|12.00|14.52|MAIN",
          "B|CO1 5|8|100.00|121.00|REPAIR", "Supplier orders", "#Color|Doc|BO|Vat excl.|Vat incl.|Warehouse",
          "R|SO2 7|8|40.00|48.40|MAIN"}},
        {"no stock keeping",
         shirt.id,
         false,
         {"Customer orders", "#Color|Doc|BO|Vat excl.|Vat incl.", "R|CO1 4|-1|12.00|14.52",
          "B|CO1 5|8|100.00|121.00", "Supplier orders", "#Color|Doc|BO|Vat excl.|Vat incl.",
          "R|SO2 7|8|40.00|48.40"}},
        {"supplier orders only, not in stock",
         bolt.id,
         true,
         {"Supplier orders", "#Doc|BO|Vat excl.|Vat incl.", "SO2 8|2|5.25|6.35"}},
        {"customer orders only", nut.id, true, {"Customer orders", "#Doc|BO|Vat excl.|Vat incl.|Warehouse",
                                                "CO1 9|1|2.00|2.42|MAIN"}},
    };
    for (const Case& c : cases) {
        option("STOCK", c.stockOption);
        UiGenItemPreview::itemPreviewPage = ItemPreviewPage::order;
        std::vector<std::string> all = shown(preview(c.itemId));
        // The overview (under STOCK) comes first; the tab contents follow the bar's empty texts.
        size_t start = 0;
        // Looks for the first title of either kind, since an item may have supplier orders only.
        // If neither is found, start stays 0 and the comparison fails with the complete list in
        // its message.
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i] == "Customer orders" || all[i] == "Supplier orders") {
                start = i;
                break;
            }
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(start), all.end()), c.shown)
            << c.name;
    }

    // The order-to-supplier preview asks for one colour.
    option("STOCK", true);
    // Both calls append to the same list. The only open supplier row is red, so asking for blue
    // adds nothing for "SO" and the customer table stands alone.
    GenControls list;
    UiGenItemPreview::addBackOrderView(list, stored(shirt.id), "CO", "B");
    UiGenItemPreview::addBackOrderView(list, stored(shirt.id), "SO", "B");
    EXPECT_EQ(shown(list), (std::vector<std::string>{"Customer orders", "#Color|Doc|BO|Vat excl.|Vat incl.|Warehouse",
                                                     "B|CO1 5|8|100.00|121.00|REPAIR"}));
    // Nothing open: nothing, not even a title.
    list.clear();
    // The bolt has a supplier row but no customer row.
    UiGenItemPreview::addBackOrderView(list, stored(bolt.id), "CO");
    EXPECT_TRUE(list.empty());
}

// A read that fails shows its text in red where its table would be; the lines before stay.
TEST_F(ItemPreviewStockTest, FailedReadIsRedInPlaceOfItsTable) {
    option("STOCK", true);
    Item bolt = storeItem({.itemId = "BOLT", .name = "Bolt"});
    bolt.stockMethod = 1;
    keep(bolt);
    // With stock and an open order in the store, both tables would have something to show, so a
    // missing sheet comes from the failing read.
    stock(bolt, "", "MAIN", 4);
    openRow(bolt, {"CO", "CO1", 1, "", 1, 0, 1});
    struct Case {
        const char* table;
        // A plain function pointer is enough because the lambdas capture nothing. They also hide
        // the default arguments of the builders, which a pointer to the builders themselves would
        // not carry.
        void (*build)(GenControls&, const Item&);
        std::string firstShown;  // "" when the red text comes first
    };
    // The overview reads both tables, so it is tried with either one failing. In both cases the
    // method line stays, followed by one red text and no half-filled sheet.
    const Case cases[] = {
        {"Inventory", [](GenControls& l, const Item& i) { UiGenItemPreview::addStockOverview(l, i); },
         "Managed in stock"},
        {"Inventory", [](GenControls& l, const Item& i) { UiGenItemPreview::addStockDetail(l, i); }, ""},
        {"DocRow", [](GenControls& l, const Item& i) { UiGenItemPreview::addStockOverview(l, i); },
         "Managed in stock"},
        {"DocRow", [](GenControls& l, const Item& i) { UiGenItemPreview::addBackOrderView(l, i, "CO"); }, ""},
    };
    for (const Case& c : cases) {
        const std::string table(c.table);
        // Read before the fault is set, so that only the builder under test can meet it.
        const Item item = stored(bolt.id);
        StoreFaults::failReads(table, "no such table: " + table);
        GenControls list;
        c.build(list, item);
        // Cleared before the checks, because a failing ASSERT leaves the test at once and the
        // fault would then hit whatever reads the store next.
        StoreFaults::clear();
        const std::vector<std::string> texts = shown(list);
        // Serves both as the number of texts before the red one and as its index, hence a total of
        // red + 1.
        const size_t red = c.firstShown.empty() ? 0 : 1;
        ASSERT_EQ(texts.size(), red + 1) << c.table << ": " << ::testing::PrintToString(texts);
        if (red) EXPECT_EQ(texts.front(), c.firstShown);
        EXPECT_TRUE(texts.back().starts_with("!")) << texts.back();
        for (const GenControlPtr& ctl : list) EXPECT_EQ(ctl->neskaSheet, nullptr) << c.table;
    }
}

}  // namespace item_preview_stock_test
}  // namespace neska
