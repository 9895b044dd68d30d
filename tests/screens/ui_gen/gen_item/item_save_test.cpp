/*
 * Checks what saving the item form stores, refuses and reports, for the main form and for its
 * "colors" sub-form. A test builds or alters a control list, passes it to save(), and compares the
 * returned id, screen->lastError and the record read back with stored(). A refused save answers 0
 * with the reason in lastError. The "id" control links the form to its record, so a successful
 * save must fill it before the same form can be saved again. ItemColorsTest adds a palette and a
 * shirt with one chosen colour.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "store/dao_client/color_grid_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "model/om_api/color_grid.h"
#include "item_screen_fixture.h"
#include "store/services/sqlite_service.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_item/item_form.h"

namespace neska {
namespace item_save_test {

using item_screen_fixture::ItemScreenTest;
using test::answerOf;
using test::must;

// Works on the short form with one language and the sale price on, unless a test changes the
// folder kind. The colour option is on for the sub-form tests.
class ItemSaveTest : public ItemScreenTest {
protected:
    void SetUp() override {
        ItemScreenTest::SetUp();
        count("ART_LANG", 1);
        option("ART_SALE_PRICE", true);
        option("COLOR", true);
    }

public:
    // The short form of a new item with the code and name typed.
    GenControls typed(const std::string& code, const std::string& name, const std::string& price = "") {
        // Object id 0 asks for the form of a new item. An empty price leaves the price control
        // untouched instead of writing an empty text into it.
        GenControls controls = form(0);
        control(controls, "@itemId")->value = code;
        control(controls, "@names[0")->value = name;
        if (!price.empty()) control(controls, "€salePrice")->value = price;
        return controls;
    }
protected:
    // Counts deleted items too, so a test can tell a newly stored record from a reused one.
    static std::int64_t countItems() { return must(ItemLDAO::countAll()); }
};

TEST_F(ItemSaveTest, ANewItemIsStoredOnceAndTheFormThenHoldsItsId) {
    GenControls controls = typed("NEW1", "Hammer", "9.5");
    const std::int64_t id = save(controls);
    ASSERT_GT(id, 0) << screen->lastError;
    EXPECT_EQ(screen->lastError, "");
    // The save writes the new id back into the control. Without it the second save below would
    // look like another new item and would meet its own code as already taken.
    EXPECT_EQ(control(controls, "id")->value.toText(), std::to_string(id));
    const Item item = stored(id);
    EXPECT_EQ(item.itemId, "NEW1");
    EXPECT_EQ(item.names.at(0), "Hammer");
    EXPECT_EQ(item.salePrice, 9.5);

    // Saved again from the same form: the same item, changed.
    control(controls, "@names[0")->value = std::string("Claw hammer");
    // Same id and still one record: the second save updates instead of inserting.
    EXPECT_EQ(save(controls), id);
    EXPECT_EQ(countItems(), 1);
    EXPECT_EQ(stored(id).names.at(0), "Claw hammer");
}

TEST_F(ItemSaveTest, ATakenCodeIsRefusedUntilChangedAndACodeOnlyADeletedItemHoldsIsFree) {
    // Both records count from here on, so the refused save must leave the total at 2 and the
    // accepted one must bring it to 3.
    storeItem({.itemId = "TAKEN", .name = "First"});
    storeItem({.itemId = "FREED", .name = "Old", .deleted = true});
    GenControls controls = typed("TAKEN", "Second");
    EXPECT_EQ(save(controls), 0);
    EXPECT_EQ(screen->lastError, "ERROR: the item code 'TAKEN' already exists");
    // The id stays empty after a refusal, so the corrected form is still treated as a new item
    // when it is saved again.
    EXPECT_EQ(control(controls, "id")->value.toText(), "");
    EXPECT_EQ(countItems(), 2);

    control(controls, "@itemId")->value = std::string("FREED");
    const std::int64_t id = save(controls);
    ASSERT_GT(id, 0) << screen->lastError;
    EXPECT_EQ(control(controls, "id")->value.toText(), std::to_string(id));
    // The deleted item keeps its record and its code; the save adds a separate, undeleted one
    // instead of reviving it.
    EXPECT_EQ(countItems(), 3);
    EXPECT_FALSE(stored(id).deleted);
}

TEST_F(ItemSaveTest, EveryRefusalAnswersZeroAndStoresNothing) {
    // One stored item gives every case the same expected count of 1, and its code is read at the
    // end to show that no refused save changed it.
    const Item bolt = storeItem({.itemId = "BOLT", .name = "Bolt"});
    // Controls are made by a function and not stored ready-made, because building the form needs
    // the running fixture and each case should start from a fresh list.
    struct Case {
        const char* name;
        std::function<GenControls(ItemSaveTest&)> controls;
        std::string subForm;
        std::string message;
    };
    // The lambdas call typed() through an ItemSaveTest reference from inside a derived test class,
    // which C++ allows only because typed() is public. Each case breaks one thing: a missing id
    // control, an id without a record, a sub-form name that is not known, a required field left
    // empty.
    const std::vector<Case> cases{
        {"no id control", [](ItemSaveTest&) { return GenControls{Field::stringControl("@itemId", "Code", 20, "X")}; },
         "", "ERROR genFormSave: the control 'id' does not exist"},
        {"id without item",
         [](ItemSaveTest&) { return GenControls{Field::integerControl("id", "id", 4242)}; }, "",
         "ERROR genFormSave: the item id 4242 does not exist"},
        {"unknown sub-form", [](ItemSaveTest& t) { return t.typed("SUB1", "Sub"); }, "sizes",
         "ERROR genSave: unknown subForm sizes"},
        {"empty code", [](ItemSaveTest& t) { return t.typed("", "Nameless"); }, "", "The field 'Code' is required"},
    };
    for (const Case& c : cases) {
        GenControls controls = c.controls(*this);
        EXPECT_EQ(save(controls, c.subForm), 0) << c.name;
        EXPECT_EQ(screen->lastError, c.message) << c.name;
        EXPECT_EQ(countItems(), 1) << c.name;
    }
    EXPECT_EQ(stored(bolt.id).itemId, "BOLT");
}

// The register replaces the hook of a table when another is registered for it, and the hooks
// capture the local variables by reference. Changing an answer string therefore changes what the
// next save gets, without registering again. The fixture's TearDown clears the register, so those
// references are not left behind for the next test.
TEST_F(ItemSaveTest, TheHooksOfTheTableRunInOrderAndTheirRefusalsStopTheSave) {
    std::vector<std::string> calls;
    std::string canSaveAnswer = "Plug-in: not today";
    std::string beforeSaveAnswer;
    std::string seenJson;
    PluginRegister::registerCanSave("Item", [&](const PluginRegister::Controls&, std::int64_t) {
        calls.push_back("canSave");
        return canSaveAnswer;
    });
    PluginRegister::registerBeforeSave("Item", [&](const PluginRegister::Controls&, const std::string& json) {
        calls.push_back("beforeSave");
        seenJson = json;
        return beforeSaveAnswer;
    });

    // Refused before anything is read: even a form without its id control.
    GenControls noId{Field::stringControl("@itemId", "Code", 20, "X")};
    // This form would fail with the missing id control message if the save got that far. Getting
    // the plug-in's text instead proves that canSave is asked first, and the calls list shows
    // beforeSave was not reached.
    EXPECT_EQ(save(noId), 0);
    EXPECT_EQ(screen->lastError, "Plug-in: not today");
    EXPECT_EQ(calls, (std::vector<std::string>{"canSave"}));

    // Refused once the form was written into the record: nothing stored.
    canSaveAnswer.clear();
    beforeSaveAnswer = "Plug-in: price too low";
    GenControls controls = typed("HOOK1", "Hooked", "1");
    EXPECT_EQ(save(controls), 0);
    EXPECT_EQ(screen->lastError, "Plug-in: price too low");
    // The JSON handed to beforeSave already contains the typed code and name, so a plug-in can
    // judge the new values before they are stored.
    EXPECT_NE(seenJson.find("HOOK1"), std::string::npos);
    EXPECT_NE(seenJson.find("Hooked"), std::string::npos);
    EXPECT_EQ(countItems(), 0);
    EXPECT_EQ(control(controls, "id")->value.toText(), "");

    // A hook that throws is logged and lets the save go on.
    PluginRegister::registerBeforeSave("Item", [](const PluginRegister::Controls&, const std::string&) -> std::string {
        throw std::runtime_error("plug-in crashed");
    });
    // beforeSaveAnswer still holds a refusal at this point. The save succeeds only because the
    // throwing hook took the place of the one returning that text, and because an exception does
    // not count as a refusal.
    const std::int64_t id = save(controls);
    EXPECT_GT(id, 0) << screen->lastError;
    EXPECT_NE(logText().find("plug-in crashed"), std::string::npos);
    // Another table's hooks are not asked.
    PluginRegister::registerCanSave("Journal", [](const PluginRegister::Controls&, std::int64_t) {
        return std::string("not for items");
    });
    // The Journal hook would refuse if it were asked, so getting the same id back shows that hooks
    // are looked up by table name.
    EXPECT_EQ(save(controls), id);
}

// The colour list is text with one "code-name-rgb" entry per chosen colour. The codes R and DR are
// picked so that one ends with the other, which a plain text search in the list would confuse.
class ItemColorsTest : public ItemSaveTest {
protected:
    void SetUp() override {
        ItemSaveTest::SetUp();
        color("PAL", "R", "Red", 255);
        color("PAL", "DR", "Dark red", 139);
        shirt = storeItem({.itemId = "SHIRT", .name = "Shirt"});
        shirt.colorGridId = "PAL";
        shirt.colorList = "DR-Dark red-139";
        keep(shirt);
    }
    // A missing control is reported but does not stop the test, and then counts as off. A value
    // that is not a bool counts as off as well.
    static bool on(const GenControls& controls, const std::string& code) {
        GenControlPtr c = control(controls, "color[" + code);
        EXPECT_TRUE(c) << code;
        return c && c->value.is<bool>() && c->value.get<bool>();
    }
    Item shirt;
};

TEST_F(ItemColorsTest, TheSwitchesFollowTheExactCodesOfTheColourList) {
    // The first two controls are the read-only id and the heading; one switch per colour follows,
    // named after the colour's code. R was stored before DR, so the order checked here comes from
    // sorting and not from storing.
    const GenControls controls = form(shirt.id, "colors");
    ASSERT_GE(controls.size(), 4u);
    EXPECT_EQ(controls[0]->fieldName, "id");
    EXPECT_TRUE(controls[0]->isVisible);
    EXPECT_TRUE(controls[0]->isReadOnly);
    EXPECT_EQ(controls[1]->label, "Select the colors for the item\n  SHIRT\n  Shirt");
    // In the grid's order (by code); "DR-" holds "R-" but R is not chosen.
    EXPECT_EQ(controls[2]->fieldName, "color[DR");
    EXPECT_EQ(controls[2]->label, "DR - Dark red");
    EXPECT_EQ(controls[3]->fieldName, "color[R");
    EXPECT_TRUE(on(controls, "DR"));
    EXPECT_FALSE(on(controls, "R"));

    // R on too: two lines joined by CR LF, in the grid's order.
    control(controls, "color[R")->value = true;
    EXPECT_EQ(save(controls, "colors"), shirt.id) << screen->lastError;
    EXPECT_EQ(stored(shirt.id).colorList, "DR-Dark red-139\r\nR-Red-255");
    // The button shows only the codes, without names and numbers.
    EXPECT_EQ(UiGenItemForm::labelButtonColors(stored(shirt.id)), "DR, R");

    // All off: an empty list, and the button asks again.
    control(controls, "color[R")->value = false;
    control(controls, "color[DR")->value = false;
    EXPECT_EQ(save(controls, "colors"), shirt.id);
    EXPECT_EQ(stored(shirt.id).colorList, "");
    EXPECT_EQ(UiGenItemForm::labelButtonColors(stored(shirt.id)), "Edit colors");
}

TEST_F(ItemColorsTest, AColourAddedWhileTheSubFormIsOpenShiftsNoChoice) {
    // The controls are made before the new colour exists, so the submitted form has no switch for
    // "A". The save must match switches by code and leave "A" unchosen.
    GenControls controls = form(shirt.id, "colors");
    // "A" sorts before both: a switch named by position would now mean another colour.
    color("PAL", "A", "Amber", 1000);
    control(controls, "color[R")->value = true;
    EXPECT_EQ(save(controls, "colors"), shirt.id) << screen->lastError;
    EXPECT_EQ(stored(shirt.id).colorList, "DR-Dark red-139\r\nR-Red-255");

    // A colour whose switch is missing from the submitted form keeps its stored choice.
    GenControls withoutDr;
    for (const GenControlPtr& c : controls)
        if (c->fieldName != "color[DR") withoutDr.push_back(c);
    control(withoutDr, "color[R")->value = false;
    EXPECT_EQ(save(withoutDr, "colors"), shirt.id);
    EXPECT_EQ(stored(shirt.id).colorList, "DR-Dark red-139");
}

TEST_F(ItemColorsTest, AGridWithoutColoursOrAnItemWithoutGridSaysSoAndKeepsTheList) {
    shirt.colorGridId = "EMPTY";
    keep(shirt);
    GenControls controls = form(shirt.id, "colors");
    // The id, the heading and the message, without any switch. Saving such a form has nothing to
    // apply, so it must not be read as every colour being switched off.
    ASSERT_EQ(controls.size(), 3u);
    EXPECT_EQ(controls[2]->label, "No colors defined for the color grid EMPTY");
    EXPECT_EQ(save(controls, "colors"), shirt.id);
    EXPECT_EQ(stored(shirt.id).colorList, "DR-Dark red-139");

    shirt = stored(shirt.id);  // the form's save wrote it since it was read
    shirt.colorGridId = "";
    keep(shirt);
    controls = form(shirt.id, "colors");
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_EQ(controls[0]->fieldName, "id");
    EXPECT_EQ(controls[1]->label, "This item does not have colors");
}

TEST_F(ItemColorsTest, TheEditColoursButtonFollowsTheGridAndItsRefreshReadsTheSavedItem) {
    // The palette's colours exist from SetUp but the grid record itself does not; the full form's
    // grid field works with that record.
    ColorGrid palette = must(ColorGridLDAO::create());
    palette.colorGridId = "PAL";
    ASSERT_EQ(ColorGridLDAO::justSaveSync(palette), "");
    ASSERT_EQ(CurrencyLDAO::init(), "");
    setFolderKind("logistics");
    noAutomaticExport();
    GenControls controls = form(shirt.id);
    GenControlPtr edit = control(controls, "editColors");
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->isVisible);
    EXPECT_EQ(edit->label, "DR");
    GenControlPtr grid = control(controls, "@colorGridId");
    ASSERT_TRUE(grid);
    // Id 0 means no grid. The change stays in the form: the button is hidden at once although the
    // stored item still has its palette.
    grid->value = std::int64_t{0};
    EXPECT_EQ(validate(grid, controls), "{CMD:UPDATE_CONTROLS}");
    EXPECT_FALSE(edit->isVisible);

    // Saved behind the open form's back, as the sub-form would do. The refresh gets only the item
    // id, so the new label has to come from the stored record.
    shirt.colorList = "DR-Dark red-139\r\nR-Red-255";
    keep(shirt);
    ASSERT_TRUE(edit->refresh);
    EXPECT_EQ(answerOf(edit->refresh(shirt.id)), std::optional<std::string>(""));
    EXPECT_EQ(edit->label, "DR, R");
}

}  // namespace item_save_test
}  // namespace neska
