/*
 * Drives the back-office form for one document row: which fields it shows, how a changed field
 * recalculates the others, how it saves and how it refuses ids that do not fit together. The
 * fixture stores journals, a size grid, items and a document, and registers that document as the
 * one held by the parent form. A test builds the controls, writes a value into one of them, runs
 * that control's validate and reads the row back out of the controls. Writing a value recalculates
 * nothing by itself, so the validate call has to follow each change whose effect is checked.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "base/services/translation_service.h"
#include "logic/services/count.h"
#include "logic/services/use.h"
#include "base/tools/string_tools.h"
#include "support/answer_of.h"
#include "support/doc_fixture.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "support/recording_page_host.h"
#include "screens/ui_gen/doc/ui_gen_doc_row.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_row.h"
#include "screens/ui_gen/gen_list_forms.h"

namespace neska {
namespace doc_row_form_test {

using test::answerOf;
using test::must;

// The back-office row form over a folder with the option "SIZE" on: a pen, a shirt on a grid of
// four sizes priced per size, a scarf on a colour grid; "VF1" prices VAT excluded, "CD" included.
class RowFormTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        ASSERT_EQ(Use::saveSync("SIZE", true), "");
        // The folder gives its rows six size slots.
        ASSERT_EQ(Count::saveSync("SIZE", 6), "");
        journal("VF1", false);
        journal("CD", true);
        SizeGrid grid;
        grid.sizeGridId = "G4";
        grid.sizes = {"S", "M", "L", "XL"};
        // With a price for each size, the size prices can be edited and the row's single unit
        // price becomes read-only.
        grid.isSalePricePerSize = true;
        grid.sysUId = "uid-form-grid";
        ASSERT_EQ(SizeGridLDAO::justSaveSync(grid), "");
        pen = item("PEN", "", "", {});
        // Prices follow the order of the grid's sizes, so S costs 10, M 11, L 12 and XL 13.
        shirt = item("SHIRT", "G4", "", {10, 11, 12, 13});
        scarf = item("SCARF", "", "CG1", {});
        // The marker text SECRETCUSTOMER is what the last test searches for in the log.
        doc = std::make_shared<Doc>(test::storeDoc("VF1", "CI", "SECRETCUSTOMER"));
        // The provider captures the fixture and reads doc when it is called, so TearDown has to
        // unregister it before the fixture goes away.
        DocRowParent::set(DocRowParent::Role::backOffice, [this] { return doc; });
    }
    void TearDown() override {
        DocRowParent::set(DocRowParent::Role::backOffice, nullptr);
        // The slot count saved in SetUp belongs to this folder only, so the cache is dropped with
        // it.
        Count::clearCache();
        test::FolderTest::TearDown();
    }
    static void journal(const std::string& id, bool vatIncluded) {
        Journal j;
        j.journalId = id;
        j.type = "CI";
        j.isVatIncluded = vatIncluded;
        j.warehouseCode = "W1";
        j.sysUId = "uid-form-" + id;
        ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
    }
    static Item item(const std::string& id, const std::string& grid, const std::string& colorGrid,
                     std::vector<double> prices) {
        Item i;
        i.itemId = id;
        i.names = {"Name of " + id};
        i.stockMethod = 1;
        i.sizeGridId = grid;
        i.colorGridId = colorGrid;
        i.salePrice = 5;
        i.salePrices = std::move(prices);
        i.sysUId = "uid-form-item-" + id;
        // A gtest ASSERT returns without a value and compiles only in void functions; this one
        // returns the item, so it uses EXPECT.
        EXPECT_EQ(ItemLDAO::justSaveSync(i), "");
        return i;
    }
    // An objectId of 0 asks for a new row, and args can then give starting values such as the
    // item. With a stored row, args must be left out.
    GenControls form(std::int64_t objectId, std::int64_t parentId, std::optional<GenArgs> args = std::nullopt) {
        GenRequest r;
        r.objectId = objectId;
        r.parentId = parentId;
        r.args = std::move(args);
        r.context = page.ref();
        return answerOf(screen->genFormGetControls(r));
    }
    std::string validate(const GenControls& controls, const std::string& fieldName) {
        GenControlPtr c = Field::getControl(controls, fieldName);
        EXPECT_TRUE(c && c->validate) << fieldName;
        return c && c->validate ? answerOf(c->validate(controls, page.ref())) : std::string("<none>");
    }
    // Takes the item's local id, not its code, and only sets the value; the row follows when the
    // item control is validated.
    static void pick(const GenControls& controls, std::int64_t itemLocalId) {
        Field::getControl(controls, FieldRow::kItem_id)->value = GenValue(itemLocalId);
    }
    static void type(const GenControls& controls, const std::string& fieldName, std::string text) {
        GenControlPtr c = Field::getControl(controls, fieldName);
        ASSERT_TRUE(c) << fieldName;
        c->value = GenValue(std::move(text));
    }
    // False for a hidden control and for an absent one. Where the difference matters, the tests
    // also look the control up.
    static bool shown(const GenControls& controls, const std::string& fieldName) {
        GenControlPtr c = Field::getControl(controls, fieldName);
        return c && c->isVisible;
    }
    // Needs controls that hold a row. The error form has none, so tests that might get it check
    // for the kRow control first.
    DocRow rowIn(const GenControls& controls) { return *screen->rowOf(controls); }

    std::shared_ptr<UiGenDocRow> screen = std::make_shared<UiGenDocRow>(GenListForms::docRow);
    std::shared_ptr<Doc> doc;
    test::RecordingPageHost page;
    Item pen, shirt, scarf;
};

TEST_F(RowFormTest, ANewRowWithoutItemShowsOnlyTheCommonFields) {
    const GenControls controls = form(0, doc->id);
    EXPECT_EQ(screen->lastError, "");
    EXPECT_EQ(screen->parentDoc, doc);
    ASSERT_TRUE(Field::getControl(controls, UiGenDocRow::kRow));
    // The kRow control is present but hidden. Its presence tells a real row form from the error
    // form.
    EXPECT_FALSE(Field::getControl(controls, UiGenDocRow::kRow)->isVisible);
    for (const char* name : {FieldRow::kItem_id, FieldRow::kName, FieldRow::kUnitPrice, FieldRow::kQty,
                             FieldRow::kDiscount, FieldRow::kAmount, "popupDetailBegin"})
        EXPECT_TRUE(shown(controls, name)) << name;
    for (const char* name : {"rowQty#0", "rowUnitPrice#0", FieldRow::kColorId, FieldRow::kBatchSerialNumber})
        EXPECT_FALSE(shown(controls, name)) << name;
    EXPECT_TRUE(Field::getControl(controls, "btnSave"));
    EXPECT_TRUE(Field::getControl(controls, "btnDelete"));
    // The comment is still empty, so the text ends in a colon and blanks; trimming both sides
    // keeps the comparison independent of the trailing space.
    EXPECT_EQ(StringTools::trim(Field::stringGet(controls, "popupDetailBegin")),
              StringTools::trim(TS::l("134^vat") + ": " + FieldRow::vatCodeGet(controls) + " - " + TS::l("135^comment") +
                                ": "));
    // Without its own buttons for the editor that embeds it.
    const GenControls embedded = screen->formGetControls(false, 0, doc->id, std::nullopt, false);
    EXPECT_FALSE(Field::getControl(embedded, "btnSave"));
    // Validating the item without a change changes nothing.
    EXPECT_EQ(validate(controls, FieldRow::kItem_id), "");
}

TEST_F(RowFormTest, ASizedItemShowsItsSizesPricesThemFromThePriceListAndSumsTheQuantity) {
    const GenControls controls = form(0, doc->id);
    pick(controls, shirt.id);
    EXPECT_EQ(validate(controls, FieldRow::kItem_id), "{CMD:UPDATE_CONTROLS}");
    const char* names[] = {"S", "M", "L", "XL"};
    for (int i = 0; i < 4; ++i) {
        const std::string qty = "rowQty#" + std::to_string(i);
        ASSERT_TRUE(shown(controls, qty)) << i;
        // The labels come from the item's grid, in slot order.
        EXPECT_EQ(Field::getControl(controls, qty)->label, names[i]);
        EXPECT_EQ(Field::getControl(controls, qty)->widthPercentage, 60);
        // Prices per size: editable.
        EXPECT_FALSE(Field::getControl(controls, "rowUnitPrice#" + std::to_string(i))->isReadOnly);
    }
    // The total is the sum of the size quantities, so it cannot be typed directly.
    EXPECT_TRUE(Field::getControl(controls, FieldRow::kQty)->isReadOnly);
    EXPECT_FALSE(Field::getControl(controls, FieldRow::kQty)->isButtons);
    EXPECT_TRUE(Field::getControl(controls, FieldRow::kUnitPrice)->isReadOnly);
    EXPECT_EQ(FieldRow::nameGet(controls), "Name of SHIRT");

    // An empty size price takes the price list's price of that size.
    FieldRow::unitPricesSet(controls, 2, 0);
    type(controls, "rowQty#2", "2");
    EXPECT_EQ(validate(controls, "rowQty#2"), "{CMD:UPDATE_CONTROLS}");
    EXPECT_DOUBLE_EQ(FieldRow::unitPricesGet(controls, 2), 12);
    type(controls, "rowQty#0", "1.125");
    EXPECT_EQ(validate(controls, "rowQty#0"), "{CMD:UPDATE_CONTROLS}");
    // The sum covers both sizes entered so far: 1.125 for S plus 2 for L is 3.125.
    EXPECT_DOUBLE_EQ(FieldRow::qtyGet(controls), 3.125);
    EXPECT_DOUBLE_EQ(rowIn(controls).qty, 3.125);
    // The same quantity again: nothing to do.
    EXPECT_EQ(validate(controls, "rowQty#0"), "");
    type(controls, "rowUnitPrice#0", "20");
    EXPECT_EQ(validate(controls, "rowUnitPrice#0"), "{CMD:UPDATE_CONTROLS}");
    // A typed price replaces the 10 that the price list gives for S.
    EXPECT_DOUBLE_EQ(rowIn(controls).unitPrices.at(0), 20);

    // The slots beyond the item's sizes stay hidden; one written all the same is taken without
    // reading past the row's lists, and the row keeps the sizes of its grid.
    EXPECT_FALSE(shown(controls, "rowQty#4"));
    // The folder's six slots give indexes 0 to 5, while the grid fills only 0 to 3. Slots 4 and 5
    // therefore exist as controls without being shown.
    ASSERT_TRUE(Field::getControl(controls, "rowQty#5"));
    type(controls, "rowQty#5", "1");
    EXPECT_EQ(validate(controls, "rowQty#5"), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(rowIn(controls).qtys.size(), 4u);
    // The 1 written into slot 5 belongs to no size, so the total stays at 3.125.
    EXPECT_DOUBLE_EQ(rowIn(controls).qty, 3.125);
}

TEST_F(RowFormTest, ChangingItemsSetsTheQuantityToOneUnlessTheItemHasAColourGrid) {
    const GenControls controls = form(0, doc->id);
    // Entered before an item is chosen, so the reset to 1 below can be told from a default.
    type(controls, FieldRow::kQty, "4");
    EXPECT_EQ(validate(controls, FieldRow::kQty), "{CMD:UPDATE_CONTROLS}");
    pick(controls, pen.id);
    validate(controls, FieldRow::kItem_id);
    // The pen has no colour grid, so picking it turns the 4 into 1 and brings in its sale price of
    // 5.
    EXPECT_DOUBLE_EQ(FieldRow::qtyGet(controls), 1);
    EXPECT_DOUBLE_EQ(FieldRow::unitPriceGet(controls), 5);
    EXPECT_EQ(rowIn(controls).itemId, "PEN");
    // The item has no warehouse here; the code comes from the document's journal VF1.
    EXPECT_EQ(rowIn(controls).warehouseCode, "W1");
    type(controls, FieldRow::kQty, "0.125");
    validate(controls, FieldRow::kQty);
    EXPECT_DOUBLE_EQ(rowIn(controls).qty, 0.125);
    // All three decimals of the quantity survive in the shown text, whereas the amount is shown
    // with two.
    EXPECT_EQ(Field::stringGet(controls, FieldRow::kQty), "0.125");
    pick(controls, scarf.id);
    validate(controls, FieldRow::kItem_id);
    // The scarf has a colour grid, so the quantity entered for the previous item is kept instead
    // of becoming 1.
    EXPECT_DOUBLE_EQ(rowIn(controls).qty, 0.125);
    // Discount and unit price update the amount (prices VAT excluded here).
    type(controls, FieldRow::kUnitPrice, "10");
    validate(controls, FieldRow::kUnitPrice);
    type(controls, FieldRow::kDiscount, "50");
    validate(controls, FieldRow::kDiscount);
    // 0.125 times 10 is 1.25, half of it is 0.625, and rounding to two decimals gives 0.63.
    EXPECT_DOUBLE_EQ(rowIn(controls).amount, 0.63);
    EXPECT_EQ(Field::stringGet(controls, FieldRow::kAmount), Field::numberText(rowIn(controls).amount, 2));
}

TEST_F(RowFormTest, AVatIncludedJournalShowsTheAmountWithVat) {
    auto ticket = std::make_shared<Doc>(test::storeDoc("CD", "CI", "SECRETCUSTOMER"));
    // The held document has to be the one the form is asked for, otherwise the form answers with a
    // mismatch error. The lambda captures the pointer by value and so keeps the ticket alive.
    DocRowParent::set(DocRowParent::Role::backOffice, [ticket] { return ticket; });
    const GenControls controls = form(0, ticket->id, GenArgs{{"item_id", DynValue(pen.id)}});
    ASSERT_TRUE(Field::getControl(controls, UiGenDocRow::kRow)) << screen->lastError;
    const DocRow row = rowIn(controls);
    // An item passed through args is applied while the form is built, including the quantity of 1,
    // without a validate call.
    EXPECT_DOUBLE_EQ(row.qty, 1);
    // The row carries both amounts; a journal with VAT included shows the one with VAT.
    EXPECT_EQ(Field::stringGet(controls, FieldRow::kAmount), Field::numberText(row.amountVatIncluded, 2));
}

TEST_F(RowFormTest, AStoredRowWhoseItemIsGoneKeepsItsCodeUntilAnotherIsPicked) {
    DocRow stored = must(DocRowLDAO::newWithDoc(*doc));
    stored.itemId = "GONE";
    stored.name = "Old item";
    stored.qty = 2;
    // justSaveSync stores the row although no item GONE exists. The save through the form checks
    // the item and refuses it.
    ASSERT_EQ(DocRowLDAO::justSaveSync(stored), "");
    const GenControls controls = form(stored.id, doc->id);
    ASSERT_TRUE(Field::getControl(controls, UiGenDocRow::kRow)) << screen->lastError;
    EXPECT_EQ(rowIn(controls).itemId, "GONE");
    // The missing item does not prevent the form from opening; it is only noted in the log.
    EXPECT_NE(logText().find("item id GONE not found"), std::string::npos);
    // Saved as it stands, the store says why it cannot take it, and the row keeps its code.
    GenRequest r;
    r.objectId = stored.id;
    r.parentId = doc->id;
    // The request holds pointers to the same controls, so the item picked further down is seen by
    // the second save without filling the request again.
    r.controls = controls;
    r.context = page.ref();
    // A save answers with the row's id, or with 0 when it was refused; the reason is then in
    // lastError.
    EXPECT_EQ(answerOf(screen->genFormSave(r)), 0);
    EXPECT_EQ(screen->lastError, "RowLDAO.canSave(): item 'GONE' not found");
    // Read from the store to show that the refused save left the row untouched.
    EXPECT_EQ(must(DocRowLDAO::getSync(stored.id))->itemId, "GONE");
    pick(controls, pen.id);
    validate(controls, FieldRow::kItem_id);
    EXPECT_EQ(rowIn(controls).itemId, "PEN");
    EXPECT_EQ(answerOf(screen->genFormSave(r)), stored.id) << screen->lastError;
    EXPECT_EQ(must(DocRowLDAO::getSync(stored.id))->itemId, "PEN");
}

TEST_F(RowFormTest, EveryIdMismatchIsTheErrorFormWithItsMessage) {
    // Same journal and type as the held document, so only the id tells the two apart.
    auto other = std::make_shared<Doc>(test::storeDoc("VF1", "CI", "SECRETCUSTOMER"));
    DocRow ofOther = must(DocRowLDAO::newWithDoc(*other));
    ASSERT_EQ(DocRowLDAO::justSaveSync(ofOther), "");
    DocRow mine = must(DocRowLDAO::newWithDoc(*doc));
    ASSERT_EQ(DocRowLDAO::justSaveSync(mine), "");
    const std::string head = "ERROR genFormGetControls: ";
    struct Case {
        const char* name;
        std::int64_t objectId;
        std::int64_t parentId;
        std::optional<GenArgs> args;
        // Makes the provider return a null document, as if no parent form were open.
        bool noDoc;
        std::string message;
    };
    // With a parentId of 0 the document is found through the row, which is how another document's
    // row is noticed. An unknown row also takes two paths: without a parentId the message says
    // "Row id", with one it says "om.Row id".
    const std::vector<Case> cases = {
        {"no document held", 0, doc->id, std::nullopt, true, head + "doc of parentForm (UiGenDoc.doc) is null"},
        {"both ids 0", 0, 0, std::nullopt, false, head + "the parentId or the objectId must be provided (not 0)"},
        {"an unknown row", 987654, 0, std::nullopt, false, head + "Row id 987654 not found"},
        {"an unknown document", 0, 987654, std::nullopt, false, head + "Doc id 987654 not found"},
        {"another document's row", ofOther.id, 0, std::nullopt, false,
         head + "doc.id " + std::to_string(doc->id) + " in parent form does not match newDoc.id " +
             std::to_string(other->id) + " from objectId/parentId"},
        {"an id with args", mine.id, doc->id, GenArgs{{"item_id", DynValue(pen.id)}}, false,
         head + "if objectId is not 0, args must be null"},
        {"a row not stored", 987655, doc->id, std::nullopt, false, head + "om.Row id 987655 not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The provider is set again for every case, so the null document of the first one does not
        // reach those after it.
        if (c.noDoc) DocRowParent::set(DocRowParent::Role::backOffice, [] { return std::shared_ptr<Doc>(); });
        else DocRowParent::set(DocRowParent::Role::backOffice, [this] { return doc; });
        const GenControls controls = form(c.objectId, c.parentId, c.args);
        // The error form consists of one control with the message as its label; checking the size
        // first guards the index below.
        ASSERT_EQ(controls.size(), 1u);
        EXPECT_EQ(controls[0]->label, c.message);
        EXPECT_EQ(controls[0]->textStyle->color, 0xFFFF0000u);
        EXPECT_EQ(screen->lastError, c.message);
    }
    // Checked after the loop, so it covers whatever all the failed requests wrote: no log line may
    // contain the document's marker text.
    EXPECT_EQ(logText().find("SECRETCUSTOMER"), std::string::npos);
}

}  // namespace doc_row_form_test
}  // namespace neska
