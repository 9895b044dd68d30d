/*
 * Checks the screen of batch and serial numbers, which belong to an item and, where it has
 * colours, to one colour. The screen learns both from its context: a stored document row given as
 * parent id, or arguments that carry what an open row form shows, and the arguments win when both
 * are there. The tests store items, rows and numbers directly, then open lists and forms in such a
 * context and pass the same context again to the save. Refusals are read from lastError, and some
 * must also reach the log. A second fixture repeats the delete in a folder connected to a REST
 * server.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/services/date_tools.h"
#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "logic/services/use.h"
#include "master_data_fixture.h"
#include "model/om_api/batch_serial.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/ui_gen/field/field_dictionary.h"
#include "screens/ui_gen/field/field_row.h"
#include "screens/ui_gen/master_data/ui_gen_batch_serial.h"
#include "store/dao_client/batch_serial_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "support/recording_page_host.h"
#include "support/rest_server.h"

namespace neska {
namespace ui_gen_batch_serial_test {

using test::answerOf;
using test::must;

// Stored as they are: an item with two colours, one without, and the rows that sell them.
struct BatchSerialData {
    // Each line of the colour list starts with the id of the colour, so the rows and numbers below
    // use "R" and "B". An item without colours leaves both colour fields as they are.
    static Item item(const std::string& code, bool colours) {
        Item i;
        i.itemId = code;
        i.names = {"Item " + code};
        if (colours) {
            i.colorGridId = "CG";
            i.colorList = "R-Red-255\r\nB-Blue-16711680";
        }
        i.sysUId = "uid-bs-item-" + code;
        EXPECT_EQ(ItemLDAO::justSaveSync(i), "");
        return i;
    }
    // The counter is static and runs on over all tests of the process, which keeps the row ids and
    // sysUIds distinct: BSROW1, BSROW2 and so on. Neither code is checked, so a row can name no
    // item or one that does not exist.
    static DocRow row(const std::string& itemId, const std::string& colorId) {
        static int n = 0;
        DocRow r;
        r.docRowId = "BSROW" + std::to_string(++n);
        r.itemId = itemId;
        r.colorId = colorId;
        r.sysUId = "uid-bs-" + r.docRowId;
        EXPECT_EQ(DocRowLDAO::justSaveSync(r), "");
        return r;
    }
    // Stored without the checks of the screen, so deleted numbers and numbers of any item and
    // colour can be prepared.
    static BatchSerial number(const std::string& itemId, const std::string& colorId, const std::string& number,
                              std::optional<DateTime> warranty = std::nullopt, bool deleted = false) {
        BatchSerial b = must(BatchSerialLDAO::create());
        b.itemId = itemId;
        b.colorId = colorId;
        b.batchSerialNumber = number;
        b.saleEndWarranty = warranty;
        b.deleted = deleted;
        EXPECT_EQ(BatchSerialLDAO::justSaveSync(b), "");
        return b;
    }
    // The item goes in as its record id, the colour as its code. A stored row differs: it names
    // the item by its code too.
    static GenArgs args(std::int64_t item_id, const std::string& colorId) {
        return GenArgs{{UiGenBatchSerial::kArgItem_id, DynValue(item_id)},
                       {UiGenBatchSerial::kArgColorId, DynValue(colorId)}};
    }
};

class BatchSerialScreenTest : public master_data_fixture::MasterDataTest, protected BatchSerialData {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        // The colour cases need the use of colours switched on in this folder.
        ASSERT_EQ(Use::saveSync("COLOR", true), "");
        shirt = item("SHIRT", true);
        plain = item("PLAIN", false);
    }
    // No arguments at all and arguments with an item id of 0 are two different things: the first
    // leaves the context to the parent row, the second says that the row form has no item yet.
    static GenRequest at(std::int64_t objectId, std::int64_t parentId, std::optional<GenArgs> args = std::nullopt) {
        GenRequest r = request(objectId);
        r.parentId = parentId;
        r.args = std::move(args);
        return r;
    }
    GenCards cards(std::int64_t parentId, std::optional<GenArgs> args, const std::string& filter = "") {
        GenRequest r = listRequest(filter);
        r.parentId = parentId;
        r.args = std::move(args);
        return answerOf(screen->genListGetCards(r));
    }
    // A list that fails answers a card with the error as its first text, so expected numbers and
    // expected errors can be compared in the same way. The call at(0) throws if a card has no
    // text.
    std::vector<std::string> numbersOf(const GenCards& list) {
        std::vector<std::string> out;
        for (const GenCardPtr& c : list) out.push_back(textsOf(c).at(0));
        return out;
    }
    GenControls form(std::int64_t objectId, std::int64_t parentId, std::optional<GenArgs> args = std::nullopt) {
        return answerOf(screen->genFormGetControls(at(objectId, parentId, std::move(args))));
    }
    // The context is sent again with the save, because the save works it out and checks it anew
    // instead of relying on the form.
    std::int64_t save(const GenControls& controls, std::int64_t objectId, std::int64_t parentId,
                      std::optional<GenArgs> args = std::nullopt) {
        GenRequest r = at(objectId, parentId, std::move(args));
        r.controls = controls;
        return answerOf(screen->genFormSave(r));
    }
    // A new number typed into a new form and saved.
    std::int64_t add(const std::string& number, std::int64_t parentId, std::optional<GenArgs> args = std::nullopt) {
        // The arguments are passed as a copy here, since the save below needs them once more.
        GenControls controls = form(0, parentId, args);
        set(controls, "@batchSerialNumber", GenValue(number));
        return save(controls, 0, parentId, args);
    }
    // Read back from the store and joined to one text, such as "SHIRT|R|SN-1". An item without
    // colours leaves the middle empty, as in "PLAIN||SN-1".
    static std::string numberKeyOf(std::int64_t id) {
        const BatchSerial b = *must(BatchSerialLDAO::get(id));
        return b.itemId + "|" + b.colorId + "|" + b.batchSerialNumber;
    }

    // One screen serves the whole test, so lastError is that of the latest call, and what a form
    // showed is still known at a later delete.
    std::shared_ptr<UiGenBatchSerial> screen = std::make_shared<UiGenBatchSerial>();
    Item shirt;
    Item plain;
};

TEST_F(BatchSerialScreenTest, TheItemAndColourComeFromTheArgumentsOrTheRow) {
    // R-2 is stored before R-1 on purpose: the list has to sort them.
    number("SHIRT", "R", "R-2");
    number("SHIRT", "R", "R-1");
    number("SHIRT", "B", "B-1");
    number("PLAIN", "", "P-1");
    const std::int64_t redRow = row("SHIRT", "R").id;
    const std::int64_t plainRow = row("PLAIN", "").id;
    const std::int64_t noItemRow = row("", "").id;
    const std::int64_t goneItemRow = row("GONE", "").id;
    const std::int64_t noColourRow = row("SHIRT", "").id;
    struct Case {
        const char* what;
        std::int64_t parentId;
        std::optional<GenArgs> args;
        // Holds the numbers of the cards or, where the context is unusable, the one error text. An
        // empty title means that the title is not compared for that case.
        std::vector<std::string> cards;
        std::string title;
    };
    // The cases go from a row as context, through arguments alone and both together, to neither. A
    // row or form without a colour is an error for SHIRT, which has colours, and quite normal for
    // PLAIN.
    const std::vector<Case> cases{
        {"under a coloured row", redRow, std::nullopt, {"R-1", "R-2"}, "batch/serial numbers SHIRT/R"},
        {"under a row without colours", plainRow, std::nullopt, {"P-1"}, "batch/serial numbers PLAIN"},
        {"no such row", 999, std::nullopt, {"The newDocumentRow id 999 not found"}, "batch/serial numbers "},
        {"a row without item", noItemRow, std::nullopt, {"The document row does not have an item defined"}, ""},
        {"a row of a missing item", goneItemRow, std::nullopt, {"The itemId GONE not found"}, ""},
        {"a coloured item, no colour", noColourRow, std::nullopt, {"The document row does not have a color defined"},
         ""},
        {"the row form's colour", 0, args(shirt.id, "B"), {"B-1"}, "batch/serial numbers SHIRT/B"},
        {"the row form, no colours", 0, args(plain.id, ""), {"P-1"}, "batch/serial numbers PLAIN"},
        // The arguments hold what the row form shows now, not the stored row.
        {"arguments over the row", redRow, args(plain.id, ""), {"P-1"}, "batch/serial numbers PLAIN"},
        {"the row form, no item", 0, args(0, ""),
         {"Please define the item before to search the batch/serial numbers"}, ""},
        {"the row form, a missing item", 0, args(999, ""), {"The item id 999 is not found"}, ""},
        {"the row form, no colour", 0, args(shirt.id, ""),
         {"Please define the color before to search the batch/serial numbers"}, ""},
        {"neither", 0, std::nullopt, {"UiGenBatchSerial.genListGetCards requires parentId != 0 or args != null"}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(numbersOf(cards(c.parentId, c.args)), c.cards) << c.what;
        if (!c.title.empty())
            EXPECT_EQ(answerOf(screen->genListGetTitle(at(0, c.parentId, c.args))), c.title) << c.what;
    }
    // A failing title leaves why in lastError.
    (void)answerOf(screen->genListGetTitle(at(0, 0, args(0, ""))));
    EXPECT_EQ(screen->lastError, "Please define the item before to search the batch/serial numbers");
    // Also shows that a good answer clears the error which the title just before left behind.
    EXPECT_EQ(screen->of(redRow, std::nullopt), "SHIRT/R");
    EXPECT_EQ(screen->lastError, "");
}

TEST_F(BatchSerialScreenTest, CardsSearchTheDeletedKeywordAndTheDropDown) {
    const BatchSerial dated = number("SHIRT", "R", "LOT-7", DateTime::local(2027, 12, 31));
    const BatchSerial undated = number("SHIRT", "R", "LOT-8");
    number("SHIRT", "R", "OLD-1", std::nullopt, true);
    const std::int64_t redRow = row("SHIRT", "R").id;

    // The date is written with the day first. A number without a warranty date has no second text
    // at all, rather than an empty one.
    EXPECT_EQ(textsOf(answerOf(screen->genListGetCard(request(dated.id)))),
              (std::vector<std::string>{"LOT-7", "Expire on 31/12/2027"}));
    EXPECT_EQ(textsOf(answerOf(screen->genListGetCard(request(undated.id)))), (std::vector<std::string>{"LOT-8"}));
    EXPECT_EQ(textsOf(answerOf(screen->genListGetCard(request(999)))),
              (std::vector<std::string>{"BatchSerial.genListGetCard: batchSerial id 999 not found"}));
    // The deleted OLD-1 belongs to the same item and colour but stays out of the normal list.
    EXPECT_EQ(idsOf(cards(redRow, std::nullopt)), (std::vector<std::int64_t>{dated.id, undated.id}));

    struct Case {
        const char* filter;
        std::vector<std::string> numbers;
    };
    // The filter is matched inside the number without regard to case. The word "deleted" in small
    // letters is a keyword that lists the deleted numbers; "Deleted" is an ordinary text found in
    // no number, and "OLD" does not reach a deleted one.
    for (const Case& c : std::vector<Case>{{"8", {"LOT-8"}},
                                           {"lot", {"LOT-7", "LOT-8"}},
                                           {"deleted", {"OLD-1"}},
                                           {"Deleted", {}},
                                           {"OLD", {}}})
        EXPECT_EQ(numbersOf(cards(redRow, std::nullopt, c.filter)), c.numbers) << c.filter;

    EXPECT_EQ(answerOf(screen->genGetDropdownDisplay(request(0))), "");
    EXPECT_EQ(answerOf(screen->genGetDropdownDisplay(request(dated.id))), "LOT-7");
    EXPECT_EQ(answerOf(screen->genGetDropdownDisplay(request(999))), "batch/serial 999 not found");
}

// Opened from the row form there is no stored row: the arguments are the context of the form and
// of its save, and numbers can be added there.
TEST_F(BatchSerialScreenTest, FromTheRowFormTheArgumentsAreTheFormsAndTheSavesContext) {
    GenControls controls = form(0, 0, args(shirt.id, "R"));
    const GenControlPtr item = FieldDictionary::getControl(controls, "itemId");
    const GenControlPtr colour = FieldDictionary::getControl(controls, "colorId");
    ASSERT_TRUE(item && colour);
    // The control holds the record id of the item, although the number is saved with the item's
    // code.
    EXPECT_EQ(item->value, GenValue(shirt.id));
    EXPECT_EQ(item->childTableName, "Item");
    EXPECT_TRUE(item->isReadOnly);
    EXPECT_EQ(colour->value, GenValue(std::string("R")));
    EXPECT_TRUE(colour->isReadOnly);
    EXPECT_TRUE(colour->isVisible);
    const std::vector<std::string> names = fieldNamesOf(controls);
    // Compares the first four fields in their order and leaves the rest of the form open. The
    // range needs at least four names.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
              (std::vector<std::string>{"@itemId", "@colorId", "@batchSerialNumber", "@saleEndWarranty"}));
    EXPECT_TRUE(Field::getControl(controls, "btnSave") && Field::getControl(controls, "btnDelete"));

    const std::int64_t id = add(" SN-1 ", 0, args(shirt.id, "R"));
    ASSERT_NE(id, 0) << screen->lastError;
    // The blanks around the typed number are gone, and item and colour were filled in from the
    // arguments.
    EXPECT_EQ(numberKeyOf(id), "SHIRT|R|SN-1");
    // Once more for that item and colour: refused, not logged.
    const std::string logBefore = logText();
    EXPECT_EQ(add("SN-1", 0, args(shirt.id, "R")), 0);
    EXPECT_EQ(screen->lastError, "The batch/serial number 'SN-1' already exist for this item");
    EXPECT_EQ(logText(), logBefore);
    // The same number of another colour or item is another number.
    EXPECT_EQ(numberKeyOf(add("SN-1", 0, args(shirt.id, "B"))), "SHIRT|B|SN-1");
    EXPECT_EQ(numberKeyOf(add("SN-1", 0, args(plain.id, ""))), "PLAIN||SN-1");
    // The arguments are what the row form shows now: over a stored row of another item, they decide.
    const std::int64_t plainRow = row("PLAIN", "").id;
    // The parent row is one of PLAIN, yet the number ends up under SHIRT and R.
    EXPECT_EQ(numberKeyOf(add("SN-2", plainRow, args(shirt.id, "R"))), "SHIRT|R|SN-2");

    // The arguments checked at the save as in the list; nothing stored.
    const std::int64_t before = must(BatchSerialLDAO::countAll());
    struct Refused {
        GenArgs args;
        std::string error;
    };
    for (const Refused& c : std::vector<Refused>{
             {args(0, ""), "Please define the item before to search the batch/serial numbers"},
             {args(999, ""), "The item id 999 is not found"},
             {args(shirt.id, ""), "Please define the color before to search the batch/serial numbers"}}) {
        // The controls still carry the valid SHIRT and R from above. They cannot make up for
        // arguments that are incomplete or wrong, and the context is refused before the empty
        // number is looked at.
        EXPECT_EQ(save(controls, 0, 0, c.args), 0);
        EXPECT_EQ(screen->lastError, c.error);
    }
    EXPECT_EQ(must(BatchSerialLDAO::countAll()), before);
}

// The arguments as the row form's batch field makes them from its item and colour controls.
TEST_F(BatchSerialScreenTest, TheRowFormsBatchFieldOpensTheNumbersOfItsItemAndColour) {
    number("SHIRT", "R", "R-1");
    number("SHIRT", "B", "B-1");
    const GenControlPtr batch = FieldRow::batchSerialChooserControl("");
    ASSERT_TRUE(batch->getArgs);
    EXPECT_EQ(batch->childTableName, "BatchSerial");
    struct Case {
        std::int64_t item_id;
        std::string colorId;
        std::vector<std::string> cards;
    };
    for (const Case& c : std::vector<Case>{{shirt.id, "B", {"B-1"}},
                                           {shirt.id, "R", {"R-1"}},
                                           {0, "", {"Please define the item before to search the batch/serial numbers"}}}) {
        const GenControls rowForm{FieldRow::item_idControl(true, c.item_id), FieldRow::colorIdControl(c.colorId), batch};
        // The function of the batch field reads the item and colour out of the controls beside it,
        // so all three have to be in the form that is passed.
        const std::optional<GenArgs> fromRow = batch->getArgs(rowForm);
        // Arguments come back even when no item is chosen. The list then gets an item id of 0 and
        // can say what has to be filled in first.
        ASSERT_TRUE(fromRow);
        EXPECT_EQ(numbersOf(cards(0, fromRow)), c.cards) << c.colorId;
    }
    const GenControls rowForm{FieldRow::item_idControl(true, shirt.id), FieldRow::colorIdControl("B"), batch};
    const std::optional<GenArgs> fromRow = batch->getArgs(rowForm);
    // The same arguments must do for a save as well as for a list.
    EXPECT_EQ(numberKeyOf(add("B-2", 0, fromRow)), "SHIRT|B|B-2");
}

// A number of another item or colour is never saved under a context, also when the page sends
// the context's codes for it.
TEST_F(BatchSerialScreenTest, ANumberOfAnotherItemOrColourIsNotSavedThroughAContext) {
    const BatchSerial blue = number("SHIRT", "B", "B-1");
    const BatchSerial other = number("PLAIN", "", "P-1");
    const std::int64_t redRow = row("SHIRT", "R").id;
    struct Case {
        const char* what;
        std::int64_t objectId;
        std::int64_t parentId;
        std::optional<GenArgs> args;
        std::string error;
    };
    // Two kinds of mismatch, each tried with arguments and with a stored row. P-1 differs from the
    // context in both item and colour, and the error names the item, so that is compared first.
    const std::vector<Case> cases{
        {"another colour, arguments", blue.id, 0, args(shirt.id, "R"),
         "FormSave colorId B is different from the document row colorId R"},
        {"another colour, under the row", blue.id, redRow, std::nullopt,
         "FormSave colorId B is different from the document row colorId R"},
        {"another item, arguments", other.id, 0, args(shirt.id, "R"),
         "FormSave itemId PLAIN is different from the document row itemId SHIRT"},
        {"another item, under the row", other.id, redRow, std::nullopt,
         "FormSave itemId PLAIN is different from the document row itemId SHIRT"},
    };
    for (const Case& c : cases) {
        // The warranty date is a harmless change that would be accepted under the right context.
        // It makes a wrongly accepted save visible in the record.
        GenControls controls = form(c.objectId, c.parentId, c.args);
        set(controls, "@saleEndWarranty", GenValue(DateTime::local(2030, 1, 1)));
        EXPECT_EQ(save(controls, c.objectId, c.parentId, c.args), 0) << c.what;
        EXPECT_EQ(screen->lastError, c.error) << c.what;
        // The codes of the context in the controls: the stored record still decides.
        set(controls, "@itemId", GenValue(shirt.id));
        set(controls, "@colorId", GenValue(std::string("R")));
        EXPECT_EQ(save(controls, c.objectId, c.parentId, c.args), 0) << c.what;
        // The part common to both messages is enough here, as the exact texts were compared above.
        EXPECT_NE(screen->lastError.find("is different from the document row"), std::string::npos) << c.what;
        // The date was set in the controls at both attempts, and the stored number still has none.
        EXPECT_FALSE(must(BatchSerialLDAO::get(c.objectId))->saleEndWarranty) << c.what;
    }
    // A number that does not fit its context is logged as an error, unlike the duplicate number,
    // which is not.
    EXPECT_NE(logText().find("ERROR: UiGenBatchSerial.genFormSave colorId B is different"), std::string::npos);
}

TEST_F(BatchSerialScreenTest, UnderARowTheFormAndItsSave) {
    const std::int64_t redRow = row("SHIRT", "R").id;
    const std::int64_t plainRow = row("PLAIN", "").id;
    const BatchSerial lot = number("SHIRT", "R", "A1");

    // Failures of the form: one red text, lastError left empty.
    struct FormCase {
        std::int64_t objectId;
        std::int64_t parentId;
        std::string error;
    };
    // Three ways to miss the context: none at all, a row that does not exist, and a good row with
    // an unknown number. The arguments are absent in all of them, so a parent is required.
    for (const FormCase& c : std::vector<FormCase>{{0, 0, "requires parentId != 0"},
                                                   {0, 999, "document row id 999 not found"},
                                                   {999, redRow, "the batch/serial id 999 does not exist"}}) {
        const GenControls controls = form(c.objectId, c.parentId);
        // Fatal on purpose, as the next line reads the first control.
        ASSERT_EQ(controls.size(), 1u) << c.error;
        EXPECT_EQ(controls[0]->label, c.error);
        EXPECT_EQ(screen->lastError, "");
    }
    // A row without colours hides the colour, which still reads back empty.
    GenControls plainForm = form(0, plainRow);
    // The control is hidden, not left out: the save still finds it and stores an empty colour.
    EXPECT_FALSE(FieldDictionary::getControl(plainForm, "colorId")->isVisible);
    EXPECT_EQ(numberKeyOf(add("P-9", plainRow)), "PLAIN||P-9");

    EXPECT_EQ(answerOf(screen->genFormGetTitle(at(0, redRow))), "add");
    EXPECT_EQ(answerOf(screen->genFormGetTitle(at(lot.id, redRow))), "modify batch/serial number SHIRT/R");

    // The date alone changes; the number does not.
    GenControls controls = form(lot.id, redRow);
    set(controls, "@saleEndWarranty", GenValue(DateTime::local(2028, 6, 30)));
    ASSERT_EQ(save(controls, lot.id, redRow), lot.id) << screen->lastError;
    // Read from the store, to show that the date was written and not just kept in the form.
    EXPECT_EQ(DateTools::ddMMyyyy(must(BatchSerialLDAO::get(lot.id))->saleEndWarranty), "30/06/2028");
    set(controls, "@batchSerialNumber", GenValue(std::string("A2")));

    struct SaveCase {
        std::int64_t objectId;
        std::int64_t parentId;
        std::string error;
    };
    // The number in the controls is already changed to A2 in all four cases. The first three still
    // report the parent, the row or the record, so those are checked before the change of number,
    // which is reported when all else fits.
    const std::vector<SaveCase> refused{
        {lot.id, 0, "FormSave requires a parentId != 0"},
        {lot.id, 999, "FormSave document row id 999 not found"},
        {999, redRow, "FormSave BatchSerial id 999 not found"},
        {lot.id, redRow,
         "FormSave BatchSerial " + std::to_string(lot.id) + ": the batchSerialNumber 'A1' is modified by 'A2'"},
    };
    for (const SaveCase& c : refused) {
        EXPECT_EQ(save(controls, c.objectId, c.parentId), 0) << c.error;
        EXPECT_EQ(screen->lastError, c.error);
        // The error starts with "FormSave", so the prefix ending in "gen" completes it to the name
        // genFormSave in the log line.
        EXPECT_NE(logText().find("ERROR: UiGenBatchSerial.gen" + c.error), std::string::npos) << c.error;
    }
    EXPECT_EQ(numberKeyOf(lot.id), "SHIRT|R|A1");
    // The data layer's refusals.
    EXPECT_EQ(add("  ", redRow), 0);
    // Two blanks are trimmed to nothing, which counts as no number.
    EXPECT_EQ(screen->lastError, "Batch/Serial Number is required");
    // The form opens under a row without an item, while the list answers an error for the same
    // row. Here the missing item is noticed at the save.
    EXPECT_EQ(add("N-1", row("", "").id), 0);
    EXPECT_EQ(screen->lastError, "Item is required");
}

TEST_F(BatchSerialScreenTest, DeleteAndOnlyUndeleteUndeletes) {
    const BatchSerial lot = number("SHIRT", "R", "A1");
    const std::int64_t redRow = row("SHIRT", "R").id;

    EXPECT_EQ(answerOf(screen->genFormDelete(request(0))), 0);
    EXPECT_EQ(screen->lastError, "FormDelete requires objectId != 0");
    // The log line is again "gen" followed by the text of lastError. An id of 0 is logged as a
    // wrong call, whereas the unknown id below leaves the log untouched.
    EXPECT_NE(logText().find("ERROR: UiGenBatchSerial.genFormDelete requires objectId != 0"), std::string::npos);
    const std::string logBefore = logText();
    EXPECT_EQ(answerOf(screen->genFormDelete(request(999))), 0);
    EXPECT_EQ(screen->lastError, "BatchSerial id 999 not found");
    EXPECT_EQ(logText(), logBefore);

    (void)form(lot.id, redRow);
    EXPECT_EQ(answerOf(screen->genFormDelete(request(lot.id))), lot.id) << screen->lastError;
    EXPECT_TRUE(must(BatchSerialLDAO::get(lot.id))->deleted);
    // The Delete pressed again does not bring it back.
    EXPECT_EQ(answerOf(screen->genFormDelete(request(lot.id))), 0);
    EXPECT_TRUE(must(BatchSerialLDAO::get(lot.id))->deleted);

    // Showing the form again is what permits the undelete further down.
    const GenControls gone = form(lot.id, redRow);
    EXPECT_EQ(fieldNamesOf(gone).back(), "btnDelete");
    EXPECT_EQ(Field::getControl(gone, "btnDelete")->label, "Undelete");
    EXPECT_FALSE(Field::getControl(gone, "btnSave"));
    // A live number of the same key meanwhile: the undelete is refused.
    const BatchSerial again = number("SHIRT", "R", "A1");
    // The key of item, colour and number may be live once. While the newer A1 exists, bringing
    // back the old one would make two.
    EXPECT_EQ(answerOf(screen->genFormDelete(request(lot.id))), 0);
    EXPECT_TRUE(must(BatchSerialLDAO::get(lot.id))->deleted);
    (void)form(again.id, redRow);
    ASSERT_EQ(answerOf(screen->genFormDelete(request(again.id))), again.id) << screen->lastError;
    // The undelete now works without a new look at the form of this number. The refused attempt
    // did not use up the permission, and opening the form of the other number did not replace it.
    EXPECT_EQ(answerOf(screen->genFormDelete(request(lot.id))), lot.id) << screen->lastError;
    EXPECT_FALSE(must(BatchSerialLDAO::get(lot.id))->deleted);
    // Undelete pressed twice does not delete it again.
    EXPECT_EQ(answerOf(screen->genFormDelete(request(lot.id))), 0);
    EXPECT_FALSE(must(BatchSerialLDAO::get(lot.id))->deleted);
}

// In a cloud folder the delete of a number the server has asks it first, as the page's
// background job, never on the window thread.
class BatchSerialServerTest : public test::RestFolderTest, protected BatchSerialData {
protected:
    void SetUp() override {
        // The base sets up the REST server and its folder first; the table of the numbers is then
        // added to that server.
        test::RestFolderTest::SetUp();
        rest.addTable("lotser");
    }
    std::shared_ptr<UiGenBatchSerial> screen = std::make_shared<UiGenBatchSerial>();
};

TEST_F(BatchSerialServerTest, TheDeleteAsksTheServerInTheBackground) {
    // Puts the same number on the server and gets it back with the sqlid that the server gave it.
    const std::vector<test::RestServer::Json> held =
        rest.seed("lotser", {{{"artid", "SHIRT"}, {"color", "R"}, {"lotserid", "A1"}}});
    ASSERT_EQ(held.size(), 1u);
    BatchSerial lot = number("SHIRT", "R", "A1");
    // This id links the stored number to the one on the server. The helper has already saved the
    // record without it, hence the second save.
    lot.externalIntId = held[0]["sqlid"].get<std::int64_t>();
    ASSERT_EQ(BatchSerialLDAO::justSaveSync(lot), "");

    test::RecordingPageHost page;
    GenRequest r;
    r.objectId = lot.id;
    // The page takes the background job and counts it. Without a page in the request there would
    // be nothing to count on.
    r.context = page.ref();
    EXPECT_EQ(answerOf(screen->genFormDelete(r)), lot.id) << screen->lastError;
    EXPECT_EQ(page.backgroundJobs, 1);
    // Exactly one DELETE goes out, addressed by the server's id and not by the local one.
    EXPECT_EQ(rest.requestsTo("DELETE", "lotser/" + std::to_string(lot.externalIntId)), 1);
    EXPECT_TRUE(must(BatchSerialLDAO::get(lot.id))->deleted);

    // Refused by the server: its answer, the number kept.
    BatchSerial kept = number("SHIRT", "R", "A2");
    const std::vector<test::RestServer::Json> second =
        rest.seed("lotser", {{{"artid", "SHIRT"}, {"color", "R"}, {"lotserid", "A2"}}});
    kept.externalIntId = second[0]["sqlid"].get<std::int64_t>();
    ASSERT_EQ(BatchSerialLDAO::justSaveSync(kept), "");
    // Set after the seeding and after the first delete, so that just the second one is turned
    // down.
    rest.denyDeletes("lotser");
    r.objectId = kept.id;
    // The local record may be marked as deleted once the server has agreed. After a refusal it
    // stays live, and the reason is in lastError.
    EXPECT_EQ(answerOf(screen->genFormDelete(r)), 0);
    EXPECT_FALSE(screen->lastError.empty());
    // The page counts both deletes together: the refused one was a background job too.
    EXPECT_EQ(page.backgroundJobs, 2);
    EXPECT_FALSE(must(BatchSerialLDAO::get(kept.id))->deleted);
}

}  // namespace ui_gen_batch_serial_test
}  // namespace neska
