/*
 * Checks what the item list answers to its callers: cards, search, paging, single card, titles,
 * delete and flags. Each test stores items through the fixture, asks the screen object directly
 * without any widget, and compares the texts of a card column by column, column 0 for code and
 * name, column 1 for icon, label and price. Settings and options are read again at each fetch, so
 * tests change them midway and fetch anew. The delete test also relies on state the screen keeps
 * between calls, which makes its order of calls matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "item_screen_fixture.h"
#include "store/services/sqlite_service.h"

namespace neska {
namespace item_list_test {

using item_screen_fixture::ItemScreenTest;
using test::answerOf;
using test::must;
using Texts = std::vector<std::string>;

class ItemListTest : public ItemScreenTest {
protected:
    void SetUp() override {
        ItemScreenTest::SetUp();
        option("ART_SALE_PRICE", true);
        option("ART_FINAL_PRICE", false);
    }
    // The icon, when there is one, is the first control of the second column. A control without a
    // colour gives 0, which differs from both opaque icon colours; the card must have a second
    // column with at least one control.
    static ArgbColor iconColor(const GenCardPtr& card) {
        const GenControlPtr& c = card->columns[1].controls.front();
        return c->textStyle && c->textStyle->color ? *c->textStyle->color : 0;
    }
};

// Four items are stored and two come back, since hidden and deleted ones are left out. B1 is
// stored before A1 but shown after it: the order is that of the codes.
TEST_F(ItemListTest, WithoutCardSettingsACardShowsCodeNameAndThePriceOfItsKind) {
    storeItem({.itemId = "B1", .name = "Bolt", .salePrice = 12.5, .finalPrice = 15.13});
    storeItem({.itemId = "A1", .name = "Anchor", .salePrice = 0, .finalPrice = 0});
    storeItem({.itemId = "H1", .name = "Hidden", .salePrice = 1, .isHidden = true});
    storeItem({.itemId = "D1", .name = "Deleted", .salePrice = 1, .deleted = true});

    GenCards page = cards();
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(columnTexts(page[0], 0), (Texts{"A1", "Anchor"}));
    // Priced 0: the label and the price stay, empty.
    EXPECT_EQ(columnTexts(page[0], 1), (Texts{"", ""}));
    EXPECT_EQ(columnTexts(page[1], 0), (Texts{"B1", "Bolt"}));
    EXPECT_EQ(columnTexts(page[1], 1), (Texts{"VAT excl.", "12.50"}));
    const GenControlPtr& title = page[1]->columns[0].controls[0];
    EXPECT_EQ(title->textStyle->fontWeight, 700);
    EXPECT_EQ(title->textStyle->fontSize, 16);
    EXPECT_EQ(page[1]->columns[0].controls[1]->textStyle->color, 0xFF898989u);
    EXPECT_EQ(page[1]->columns[1].width, 100);
    EXPECT_EQ(page[1]->columns[1].widthType, WidthType::fixedPixels);
    EXPECT_EQ(page[1]->columns[1].controls[0]->textAlign, GenTextAlign::right);
    EXPECT_EQ(page[1]->backColor, (std::vector<ArgbColor>{0xFFFFFFFF}));
    EXPECT_GT(page[1]->objectId, 0);

    // The final price alone: its price and label.
    option("ART_SALE_PRICE", false);
    option("ART_FINAL_PRICE", true);
    EXPECT_EQ(columnTexts(cards()[1], 1), (Texts{"VAT incl.", "15.13"}));
}

// An item that waits with an error text gets the red icon, one that waits without gets the blue
// one. With nothing waiting the control is missing altogether, so the label moves up to first
// place.
TEST_F(ItemListTest, TheSyncIconIsRedWithAnErrorBlueWithoutAndAbsentWhenNothingWaits) {
    storeItem({.itemId = "E1", .name = "Error", .salePrice = 3, .isToSynchronize = true, .synchronizeError = "refused"});
    storeItem({.itemId = "E2", .name = "Waits", .salePrice = 3, .isToSynchronize = true});
    storeItem({.itemId = "E3", .name = "Done", .salePrice = 3});
    GenCards page = cards();
    ASSERT_EQ(page.size(), 3u);
    EXPECT_EQ(columnTexts(page[0], 1), (Texts{"icon", "VAT excl.", "3.00"}));
    EXPECT_EQ(iconColor(page[0]), 0xFFD32F2Fu);
    // The red icon answers the error when tapped.
    ASSERT_TRUE(page[0]->columns[1].controls[0]->validate);
    // Called with no controls and an empty page reference: the answer comes from the card alone.
    EXPECT_EQ(answerOf(page[0]->columns[1].controls[0]->validate({}, PageRef())), "refused");
    EXPECT_EQ(iconColor(page[1]), 0xFF1967D2u);
    EXPECT_EQ(columnTexts(page[2], 1), (Texts{"VAT excl.", "3.00"}));
}

TEST_F(ItemListTest, TheSearchTextIsSoughtAsItIsAndPagesFollowTheCode) {
    storeItem({.itemId = "X1", .name = "deleted stock"});
    storeItem({.itemId = "X2", .name = "Other", .deleted = true});
    // The codes run from P00 to P24; the leading zero makes their order as text the same as their
    // order as numbers.
    for (int i = 0; i < 25; ++i) storeItem({.itemId = "P" + std::string(i < 10 ? "0" : "") + std::to_string(i), .name = "Part"});

    // "deleted" is a word like any other: deleted items never show.
    GenCards found = cards("deleted");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(columnTexts(found[0], 0)[0], "X1");
    EXPECT_EQ(cards("part", 0).size(), 20u);
    // Of the 25 matches the first page holds P00 to P19, so offset 20 leaves five, beginning with
    // P20. The search in lower case finds "Part".
    GenCards second = cards("part", 20);
    ASSERT_EQ(second.size(), 5u);
    EXPECT_EQ(columnTexts(second[0], 0)[0], "P20");
}

TEST_F(ItemListTest, CardSettingsAreEvaluatedPerItemWithTheSupplierWhenNamed) {
    supplier("S1", "Acme Tools");
    storeItem({.itemId = "C1", .name = "Chisel", .salePrice = 4, .supplier = "S1"});
    storeItem({.itemId = "C2", .name = "Clamp", .salePrice = 5});
    // Names a supplier that has no record, unlike C2, which names none; both must give the same
    // empty part.
    storeItem({.itemId = "C3", .name = "Cutter", .salePrice = 6, .supplier = "GONE"});
    setting("CARD_ITEM_TITLE", "{{I.itemId}} / {{S.name}}");
    // With an empty body setting the second line falls back to the item's name.
    setting("CARD_ITEM_BODY", "");

    GenCards page = cards();
    ASSERT_EQ(page.size(), 3u);
    EXPECT_EQ(columnTexts(page[0], 0), (Texts{"C1 / Acme Tools", "Chisel"}));
    // No supplier, or one that does not exist: its part is empty, the rest stays.
    EXPECT_EQ(columnTexts(page[1], 0), (Texts{"C2 / ", "Clamp"}));
    EXPECT_EQ(columnTexts(page[2], 0), (Texts{"C3 / ", "Cutter"}));

    // The body alone: the title is the code.
    setting("CARD_ITEM_TITLE", "");
    setting("CARD_ITEM_BODY", "{{I.names#0}} ({{I.salePrice}})");
    EXPECT_EQ(columnTexts(cards()[0], 0)[0], "C1");
    // Only the start of the line is compared, which leaves the way the price is written inside a
    // template open.
    EXPECT_NE(columnTexts(cards()[0], 0)[1].find("Chisel ("), std::string::npos);

    // The single card never reads the settings.
    GenRequest r;
    // The body setting is still in force here, yet the single card shows code, name and price as
    // if none were set.
    r.objectId = page[0]->objectId;
    GenCardPtr one = answerOf(screen->genListGetCard(r));
    EXPECT_EQ(columnTexts(one, 0), (Texts{"C1", "Chisel"}));
    EXPECT_EQ(columnTexts(one, 1), (Texts{"VAT excl.", "4.00"}));
}

TEST_F(ItemListTest, TheSingleCardAndTheDropDownOfAMissingItemSayWhy) {
    const Item bolt = storeItem({.itemId = "BOLT", .name = "Bolt"});
    GenRequest r;
    r.objectId = 7777;
    GenCardPtr missing = answerOf(screen->genListGetCard(r));
    // Object id 0 marks a card that stands for no item; its only text is the reason, in red.
    EXPECT_EQ(missing->objectId, 0);
    EXPECT_EQ(columnTexts(missing, 0), (Texts{"Item.genListGetCard: item id 7777 not found"}));
    EXPECT_EQ(missing->columns[0].controls[0]->textStyle->color, 0xFFFF0000u);

    EXPECT_EQ(answerOf(screen->genGetDropdownDisplay(r)), "item 7777");
    r.objectId = 0;
    // Id 0 means nothing chosen and gives an empty text, while an unknown id such as 7777 is
    // named, so the two can be told apart.
    EXPECT_EQ(answerOf(screen->genGetDropdownDisplay(r)), "");
    r.objectId = bolt.id;
    EXPECT_EQ(answerOf(screen->genGetDropdownDisplay(r)), "BOLT");
    EXPECT_EQ(answerOf(screen->genGetSearchCode(r)), "BOLT");
    EXPECT_EQ(answerOf(screen->genListGetTitle(r)), "items");
}

TEST_F(ItemListTest, AReadThatCannotRunAnswersARedErrorCard) {
    storeItem({.itemId = "Z1", .name = "Zinc"});
    // Makes the following read fail. The failure comes back as one card with a message, so it
    // cannot be taken for an empty list.
    closeStore();
    GenCards page = cards();
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0]->objectId, 0);
    ASSERT_EQ(page[0]->columns[0].controls.size(), 1u);
    EXPECT_FALSE(page[0]->columns[0].controls[0]->label.empty());
    EXPECT_EQ(page[0]->columns[0].controls[0]->textStyle->color, 0xFFFF0000u);
}

// Delete answers the item's id when it worked and 0 when it did not, with the reason in lastError,
// which a later success empties. Whether a press deletes or undeletes depends on how the form was
// last fetched, not on the stored flag alone: without a fetch of the deleted item's form, a second
// press leaves it deleted.
TEST_F(ItemListTest, DeleteDeletesOnceAndOnlyTheFormOfTheDeletedItemBringsItBack) {
    const Item bolt = storeItem({.itemId = "BOLT", .name = "Bolt"});
    GenRequest r;
    r.objectId = 7;
    EXPECT_EQ(answerOf(screen->genFormDelete(r)), 0);
    EXPECT_EQ(screen->lastError, "ERROR genDelete: the item id 7 does not exist");

    r.objectId = bolt.id;
    EXPECT_EQ(answerOf(screen->genFormDelete(r)), bolt.id);
    EXPECT_EQ(screen->lastError, "");
    EXPECT_TRUE(stored(bolt.id).deleted);
    EXPECT_TRUE(cards().empty());
    // A stale card deleted again: it stays deleted.
    EXPECT_EQ(answerOf(screen->genFormDelete(r)), bolt.id);
    EXPECT_TRUE(stored(bolt.id).deleted);

    // Its form shows it deleted: that form's delete undeletes it.
    GenRequest form;
    form.objectId = bolt.id;
    // This fetch is what turns the next delete into an undelete; the request sent afterwards is
    // the same one as before.
    EXPECT_FALSE(answerOf(screen->genFormGetControls(form)).empty());
    EXPECT_EQ(answerOf(screen->genFormDelete(r)), bolt.id);
    EXPECT_FALSE(stored(bolt.id).deleted);
    // The same undelete pressed again changes nothing.
    EXPECT_EQ(answerOf(screen->genFormDelete(r)), bolt.id);
    EXPECT_FALSE(stored(bolt.id).deleted);
}

TEST_F(ItemListTest, TheScreenIsRegisteredWithItsFlags) {
    const GenProperty p = screen->genGetProperty();
    EXPECT_TRUE(p.listSearch);
    EXPECT_TRUE(p.listPreview);
    EXPECT_TRUE(p.listAdd);
    EXPECT_TRUE(p.listForm);
    EXPECT_TRUE(p.formDelete);
    EXPECT_TRUE(p.formSave);
    EXPECT_EQ(p.listMaxWidth, 1000);
    EXPECT_EQ(screen->tableName, "Item");
    EXPECT_EQ(screen->recordClassName(), "Item");
}

}  // namespace item_list_test
}  // namespace neska
