/*
 * Tests the colour grid, colour and size grid screens on codes, names, lists, searches, saves and
 * deletes. Free functions put records straight into the store, and the tests then go through the
 * screens and read the store again. A colour refers to its grid by code, but its screen is told
 * the grid by record id in the request's parentId, so nearly all colour calls are built with
 * under(). Saves and deletes answer with the record's id, or 0 with the reason in lastError. A
 * second fixture runs the deletes that must also reach a server.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "logic/services/count.h"
#include "master_data_fixture.h"
#include "model/dictionary/tables/dic_item.h"
#include "model/dictionary/tables/dic_size_grid.h"
#include "model/om_api/color.h"
#include "model/om_api/color_grid.h"
#include "model/om_api/item.h"
#include "model/om_api/size_grid.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_dictionary.h"
#include "screens/ui_gen/master_data/ui_gen_color.h"
#include "screens/ui_gen/master_data/ui_gen_color_grid.h"
#include "screens/ui_gen/master_data/ui_gen_size_grid.h"
#include "screens/ui_gen/register/register_gen_list_form.h"
#include "screens/ui_gen/ui_gen.h"
#include "store/dao_client/color_grid_ldao.h"
#include "store/dao_client/color_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "support/answer_of.h"
#include "support/cloud_folder_test.h"
#include "support/must.h"
#include "support/recording_page_host.h"

namespace neska {
namespace ui_gen_grids_test {

using test::answerOf;
using test::must;

// Writes past the screen, so a test can start from states the form does not offer, such as a grid
// already deleted. The name is left out when create() gives no name entries.
ColorGrid storedGrid(const std::string& code, const std::string& name, bool deleted = false) {
    ColorGrid g = must(ColorGridLDAO::create());
    g.colorGridId = code;
    if (!g.names.empty()) g.names[0] = name;
    g.deleted = deleted;
    EXPECT_EQ(ColorGridLDAO::justSaveSync(g), "");
    return g;
}

// The grid is given by its code and is not checked here, so a colour can be stored under a grid
// that has no record of its own.
Color storedColor(const std::string& grid, const std::string& code, const std::string& name, bool deleted = false) {
    Color c = must(ColorLDAO::create());
    c.colorGridId = grid;
    c.colorId = code;
    if (!c.names.empty()) c.names[0] = name;
    c.deleted = deleted;
    EXPECT_EQ(ColorLDAO::justSaveSync(c), "");
    return c;
}

// The four lists run in parallel with one entry per size, so the other three are given the length
// of sizes. An empty list of sizes gives four empty lists.
SizeGrid storedSizeGrid(const std::string& code, const std::string& name, const std::vector<std::string>& sizes) {
    SizeGrid g = must(SizeGridLDAO::create());
    g.sizeGridId = code;
    if (!g.names.empty()) g.names[0] = name;
    g.sizes = sizes;
    g.copyPriceToIndexs.assign(sizes.size(), 0);
    g.copyQtyToIndexs.assign(sizes.size(), 0);
    g.isHiddens.assign(sizes.size(), false);
    EXPECT_EQ(SizeGridLDAO::justSaveSync(g), "");
    return g;
}

// The item points to its grids by code, and an empty code means it uses none of that kind. The
// sysUId is built from the item id, so two items with different ids do not share one.
Item storeItem(const std::string& itemId, const std::string& colorGridId, const std::string& sizeGridId) {
    Item item;
    item.itemId = itemId;
    item.colorGridId = colorGridId;
    item.sizeGridId = sizeGridId;
    item.sysUId = "uid-grids-" + itemId;
    EXPECT_EQ(ItemLDAO::justSaveSync(item), "");
    return item;
}

class GridScreensTest : public master_data_fixture::MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        noAutomaticExport();
    }
    // The parent is the record id of the grid, not its code. An object id of 0 stands for a new
    // colour.
    static GenRequest under(std::int64_t parentId, std::int64_t objectId = 0) {
        GenRequest r = request(objectId);
        r.parentId = parentId;
        return r;
    }
    // Takes the first text of each card, which is the code on these screens. A card without texts
    // becomes "<empty>", so it shows up in the comparison and front() is not called on an empty
    // list. The parent is needed for colours only.
    static std::vector<std::string> listedCodes(GenListForm& screen, const std::string& filter, std::int64_t parentId = 0) {
        GenRequest r = listRequest(filter);
        r.parentId = parentId;
        std::vector<std::string> out;
        for (const GenCardPtr& card : answerOf(screen.genListGetCards(r))) {
            const std::vector<std::string> texts = textsOf(card);
            out.push_back(texts.empty() ? "<empty>" : texts.front());
        }
        return out;
    }
    // The fields carry an index, as in "@names[1", so they are compared by their bare name. The
    // labels come back in form order, which lets a test check the order of the languages too.
    static std::vector<std::string> namesControls(const GenControls& controls) {
        std::vector<std::string> out;
        for (const GenControlPtr& c : controls)
            if (FieldDictionary::getJustFieldNameOfControl(c->fieldName) == "names") out.push_back(c->label);
        return out;
    }
    // Returns the first list in the form, or null when it has none; the test of a new grid relies
    // on the null.
    static GenControlPtr listControl(const GenControls& controls) {
        for (const GenControlPtr& c : controls)
            if (c->controlType == GenControlType::list) return c;
        return nullptr;
    }
    // With objectId 0 the form is stored as a new colour, otherwise it changes that one. The
    // answer is 0 when the save is refused, with the reason in color->lastError.
    std::int64_t saveColor(const GenControls& form, std::int64_t parentId, std::int64_t objectId = 0) {
        GenRequest r = under(parentId, objectId);
        r.controls = form;
        return answerOf(color->genFormSave(r));
    }

    // Each test gets its own three screens. They keep lastError and what their form last showed
    // between calls, so the order of calls on one screen matters.
    std::shared_ptr<UiGenColorGrid> grids = std::make_shared<UiGenColorGrid>();
    std::shared_ptr<UiGenColor> color = std::make_shared<UiGenColor>();
    std::shared_ptr<UiGenSizeGrid> sizes = std::make_shared<UiGenSizeGrid>();
};

// --- Colour grids ---

TEST_F(GridScreensTest, ANewGridHasNoColourListAndAStoredOneListsItsColoursUnderASearch) {
    const ColorGrid basic = storedGrid("BASIC", "Basics");
    storedColor("BASIC", "W", "White");

    // A grid not yet stored has no id under which colours could be listed, so the form leaves out
    // both the list and its search.
    const GenControls fresh = answerOf(grids->genFormGetControls(request(0)));
    EXPECT_FALSE(listControl(fresh));
    EXPECT_FALSE(Field::getControl(fresh, UiGenColorGrid::kSearch));
    EXPECT_TRUE(Field::getControl(fresh, "btnSave"));

    const GenControls form = answerOf(grids->genFormGetControls(request(basic.id)));
    const GenControlPtr list = listControl(form);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->childTableName, "Color");
    // The list carries the id of the grid, and below it is passed on as the parent when the
    // colours are fetched.
    EXPECT_EQ(list->parentId, basic.id);
    EXPECT_EQ(list->query, "");
    const GenControlPtr search = Field::getControl(form, UiGenColorGrid::kSearch);
    ASSERT_TRUE(search);
    EXPECT_EQ(search->label, "Search");
    EXPECT_EQ(search->maxLength, 40);
    // The list and its search come after the buttons.
    EXPECT_LT(*Field::getControlIndex(form, "btnSave"), *Field::getControlIndex(form, UiGenColorGrid::kSearch));

    set(form, UiGenColorGrid::kSearch, GenValue(std::string("whi")));
    EXPECT_EQ(validate(form, UiGenColorGrid::kSearch), "{CMD:UPDATE_CONTROLS}");
    // The list was taken from the form before the validation, so this shows that the control
    // already in the form is changed in place.
    EXPECT_EQ(list->query, "whi");
    // The list then fetches the grid's colours with that text.
    EXPECT_EQ(listedCodes(*color, list->query, list->parentId), (std::vector<std::string>{"W"}));
    EXPECT_TRUE(listedCodes(*color, "black", list->parentId).empty());
}

TEST_F(GridScreensTest, GridCodesAreUpperCasedNamedAndNeverShared) {
    setSetting("COMPANY_LANG1", DynValue("EN"));
    setSetting("COMPANY_LANG2", DynValue("FR"), true);
    // The count decides how many names the form has, and the settings above give the languages in
    // their labels.
    ASSERT_EQ(Count::saveSync("USER_LANG", 2), "");
    storedGrid("BASIC", "Basics");
    storedGrid("OLD", "Old colours", true);

    GenControls form = answerOf(grids->genFormGetControls(request(0)));
    EXPECT_EQ(namesControls(form), (std::vector<std::string>{"Name EN", "Name FR"}));
    set(form, "@colorGridId", GenValue(std::string("  spring ")));
    // Leaving the code field trims it and puts it in upper case: "  spring " becomes "SPRING". It
    // also proposes "Spring" as the first name, but not yet as the second.
    EXPECT_EQ(validate(form, "@colorGridId"), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(textOf(form, "@colorGridId"), "SPRING");
    EXPECT_EQ(textOf(form, "@names[0"), "Spring");
    // Validating the first name carries it on to the second language.
    EXPECT_EQ(validate(form, "@names[0"), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(textOf(form, "@names[1"), "Spring");
    // The request shares its controls with form, so the codes set on form further down are sent by
    // this same r. Its id stays 0, so each save with it tries to add another grid.
    GenRequest r = request(0);
    r.controls = form;
    const std::int64_t id = answerOf(grids->genFormSave(r));
    ASSERT_GT(id, 0) << grids->lastError;
    EXPECT_EQ(must(ColorGridLDAO::get(id))->names, (std::vector<std::string>{"Spring", "Spring"}));
    EXPECT_EQ(answerOf(grids->genGetDropdownDisplay(request(id))), "SPRING - Spring");
    EXPECT_EQ(answerOf(grids->genGetDropdownDisplay(request(0))), "colorGrid 0 not found");

    // A live grid's code is refused, naming that grid; a deleted one's is not.
    set(form, "@colorGridId", GenValue(std::string("BASIC")));
    EXPECT_EQ(answerOf(grids->genFormSave(r)), 0);
    EXPECT_EQ(grids->lastError, "The code 'BASIC' already exist for the grid color 'Basics'");
    set(form, "@colorGridId", GenValue(std::string("OLD")));
    // The code of a deleted grid may be taken again, so the store now holds two grids named OLD,
    // one live and one deleted.
    EXPECT_GT(answerOf(grids->genFormSave(r)), 0) << grids->lastError;

    // The OLD listed here is the live grid just saved; the one listed under "deleted" is the older
    // record.
    EXPECT_EQ(listedCodes(*grids, ""), (std::vector<std::string>{"BASIC", "OLD", "SPRING"}));
    EXPECT_EQ(listedCodes(*grids, "deleted"), (std::vector<std::string>{"OLD"}));
}

TEST_F(GridScreensTest, AGridIsDeletedOnlyOnceNoItemAndNoLiveColourHoldsIt) {
    const ColorGrid basic = storedGrid("BASIC", "Basics");
    Color white = storedColor("BASIC", "W", "White");
    // The live colour alone blocks the delete at this point, as no item uses the grid yet.
    EXPECT_EQ(answerOf(grids->genFormDelete(request(basic.id))), 0);
    EXPECT_EQ(grids->lastError, "The color grid contains 1 colors and then cannot be deleted");
    // Deleting the colour only marks it. Its record still names BASIC, but the grid no longer
    // counts it, so the next refusal comes from the item.
    ASSERT_EQ(answerOf(color->genFormDelete(under(basic.id, white.id))), white.id) << color->lastError;
    Item shirt = storeItem("SHIRT", "BASIC", "");
    EXPECT_EQ(answerOf(grids->genFormDelete(request(basic.id))), 0);
    EXPECT_EQ(grids->lastError, "There are 1 items using the color grid 'BASIC'");
    // The two refused deletes have left the grid as it was.
    EXPECT_FALSE(must(ColorGridLDAO::get(basic.id))->deleted);
    // Taking the code out of the item is enough to free the grid; the item itself stays.
    shirt.colorGridId.clear();
    ASSERT_EQ(ItemLDAO::justSaveSync(shirt), "");
    EXPECT_EQ(answerOf(grids->genFormDelete(request(basic.id))), basic.id) << grids->lastError;
    EXPECT_TRUE(must(ColorGridLDAO::get(basic.id))->deleted);
}

// --- Colours ---

TEST_F(GridScreensTest, WithoutItsGridTheColourScreenDoesNothing) {
    const Color white = storedColor("BASIC", "W", "White");
    const GenCards cards = answerOf(color->genListGetCards(listRequest("")));
    ASSERT_EQ(cards.size(), 1u);
    // The error comes back as a single card with object id 0, so it stands for no colour.
    EXPECT_EQ(cards[0]->objectId, 0);
    EXPECT_EQ(textsOf(cards[0]), (std::vector<std::string>{"ERROR: UiGenColor.genListGetCards requires a parentId"}));

    // A marker value shows that the form reports its error in a label only and leaves lastError
    // alone. The save below does the opposite: it sets lastError, and it writes to the log as
    // well.
    color->lastError = "before";
    const GenControls form = answerOf(color->genFormGetControls(request(white.id)));
    ASSERT_EQ(form.size(), 1u);
    EXPECT_EQ(form[0]->label, "ERROR: genFormGetControls requires parentId != 0");
    EXPECT_EQ(color->lastError, "before");

    EXPECT_EQ(saveColor(GenControls{}, 0, white.id), 0);
    EXPECT_EQ(color->lastError, "ERROR: UiGenColor.genFormSave requires a parentId != 0");
    EXPECT_NE(logText().find("UiGenColor.genFormSave requires a parentId"), std::string::npos);
    // A colour has no drop-down text, so even a stored one gets this fixed answer.
    EXPECT_EQ(answerOf(color->genGetDropdownDisplay(request(white.id))), "Color.genGetDropdownDisplay not implemented");
}

TEST_F(GridScreensTest, AColourCodeHoldingADashOrALineBreakIsRefusedAndNothingIsStored) {
    const ColorGrid basic = storedGrid("BASIC", "Basics");
    struct Case {
        std::string code;
        bool refused;
    };
    // A dash is refused at any place, and so is either line break character alone. Blanks around
    // the code are no reason to refuse it: " RED " is stored as "RED".
    const std::vector<Case> cases{{"R-1", true}, {"-", true}, {"A\nB", true}, {"A\rB", true}, {" RED ", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Each case starts from a new form, so nothing typed for a refused code is carried into
        // the next one.
        GenControls form = answerOf(color->genFormGetControls(under(basic.id)));
        set(form, "@colorId", GenValue(c.code));
        set(form, "@names[0", GenValue(std::string("Some red")));
        const std::int64_t id = saveColor(form, basic.id);
        if (c.refused) {
            EXPECT_EQ(id, 0);
            EXPECT_EQ(color->lastError, UiGenColor::kBadColorId);
        } else {
            ASSERT_GT(id, 0) << color->lastError;
            EXPECT_EQ(must(ColorLDAO::get(id))->colorId, "RED");
        }
    }
    // The four refused codes have left no colour behind, not even one without a code.
    EXPECT_EQ(listedCodes(*color, "", basic.id), (std::vector<std::string>{"RED"}));
}

TEST_F(GridScreensTest, TheColourFormHasOneNamePerItemLanguageAndSavesEveryOne) {
    setSetting("COMPANY_LANG1", DynValue("EN"));
    // There are three item languages but one user language, so the two counts would give different
    // forms. Colour names follow the item languages, unlike the names of a colour grid.
    for (const auto& [key, label] : {std::pair{"ART_LANG1", "EN"}, std::pair{"ART_LANG2", "FR"}, std::pair{"ART_LANG3", "NL"}})
        setSetting(key, DynValue(label));
    CacheService::clear();
    ASSERT_EQ(Count::saveSync("USER_LANG", 1), "");
    ASSERT_EQ(Count::saveSync("ART_LANG", 3), "");
    const ColorGrid basic = storedGrid("BASIC", "Basics");

    GenControls form = answerOf(color->genFormGetControls(under(basic.id)));
    EXPECT_EQ(namesControls(form), (std::vector<std::string>{"Name EN", "Name FR", "Name NL"}));
    set(form, "@colorId", GenValue(std::string("w")));
    // The code goes to upper case and is proposed as the first name, which is why the name is W
    // before it is typed over.
    EXPECT_EQ(validate(form, "@colorId"), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(textOf(form, "@colorId"), "W");
    EXPECT_EQ(textOf(form, "@names[0"), "W");
    set(form, "@names[0", GenValue(std::string("White")));
    set(form, "@names[1", GenValue(std::string("Blanc")));
    // Validating the second name fills the third with "Blanc". The first keeps "White", so a name
    // is carried forward and not back.
    EXPECT_EQ(validate(form, "@names[1"), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(textOf(form, "@names[2"), "Blanc");
    set(form, "@names[2", GenValue(std::string("Wit")));
    const std::int64_t id = saveColor(form, basic.id);
    ASSERT_GT(id, 0) << color->lastError;
    // Each name is stored at the place of its language, and the text typed last replaces the one
    // that was proposed.
    EXPECT_EQ(must(ColorLDAO::get(id))->names, (std::vector<std::string>{"White", "Blanc", "Wit"}));

    // More user languages than item languages: still one name per item language.
    ASSERT_EQ(Count::saveSync("USER_LANG", 3), "");
    ASSERT_EQ(Count::saveSync("ART_LANG", 1), "");
    setSetting("COMPANY_LANG2", DynValue("FR"));
    setSetting("COMPANY_LANG3", DynValue("NL"), true);
    // The colour still has three names stored, but the form shows one, as it follows the count of
    // item languages now in force.
    EXPECT_EQ(namesControls(answerOf(color->genFormGetControls(under(basic.id, id)))), (std::vector<std::string>{"Name EN"}));
}

TEST_F(GridScreensTest, AColourBelongsToTheGridItWasOpenedUnder) {
    const ColorGrid basic = storedGrid("BASIC", "Basics");
    const ColorGrid other = storedGrid("OTHER", "Others");
    const Color white = storedColor("BASIC", "W", "White");
    storedColor("BASIC", "X", "Gone", true);

    // The title shows the grid's code, found through the parent id in the request.
    EXPECT_EQ(answerOf(color->genListGetTitle(under(basic.id))), "colors of BASIC");
    EXPECT_EQ(answerOf(color->genFormGetTitle(under(basic.id, white.id))), "modify color of BASIC");
    EXPECT_EQ(answerOf(color->genFormGetTitle(under(basic.id))), "add");
    // The deleted X stays out of the ordinary list.
    EXPECT_EQ(listedCodes(*color, "", basic.id), (std::vector<std::string>{"W"}));
    // Only the deleted ones, and only those with a code.
    storedColor("BASIC", "", "No code", true);
    EXPECT_EQ(listedCodes(*color, "deleted", basic.id), (std::vector<std::string>{"X"}));
    // A grid without colours gives an empty list and not an error card.
    EXPECT_TRUE(listedCodes(*color, "", other.id).empty());

    // A new colour takes the grid; its grid control is read-only.
    GenControls form = answerOf(color->genFormGetControls(under(other.id)));
    const GenControlPtr grid = FieldDictionary::getControl(form, "colorGridId");
    ASSERT_TRUE(grid);
    EXPECT_TRUE(grid->isReadOnly);
    EXPECT_EQ(grid->childTableName, "ColorGrid");
    set(form, "@colorId", GenValue(std::string("W")));
    // BASIC already has a W, so this save shows that a colour's code must be unique within its
    // grid only.
    const std::int64_t otherWhite = saveColor(form, other.id);
    ASSERT_GT(otherWhite, 0) << color->lastError;
    EXPECT_EQ(must(ColorLDAO::get(otherWhite))->colorGridId, "OTHER");
    // The same code twice in one grid is refused, naming the colour and its grid.
    EXPECT_EQ(saveColor(form, other.id), 0);
    EXPECT_EQ(color->lastError, "The code 'W' already exist for the color grid 'OTHER'");

    // A colour saved under another grid than its own.
    const GenControls basicWhite = answerOf(color->genFormGetControls(under(basic.id, white.id)));
    // The form was opened under BASIC but is saved under OTHER. The parent does not silently move
    // the colour: the save is refused, and the stored grid code stays.
    EXPECT_EQ(saveColor(basicWhite, other.id, white.id), 0);
    EXPECT_EQ(color->lastError, "ERROR: colorId 'W' colorGridId 'BASIC' cannot be replaced by 'OTHER'");
    EXPECT_EQ(must(ColorLDAO::get(white.id))->colorGridId, "BASIC");
}

// --- Size grids ---

TEST_F(GridScreensTest, TheSizeCountGivesTheSizeControls) {
    // The grid has no sizes of its own, so the controls its form shows can only come from the
    // configured count.
    const SizeGrid adult = storedSizeGrid("ADULT", "Adults", {});
    struct Case {
        std::int64_t count;
        std::vector<std::string> labels;
    };
    // Twenty labels are built in a loop, and because they are numbered from 1 the last is "Size
    // 20" and not "Size 19".
    std::vector<std::string> twenty;
    for (int j = 1; j <= 20; ++j) twenty.push_back("Size " + std::to_string(j));
    for (const Case& c : {Case{0, {}}, Case{3, {"Size 1", "Size 2", "Size 3"}}, Case{20, twenty}}) {
        SCOPED_TRACE(c.count);
        ASSERT_EQ(Count::saveSync("SIZE", c.count), "");
        // A new grid and a stored one must give the same size controls, so each count is tried
        // with both ids.
        for (std::int64_t id : {std::int64_t{0}, adult.id}) {
            std::vector<std::string> labels;
            for (const GenControlPtr& ctl : answerOf(sizes->genFormGetControls(request(id))))
                if (FieldDictionary::getJustFieldNameOfControl(ctl->fieldName) == "sizes") {
                    labels.push_back(ctl->label);
                    EXPECT_EQ(ctl->maxLength, 10);
                }
            EXPECT_EQ(labels, c.labels);
        }
    }
}

TEST_F(GridScreensTest, ASizeGridSaveKeepsWhatTheFormDoesNotShow) {
    ASSERT_EQ(Count::saveSync("SIZE", 4), "");
    SizeGrid kids = storedSizeGrid("KIDS", "Kids", {"2Y", "4Y", "6Y", "8Y"});
    // This flag and the three lists below are given values that differ from the defaults, so a
    // save that reset any of them would be noticed.
    kids.isProductionCostPerSize = true;
    kids.copyPriceToIndexs = {2, 0, 4, 0};
    kids.copyQtyToIndexs = {0, 3, 0, 4};
    kids.isHiddens = {false, true, false, true};
    ASSERT_EQ(SizeGridLDAO::justSaveSync(kids), "");

    // The cases build on each other, as each one saves the same grid. With four sizes 8Y becomes
    // 10Y, with two 4Y becomes 3Y, and with none no size is edited, so both earlier changes must
    // still be there.
    struct Case {
        std::int64_t count;
        std::vector<std::string> sizesAfter;
    };
    // Fewer sizes configured, or none: the form shows fewer, and the rest stays stored.
    for (const Case& c : {Case{4, {"2Y", "4Y", "6Y", "10Y"}}, Case{2, {"2Y", "3Y", "6Y", "10Y"}}, Case{0, {"2Y", "3Y", "6Y", "10Y"}}}) {
        SCOPED_TRACE(c.count);
        ASSERT_EQ(Count::saveSync("SIZE", c.count), "");
        GenControls form = answerOf(sizes->genFormGetControls(request(kids.id)));
        // A size is edited only where its control exists: index 3 needs a count of four, index 1 a
        // count of at least two.
        if (c.count == 4) set(form, "@sizes[3", GenValue(std::string("10Y")));
        if (c.count == 2) set(form, "@sizes[1", GenValue(std::string("3Y")));
        set(form, "@isSalePricePerSize", GenValue(true));
        GenRequest r = request(kids.id);
        r.controls = form;
        ASSERT_EQ(answerOf(sizes->genFormSave(r)), kids.id) << sizes->lastError;
        // The store may leave out trailing empty entries: the stored lists read at four sizes.
        SizeGrid after = *must(SizeGridLDAO::getAsStored(kids.id));
        // The counts are given by hand because the configured one is 2 or 0 in the later cases,
        // and reading with it would not give lists of four.
        ASSERT_EQ(DicSizeGrid().resize(after, {{"SIZE", 4}, {"USER_LANG", 1}}), "");
        EXPECT_EQ(after.sizes, c.sizesAfter);
        EXPECT_TRUE(after.isSalePricePerSize);
        EXPECT_TRUE(after.isProductionCostPerSize);
        // The lists are checked at full length in each case, so the entries past the sizes on the
        // form are covered as well.
        EXPECT_EQ(after.copyPriceToIndexs, (std::vector<std::int64_t>{2, 0, 4, 0}));
        EXPECT_EQ(after.copyQtyToIndexs, (std::vector<std::int64_t>{0, 3, 0, 4}));
        EXPECT_EQ(after.isHiddens, (std::vector<bool>{false, true, false, true}));
        EXPECT_EQ(after.names.front(), "Kids");
    }
}

TEST_F(GridScreensTest, SizeGridCardsListTheFilledSizesAndMarkPricesPerSize) {
    ASSERT_EQ(Count::saveSync("SIZE", 5), "");
    // A gap in the middle and two blanks at the end check that only filled sizes reach the card:
    // the five entries are shown as "S - L".
    SizeGrid adult = storedSizeGrid("ADULT", "Adults", {"S", "", "L", "", ""});
    adult.isPurchasePricePerSize = true;
    ASSERT_EQ(SizeGridLDAO::justSaveSync(adult), "");
    const SizeGrid baby = storedSizeGrid("BABY", "Babies", {});
    // One grid has the searched word in its code and the next has it in its name, and neither is
    // marked as deleted.
    storedSizeGrid("DELETED", "Old grid", {"X"});
    storedSizeGrid("ZZ", "Deleted sizes", {"M"});

    const GenCardPtr adultCard = answerOf(sizes->genListGetCard(request(adult.id)));
    EXPECT_EQ(textsOf(adultCard), (std::vector<std::string>{"ADULT", "Adults\nS - L"}));
    // The price flag adds a second column holding an icon. The other grid has no such flag and
    // keeps one column.
    ASSERT_EQ(adultCard->columns.size(), 2u);
    EXPECT_EQ(adultCard->columns[1].controls.front()->controlType, GenControlType::icon);
    const GenCardPtr babyCard = answerOf(sizes->genListGetCard(request(baby.id)));
    // Without sizes the name is still followed by the line break, with nothing after it.
    EXPECT_EQ(textsOf(babyCard), (std::vector<std::string>{"BABY", "Babies\n"}));
    EXPECT_EQ(babyCard->columns.size(), 1u);

    // "deleted" is an ordinary search here.
    EXPECT_EQ(listedCodes(*sizes, "deleted"), (std::vector<std::string>{"DELETED", "ZZ"}));
    EXPECT_EQ(listedCodes(*sizes, ""), (std::vector<std::string>{"ADULT", "BABY", "DELETED", "ZZ"}));
    EXPECT_EQ(answerOf(sizes->genGetDropdownDisplay(request(adult.id))), "ADULT - Adults");
    EXPECT_EQ(answerOf(sizes->genGetDropdownDisplay(request(0))), "sizeGrid 0 not found");
    EXPECT_EQ(textsOf(answerOf(sizes->genListGetCard(request(999)))),
              (std::vector<std::string>{"SizeGrid.genListGetCard: sizeGrid id 999 not found"}));

    // The code is saved trimmed, not upper-cased; a live code cannot be taken again.
    GenControls form = answerOf(sizes->genFormGetControls(request(0)));
    // The code has no validation here, so nothing rewrites it while the form is being filled,
    // unlike the code of a colour grid.
    EXPECT_FALSE(Field::getControl(form, "@sizeGridId")->validate);
    set(form, "@sizeGridId", GenValue(std::string(" teen ")));
    // As in the colour grid test, this request shares its controls with form, so the second save
    // sends the code ADULT set afterwards.
    GenRequest r = request(0);
    r.controls = form;
    const std::int64_t teen = answerOf(sizes->genFormSave(r));
    ASSERT_GT(teen, 0) << sizes->lastError;
    EXPECT_EQ(must(SizeGridLDAO::get(teen))->sizeGridId, "teen");
    set(form, "@sizeGridId", GenValue(std::string("ADULT")));
    EXPECT_EQ(answerOf(sizes->genFormSave(r)), 0);
    EXPECT_EQ(sizes->lastError, "A size grid with the same code already exists");
}

TEST_F(GridScreensTest, ASizeGridAnItemUsesIsNotDeleted) {
    const SizeGrid adult = storedSizeGrid("ADULT", "Adults", {"S"});
    // The item has a size grid and no colour grid, so it is the size grid code that blocks the
    // delete.
    storeItem("SHIRT", "", "ADULT");
    EXPECT_EQ(answerOf(sizes->genFormDelete(request(adult.id))), 0);
    EXPECT_EQ(sizes->lastError, "There are 1 items using the sizeGrid 'ADULT'");
    EXPECT_FALSE(must(SizeGridLDAO::get(adult.id))->deleted);
    // Neither a zero id nor an unknown one reaches a record; each gives 0 and its own message.
    EXPECT_EQ(answerOf(sizes->genFormDelete(request(0))), 0);
    EXPECT_EQ(sizes->lastError, "ERROR: UiGenSizeGrid.genFormDelete requires objectId != 0");
    EXPECT_EQ(answerOf(sizes->genFormDelete(request(999))), 0);
    EXPECT_EQ(sizes->lastError, "Size grid id 999 not found");
}

// --- What the three screens share ---

TEST_F(GridScreensTest, OnlyTheUndeleteButtonUndeletes) {
    const ColorGrid basic = storedGrid("BASIC", "Basics");
    // Holding the screen by its base type lets one loop run the same steps on all three. The
    // function reads the record from the store at each call, because the copies held by the test
    // do not change.
    struct Case {
        std::string name;
        std::shared_ptr<GenListForm> screen;
        std::int64_t id;
        std::int64_t parentId;
        std::function<bool()> isDeleted;
    };
    // A second grid is needed because BASIC holds a live colour below, and a grid with one cannot
    // be deleted.
    const ColorGrid empty = storedGrid("EMPTY", "Empty");
    const Color white = storedColor("BASIC", "W", "White");
    const SizeGrid adult = storedSizeGrid("ADULT", "Adults", {"S"});
    const std::vector<Case> cases{
        {"colorGrid", grids, empty.id, 0, [&] { return must(ColorGridLDAO::get(empty.id))->deleted; }},
        {"color", color, white.id, basic.id, [&] { return must(ColorLDAO::get(white.id))->deleted; }},
        {"sizeGrid", sizes, adult.id, 0, [&] { return must(SizeGridLDAO::get(adult.id))->deleted; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GenListForm& screen = *c.screen;
        // Opening the form first also tells the screen that the record is live, so the delete that
        // follows is a real Delete and not an Undelete.
        EXPECT_TRUE(Field::getControl(answerOf(screen.genFormGetControls(under(c.parentId, c.id))), "btnSave"));
        EXPECT_EQ(answerOf(screen.genFormDelete(under(c.parentId, c.id))), c.id) << screen.lastError;
        EXPECT_TRUE(c.isDeleted());
        // The form has not been opened again, so this counts as Delete pressed twice. It is
        // refused, and the record is not brought back.
        EXPECT_EQ(answerOf(screen.genFormDelete(under(c.parentId, c.id))), 0);
        EXPECT_EQ(screen.lastError, "The " + c.name + " id " + std::to_string(c.id) + " is already deleted.");
        EXPECT_TRUE(c.isDeleted());
        // Opening the deleted record takes away Save and turns the delete button into Undelete.
        // From here on the same request means the opposite.
        const GenControls gone = answerOf(screen.genFormGetControls(under(c.parentId, c.id)));
        EXPECT_FALSE(Field::getControl(gone, "btnSave"));
        ASSERT_TRUE(Field::getControl(gone, "btnDelete"));
        EXPECT_EQ(Field::getControl(gone, "btnDelete")->label, "Undelete");
        EXPECT_EQ(answerOf(screen.genFormDelete(under(c.parentId, c.id))), c.id) << screen.lastError;
        EXPECT_FALSE(c.isDeleted());
        // Pressing Undelete twice is just as harmless: the second call answers 0 and does not
        // delete the record again.
        EXPECT_EQ(answerOf(screen.genFormDelete(under(c.parentId, c.id))), 0);
        EXPECT_FALSE(c.isDeleted());
    }
}

TEST_F(GridScreensTest, TheItemEditorsGridDropDownsShowAndOpenTheseScreens) {
    // The registry is shared by the whole program and not held by the fixture. It is emptied
    // first, filled for the calls that find a screen by its table name, and emptied again at the
    // end so that other tests do not see these screens.
    GenListForm::clearRegisteredAll();
    RegisterGenListForm::folder();
    const ColorGrid basic = storedGrid("BASIC", "Basics");
    const SizeGrid adult = storedSizeGrid("ADULT", "Adults", {"S"});
    // The item is not stored, as the dictionary builds its controls from the object in memory.
    Item item;
    item.colorGridId = "BASIC";
    item.sizeGridId = "ADULT";
    DicItem dic;
    FieldDictionary fields(dic, &item);
    struct Case {
        const char* field;
        const char* table;
        std::int64_t id;
        const char* shown;
        const char* listed;
    };
    for (const Case& c : {Case{"colorGridId", "ColorGrid", basic.id, "BASIC - Basics", "BASIC"},
                          Case{"sizeGridId", "SizeGrid", adult.id, "ADULT - Adults", "ADULT"}}) {
        SCOPED_TRACE(c.field);
        const GenControlPtr control = fields.control(c.field);
        ASSERT_TRUE(control);
        EXPECT_EQ(control->childTableName, c.table);
        // The item holds the grid's code, but the control holds the id of the record, which is
        // what the drop-down and the form work with.
        EXPECT_EQ(control->value.toText(), std::to_string(c.id));
        EXPECT_EQ(answerOf(UiGen::genGetDropdownDisplay(control->childTableName, request(c.id))), c.shown);
        const GenCards cards = answerOf(UiGen::genListGetCards(control->childTableName, listRequest("")));
        // One grid of each kind is stored, so exactly one card is expected from each screen.
        ASSERT_EQ(cards.size(), 1u);
        EXPECT_EQ(textsOf(cards[0]).front(), c.listed);
    }
    GenListForm::clearRegisteredAll();
}

// --- Deletes that ask the server ---

class GridCloudTest : public test::CloudFolderTest {
protected:
    std::shared_ptr<UiGenColorGrid> grids = std::make_shared<UiGenColorGrid>();
    std::shared_ptr<UiGenColor> color = std::make_shared<UiGenColor>();
    std::shared_ptr<UiGenSizeGrid> sizes = std::make_shared<UiGenSizeGrid>();
};

TEST_F(GridCloudTest, ADeleteTheServerMustSeeRunsAsABackgroundJob) {
    ColorGrid empty = storedGrid("EMPTY", "Empty");
    // The external id is the number that ends the path of the delete sent to the server: 31 gives
    // "/colrange/31".
    empty.externalIntId = 31;
    ASSERT_EQ(ColorGridLDAO::justSaveSync(empty), "");
    // BASIC gets no external id, as it is only the parent that the colour screen asks for and is
    // not deleted here.
    const ColorGrid basic = storedGrid("BASIC", "Basics");
    Color white = storedColor("BASIC", "W", "White");
    white.externalIntId = 32;
    ASSERT_EQ(ColorLDAO::justSaveSync(white), "");
    SizeGrid adult = storedSizeGrid("ADULT", "Adults", {"S"});
    adult.externalIntId = 33;
    ASSERT_EQ(SizeGridLDAO::justSaveSync(adult), "");
    // The server answers any delete under these three paths with an empty body, so which id was
    // asked for is checked separately for each case.
    for (const char* path : {"/colrange/.*", "/color/.*", "/category/.*"})
        server.del(path, [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });

    struct Case {
        std::shared_ptr<GenListForm> screen;
        std::int64_t id;
        std::int64_t parentId;
        std::string path;
    };
    // One page serves all the cases, so its job count goes on rising from case to case.
    test::RecordingPageHost page;
    int jobs = 0;
    for (const Case& c : {Case{grids, empty.id, 0, "/colrange/31"}, Case{color, white.id, basic.id, "/color/32"},
                          Case{sizes, adult.id, 0, "/category/33"}}) {
        SCOPED_TRACE(c.path);
        GenRequest r;
        r.objectId = c.id;
        r.parentId = c.parentId;
        // The delete gets the page through the context, and that page is where its background job
        // is counted.
        r.context = page.ref();
        EXPECT_EQ(answerOf(c.screen->genFormDelete(r)), c.id) << c.screen->lastError;
        // The expected total goes 1, 2, 3, so a delete that started no job or two jobs would fail
        // at its own case.
        EXPECT_EQ(page.backgroundJobs, ++jobs);
        EXPECT_EQ(requestsTo("DELETE", c.path), 1);
    }
    // The records are marked as deleted in the store too, and not only on the server.
    EXPECT_TRUE(must(ColorGridLDAO::get(empty.id))->deleted);
    EXPECT_TRUE(must(ColorLDAO::get(white.id))->deleted);
    EXPECT_TRUE(must(SizeGridLDAO::get(adult.id))->deleted);
}

}  // namespace ui_gen_grids_test
}  // namespace neska
