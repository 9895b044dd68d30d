/*
 * Checks what the item preview puts in its control list: unit line, error text, buttons, language
 * names, tabs, history sheet and ordering sheet. The tests store items, lookup codes and document
 * rows through the LDAO classes, ask the screen for the preview, and assert on control types,
 * labels and sheet cells. Two of them call a static method of UiGenItemPreview directly instead.
 * The selected tab and the picture switch are static members of that class, so they carry over
 * from one preview to the next and have to be reset between tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "item_screen_fixture.h"
#include "model/om_api/lookup_code.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/ui_gen/gen_item/item.h"
#include "screens/ui_gen/gen_item/item_preview.h"
#include "model/om_api/doc_row.h"
#include "model/sheet/neska_sheet.h"
#include "store/dao_client/doc_row_ldao.h"
#include "model/om_client/item_order.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_order_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"

namespace neska {
namespace item_preview_frame_test {

using item_screen_fixture::ItemScreenTest;
using test::answerOf;
using test::must;

// Starts with the listed options off, so a test turns on just the ones it depends on.
class ItemPreviewFrameTest : public ItemScreenTest {
protected:
    void SetUp() override {
        ItemScreenTest::SetUp();
        for (const char* key : {"STOCK", "ORDER", "BARCODE", "ARTPART", "ACCOUNT", "TAX", "INTRASTAT", "SIZE",
                                "COLOR", "ART_SALE_PRICE", "ART_FINAL_PRICE", "TARIF", "DISCOUNT", "PRICE_QTY",
                                "PRICE_DISCOUNTED"})
            option(key, false);
        // Both statics outlive the fixture. Without this reset, a tab selected by one test would
        // be the starting selection of the next one in the same process.
        UiGenItemPreview::itemPreviewPage = ItemPreviewPage::none;
        UiGenItemPreview::showItemPicture = false;
    }
    // The recording page goes in as the request's context, which is how its counters, such as
    // backgroundJobs, come to register what the preview asks of it.
    GenControls preview(std::int64_t id, bool isSelect = false) {
        GenRequest r;
        r.objectId = id;
        r.isSelect = isSelect;
        r.context = page.ref();
        return answerOf(screen->genPreviewGetControls(std::move(r)));
    }
    static std::vector<std::string> labels(const GenControls& list, GenControlType type) {
        std::vector<std::string> out;
        for (const GenControlPtr& c : list)
            if (c->controlType == type) out.push_back(c->label);
        return out;
    }
    // A tab is recognised as an icon with a validate handler. The code line's icon can have one
    // too, so it is excluded by name; a further pressable icon in the preview would be counted as
    // a tab here.
    static int tabIcons(const GenControls& list) {
        return static_cast<int>(std::count_if(list.begin(), list.end(), [](const GenControlPtr& c) {
            return c->controlType == GenControlType::icon && c->validate && c->fieldName != "itemIdIcon";
        }));
    }
    // Gives the first sheet in the list, or null. A test that means a particular sheet must make
    // sure no other one comes before it.
    static std::shared_ptr<NeskaSheet> sheetOf(const GenControls& list) {
        for (const GenControlPtr& c : list)
            if (c->neskaSheet) return c->neskaSheet;
        return nullptr;
    }
    // Stores size, qty and qtys exactly as given, without matching them to each other or to the
    // size grid, so a row may carry fewer quantities than the grid has sizes. A failed ASSERT
    // leaves only this helper; the calling test carries on.
    static void docRow(const Item& item, const std::string& journal, std::int64_t number, const std::string& size,
                       double qty, std::vector<double> qtys, std::optional<DateTime> date) {
        DocRow row = must(DocRowLDAO::create());
        row.itemId = item.itemId;
        row.journalId = journal;
        row.number = number;
        row.size = size;
        row.qty = qty;
        row.qtys = std::move(qtys);
        row.date = date;
        ASSERT_EQ(DocRowLDAO::justSaveSync(row), "");
    }
    test::RecordingPageHost page;

    // The code is written both as the record's key field and as its first alpha value; the
    // description is the second alpha and the decimals the first numeric. Decimals is a double so
    // that a fractional value can be stored.
    static void unit(const std::string& code, const std::string& name, double decimals) {
        LookupCode c = LookupCodeLDAO::create();
        c.code = code;
        c.valueAlphas[0] = code;
        c.valueAlphas[1] = name;
        c.valueNumerics[0] = decimals;
        ASSERT_EQ(LookupCodeLDAO("UNIT").save(c), "");
    }
};

// Covers a known unit, an unknown one, a description that repeats the code, and an empty unit
// without and with a default. The stored 1.7 decimals must read as 1, so the fraction is dropped
// and not rounded.
TEST_F(ItemPreviewFrameTest, UnitLineNamesTheUnitItsDescriptionAndDecimals) {
    unit("KG", "Kilogram", 3);
    unit("PC", "PC", 0);
    struct Case {
        std::string unit;
        bool defaultUnit;
        std::string text;
    };
    const Case cases[] = {
        {"KG", false, "KG (Kilogram - 3 decimals)"},
        {"BOX", false, "BOX (undefined unit - 0 decimal)"},
        {"PC", false, "PC (0 decimal)"},  // a description equal to the name is left out
        {"", false, "Default unit not defined (0 decimal)"},
        {"", true, "Default unit (Piece - 1 decimals)"},
    };
    // The order of the cases matters: the last one stores a unit under the empty code, and that
    // record would change the text expected by the case before it.
    for (const Case& c : cases) {
        if (c.defaultUnit) unit("", "Piece", 1.7);
        Item item = storeItem({.itemId = "U" + c.unit, .name = "Unit"});
        item.unit = c.unit;
        keep(item);
        // The item is read back from the store, so the text comes from the saved unit and not from
        // the local copy.
        EXPECT_EQ(must(UiGenItemPreview::unitText(stored(item.id))), c.text) << c.unit;
    }
}

// A missing item still yields a normal answer with a single control, whose label carries the
// error; the screen's lastError must hold the same text.
TEST_F(ItemPreviewFrameTest, MissingItemIsOneErrorText) {
    const GenControls list = preview(4242);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front()->label, "ERROR genListPreview: the item id 4242 does not exist");
    EXPECT_EQ(screen->lastError, list.front()->label);
}

// The preview's Undelete tells the delete that it undeletes: it undeletes an item no form showed,
// and pressed again on the item now live it leaves it live.
TEST_F(ItemPreviewFrameTest, UndeleteOfThePreviewUndeletesAndNeverDeletes) {
    const Item gone = storeItem({.itemId = "GONE", .name = "Gone", .deleted = true});
    const GenControls list = preview(gone.id);
    std::vector<GenControlPtr> buttons;
    for (const GenControlPtr& c : list)
        if (c->controlType == GenControlType::button) buttons.push_back(c);
    // Fatal on purpose: front() below needs a non-empty list.
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons.front()->label, "Undelete");
    ASSERT_TRUE(buttons.front()->getArgs);
    // The arguments come from the button itself, so the deletes below send what a real press would
    // send.
    const std::optional<GenArgs> args = buttons.front()->getArgs(list);
    ASSERT_TRUE(args && args->count(UiGenItem::kArgUndelete));

    // Both presses send the same arguments. The first turns deleted from true to false; the second
    // meets a live item, where a plain toggle would delete it again, and must still answer with
    // the item's id. The request is rebuilt each time because it is moved into the call.
    for (int press = 0; press < 2; ++press) {
        GenRequest r;
        r.objectId = gone.id;
        r.args = args;
        EXPECT_EQ(answerOf(screen->genFormDelete(std::move(r))), gone.id) << screen->lastError;
        EXPECT_FALSE(stored(gone.id).deleted) << "press " << press;
    }
}

TEST_F(ItemPreviewFrameTest, ButtonsOfALiveItem) {
    const Item bolt = storeItem({.itemId = "BOLT", .name = "Bolt"});
    // Keeps the buttons in list order, so the comparisons below check their order and the absence
    // of extra ones as well as their presence.
    auto buttonTypes = [&](bool isSelect) {
        std::vector<GenButtonType> types;
        for (const GenControlPtr& c : preview(bolt.id, isSelect))
            if (c->controlType == GenControlType::button) types.push_back(c->buttonType);
        return types;
    };
    EXPECT_EQ(buttonTypes(false), (std::vector<GenButtonType>{GenButtonType::edit, GenButtonType::delete_}));
    EXPECT_EQ(buttonTypes(true),
              (std::vector<GenButtonType>{GenButtonType::select, GenButtonType::edit, GenButtonType::delete_}));
}

// Names pair with languages by position. The empty second name is skipped without shifting the
// third, so Schroef keeps the label of ART_LANG3; ART_LANG2 is left unset because no line is due
// for it.
TEST_F(ItemPreviewFrameTest, NamesLineLabelsEachNonEmptyNameByItsLanguage) {
    count("ART_LANG", 3);
    setting("ART_LANG1", "FR");
    setting("ART_LANG3", "NL");
    Item item = storeItem({.itemId = "TRI", .name = "Vis"});
    item.names = {"Vis", "", "Schroef"};
    keep(item);
    const std::vector<std::string> texts = labels(preview(item.id), GenControlType::text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "FR: Vis\nNL: Schroef"), texts.end())
        << ::testing::PrintToString(texts);
}

// Outside a local-only folder: the offered tabs, the tab that stays selected, and the bar.
TEST_F(ItemPreviewFrameTest, TabsFollowTheOptionsAndTheSelectionIsCorrected) {
    setFolderKind("logistics");
    const Item bolt = storeItem({.itemId = "BOLT", .name = "Bolt"});

    // SetUp left the selection at none, which is not a tab; building the preview replaces it with
    // the one tab on offer.
    GenControls list = preview(bolt.id);
    EXPECT_EQ(UiGenItemPreview::itemPreviewPage, ItemPreviewPage::history);
    EXPECT_EQ(tabIcons(list), 0);  // a single tab draws no bar
    EXPECT_TRUE(list.back()->label.ends_with(" ms"));

    option("ORDER", true);
    // STOCK is still off, so this selection is not on offer and the preview moves it to order.
    UiGenItemPreview::itemPreviewPage = ItemPreviewPage::stock;
    list = preview(bolt.id);
    EXPECT_EQ(UiGenItemPreview::itemPreviewPage, ItemPreviewPage::order);
    EXPECT_EQ(tabIcons(list), 3);  // order, history, item order
    option("STOCK", true);
    // Only the side effect on the static selection counts here, so the returned controls are
    // dropped.
    preview(bolt.id);
    EXPECT_EQ(UiGenItemPreview::itemPreviewPage, ItemPreviewPage::order);  // the correction stays
}

TEST_F(ItemPreviewFrameTest, LocalOnlyFolderHasNoPictureIconTabsOrTimeLine) {
    // With an option turned on, the lack of tabs cannot be put down to all options being off.
    option("BARCODE", true);
    const Item bolt = storeItem({.itemId = "BOLT", .name = "Bolt"});
    const GenControls list = preview(bolt.id);
    for (const GenControlPtr& c : list) {
        EXPECT_NE(c->fieldName, "itemIdIcon");
        EXPECT_FALSE(c->controlType == GenControlType::icon && c->validate);
        EXPECT_FALSE(c->label.ends_with(" ms")) << c->label;
    }
}

// Every row of the item, built off the window thread; a row with fewer per-size quantities than
// size columns leaves the missing ones empty.
TEST_F(ItemPreviewFrameTest, HistoryListsEveryRowWithItsSizesInTheBackground) {
    setFolderKind("logistics");  // the history is then the only tab
    option("SIZE", true);
    count("SIZE", 10);
    sizeGrid("G3", {"S", "M", "L"}, false, false);
    Item tee = storeItem({.itemId = "TEE", .name = "Tee"});
    tee.sizeGridId = "G3";
    keep(tee);
    const DateTime day = DateTime::local(2026, 3, 14, 10, 0, 0);
    docRow(tee, "INV", 7, "", 3, {1, 0, 2}, day);
    docRow(tee, "CO", 8, "M", 2.5, {0, 2.5}, std::nullopt);  // only two quantities
    // The page's counter keeps growing, so the test compares against its value just before the
    // preview.
    const int jobsBefore = page.backgroundJobs;
    const std::shared_ptr<NeskaSheet> sheet = sheetOf(preview(tee.id));
    EXPECT_EQ(page.backgroundJobs, jobsBefore + 1);
    ASSERT_NE(sheet, nullptr);
    std::vector<std::vector<std::string>> cells;
    for (const SheetRow& row : sheet->data()) {
        cells.emplace_back();
        for (const SheetCell& c : row) cells.back().push_back(NeskaSheet::plainText(c));
    }
    // The columns are date, journal, number, size, quantity, then one per grid size. Quantities
    // {1, 0, 2} give "1", "", "2", so a zero shows as an empty cell. In the second row the
    // quantity column keeps 2.5 while the cell for M shows 3, and the missing date leaves its cell
    // empty.
    EXPECT_EQ(cells, (std::vector<std::vector<std::string>>{{"14/03/26", "INV", "7", "", "3", "1", "", "2"},
                                                            {"", "CO", "8", "M", "2.5", "", "3", ""}}));
}

// The ordering rows of a sized item: per size, then totals unless a single size holds them all;
// lists left empty per size still show the totals.
TEST_F(ItemPreviewFrameTest, OrderingDataShowsTotalsUnlessOneSizeHoldsEverything) {
    option("SIZE", true);
    count("SIZE", 10);
    sizeGrid("G2", {"S", "M"}, false, false);
    Item tee = storeItem({.itemId = "TEE", .name = "Tee"});
    tee.sizeGridId = "G2";
    keep(tee);
    struct Case {
        std::vector<double> toOrderQtys;
        std::vector<std::string> sizeCells;
    };
    // The order quantity is 6 in all three cases; only the split over S and M changes. With {4, 0}
    // the M row is left out and no total follows, while {4, 2} gives both sizes and the total.
    const Case cases[] = {
        {{}, {"TOTAL"}},
        {{4, 0}, {"S"}},
        {{4, 2}, {"S", "M", "TOTAL"}},
    };
    for (const Case& c : cases) {
        ItemOrder o(tee.id, tee.itemId, "", "W1");
        o.toOrderQty = 6;
        o.toOrderQtys = c.toOrderQtys;
        std::vector<ItemOrder> lines{o};
        // Each turn saves under the same item id, and the expected cells hold only if the new list
        // takes the place of the previous turn's lines.
        ASSERT_EQ(ItemOrderLDAO::saveListSync(lines, tee.id), "");
        GenControls list;
        // Called directly on an empty list, so neither the tab selection nor the folder kind plays
        // a part and the ordering sheet is the first one sheetOf can find.
        UiGenItemPreview::addItemOrder(list, stored(tee.id));
        const std::shared_ptr<NeskaSheet> sheet = sheetOf(list);
        ASSERT_NE(sheet, nullptr) << c.sizeCells.size();
        std::vector<std::string> sizes;
        for (const SheetRow& row : sheet->data()) sizes.push_back(NeskaSheet::plainText(row.at(0)));
        EXPECT_EQ(sizes, c.sizeCells);
    }
}

}  // namespace item_preview_frame_test
}  // namespace neska
