/*
 * Drives the document-row screen against a store in a test folder, in its back-office and its
 * point-of-sale form: titles, cards, paging, the editor, saving and deleting. The fixture stores
 * journals and items; a test then adds documents, wraps ids in a GenRequest, hands it to the form
 * and unwraps the reply with answerOf. A test that opens the editor for a new row must first
 * register a holder with DocRowParent, since the row takes its document from there. Values typed
 * into the returned controls go back through save(), which gives the row id, or 0 with the reason
 * in lastError. The holders are shared between tests, so tear-down empties them.
 */
#include "screens/ui_gen/doc/ui_gen_doc_row.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "logic/services/use.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_row.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/register/register_gen_list_form.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_codes/currency_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/services/sqlite_service.h"
#include "support/answer_of.h"
#include "support/doc_fixture.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "support/recording_page_host.h"

namespace neska {
namespace doc_row_screen_test {

using test::answerOf;
using test::must;

// A sales journal with prices VAT excluded ("VF1"), a ticket journal with prices VAT included
// ("CD"), a plain item and a shirt on a grid of four sizes; the option "SIZE" on.
class UiGenDocRowTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        // Sizes depend on this option, so it is switched on before the grid and the shirt are
        // stored.
        ASSERT_EQ(Use::saveSync("SIZE", true), "");
        storeJournal("VF1", false);
        storeJournal("CD", true);
        SizeGrid grid;
        grid.sizeGridId = "G4";
        // The order here fixes the positions in a row's qtys. A quantity of 2 for "XL" is stored
        // as {0, 0, 0, 2}, while indexOfSize counts from one and becomes 4.
        grid.sizes = {"S", "M", "L", "XL"};
        grid.sysUId = "uid-grid-G4";
        ASSERT_EQ(SizeGridLDAO::justSaveSync(grid), "");
        // An empty grid id makes this the item without sizes, whose editor has a single quantity
        // field.
        pen = storeItem("PEN", "");
        shirt = storeItem("SHIRT", "G4");
    }
    void TearDown() override {
        // The holders registered by the tests are lambdas that own a document. They are emptied
        // before the folder goes, so that a later test cannot be handed a document of a store that
        // no longer exists.
        DocRowParent::set(DocRowParent::Role::backOffice, nullptr);
        DocRowParent::set(DocRowParent::Role::pos, nullptr);
        test::FolderTest::TearDown();
    }

    static void storeJournal(const std::string& id, bool vatIncluded) {
        Journal j;
        j.journalId = id;
        j.type = "CI";
        // This flag decides which amount the cards show: the one without VAT for "VF1", the one
        // with VAT for "CD".
        j.isVatIncluded = vatIncluded;
        j.warehouseCode = "W1";
        j.sysUId = "uid-jnl-" + id;
        ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
    }
    static Item storeItem(const std::string& itemId, const std::string& gridId) {
        Item item;
        item.itemId = itemId;
        item.names = {"Name of " + itemId};
        item.stockMethod = 1;
        item.sizeGridId = gridId;
        item.sysUId = "uid-item-" + itemId;
        // EXPECT is used because ASSERT needs a function returning void. The item is returned
        // after the save, as the tests pass its id to the editor.
        EXPECT_EQ(ItemLDAO::justSaveSync(item), "");
        return item;
    }
    // A stored document whose customer has a name that must never reach the log.
    static std::shared_ptr<Doc> storeDoc(const std::string& journalId, int64_t number, std::string currency = "") {
        // The shared helper creates the document; number and currency are then set and written by
        // a second save. With number 0 a ticket is titled by its id, as in "CD - #12", and an
        // empty currency makes the cards fall back on the company's.
        Doc doc = test::storeDoc(journalId, "CI", "SECRETCUSTOMER");
        doc.number = number;
        doc.currencyCode = std::move(currency);
        EXPECT_EQ(DocLDAO::justSaveSync(doc), "");
        return std::make_shared<Doc>(doc);
    }
    // A row stored as it is: the cards show stored fields.
    static DocRow storeRow(const Doc& doc, const std::string& name, double qty = 1) {
        DocRow row = must(DocRowLDAO::newWithDoc(doc));
        row.name = name;
        row.qty = qty;
        row.unitPrice = 10;
        row.vatCode = "21";
        row.vatPc = 21;
        // The amounts are filled in by hand and not calculated by the form: a qty of 2 gives 20
        // without VAT and 24.2 with it.
        row.amount = 10 * qty;
        row.amountVatIncluded = 12.1 * qty;
        EXPECT_EQ(DocRowLDAO::justSaveSync(row), "");
        return row;
    }
    static std::vector<std::string> storedNames(const Doc& doc) {
        std::vector<std::string> names;
        // Reads from the store again and not from the held document, so a test sees what was
        // really written. A deleted row is missing from this list.
        for (const DocRow& row : must(DocRowLDAO::getListOfDocSync(doc))) names.push_back(row.name);
        return names;
    }

    std::shared_ptr<UiGenDocRow> screen(const std::string& name = GenListForms::docRow) {
        // A new form for each call. lastError and isPos belong to one form, so a test that checks
        // them after a save has to keep the form it saved with.
        return std::make_shared<UiGenDocRow>(name);
    }
    GenRequest request(int64_t objectId = 0, int64_t parentId = 0) {
        GenRequest r;
        // An objectId of 0 stands for a row that does not exist yet, and a parentId of 0 for a
        // document that is not named.
        r.objectId = objectId;
        r.parentId = parentId;
        r.context = page.ref();
        return r;
    }
    // The editor of a new row of the document for the item (local id).
    GenControls editor(UiGenDocRow& form, int64_t itemLocalId) {
        // A new row names its document: the one its holder holds.
        const std::shared_ptr<Doc> held = DocRowParent::get(form.tableName == GenListForms::docRowPos
                                                                ? DocRowParent::Role::pos
                                                                : DocRowParent::Role::backOffice);
        // Without a holder the parent id is 0, the same as a request that names no document.
        GenRequest r = request(0, held ? held->id : 0);
        // The item is passed by its local id, not by its code: pen.id and not "PEN".
        r.args = GenArgs{{"item_id", DynValue(itemLocalId)}};
        return answerOf(form.genFormGetControls(r));
    }
    // What the user types into a field.
    static void type(const GenControls& controls, const std::string& fieldName, std::string text) {
        GenControlPtr c = Field::getControl(controls, fieldName);
        ASSERT_TRUE(c) << fieldName;
        // The list is const but its controls are shared pointers, so this changes the very control
        // that a later save reads. A copied list shares its controls too, and typing into the copy
        // also changes the original.
        c->value = GenValue(std::move(text));
    }
    // Sends the controls back as the page would. With objectId 0 a row is added, otherwise the row
    // with that id is updated; a refusal gives 0 and leaves its text in the form's lastError.
    int64_t save(UiGenDocRow& form, const GenControls& controls, int64_t objectId = 0, int64_t parentId = 0) {
        GenRequest r = request(objectId, parentId);
        r.controls = controls;
        return answerOf(form.genFormSave(r));
    }

    // Stands in for the page that shows the form; request() passes its reference as the context.
    test::RecordingPageHost page;
    Item pen;
    Item shirt;
};

// The texts of a card column, top to bottom.
std::vector<std::string> textsOf(const GenCardPtr& card, size_t column) {
    std::vector<std::string> texts;
    // at() throws when the column does not exist, so a card with too few columns fails the test
    // instead of reading past the end.
    for (const GenControlPtr& c : card->columns.at(column).controls) texts.push_back(c->label);
    return texts;
}

std::string errorOf(const GenCardPtr& card) {
    // An error card has a fixed shape: no object id, and a single text in the error colour in its
    // first column. The text is returned so that the caller can compare it.
    EXPECT_EQ(card->objectId, 0);
    const GenControls& c = card->columns.at(0).controls;
    EXPECT_EQ(c.size(), 1u);
    EXPECT_EQ(c.at(0)->textStyle->color, 0xFFFF0000u);
    return c.at(0)->label;
}

TEST_F(UiGenDocRowTest, TitlesNameTheRowAndItsDocument) {
    std::shared_ptr<Doc> invoice = storeDoc("VF1", 57);
    std::shared_ptr<Doc> ticket = storeDoc("CD", 0);
    const DocRow first = storeRow(*invoice, "first");
    auto rows = screen();
    auto pos = screen(GenListForms::docRowPos);
    // The ticket has number 0, so its label shows the local id after a "#" instead of a number.
    const std::string ticketLabel = "CD - #" + std::to_string(ticket->id);
    struct Case {
        std::shared_ptr<UiGenDocRow> form;
        bool isList;
        int64_t objectId;
        int64_t parentId;
        std::string title;
    };
    const std::vector<Case> cases = {
        {rows, true, 0, 0, "document rows"},
        {rows, true, 0, invoice->id, "document rows VF1 - 57"},
        {rows, true, 0, 987654, "document rows ??"},
        {rows, false, first.id, 0, "modify row 1 of VF1 - 57"},
        {rows, false, first.id, ticket->id, "modify row 1 of VF1 - 57"},
        {pos, false, 0, ticket->id, "add row to " + ticketLabel},
        {rows, false, 0, 0, "add row to document"},
        {pos, false, 0, 0, "add row to ticket"},
        {rows, false, 987654, invoice->id, "modify row of VF1 - 57"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        GenRequest r = request(c.objectId, c.parentId);
        EXPECT_EQ(answerOf(c.isList ? c.form->genListGetTitle(r) : c.form->genFormGetTitle(r)), c.title);
    }
    EXPECT_EQ(UiGenDocRow::of(0), "");
}

TEST_F(UiGenDocRowTest, BothNamesAreRegisteredAsRowScreensOfTheirOwn) {
    RegisterGenListForm::afterLogin();
    // The cast gives null when nothing, or a form of another type, is registered under the name,
    // which the assertion below catches.
    auto rows = std::dynamic_pointer_cast<UiGenDocRow>(GenListForm::getRegistered(GenListForms::docRow));
    auto pos = std::dynamic_pointer_cast<UiGenDocRow>(GenListForm::getRegistered(GenListForms::docRowPos));
    ASSERT_TRUE(rows && pos);
    // The two names must lead to two objects: a form carries its own tableName, and the
    // point-of-sale behaviour hangs on that name.
    EXPECT_NE(rows, pos);
    EXPECT_EQ(rows->tableName, "DocRow");
    EXPECT_EQ(pos->tableName, "DocRowPos");
    EXPECT_EQ(rows->genGetProperty(), GenProperty{});
    // The registry outlives the test, so it is emptied here to keep these forms out of the tests
    // that follow.
    GenListForm::clearRegisteredAll();
}

TEST_F(UiGenDocRowTest, CardsShowPricesAsTheJournalKeepsThem) {
    std::shared_ptr<Doc> excluded = storeDoc("VF1", 1, "EUR");
    std::shared_ptr<Doc> included = storeDoc("CD", 2, "EUR");
    struct Case {
        std::shared_ptr<Doc> doc;
        double vatPc;
        std::string vatCode;
        double discount;
        std::string comment;
        std::vector<std::string> middle;
        std::vector<std::string> right;
    };
    // The amount and the "excl." or "incl." text follow the document's journal, so the same row
    // shows 25 for "VF1" and 30.25 for "CD". A rate of 0 gives "Vat: 0" instead of a percentage. A
    // discount is added behind the unit price, and a comment takes a line of its own.
    const std::vector<Case> cases = {
        {excluded, 21, "21", 0, "", {"SHIRT M ", "Shirt\n12.50€"}, {"25 €", "21% excl."}},
        {included, 21, "21", 0, "", {"SHIRT M ", "Shirt\n12.50€"}, {"30.25 €", "21% incl."}},
        {included, 0, "0", 5, "gift", {"SHIRT M ", "Shirt\n12.50€ -5.00%\ngift"}, {"30.25 €", "Vat: 0"}},
        {excluded, 6, "6", 0, "", {"SHIRT M ", "Shirt\n12.50€"}, {"25 €", "6% excl."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right.at(1));
        DocRow row = must(DocRowLDAO::newWithDoc(*c.doc));
        row.itemId = "SHIRT";
        row.size = "M";
        row.name = "Shirt";
        row.qty = 2.5;
        row.qtys = {0, 2.5, 0, 0};
        row.unitPrice = 12.5;
        row.discountPc = c.discount;
        row.comment = c.comment;
        row.vatCode = c.vatCode;
        row.vatPc = c.vatPc;
        // Deliberately not the product of the row: 2.5 times 12.50 would be 31.25. A card showing
        // 25 therefore proves that the stored amount is shown and nothing is recalculated.
        row.amount = 25;
        row.amountVatIncluded = 30.25;
        ASSERT_EQ(DocRowLDAO::justSaveSync(row), "");
        GenRequest r = request(row.id);
        const GenCardPtr card = answerOf(screen()->genListGetCard(r));
        EXPECT_EQ(card->objectId, row.id);
        // The card's index is the row's place in the document, not its place in a page of the
        // list.
        EXPECT_EQ(card->index, row.rowOrder);
        ASSERT_EQ(card->columns.size(), 3u);
        EXPECT_EQ(card->columns[0].width, 60);
        EXPECT_EQ(card->columns[0].widthType, WidthType::fixedPixels);
        EXPECT_EQ(card->columns[2].width, 130);
        EXPECT_EQ(card->columns[2].widthType, WidthType::fixedPixels);
        EXPECT_EQ(textsOf(card, 0), std::vector<std::string>{"2.5"});
        EXPECT_EQ(textsOf(card, 1), c.middle);
        EXPECT_EQ(textsOf(card, 2), c.right);
        EXPECT_EQ(card->columns[2].controls[0]->textAlign, GenTextAlign::right);
    }
}

TEST_F(UiGenDocRowTest, TheCardCarriesTheDocumentCurrencyOrElseTheCompanys) {
    struct Case {
        std::string company;
        std::string document;
        std::string symbol;
    };
    // The document's own currency wins over the company's, so EUR with USD shows "$". Without one
    // the company's is taken, and CHF is shown by its code.
    const std::vector<Case> cases = {
        {"EUR", "USD", "$"},
        {"GBP", "", "\xC2\xA3"},
        {"EUR", "", "\xE2\x82\xAC"},
        {"EUR", "CHF", "CHF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.company + "/" + c.document);
        setSetting("COMPANY_CURRID", DynValue(c.company), true);
        // Currencies are cached, so the cache is emptied after the setting changes; otherwise a
        // case could still show the company currency of the one before it.
        CurrencyLDAO::clearCache();
        std::shared_ptr<Doc> doc = storeDoc("VF1", 3, c.document);
        const DocRow row = storeRow(*doc, "priced", 2);
        // No document is passed along, so the card has to find it through the row's doc_id.
        const GenCardPtr card = UiGenDocRowCard::getGenCard(row, nullptr);
        EXPECT_EQ(textsOf(card, 1).at(1), "priced\n10.00" + c.symbol);
        EXPECT_EQ(textsOf(card, 2).at(0), "20 " + c.symbol);
    }
}

TEST_F(UiGenDocRowTest, AMissingRowOrDocumentIsAnErrorCard) {
    EXPECT_EQ(errorOf(answerOf(screen()->genListGetCard(request(987654)))),
              "DocRow.genListGetCard: row id 987654 not found");
    // This row is never stored. It only needs a doc_id that leads nowhere, which makes the card's
    // own lookup fail.
    DocRow orphan;
    orphan.doc_id = 424242;
    EXPECT_EQ(errorOf(UiGenDocRowCard::getGenCard(orphan, nullptr)), "UiGenDocRowCard.getGenCard: doc id 424242 not found");
    const GenCards cards = answerOf(screen()->genListGetCards(request()));
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(errorOf(cards[0]), "UiGenRow.genListGetCards requires parentId != 0");
    // A parent id of 0 is a wrong request and gives an error card, but an unknown parent is merely
    // a document without rows and gives an empty list.
    EXPECT_TRUE(answerOf(screen()->genListGetCards(request(0, 987654))).empty());
}

TEST_F(UiGenDocRowTest, TheListPagesTheRowsThatAreNotDeletedByOffsetAndCount) {
    std::shared_ptr<Doc> doc = storeDoc("VF1", 4);
    for (const char* name : {"one", "two", "gone", "three", "four"}) {
        DocRow row = storeRow(*doc, name);
        if (std::string(name) != "gone") continue;
        // The row stays in the store with a mark on it, in the middle of the list, where a wrong
        // count would show.
        row.deleted = true;
        ASSERT_EQ(DocRowLDAO::justSaveSync(row), "");
    }
    struct Case {
        int offset;
        int count;
        std::vector<std::string> names;
    };
    // Offsets count the rows left after "gone" is skipped: offset 2 starts at "three", whereas
    // counting the deleted row would start at "gone". A count of 0 means no limit, and offset 4,
    // just past the last row, gives an empty page.
    const std::vector<Case> cases = {
        {0, 2, {"one", "two"}},
        {2, 2, {"three", "four"}},
        {3, 2, {"four"}},
        {1, 0, {"two", "three", "four"}},
        {4, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.count));
        GenRequest r = request(0, doc->id);
        r.offset = c.offset;
        r.count = c.count;
        std::vector<std::string> names;
        for (const GenCardPtr& card : answerOf(screen()->genListGetCards(r))) {
            const std::string details = textsOf(card, 1).at(1);
            // The second text of the middle column starts with the name and goes on with the price
            // on the next line, so "one\n10.00€" is cut to "one".
            names.push_back(details.substr(0, details.find('\n')));
        }
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(UiGenDocRowTest, APlainRowIsSavedWithItsAmountsAndTheHeldDocumentFollows) {
    std::shared_ptr<Doc> doc = storeDoc("VF1", 5);
    // The lambda hands out the same object that the test holds, so changes made to the held
    // document by a save can be seen through doc.
    DocRowParent::set(DocRowParent::Role::backOffice, [doc] { return doc; });
    auto form = screen();
    GenControls controls = editor(*form, pen.id);
    // The pen has no size grid, so its editor must not offer a quantity per size.
    ASSERT_FALSE(Field::getControl(controls, "rowQty#0"));
    // The spaces around the name are there to be trimmed by the save; "Blue pen" is what must be
    // stored.
    type(controls, FieldRow::kName, "  Blue pen  ");
    type(controls, FieldRow::kQty, "3");
    type(controls, FieldRow::kUnitPrice, "10");
    FieldRow::vatCodeSet(controls, "21");
    const int64_t id = save(*form, controls, 0, doc->id);
    ASSERT_GT(id, 0) << form->lastError;
    EXPECT_EQ(form->lastError, "");
    std::optional<DocRow> stored = must(DocRowLDAO::getSync(id));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->itemId, "PEN");
    EXPECT_EQ(stored->name, "Blue pen");
    EXPECT_EQ(stored->qty, 3);
    EXPECT_EQ(stored->vatPc, 21);
    EXPECT_DOUBLE_EQ(stored->amount, 30);
    // Nobody typed a warehouse: it comes from the journal of the document.
    EXPECT_EQ(stored->warehouseCode, "W1");
    // The save must leave the held document with the same total as the stored one, or the document
    // screen would go on showing the old sum. Prices exclude VAT here, so the sum exceeds the
    // row's 30: with 21% added, 30 becomes 36.30.
    EXPECT_DOUBLE_EQ(doc->amountToPay, must(DocLDAO::getSync(doc->id))->amountToPay);
    EXPECT_GT(doc->amountToPay, 30);

    // The same editor saved again updates its row.
    type(controls, FieldRow::kQty, "4");
    // The same id comes back and the document still has a single row, so the second save changed
    // the row and did not add one.
    EXPECT_EQ(save(*form, controls, id, doc->id), id);
    EXPECT_EQ(must(DocRowLDAO::getSync(id))->qty, 4);
    EXPECT_EQ(storedNames(*doc), std::vector<std::string>{"Blue pen"});
}

TEST_F(UiGenDocRowTest, ABackOfficeSizedRowKeepsEverySizeAndQtyIsTheirSum) {
    std::shared_ptr<Doc> doc = storeDoc("VF1", 6);
    DocRowParent::set(DocRowParent::Role::backOffice, [doc] { return doc; });
    auto form = screen();
    GenControls controls = editor(*form, shirt.id);
    const char* sizes[] = {"S", "M", "L", "XL"};
    for (int i = 0; i < 4; ++i) {
        GenControlPtr c = Field::getControl(controls, "rowQty#" + std::to_string(i));
        ASSERT_TRUE(c) << i;
        EXPECT_EQ(c->label, sizes[i]);
        // The sizes S to XL get the quantities 1, 2, 3 and 4. The total is never typed: the save
        // has to add them up to 10, which at a price of 5 gives an amount of 50.
        c->value = GenValue(std::to_string(i + 1));
    }
    EXPECT_FALSE(Field::getControl(controls, "rowQty#4"));
    FieldRow::vatCodeSet(controls, "21");
    type(controls, FieldRow::kUnitPrice, "5");
    // No parent id is passed. The save then relies on the held document alone, as the check on a
    // differing parent applies to an id other than 0.
    const int64_t id = save(*form, controls);
    ASSERT_GT(id, 0) << form->lastError;
    std::optional<DocRow> stored = must(DocRowLDAO::getSync(id));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->qtys, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(stored->qty, 10);
    EXPECT_DOUBLE_EQ(stored->amount, 50);

    // The stored row edited again in a form without the item choice keeps its item and sizes.
    GenControls again = answerOf(form->genFormGetControls(request(id, doc->id)));
    ASSERT_EQ(Field::getControl(again, "rowQty#3")->value, GenValue(Field::numberText(4, FieldRow::qtyDecimals(3))));
    // Without this control the save can't read the item from the form and must keep the one of the
    // stored row, along with its grid. The new quantities 1, 2, 3 and 5 then add up to 11.
    Field::removeControl(again, FieldRow::kItem_id);
    type(again, "rowQty#3", "5");
    ASSERT_EQ(save(*form, again, id, doc->id), id) << form->lastError;
    stored = must(DocRowLDAO::getSync(id));
    EXPECT_EQ(stored->itemId, "SHIRT");
    EXPECT_EQ(stored->qtys, (std::vector<double>{1, 2, 3, 5}));
    EXPECT_EQ(stored->qty, 11);
}

TEST_F(UiGenDocRowTest, APointOfSaleRowBooksItsSizeOrIsRefused) {
    std::shared_ptr<Doc> ticket = storeDoc("CD", 0);
    DocRowParent::set(DocRowParent::Role::pos, [ticket] { return ticket; });
    struct Case {
        std::string size;
        std::string error;
        std::vector<double> qtys;
        int64_t indexOfSize;
    };
    // At the point of sale one size is chosen and one quantity typed, and the save puts that
    // quantity at the place of the size in the grid. An unknown or empty size is refused for an
    // item that has a grid.
    const std::vector<Case> cases = {
        {"XL", "", {0, 0, 0, 2}, 4},
        {"S", "", {2, 0, 0, 0}, 1},
        {"XXL", "ERROR: Item 'SHIRT' does not have the size 'XXL'", {}, 0},
        {"", "ERROR: Item 'SHIRT' requires a size", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Counted again for each case, because the accepted cases leave their rows on the same
        // ticket.
        const int64_t before = must(DocRowLDAO::countSync(*ticket));
        auto form = screen(GenListForms::docRowPos);
        GenControls controls = editor(*form, shirt.id);
        EXPECT_TRUE(form->isPos);
        ASSERT_TRUE(Field::getControl(controls, UiGenDocRow::kSizeId));
        // The size choice takes the place of the quantity per size that the back-office editor
        // shows.
        EXPECT_FALSE(Field::getControl(controls, "rowQty#0"));
        Field::getControl(controls, UiGenDocRow::kSizeId)->value = GenValue(c.size);
        type(controls, FieldRow::kQty, "2");
        FieldRow::vatCodeSet(controls, "21");
        const int64_t id = save(*form, controls);
        EXPECT_EQ(form->lastError, c.error);
        if (!c.error.empty()) {
            EXPECT_EQ(id, 0);
            // The count shows that a refused size leaves no half-filled row behind.
            EXPECT_EQ(must(DocRowLDAO::countSync(*ticket)), before);
            continue;
        }
        std::optional<DocRow> stored = must(DocRowLDAO::getSync(id));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->size, c.size);
        EXPECT_EQ(stored->indexOfSize, c.indexOfSize);
        EXPECT_EQ(stored->qtys, c.qtys);
        EXPECT_EQ(stored->qty, 2);
    }
}

TEST_F(UiGenDocRowTest, ARefusedSaveWritesNothingAndLogsIdsOnly) {
    std::shared_ptr<Doc> doc = storeDoc("VF1", 7);
    std::shared_ptr<Doc> other = storeDoc("VF1", 8);
    DocRowParent::set(DocRowParent::Role::backOffice, [doc] { return doc; });
    auto form = screen();
    GenControls good = editor(*form, pen.id);
    type(good, FieldRow::kName, "Unsaved pen");
    // A fresh editor and not a copy of the good one: copies share their controls, so spoiling a
    // value here would spoil it there as well.
    GenControls notHeld = editor(*form, pen.id);
    // This control carries the row itself between editor and save. A text in its place must be
    // refused, not taken for a row.
    Field::getControl(notHeld, UiGenDocRow::kRow)->value = GenValue(std::string("DocRow:somewhere"));
    GenControls noRow = good;
    // Removing a control changes this list alone, so a copy of the good list is enough here.
    Field::removeControl(noRow, UiGenDocRow::kRow);
    GenControls ghostItem = editor(*form, pen.id);
    Field::getControl(ghostItem, FieldRow::kItem_id)->value = GenValue(int64_t{987654});
    struct Case {
        const GenControls* controls;
        int64_t objectId;
        int64_t parentId;
        std::string error;
    };
    // One case for each check: the row control is missing, it holds something other than a row,
    // the parent is not the held document, and the item does not exist.
    const std::vector<Case> cases = {
        {&noRow, 0, 0, "ERROR: controlRow with fieldName == 'row' not found"},
        {&notHeld, 0, 0, "ERROR: controlRow.value is not of type DocRow"},
        {&good, 0, other->id,
         "ERROR: UiGenRowSave.genFormSave - parentId " + std::to_string(other->id) + " does not match doc.id " +
             std::to_string(doc->id)},
        {&ghostItem, 0, 0, "Item id 987654 not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(save(*form, *c.controls, c.objectId, c.parentId), 0);
        EXPECT_EQ(form->lastError, c.error);
    }
    // The editor of a stored row saved under another row's id.
    const DocRow stored = storeRow(*other, "stored");
    // The stored row belongs to the other document, so that one has to be held now; otherwise the
    // save could be refused for its document before the row ids are compared.
    DocRowParent::set(DocRowParent::Role::backOffice, [other] { return other; });
    GenControls existing = answerOf(form->genFormGetControls(request(stored.id, other->id)));
    EXPECT_EQ(save(*form, existing, stored.id + 1, other->id), 0);
    EXPECT_EQ(form->lastError, "ERROR: UiGenRowSave.genFormSave - objectId " + std::to_string(stored.id + 1) +
                                   " does not match row.id " + std::to_string(stored.id));
    EXPECT_TRUE(storedNames(*doc).empty());
    const std::string log = logText();
    // Finding the refusal first proves that the log is written and read, without which the two
    // absences below would say nothing.
    EXPECT_NE(log.find("controlRow with fieldName"), std::string::npos);
    EXPECT_EQ(log.find("Name SECRETCUSTOMER"), std::string::npos);
    EXPECT_EQ(log.find("Unsaved pen"), std::string::npos);
}

TEST_F(UiGenDocRowTest, DeletingARowRenumbersTheOthers) {
    std::shared_ptr<Doc> doc = storeDoc("VF1", 9);
    const DocRow one = storeRow(*doc, "one");
    const DocRow two = storeRow(*doc, "two");
    const DocRow three = storeRow(*doc, "three");
    DocRowParent::set(DocRowParent::Role::backOffice, [doc] { return doc; });
    auto form = screen();
    // The request carries the row's id alone, and the rows behind it must move up: "three" goes
    // from place 3 to place 2.
    EXPECT_EQ(answerOf(form->genFormDelete(request(two.id))), two.id);
    EXPECT_EQ(form->lastError, "");
    EXPECT_EQ(storedNames(*doc), (std::vector<std::string>{"one", "three"}));
    EXPECT_EQ(must(DocRowLDAO::getSync(three.id))->rowOrder, 2);

    struct Case {
        int64_t objectId;
        std::string error;
    };
    const std::vector<Case> cases = {
        {0, "requires objectId != 0"},
        {987654, "Row id 987654 not found"},
        // Deleted already: its old place is another row's now.
        {two.id, "Row id " + std::to_string(two.id) + " not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(answerOf(form->genFormDelete(request(c.objectId))), 0);
        EXPECT_EQ(form->lastError, c.error);
        // The log line puts the name of the failing step before the text, while lastError holds
        // the bare text.
        EXPECT_NE(logText().find("ERROR: UiGenRowDelete _genFormDelete " + c.error), std::string::npos);
    }
    EXPECT_EQ(storedNames(*doc), (std::vector<std::string>{"one", "three"}));

    // The only row of a document.
    std::shared_ptr<Doc> single = storeDoc("VF1", 10);
    const DocRow only = storeRow(*single, "only");
    // This document is not the one held, so the delete has to work from the row's own document.
    EXPECT_EQ(answerOf(form->genFormDelete(request(only.id))), only.id);
    EXPECT_TRUE(storedNames(*single).empty());
    (void)one;
}

TEST_F(UiGenDocRowTest, AStoreThatFailsGivesTextsNeverExceptions) {
    std::shared_ptr<Doc> doc = storeDoc("VF1", 11);
    const DocRow row = storeRow(*doc, "kept");
    DocRowParent::set(DocRowParent::Role::backOffice, [doc] { return doc; });
    auto form = screen();
    GenControls controls = editor(*form, pen.id);
    // Closed only after the editor has been built, so that the save below gets complete controls
    // and fails on the store, not on a missing field.
    closeStore();
    const GenCards cards = answerOf(form->genListGetCards(request(0, doc->id)));
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_FALSE(errorOf(cards[0]).empty());
    EXPECT_FALSE(errorOf(answerOf(form->genListGetCard(request(row.id)))).empty());
    // A title has no room for an error, so a document that can't be read looks the same as an
    // unknown one.
    EXPECT_EQ(answerOf(form->genListGetTitle(request(0, doc->id))), "document rows ??");
    EXPECT_EQ(save(*form, controls), 0);
    EXPECT_FALSE(form->lastError.empty());
    EXPECT_EQ(answerOf(form->genFormDelete(request(row.id))), 0);
    EXPECT_FALSE(form->lastError.empty());
    // The holder itself throws here. The form must treat that as having no document and answer
    // with a single control that holds the error text.
    DocRowParent::set(DocRowParent::Role::backOffice, []() -> std::shared_ptr<Doc> { throw std::runtime_error("gone"); });
    const GenControls none = answerOf(form->genFormGetControls(request()));
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0]->label, "ERROR genFormGetControls: doc of parentForm (UiGenDoc.doc) is null");
}

}  // namespace doc_row_screen_test
}  // namespace neska
