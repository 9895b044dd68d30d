/*
 * Builds the barcode form of an item, types into its fields, saves it and compares the stored
 * barcodes. Fields are found by a name of six parts joined by "#": bc, the barcode's record id or
 * 0 for a new one, item code, colour, size, and the size's position counted from 0, or -1 without
 * a size. The screen finds what it knows about a form through the controls it returned, so a test
 * saves the same list it got from form. A save answers 1 when accepted and 0 when refused, with
 * the reason in lastError.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "logic/services/count.h"
#include "logic/services/use.h"
#include "model/om_api/barcode.h"
#include "model/om_api/item.h"
#include "model/om_api/size_grid.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_item/ui_gen_item_barcode.h"
#include "store/dao_client/barcode_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "support/answer_of.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "support/recording_page_host.h"

namespace neska {
namespace item_barcode_test {

using test::answerOf;
using test::must;

// A local-only folder with colours and sizes in use and the barcode screen registered.
class ItemBarcodeTest : public test::FolderTest {
protected:
    // The base set-up runs first because the options, the count and the records of each test are
    // written into its folder.
    void SetUp() override {
        test::FolderTest::SetUp();
        noAutomaticExport();
        GenListForm::clearRegisteredAll();
        for (const char* key : {"SIZE", "COLOR"}) ASSERT_EQ(Use::save(key, true), "") << key;
        ASSERT_EQ(Count::saveSync("SIZE", 10), "");
        screen = std::make_shared<UiGenItemBarcode>();
        GenListForm::registerForm(screen);
    }
    // The registry and the fixture share ownership of the screen, so both let go of it before the
    // folder is torn down.
    void TearDown() override {
        GenListForm::clearRegisteredAll();
        screen.reset();
        test::FolderTest::TearDown();
    }

    // Sizes beyond the length of the record's own array are dropped without a failure. The first
    // size sits at array position 0, yet a barcode refers to it with indexOfSize 1.
    static void sizeGrid(const std::string& id, const std::vector<std::string>& sizes) {
        SizeGrid g = must(SizeGridLDAO::create());
        g.sizeGridId = id;
        g.names = {"Grid " + id};
        for (size_t i = 0; i < sizes.size() && i < g.sizes.size(); ++i) g.sizes[i] = sizes[i];
        ASSERT_EQ(SizeGridLDAO::justSaveSync(g), "");
    }
    // colours: "RED-Red-255" entries.
    static Item item(const std::string& code, const std::string& grid = "", const std::vector<std::string>& colors = {}) {
        Item i = must(ItemLDAO::create());
        i.itemId = code;
        i.names = {"Item " + code};
        i.sizeGridId = grid;
        // The colours become one text separated by CR LF, for example
        // "RED-Red-255\r\nBLUE-Blue-65280". Without colours the field stays as create() left it.
        if (!colors.empty()) {
            std::string list;
            for (const std::string& c : colors) list += (list.empty() ? "" : "\r\n") + c;
            i.colorList = list;
        }
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. Callers
        // rely on the id in the returned record.
        EXPECT_EQ(ItemLDAO::justSaveSync(i), "");
        return i;
    }
    // Saves past the screen and its checks. Tests can so plant what the form would refuse or
    // repair, such as a wrong indexOfSize, or a barcode of an item code that has no item record.
    static Barcode barcode(const std::string& text, const std::string& itemId, const std::string& color = "",
                           const std::string& size = "", std::int64_t indexOfSize = 0, double qty = 1) {
        Barcode b = must(BarcodeLDAO::create());
        b.barcode = text;
        b.itemId = itemId;
        b.colorId = color;
        b.size = size;
        b.indexOfSize = indexOfSize;
        b.qty = qty;
        EXPECT_EQ(BarcodeLDAO::justSaveSync(b), "");
        return b;
    }
    static std::vector<Barcode> stored(const std::string& itemId) { return must(BarcodeLDAO::getByItemIdSync(itemId)); }

    // The item's id is passed both as object and as parent. The screen is asked directly, without
    // a controller, so its own texts and lastError can be read.
    GenControls form(std::int64_t itemLocalId) {
        GenRequest r;
        r.objectId = itemLocalId;
        r.parentId = itemLocalId;
        r.parentTableName = "Item";
        r.context = host.ref();
        return answerOf(screen->genFormGetControls(r));
    }
    std::int64_t save(const GenControls& controls) {
        GenRequest r;
        r.controls = controls;
        r.context = host.ref();
        return answerOf(screen->genFormSave(r));
    }
    // A missing name is reported, and a detached control is returned so that callers may
    // dereference the result. Text typed into that control reaches no form.
    static GenControlPtr field(const GenControls& controls, const std::string& fieldName) {
        for (const GenControlPtr& c : controls)
            if (c && c->fieldName == fieldName) return c;
        ADD_FAILURE() << "no field " << fieldName;
        return std::make_shared<GenControl>(GenControlType::text);
    }
    // The list is const but holds shared pointers, so this changes the very control that the form
    // built and that save reads later.
    static void type(const GenControls& controls, const std::string& fieldName, const std::string& text) {
        field(controls, fieldName)->value = GenValue(text);
    }
    // fieldName | label, for the fields and texts; separators as "-- label".
    static std::vector<std::string> lines(const GenControls& controls) {
        // Plain texts, such as the warning about a wrong size index, start with "! "; controls of
        // other kinds are left out.
        std::vector<std::string> out;
        for (const GenControlPtr& c : controls) {
            if (c->controlType == GenControlType::separator) out.push_back("-- " + c->label);
            if (c->controlType == GenControlType::textField) out.push_back(c->fieldName + " | " + c->label);
            if (c->controlType == GenControlType::text) out.push_back("! " + c->label);
        }
        return out;
    }

    std::shared_ptr<UiGenItemBarcode> screen;
    test::RecordingPageHost host;
};

TEST_F(ItemBarcodeTest, TitleAndTheFormsWithoutAnItem) {
    const Item a = item("A100");
    struct Case {
        std::int64_t parentId;
        std::string title;
        // Without a parent id the title names no item; with an id that has no record it falls back
        // to the number. In both cases the form is a single text that gives the reason.
        std::string only;
    } cases[] = {
        {0, "Barcodes", "Parent item id is required"},
        {a.id + 50, "Barcodes for " + std::to_string(a.id + 50), "Item id " + std::to_string(a.id + 50) + " not found"},
    };
    for (const Case& c : cases) {
        GenRequest r;
        r.parentId = c.parentId;
        EXPECT_EQ(answerOf(screen->genFormGetTitle(r)), c.title);
        const GenControls controls = form(c.parentId);
        ASSERT_EQ(controls.size(), 1u);
        EXPECT_EQ(controls[0]->label, c.only);
    }
    GenRequest r;
    r.parentId = a.id;
    EXPECT_EQ(answerOf(screen->genFormGetTitle(r)), "Barcodes for A100");
}

TEST_F(ItemBarcodeTest, TwoColoursTwoSizesShowEachBarcodeAndTheWrongIndexOnce) {
    sizeGrid("G2", {"S", "M"});
    const Item a = item("A100", "G2", {"RED-Red-255", "BLUE-Blue-65280"});
    barcode("1111", "A100", "RED", "S", 1);
    // M is the second size of the grid, so 3 is wrong and the form has to name both numbers.
    barcode("2222", "A100", "BLUE", "M", 3);  // belongs at index 2
    // Belongs to another item and must neither appear on the form nor be counted after the save.
    barcode("9999", "OTHER", "RED", "S", 1);

    const GenControls controls = form(a.id);
    // Each colour and size ends with an empty field for a new barcode, placed after the fields of
    // the stored ones. The warning follows the fields of the size it is about and appears once.
    // The ids 1 and 2 come from the order in which the barcodes were stored.
    const std::vector<std::string> expected = {
        "-- Color: RED - Red",
        "bc#1#A100#RED#S#0 | S",
        "bc#0#A100#RED#S#0 | S",
        "bc#0#A100#RED#M#1 | M",
        "-- Color: BLUE - Blue",
        "bc#0#A100#BLUE#S#0 | S",
        "bc#2#A100#BLUE#M#1 | M",
        "bc#0#A100#BLUE#M#1 | M",
        "! Index of size in barcode (3) does not match the index of size 'M' (2)",
    };
    EXPECT_EQ(lines(controls), expected);
    EXPECT_TRUE(screen->formOf(controls)->isSizeIndexError);

    // Unchanged, the form rewrites the wrong index alone; the empty fields make nothing.
    EXPECT_EQ(save(controls), 1) << screen->lastError;
    const std::vector<Barcode> after = stored("A100");
    // Asserted before the elements are read, because indexing past the end would be undefined. Two
    // records also show that the empty fields created nothing.
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].indexOfSize, 1);
    EXPECT_EQ(after[1].indexOfSize, 2);
}

// The index error belongs to the form it was found in: building another item's form meanwhile
// leaves the first form's repair in place.
TEST_F(ItemBarcodeTest, AnotherFormBuiltMeanwhileKeepsTheFirstFormsIndexRepair) {
    sizeGrid("G2", {"S", "M"});
    const Item a = item("A100", "G2");
    const Item b = item("B200", "G2");
    // M is at index 2, so 5 is an error that belongs to the first form only.
    const Barcode wrong = barcode("3333", "A100", "", "M", 5);

    const GenControls first = form(a.id);
    // Has to be built between the first form and its save. A flag kept once for the whole screen
    // would be overwritten here by the second form, which has no error, and the wrong index 5
    // would stay.
    const GenControls second = form(b.id);
    EXPECT_TRUE(screen->formOf(first)->isSizeIndexError);
    EXPECT_FALSE(screen->formOf(second)->isSizeIndexError);

    EXPECT_EQ(save(first), 1) << screen->lastError;
    EXPECT_EQ(must(BarcodeLDAO::get(wrong.id))->indexOfSize, 2);
}

// Codes and sizes may hold "#": the field keeps what it stands for.
TEST_F(ItemBarcodeTest, ANewBarcodeOfACodeAndSizeWithHashIsSaved) {
    sizeGrid("GH", {"X#L"});
    const Item a = item("A#1", "GH");
    const GenControls controls = form(a.id);
    // The name holds id 0, item A#1, an empty colour, size X#L and position 0. Cut at each "#" it
    // would fall into eight pieces instead of six, so item and size cannot be recovered from the
    // name.
    type(controls, "bc#0#A#1##X#L#0", "5400001");
    EXPECT_EQ(save(controls), 1) << screen->lastError;
    const std::vector<Barcode> after = stored("A#1");
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].barcode, "5400001");
    EXPECT_EQ(after[0].size, "X#L");
    // Position 0 in the field name is stored as index 1, and a new barcode gets quantity 1.
    EXPECT_EQ(after[0].indexOfSize, 1);
    EXPECT_EQ(after[0].qty, 1);
}

TEST_F(ItemBarcodeTest, AnUpdateKeepsTheQuantityAndTwoFieldsMaySwapTheirTexts) {
    const Item a = item("A100");
    // The different quantities 6 and 7 show after the swap that the texts moved while the records
    // stayed in place.
    const Barcode six = barcode("6666", "A100", "", "", 0, 6);
    const Barcode seven = barcode("7777", "A100", "", "", 0, 7);
    // The item has no colours and no size grid: colour and size are empty, which gives three "#"
    // in a row, and the position is -1.
    const std::string oneId = "bc#" + std::to_string(six.id) + "#A100###-1";
    const std::string twoId = "bc#" + std::to_string(seven.id) + "#A100###-1";

    const GenControls controls = form(a.id);
    // Each new text is still held by the other record when the save begins, so checking the store
    // alone would refuse the swap. The final state of the whole form has to count.
    type(controls, oneId, "7777");
    type(controls, twoId, "6666");
    type(controls, "bc#0#A100###-1", "8888");
    ASSERT_EQ(save(controls), 1) << screen->lastError;

    EXPECT_EQ(must(BarcodeLDAO::get(six.id))->barcode, "7777");
    EXPECT_EQ(must(BarcodeLDAO::get(six.id))->qty, 6);
    EXPECT_EQ(must(BarcodeLDAO::get(seven.id))->barcode, "6666");
    EXPECT_EQ(must(BarcodeLDAO::get(seven.id))->qty, 7);
    const std::vector<Barcode> after = stored("A100");
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[2].barcode, "8888");
    EXPECT_EQ(after[2].qty, 1);
    // Without a size the position -1 becomes index 0.
    EXPECT_EQ(after[2].indexOfSize, 0);
}

// A refused field refuses the whole save: nothing of the form is written, and the answer names
// the barcode.
TEST_F(ItemBarcodeTest, AStaleMovedOrTakenBarcodeRefusesTheSave) {
    struct Case {
        std::string name;
        // Changes the store after the form was built and types into it; answers the refused field.
        std::function<void(const GenControls&, const Barcode&)> act;
        // Only a part of lastError has to match, so the screen may put more text around it.
        std::string named;
    };
    const std::vector<Case> cases = {
        {"deleted meanwhile",
         [](const GenControls& c, const Barcode& mine) {
             // Read again from the store, marked and saved after the form was built, so the form
             // still shows a barcode that is gone.
             Barcode gone = *must(BarcodeLDAO::get(mine.id));
             gone.deleted = true;
             ASSERT_EQ(BarcodeLDAO::justSaveSync(gone), "");
             type(c, "bc#" + std::to_string(mine.id) + "#A100###-1", "4001");
         },
         "A100 '4001': the barcode was removed meanwhile"},
        {"moved to another item",
         [](const GenControls& c, const Barcode& mine) {
             Barcode moved = *must(BarcodeLDAO::get(mine.id));
             moved.itemId = "B200";
             ASSERT_EQ(BarcodeLDAO::justSaveSync(moved), "");
             type(c, "bc#" + std::to_string(mine.id) + "#A100###-1", "4002");
         },
         "A100 '4002': the barcode now belongs to B200"},
        {"taken by another item after the field's check",
         [](const GenControls& c, const Barcode&) {
             // Stored after the form was built, and the field's own check is never run here, so
             // the save itself has to look up who holds the text.
             barcode("4003", "B200");
             type(c, "bc#0#A100###-1", "4003");
         },
         "4003 exist for B200"},
        {"typed twice on the form",
         [](const GenControls& c, const Barcode& mine) {
             // Neither field clashes with the store; the conflict exists only between the two
             // fields of this form.
             type(c, "bc#" + std::to_string(mine.id) + "#A100###-1", "4004");
             type(c, "bc#0#A100###-1", "4004");
         },
         "A100 '4004': typed twice on this form"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string code = "A100";
        Item a = item(code);
        // Gives 5000 to 5003, a different text in each round, so a barcode left deleted by an
        // earlier case cannot be mistaken for this one.
        const Barcode mine = barcode("500" + std::to_string(n++), code);
        GenControls controls = form(a.id);
        // Runs before the extra change is typed, because the last two cases fill the field for a
        // new barcode themselves. Only the first two leave it empty and get 4999.
        c.act(controls, mine);
        // A valid change beside the refused one is not written either.
        if (field(controls, "bc#0#A100###-1")->value.get<std::string>().empty())
            type(controls, "bc#0#A100###-1", "4999");
        EXPECT_EQ(save(controls), 0);
        EXPECT_NE(screen->lastError.find(c.named), std::string::npos) << screen->lastError;
        // The valid 4999 must be missing too: one refused field stops the writing of the others.
        EXPECT_FALSE(must(BarcodeLDAO::getFirstByBarcodeSync("4999")).has_value());
        // In the first case this record is marked deleted, and get still has to answer it; its
        // text must be the old one.
        std::optional<Barcode> now = must(BarcodeLDAO::get(mine.id));
        ASSERT_TRUE(now.has_value());
        EXPECT_EQ(now->barcode, mine.barcode);
        // Clean up for the next case.
        a.deleted = true;
        // The item goes as well, because the next round stores A100 again.
        ASSERT_EQ(ItemLDAO::justSaveSync(a), "");
        // Each record is copied, since it is changed before it is saved.
        for (Barcode b : must(BarcodeLDAO::getListFilter(0, {}))) {
            b.deleted = true;
            ASSERT_EQ(BarcodeLDAO::justSaveSync(b), "");
        }
    }
}

TEST_F(ItemBarcodeTest, AFieldGivenAnotherItemsTextGoesBackAndNamesIt) {
    sizeGrid("G2", {"S", "M"});
    const Item a = item("A100");
    barcode("1234", "B200", "RED", "M", 2);
    const GenControls controls = form(a.id);
    const GenControlPtr f = field(controls, "bc#0#A100###-1");
    f->value = GenValue(std::string("1234"));
    // The message is put together from the other barcode itself: item B200, colour RED, size M.
    // B200 was never stored as an item. The command at the end accompanies the emptied field,
    // which is checked next.
    EXPECT_EQ(answerOf(f->validate(controls, PageRef())), "1234 exist for B200 RED M{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(f->value.get<std::string>(), "");
    f->value = GenValue(std::string("1235"));
    // A text that no barcode holds is accepted with an empty answer.
    EXPECT_EQ(answerOf(f->validate(controls, PageRef())), "");
}

TEST_F(ItemBarcodeTest, AnUnchangedFormWritesNothing) {
    const Item a = item("A100");
    const Barcode b = barcode("1111", "A100");
    const GenControls controls = form(a.id);
    EXPECT_EQ(save(controls), 1) << screen->lastError;
    // The save is accepted, yet the modification time must be the one from the set-up, which shows
    // that the record was not written again with equal content.
    EXPECT_EQ(must(BarcodeLDAO::get(b.id))->sysModificationDateTime, b.sysModificationDateTime);
    EXPECT_EQ(stored("A100").size(), 1u);
}

TEST_F(ItemBarcodeTest, TheEntryOpensTheItemsFormAndAsksForARefresh) {
    const Item a = item("A100");
    // The result of the opened page is laid ready before the call. Even an empty result has to
    // lead to the refresh command.
    host.answerPush(PageResult{});
    EXPECT_EQ(answerOf(UiGenItemBarcode::openForItem(host.ref(), a.id)), "{CMD:REFRESH}");
    ASSERT_EQ(host.pushes.size(), 1u);
    EXPECT_EQ(host.pushes[0].name, "/gen_form");
}

// In a cloud folder the written barcodes go to the server by one export run, started after the
// commit; a refused save starts none.
TEST_F(ItemBarcodeTest, ACloudFolderSaveStartsOneExportAfterTheCommit) {
    const Item a = item("A100");
    barcode("7001", "B200");
    // Switched only after the item and B200's barcode are stored, so these two are not part of the
    // exports watched below.
    setFolderKind("logistics");
    std::vector<std::string> runs;
    size_t storedAtRun = 0;
    // The previous starter is kept to be put back. The replacement refers to local variables of
    // this test, so it must not stay installed after the test ends.
    std::function<void(const std::string&)> programExports = UnitOfWork::setExportStarter([&](const std::string& table) {
        runs.push_back(table);
        // No unit of work may be open when the run starts. The count taken next shows that the new
        // barcode can already be read at that moment.
        EXPECT_FALSE(UnitOfWork::isOpen());
        storedAtRun = stored("A100").size();
    });

    GenControls refusedForm = form(a.id);
    type(refusedForm, "bc#0#A100###-1", "7001");
    // 7001 belongs to B200, so this save is refused and must not start a run.
    EXPECT_EQ(save(refusedForm), 0);
    EXPECT_TRUE(runs.empty());

    GenControls controls = form(a.id);
    type(controls, "bc#0#A100###-1", "7002");
    EXPECT_EQ(save(controls), 1) << screen->lastError;
    // Put back before the first ASSERT, because a failing ASSERT leaves the test at once and would
    // skip the restoring.
    UnitOfWork::setExportStarter(std::move(programExports));
    setFolderKind("local-only");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], Barcode::recordSchema().serverTable);
    EXPECT_EQ(storedAtRun, 1u);
    // The replacement starter sends nothing, so the barcode is still marked as waiting for the
    // server.
    EXPECT_TRUE(stored("A100").at(0).isToSynchronize);
}

}  // namespace item_barcode_test
}  // namespace neska
