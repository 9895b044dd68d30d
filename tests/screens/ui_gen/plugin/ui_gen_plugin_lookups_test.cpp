#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/tools/dyn_value.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/plugin/plugin_card_id.h"
#include "screens/ui_gen/plugin/ui_gen_field_name_lookup.h"
#include "screens/ui_gen/plugin/ui_gen_gen_list_forms.h"
#include "screens/ui_gen/register/register_gen_list_form.h"
#include "support/answer_of.h"
#include "support/folder_test.h"
#include "support/recording_page_host.h"

namespace neska {
namespace ui_gen_plugin_lookups_test {

using test::answerOf;

// A screen whose form, list header and preview hold known fields; "Broken" throws while building.
class ProbeScreen : public GenListForm {
public:
    explicit ProbeScreen(std::string name) : GenListForm(std::move(name)) {}
    std::int64_t previewAskedFor = -1;

    Task<GenControls> genFormGetControls(GenRequest r) override {
        if (tableName == "Broken") throw std::runtime_error("boom");
        GenControls c;
        c.push_back(Field::stringControl("b", "B", 10, ""));
        c.push_back(Field::stringControl("a", "", 10, ""));
        c.push_back(GenControl::text("a text without a field"));
        c.push_back(Field::stringControl("c", "C1", 10, ""));
        c.push_back(Field::stringControl("b", "B2", 10, ""));
        co_return r.objectId == 0 ? c : GenControls{};
    }
    Task<GenControls> genListFirstControls(GenRequest) override {
        co_return GenControls{Field::stringControl("search", "Search", 10, "")};
    }
    Task<GenControls> genPreviewGetControls(GenRequest r) override {
        previewAskedFor = r.objectId;
        co_return GenControls{Field::stringControl("p", "Preview field", 10, "")};
    }
};

std::string textOf(const GenCardPtr& card, std::size_t column) {
    return card->columns.at(column).controls.at(0)->label;
}

std::string errorOf(const GenCards& cards) {
    if (cards.size() != 1 || cards[0]->objectId != 0) return "(not one error card)";
    return textOf(cards[0], 0);
}

class PluginLookupsTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        GenListForm::clearRegisteredAll();
        RegisterGenListForm::common();
        RegisterGenListForm::folder();
        probe = std::make_shared<ProbeScreen>("FieldProbe");
        GenListForm::registerForm(probe);
        GenListForm::registerForm(std::make_shared<ProbeScreen>("Broken"));
    }
    void TearDown() override {
        GenListForm::clearRegisteredAll();
        test::FolderTest::TearDown();
    }
    static GenCards fields(std::optional<GenArgs> args, const std::string& filter = "", int offset = 0) {
        UiGenFieldNameLookup lookup;
        GenRequest r;
        r.args = std::move(args);
        r.filter = filter;
        r.offset = offset;
        r.count = 20;
        return answerOf(lookup.genListGetCards(r));
    }
    static GenArgs target(const std::string& table, std::optional<std::string> uiType = std::nullopt) {
        GenArgs args{{"targetTableName", DynValue(table)}};
        if (uiType) args["uiType"] = DynValue(*uiType);
        return args;
    }
    std::shared_ptr<ProbeScreen> probe;
};

struct Shown {
    std::int64_t id;
    std::string field;
    std::string label;
    bool operator==(const Shown&) const = default;
};

std::vector<Shown> shown(const GenCards& cards) {
    std::vector<Shown> out;
    for (const GenCardPtr& c : cards) {
        EXPECT_EQ(c->columns.size(), 2u);
        EXPECT_EQ(c->columns[0].controls.at(0)->fieldName, "fieldName");
        EXPECT_EQ(c->columns[1].controls.at(0)->fieldName, "label");
        out.push_back({c->objectId, textOf(c, 0), textOf(c, 1)});
    }
    return out;
}

TEST_F(PluginLookupsTest, TheFieldNamesOfEachKindOfControlsByNameWithTheirPositions) {
    struct Case {
        const char* name;
        std::optional<std::string> uiType;
        std::vector<Shown> want;
    };
    // A repeated field keeps its first place and takes the later label; a text without a field
    // name is no field.
    const std::vector<Shown> form{{2, "a", "No label"}, {1, "b", "B2"}, {3, "c", "C1"}};
    const std::vector<Case> cases{
        {"form by default", std::nullopt, form},
        {"form in capitals", std::string("FORM"), form},
        {"list", std::string("list"), {{1, "search", "Search"}}},
        {"preview", std::string("Preview"), {{1, "p", "Preview field"}}},
        {"menu", std::string("menu"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shown(fields(target("FieldProbe", c.uiType))), c.want);
    }
    EXPECT_EQ(probe->previewAskedFor, 1);
}

TEST_F(PluginLookupsTest, AFilteredFieldKeepsItsIdAndTheSecondPageIsEmpty) {
    EXPECT_EQ(shown(fields(target("FieldProbe"), "C1")), (std::vector<Shown>{{3, "c", "C1"}}));
    EXPECT_EQ(shown(fields(target("FieldProbe"), "no label")), (std::vector<Shown>{}));
    EXPECT_EQ(shown(fields(target("FieldProbe"), "B")), (std::vector<Shown>{{1, "b", "B2"}}));
    EXPECT_TRUE(fields(target("FieldProbe"), "", 20).empty());
    EXPECT_TRUE(fields(target("FieldProbe"), "", 1).empty());
}

TEST_F(PluginLookupsTest, TheFieldLookupsRefusalsAreErrorCards) {
    EXPECT_EQ(errorOf(fields(std::nullopt)), "Target table name is required");
    EXPECT_EQ(errorOf(fields(target(""))), "Target table name is required");
    EXPECT_EQ(errorOf(fields(target("Broken"))), "Error loading fields for table Broken: boom");
    // An unregistered name is asked as the default screen, whose refusal names no field.
    EXPECT_TRUE(fields(target("NoSuchScreen")).empty());
    UiGenFieldNameLookup lookup;
    GenRequest one;
    one.objectId = 3;
    EXPECT_EQ(textOf(answerOf(lookup.genListGetCard(one)), 0),
              "FieldNameLookup.genListGetCard: field lookup id 3 not found");
    GenRequest title;
    title.args = target("FieldProbe", std::string("List"));
    EXPECT_EQ(answerOf(lookup.genListGetTitle(title)), "Field Names - FieldProbe (list)");
    EXPECT_FALSE(lookup.listForm);
    EXPECT_FALSE(lookup.listAdd);
}

TEST_F(PluginLookupsTest, CardIdsAreAStableNonNegativeHashOfTheName) {
    struct Case {
        const char* name;
        std::int64_t id;
    };
    for (const Case& c : {Case{"", 5472609002491880229}, Case{"NeskaPlugin", 1967627578779213422},
                          Case{"Item", 5967165952864249862}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PluginCardId::ofName(c.name), c.id);
    }
}

TEST_F(PluginLookupsTest, TheScreenListSearchedForPluginShowsThePluginScreensSorted) {
    UiGenGenListForms list;
    GenRequest r;
    r.filter = "plugin";
    const GenCards cards = answerOf(list.genListGetCards(r));
    std::vector<std::string> names;
    for (const GenCardPtr& c : cards) {
        names.push_back(textOf(c, 0));
        EXPECT_EQ(c->objectId, PluginCardId::ofName(names.back()));
        ASSERT_EQ(c->columns[0].controls.size(), 2u);
        EXPECT_EQ(c->columns[0].controls[1]->label, "Table: " + names.back());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"NeskaPlugin", "NeskaPluginSource", "PluginFunction"}));
    // Upper and lower case alike.
    r.filter = "PLUGINs";
    EXPECT_EQ(answerOf(list.genListGetCards(r)).size(), 1u);
}

TEST_F(PluginLookupsTest, TheScreenListPagesAndFindsANameAgainByItsId) {
    const std::vector<std::string> all{"b", "a", "d", "c"};
    struct Case {
        int offset;
        int count;
        std::vector<std::string> want;
    };
    for (const Case& c : {Case{0, 0, {"a", "b", "c", "d"}}, Case{1, 2, {"b", "c"}}, Case{3, 5, {"d"}},
                          Case{4, 1, {}}, Case{2, 0, {"c", "d"}}}) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(UiGenGenListForms::names(all, "", c.offset, c.count), c.want);
    }
    UiGenGenListForms list;
    GenRequest r;
    r.objectId = PluginCardId::ofName("FieldProbe");
    EXPECT_EQ(answerOf(list.genGetDropdownDisplay(r)), "FieldProbe");
    EXPECT_EQ(textOf(answerOf(list.genListGetCard(r)), 0), "FieldProbe");
    const GenControls form = answerOf(list.genFormGetControls(r));
    ASSERT_EQ(form.size(), 2u);
    EXPECT_EQ(Field::stringGet(form, "formName"), "FieldProbe");
    EXPECT_EQ(Field::stringGet(form, "tableName"), "FieldProbe");
    EXPECT_TRUE(form[0]->isReadOnly);
    EXPECT_EQ(answerOf(list.genFormGetTitle(r)), "Form Details");

    r.objectId = 5;
    EXPECT_EQ(answerOf(list.genGetDropdownDisplay(r)), "form 5 not found");
    EXPECT_TRUE(answerOf(list.genFormGetControls(r)).empty());
    EXPECT_EQ(textOf(answerOf(list.genListGetCard(r)), 0), "GenListForms.genListGetCard: form with objectId 5 not found");
    r.objectId = 0;
    EXPECT_EQ(answerOf(list.genGetDropdownDisplay(r)), "");
    EXPECT_EQ(answerOf(list.genFormGetTitle(r)), "Select Form");
}

TEST_F(PluginLookupsTest, AListThatAPluginRegistersIsInTheScreenList) {
    UiGenGenListForms list;
    GenRequest r;
    r.filter = "myPluginList";
    EXPECT_TRUE(answerOf(list.genListGetCards(r)).empty());
    GenListForm::registerForm(std::make_shared<GenListForm>("MyPluginList"));
    const GenCards cards = answerOf(list.genListGetCards(r));
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(textOf(cards[0], 0), "MyPluginList");
}

TEST_F(PluginLookupsTest, TheJsonViewShowsTheTextHandedToItAndHasNoSave) {
    UiGenJsonView view;
    EXPECT_FALSE(view.formSave);
    EXPECT_FALSE(view.formDelete);
    struct Case {
        const char* name;
        std::optional<GenArgs> args;
        std::string want;
    };
    const std::string memo = "[{\"event\":\"validate\",\"tableName\":\"Item\"}]";
    for (const Case& c : {Case{"memo", GenArgs{{"jsonContent", DynValue(memo)}}, memo},
                          Case{"no key", GenArgs{{"other", DynValue(memo)}}, ""}, Case{"no args", std::nullopt, ""}}) {
        SCOPED_TRACE(c.name);
        GenRequest r;
        r.args = c.args;
        const GenControls controls = answerOf(view.genFormGetControls(r));
        ASSERT_EQ(controls.size(), 1u);
        EXPECT_EQ(controls[0]->fieldName, UiGenJsonView::kField);
        EXPECT_EQ(controls[0]->label, "Register code");
        EXPECT_EQ(controls[0]->maxLength, 100000);
        EXPECT_EQ(controls[0]->maxLines, 20);
        EXPECT_EQ(Field::stringGet(controls, UiGenJsonView::kField), c.want);
    }
    EXPECT_EQ(answerOf(view.genFormGetTitle(GenRequest{})), "Plugin JSON");
}

}  // namespace ui_gen_plugin_lookups_test
}  // namespace neska
