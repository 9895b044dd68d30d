/*
 * Checks the analytics screen, where one table holds the codes of several plans and the screen's
 * name, such as "Analytics¨A¨1", tells which plan is meant. The fixture stores four plans and six
 * codes, and the tests then go through lists, forms, saves and deletes, either on a screen object
 * or through the static calls of UiGen. When a parent id is given, the plan follows from that
 * parent rather than from the name. Router tests must register the screens first, and the fixture
 * takes the registrations away again. The last test compares the paged search with a plain scan of
 * the same codes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/tools/dyn_value.h"
#include "base/tools/string_tools.h"
#include "logic/services/count.h"
#include "master_data_fixture.h"
#include "model/om_api/analytics.h"
#include "model/om_api/analytics_structure.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_dictionary.h"
#include "screens/ui_gen/master_data/ui_gen_analytics.h"
#include "screens/ui_gen/register/register_gen_list_form.h"
#include "screens/ui_gen/ui_gen.h"
#include "store/dao_client/analytics_ldao.h"
#include "store/dao_client/analytics_structure_ldao.h"
#include "store/services/sqlite_service.h"
#include "support/answer_of.h"
#include "support/must.h"
#include "support/recording_page_host.h"

namespace neska {
namespace ui_gen_analytics_test {

using test::answerOf;
using test::must;

// The escape takes exactly four hex digits, so the "A" that follows is a letter of its own: the
// entity "A", then the separator, then level "1".
const std::string kItems1 = "Analytics\u00A8A\u00A81";
const std::string kItems2 = "Analytics\u00A8A\u00A82";
const std::string kParties2 = "Analytics\u00A8C\u00A82";

TEST(AnalyticsPlanNames, APlanIsTwoPiecesCutAtTheWholeCharacter) {
    struct Case {
        std::string name;
        std::string entity, level;
    };
    // A name is a plan when the prefix is followed by exactly two pieces that are not empty.
    // Anything else gives two empty strings: a missing or empty piece, a third piece, or a longer
    // first word such as "AnalyticsStructure".
    const std::vector<Case> cases = {
        {"Analytics\u00A8C\u00A82", "C", "2"},
        {"Analytics\u00A8A\u00A812", "A", "12"},
        // "è" is C3 A8: a cut at the byte A8 would split it.
        {"Analytics\u00A8\u00E8\u00A81", "\u00E8", "1"},
        {"Analytics", "", ""},
        {"Analytics\u00A8C", "", ""},
        {"Analytics\u00A8\u00A82", "", ""},
        {"Analytics\u00A8C\u00A8", "", ""},
        {"Analytics\u00A8C\u00A82\u00A8X", "", ""},
        {"AnalyticsStructure\u00A8C\u00A82", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UiGenAnalytics::planOfName(c.name), std::make_pair(c.entity, c.level)) << c.name;
    EXPECT_EQ(UiGenAnalytics::getTableName("A", "1"), kItems1);
    // The way back: building a name and cutting it again must return the same pair, also for an
    // entity whose last byte equals the last byte of the separator.
    EXPECT_EQ(UiGenAnalytics::planOfName(UiGenAnalytics::getTableName("\u00E8", "3")), std::make_pair(std::string("\u00E8"), std::string("3")));
}

// The items' plans: 1 "Region", 2 "City" under a region, 3 "Street" under a city; the third
// parties' plan 2 "Segment". Two languages.
class AnalyticsScreenTest : public master_data_fixture::MasterDataTest {
protected:
    // Plans are stored before codes, and a parent code before its children, so that a code is
    // saved into a plan and under a parent that exist. The second language is what gives the forms
    // a second name field.
    void SetUp() override {
        MasterDataTest::SetUp();
        setSetting("COMPANY_LANG1", DynValue("EN"));
        setSetting("COMPANY_LANG2", DynValue("FR"), true);
        ASSERT_EQ(Count::saveSync("USER_LANG", 2), "");
        level("A", "1", "Region", false);
        level("A", "2", "City", true);
        level("A", "3", "Street", true);
        level("C", "2", "Segment", false);
        bxl = code("A", "1", "BXL", "Brussels");
        ant = code("A", "1", "ANT", "Antwerp");
        vip = code("C", "2", "VIP", "Very important");
        ixl = code("A", "2", "IXL", "Ixelles", "BXL");
        ucl = code("A", "2", "UCL", "Uccle", "BXL");
        ber = code("A", "2", "BER", "Berchem", "ANT");
    }
    // These are static settings of the router and the form list, which outlive the fixture object.
    // Left in place, they would carry the registrations of one test into the next.
    void TearDown() override {
        UiGen::setAnalyticsFactory(nullptr);
        GenListForm::clearRegisteredAll();
        MasterDataTest::TearDown();
    }

    // The flag child says that codes of this level hang under a code of the level before. An
    // ASSERT that fails here leaves this helper alone; SetUp itself goes on.
    static void level(const std::string& entity, const std::string& number, const std::string& name, bool child) {
        AnalyticsStructure s = must(AnalyticsStructureLDAO::create());
        s.entity = entity;
        s.level = number;
        s.names[0] = name;
        s.isChildOfPreviousLevel = child;
        ASSERT_EQ(AnalyticsStructureLDAO::justSaveSync(s), "");
    }
    // The parent is given by its code, such as "BXL", not by its record id. The requests below do
    // the opposite and name the parent by id.
    static Analytics code(const std::string& entity, const std::string& number, const std::string& id,
                          const std::string& name, const std::string& parent = "") {
        Analytics a = must(AnalyticsLDAO::create());
        a.entity = entity;
        a.level = number;
        a.analyticsId = id;
        a.parentId = parent;
        a.names[0] = name;
        EXPECT_EQ(AnalyticsLDAO::save(a), "");
        return a;
    }
    // Zero means none in both places: without a parent id the plan comes from the screen's name,
    // and without an object id a form is for a new code.
    static GenRequest under(std::int64_t parentId, std::int64_t objectId = 0) {
        GenRequest r;
        r.parentId = parentId;
        r.objectId = objectId;
        return r;
    }
    // Takes the first text of a card, where the screen puts the code. Each card needs at least one
    // text, as front() on an empty vector is undefined.
    static std::vector<std::string> codesOf(const GenCards& cards) {
        std::vector<std::string> out;
        for (const GenCardPtr& c : cards) out.push_back(textsOf(c).front());
        return out;
    }
    // The texts of the cards, as one line.
    static std::string labelsOfTexts(const GenCards& cards) {
        // The separator is added once something is in the line, so "IXL" and "Ixelles" become
        // "IXL|Ixelles". A list that failed holds one card with one text, and the line is then
        // that error itself.
        std::string out;
        for (const GenCardPtr& card : cards)
            for (const std::string& text : textsOf(card)) out += (out.empty() ? "" : "|") + text;
        return out;
    }
    static std::shared_ptr<UiGenAnalytics> plan(const std::string& name) { return std::make_shared<UiGenAnalytics>(name); }
    static GenControlPtr dic(const GenControls& controls, const std::string& name) {
        return FieldDictionary::getControl(controls, name);
    }
    // For a field that occurs once per language: "names" with index 0 is the first language, with
    // index 1 the second.
    static GenControlPtr dic(const GenControls& controls, const std::string& name, std::int64_t index) {
        return FieldDictionary::getControl(controls, name, index);
    }
    // The saved id of a new code typed into the form of that plan (under that parent).
    static std::int64_t typeNew(const std::string& name, std::int64_t parentId, const std::string& id) {
        // Goes the way of a user: ask for the form, type the code, send all controls back with the
        // same parent. The control is looked up by its dictionary name and its own fieldName is
        // then used to set it.
        auto screen = plan(name);
        GenControls controls = answerOf(screen->genFormGetControls(under(parentId)));
        set(controls, dic(controls, "analyticsId")->fieldName, GenValue(id));
        GenRequest r = under(parentId);
        r.controls = controls;
        const std::int64_t saved = answerOf(screen->genFormSave(r));
        // Copied out because the screen ends with this function. After a successful save the text
        // is empty.
        lastError = screen->lastError;
        return saved;
    }

    static inline std::string lastError;
    Analytics bxl, ant, vip, ixl, ucl, ber;
};

TEST_F(AnalyticsScreenTest, EachListShowsItsPlanOrItsParentsChildren) {
    struct Case {
        std::string name;
        std::int64_t parentId;
        std::string title;
        std::vector<std::string> codes;
    };
    // The codes come sorted, not in the order they were stored: BXL was saved before ANT. In the
    // last case the name holds no plan at all, yet the parent ANT, an item code of level 1, leads
    // to item level 2 and its child BER.
    const std::vector<Case> cases = {
        {kParties2, 0, "analytics Third party 2", {"VIP"}},
        {kItems1, 0, "analytics Item 1", {"ANT", "BXL"}},
        {kItems2, 0, "analytics Item 2", {"BER", "IXL", "UCL"}},
        // The child list inside a region's form: the plan comes from the parent.
        {kItems2, bxl.id, "analytics Item 2", {"IXL", "UCL"}},
        {"Analytics", ant.id, "analytics Item 2", {"BER"}},
    };
    for (const Case& c : cases) {
        auto screen = plan(c.name);
        EXPECT_EQ(answerOf(screen->genListGetTitle(under(c.parentId))), c.title) << c.name;
        GenRequest r = under(c.parentId);
        r.count = 20;
        EXPECT_EQ(codesOf(answerOf(screen->genListGetCards(r))), c.codes) << c.name << " under " << c.parentId;
    }
    const GenCardPtr card = answerOf(plan(kItems2)->genListGetCard(under(0, ixl.id)));
    // The third text joins the entity, the level and the parent's code.
    EXPECT_EQ(textsOf(card), (std::vector<std::string>{"IXL", "Ixelles", "A 2 BXL"}));
    EXPECT_EQ(card->objectId, ixl.id);
}

TEST_F(AnalyticsScreenTest, ANameOrParentWithoutPlanAnswersAnErrorNeverAnotherPlan) {
    struct Case {
        std::string name;
        std::int64_t parentId;
        std::string text;
    };
    const std::string noPlan = ": no analytic plan is named (Analytics\u00A8<entity>\u00A8<level>)";
    // The third case has a valid plan name, but its parent does not exist. It has to fail as well:
    // falling back on the name would list the cities of all regions.
    const std::vector<Case> cases = {
        {"Analytics", 0, "ERROR Analytics" + noPlan},
        {"Analytics\u00A8A", 0, "ERROR Analytics\u00A8A" + noPlan},
        {kItems2, 9999, "ERROR genFormGetControls: the parent Analytics id 9999 does not exist"},
    };
    for (const Case& c : cases) {
        auto screen = plan(c.name);
        GenRequest r = under(c.parentId);
        r.count = 20;
        // The same text is expected as the single card of the list and as the single label of the
        // form, while the title falls back to the word without a plan.
        EXPECT_EQ(labelsOfTexts(answerOf(screen->genListGetCards(r))), c.text) << c.name;
        const GenControls form = answerOf(screen->genFormGetControls(under(c.parentId)));
        ASSERT_EQ(form.size(), 1u) << c.name;
        EXPECT_EQ(form.front()->label, c.text);
        EXPECT_EQ(answerOf(screen->genListGetTitle(under(c.parentId))), "analytics");
    }
}

TEST_F(AnalyticsScreenTest, TheRouterSendsPlansToTheirScreenAndTheBareNameServesCodesById) {
    // Must come before the calls to UiGen, which find their screens by name in what is registered
    // here.
    RegisterGenListForm::folder();
    GenRequest list;
    list.count = 20;
    EXPECT_EQ(codesOf(answerOf(UiGen::genListGetCards(kParties2, list))), std::vector<std::string>{"VIP"});
    // Without a parent the bare name cannot tell which codes to list, so the list is an error. A
    // single code is different: its id is enough, as the next lines show.
    EXPECT_NE(labelsOfTexts(answerOf(UiGen::genListGetCards("Analytics", list))).find("no analytic plan"), std::string::npos);
    // A saved code's card is redrawn, under its plan's name or the bare one.
    for (const std::string& name : {kItems1, std::string("Analytics")}) {
        EXPECT_EQ(textsOf(answerOf(UiGen::genListGetCard(name, under(0, bxl.id)))).front(), "BXL") << name;
        // Both names stand for the same stored table, so the answer is the table and not the plan.
        EXPECT_EQ(UiGen::genListTables(name), std::vector<std::string>{"Analytics"}) << name;
    }
    struct Display {
        std::int64_t id;
        std::string text;
    };
    // An id of 0 is an empty choice and shows nothing; an unknown id shows a text that names it,
    // so a dangling reference stays visible.
    for (const Display& d : std::vector<Display>{{bxl.id, "BXL"}, {0, ""}, {4321, "Analytics 4321 not found"}})
        EXPECT_EQ(answerOf(UiGen::genGetDropdownDisplay("Analytics", under(0, d.id))), d.text) << d.id;
    // Other names that begin alike are not plans.
    EXPECT_FALSE(UiGen::isAnalyticsName("AnalyticsStructure"));
    EXPECT_EQ(labelsOfTexts(answerOf(UiGen::genListGetCards("AnalyticsStructure", list))),
              "AnalyticsStructure.genListGetCards not implemented");
}

TEST_F(AnalyticsScreenTest, ANewCodeUnderAParentTakesItsCodeAndWaitsForItsOwnChildren) {
    auto screen = plan(kItems2);
    EXPECT_EQ(answerOf(screen->genFormGetTitle(under(bxl.id))), "add analytics Item 2");
    EXPECT_EQ(answerOf(screen->genFormGetTitle(under(0, ixl.id))), "modify analytics Item 2");
    const GenControls form = answerOf(screen->genFormGetControls(under(bxl.id)));
    // The label is the name stored for the level, here "City" for item level 2, not the general
    // word for a code.
    EXPECT_EQ(form.at(1)->label, "City");
    const GenControlPtr parent = dic(form, "parentId");
    ASSERT_TRUE(parent);
    EXPECT_TRUE(parent->isReadOnly);
    EXPECT_EQ(parent->value, GenValue(std::string("BXL")));
    EXPECT_FALSE(dic(form, "analyticsId")->isReadOnly);
    EXPECT_FALSE(dic(form, "entity")->isVisible);
    EXPECT_FALSE(dic(form, "level")->isVisible);
    // Level 3 is a child level, but an unsaved city has no id its streets could hang under. A text
    // takes the place of the list, and the search field that would serve the list is left out too.
    EXPECT_EQ(form.back()->label, "Please save the City before adding a Street");
    EXPECT_FALSE(Field::getControl(form, UiGenAnalytics::kSearch));

    // A region has no parent field.
    EXPECT_FALSE(dic(answerOf(plan(kItems1)->genFormGetControls(under(0))), "parentId"));
    const std::int64_t saved = typeNew(kItems2, bxl.id, "ETT");
    ASSERT_GT(saved, 0) << lastError;
    // Just the code was typed. Entity, level and parent have to come from the context the form was
    // opened with.
    const Analytics made = *must(AnalyticsLDAO::get(saved));
    EXPECT_EQ(std::vector<std::string>({made.entity, made.level, made.parentId}),
              (std::vector<std::string>{"A", "2", "BXL"}));
}

TEST_F(AnalyticsScreenTest, AStoredCodesFormListsItsChildrenUnderASearch) {
    const GenControls form = answerOf(plan(kItems1)->genFormGetControls(under(0, bxl.id)));
    EXPECT_TRUE(dic(form, "analyticsId")->isReadOnly);
    EXPECT_FALSE(dic(form, "names", 0)->isReadOnly);
    EXPECT_FALSE(dic(form, "comment")->isReadOnly);
    // The list is found by its type, because it shows the children and is not a field of the code
    // itself.
    const auto list = std::find_if(form.begin(), form.end(), [](const GenControlPtr& c) {
        return c->controlType == GenControlType::list;
    });
    ASSERT_NE(list, form.end());
    EXPECT_EQ((*list)->childTableName, kItems2);
    // The list holds the record id of the parent, which is what its requests carry on.
    EXPECT_EQ((*list)->parentId, bxl.id);
    set(form, UiGenAnalytics::kSearch, GenValue(std::string("ucc")));
    // The validation of the search field copies the typed text into the query of the list control,
    // in the same form.
    EXPECT_EQ(validate(form, UiGenAnalytics::kSearch), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ((*list)->query, "ucc");
    // What the list then asks for.
    GenRequest r = under((*list)->parentId);
    r.filter = (*list)->query;
    r.count = 20;
    // "ucc" is found in the name "Uccle" whatever the case, not in the code UCL; IXL has the same
    // parent but drops out.
    EXPECT_EQ(codesOf(answerOf(plan((*list)->childTableName)->genListGetCards(r))), std::vector<std::string>{"UCL"});
}

TEST_F(AnalyticsScreenTest, TheCodeIsUpperCasedAndNamesTheEmptyNames) {
    GenControls form = answerOf(plan(kItems1)->genFormGetControls(under(0)));
    const std::string code = dic(form, "analyticsId")->fieldName;
    set(form, code, GenValue(std::string("  ab1 ")));
    // The blanks go, the letters become capitals, and the empty first name is filled from the code
    // with just its first letter raised: "  ab1 " gives "AB1" and "Ab1".
    EXPECT_EQ(validate(form, code), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(textOf(form, code), "AB1");
    EXPECT_EQ(textOf(form, dic(form, "names", 0)->fieldName), "Ab1");
    set(form, dic(form, "names", 0)->fieldName, GenValue(std::string("Aalst")));
    set(form, dic(form, "names", 1)->fieldName, GenValue(std::string()));
    // The first name works the same way for the second: typed while the other is empty, it is
    // copied there.
    EXPECT_EQ(validate(form, dic(form, "names", 0)->fieldName), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(textOf(form, dic(form, "names", 1)->fieldName), "Aalst");
}

TEST_F(AnalyticsScreenTest, ACodeIsRefusedOnlyWhereItsPlanAndParentAlreadyHoldIt) {
    struct Case {
        std::string name;
        std::int64_t parentId;
        std::string code;
        bool saved;
    };
    // The same text may return in another plan or under another parent. BXL is free as a third
    // party code although an item region has it, and IXL is free under ANT although BXL already
    // holds one.
    const std::vector<Case> cases = {
        {kItems1, 0, "BXL", false},
        {kParties2, 0, "BXL", true},
        {kItems2, bxl.id, "IXL", false},
        {kItems2, ant.id, "IXL", true},
    };
    for (const Case& c : cases) {
        // Counted around each save, so that a refusal that stored a record all the same would be
        // noticed.
        const std::int64_t before = must(AnalyticsLDAO::countAll());
        const std::int64_t id = typeNew(c.name, c.parentId, c.code);
        EXPECT_EQ(id > 0, c.saved) << c.name << " " << c.code << ": " << lastError;
        EXPECT_EQ(lastError, c.saved ? "" : "This code already exist") << c.name << " " << c.code;
        EXPECT_EQ(must(AnalyticsLDAO::countAll()), before + (c.saved ? 1 : 0));
    }
}

// The router makes a screen per operation: the Delete of one form and the Undelete of the next
// are served by others.
TEST_F(AnalyticsScreenTest, OnlyTheUndeleteButtonShownUndeletesThroughTheRouter) {
    RegisterGenListForm::folder();
    test::RecordingPageHost host;
    // Asking for the form stands for showing it to the user. The calls matter even where the
    // answer is dropped, because the delete depends on which button was shown last.
    const auto formOf = [&] { return answerOf(UiGen::genFormGetControls(kItems1, under(0, ant.id))); };
    // Sends the id and the page but no controls, so the press itself does not say whether Delete
    // or Undelete was meant.
    const auto press = [&] {
        GenRequest r = under(0, ant.id);
        r.context = host.ref();
        return answerOf(UiGen::genFormDelete(kItems1, r));
    };
    formOf();
    ASSERT_EQ(press(), ant.id) << UiGen::genLastError(kItems1);
    EXPECT_TRUE(must(AnalyticsLDAO::get(ant.id))->deleted);
    // The same Delete again stops: it would undelete.
    EXPECT_EQ(press(), 0);
    EXPECT_EQ(UiGen::genLastError(kItems1), "The analytics id " + std::to_string(ant.id) + " is already deleted.");
    // Once the form is asked for again it shows the deleted state: the button reads "Undelete" and
    // nothing can be saved. From here the same press brings the code back.
    const GenControls shown = formOf();
    EXPECT_EQ(Field::getControl(shown, "btnDelete")->label, "Undelete");
    EXPECT_FALSE(Field::getControl(shown, "btnSave"));
    ASSERT_EQ(press(), ant.id) << UiGen::genLastError(kItems1);
    EXPECT_FALSE(must(AnalyticsLDAO::get(ant.id))->deleted);
    // The code is live again, but the button last shown was Undelete. A second press must
    // therefore not turn into a delete.
    EXPECT_EQ(press(), 0);
    EXPECT_FALSE(must(AnalyticsLDAO::get(ant.id))->deleted);
    // Its children stay as they are.
    EXPECT_FALSE(must(AnalyticsLDAO::get(ber.id))->deleted);

    struct Case {
        std::int64_t id;
        std::string error;
    };
    for (const Case& c : std::vector<Case>{{0, "ERROR: UiGenAnalytics.genFormDelete requires objectId != 0"},
                                           {777, "Analytics id 777 not found"}}) {
        EXPECT_EQ(answerOf(UiGen::genFormDelete(kItems1, under(0, c.id))), 0);
        EXPECT_EQ(UiGen::genLastError(kItems1), c.error);
    }
}

TEST_F(AnalyticsScreenTest, ASearchedPageIsTheSameWhetherFewOrManyCodesHoldTheText) {
    // The names' text index picks out the codes of a rare text.
    ASSERT_EQ(must(SqliteService::trySelectSqlSync("SELECT [name] FROM sqlite_master WHERE [name] = 'fts_analytics'")).size(), 1u);
    // Enough codes holding "Common" that the text index does not pick them out one by one.
    std::vector<Analytics> codes;
    // Since 7919 and 1000 share no factor, the 700 numbers are all different, but scattered: i = 1
    // gives K100919 and i = 2 gives K100838. The order of storing thus differs from the order of
    // the codes. One name in five starts with "Rare été", 140 in all, and 560 start with "Common".
    for (int i = 0; i < 700; ++i) {
        Analytics a = must(AnalyticsLDAO::create());
        a.entity = "C";
        a.level = "2";
        a.analyticsId = "K" + std::to_string(100000 + (i * 7919) % 1000);
        a.names[0] = (i % 5 == 4 ? "Rare été " : "Common ") + std::to_string(i);
        a.names[1] = i % 3 == 0 ? "100% sure" : "";
        a.sysUId = "uid-search-" + std::to_string(i);
        codes.push_back(std::move(a));
    }
    ASSERT_EQ(SqliteService::runInTransaction([&] { return AnalyticsLDAO::justSaveAllSync(codes); }), "");
    // The reference for the comparison: all codes of the plan in the order of the data layer, with
    // VIP from the setup among them.
    std::vector<Analytics> all = must(AnalyticsLDAO::getList("C", "2"));
    // Finds the page the slow way, testing the names of every code without regard to case. With
    // offset 20 the first 20 hits raise skipped to 20 and are passed over; the 21st is the first
    // one kept, and the page ends at 20 codes.
    const auto expected = [&](const std::string& text, int offset) {
        std::vector<std::string> out;
        int skipped = 0;
        for (const Analytics& a : all) {
            bool holds = false;
            for (const std::string& n : a.names)
                holds = holds || StringTools::toLower(n).find(StringTools::toLower(text)) != std::string::npos;
            if (!holds) continue;
            if (skipped++ < offset) continue;
            if (out.size() < 20) out.push_back(a.analyticsId);
        }
        return out;
    };
    auto screen = plan(kParties2);
    // The texts cover many hits, few hits and none, and accented capitals. The signs % and _ are
    // wildcards in an SQL LIKE but must be found literally here: "%" in "100% sure" alone, "_" in
    // no name at all.
    for (const std::string text : {"common", "RARE", "\u00C9T\u00C9", "\u00E9", "0% s", "%", "_", "Very", "nothing here"}) {
        for (int offset : {0, 20}) {
            GenRequest r;
            r.filter = text;
            r.offset = offset;
            r.count = 20;
            EXPECT_EQ(codesOf(answerOf(screen->genListGetCards(r))), expected(text, offset)) << text << " @" << offset;
        }
    }
}

}  // namespace ui_gen_analytics_test
}  // namespace neska
