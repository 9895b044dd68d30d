#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tools/dyn_value.h"
#include "model/om_client/neska_plugin.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/plugin/ui_gen_plugin_function.h"
#include "screens/ui_gen/register/register_gen_list_form.h"
#include "screens/ui_gen/start/plugin_runtimes.h"
#include "store/dao_client/lookup_codes/neska_plugin_ldao.h"
#include "support/answer_of.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "support/recording_page_host.h"

namespace neska {
namespace {

using nlohmann::json;
using test::answerOf;
using test::must;

class PluginFunctionTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        GenListForm::clearRegisteredAll();
        RegisterGenListForm::common();
        RegisterGenListForm::folder();
        NeskaPlugin plugin = must(NeskaPluginLDAO::create());
        plugin.code = "SHOP";
        plugin.type = 1;
        ASSERT_EQ(NeskaPluginLDAO::save(plugin, false), "");
        pluginId = plugin.id;
        setPluginRuntimesLoader([this] {
            ++reloads;
            return reloadError;
        });
    }
    void TearDown() override {
        setPluginRuntimesLoader({});
        GenListForm::clearRegisteredAll();
        test::FolderTest::TearDown();
    }
    static GenArgs argsOf(const std::string& event, std::optional<std::string> edit = std::nullopt) {
        GenArgs args{{"functionType", DynValue(event)}};
        if (edit) args["editData"] = DynValue(*edit);
        return args;
    }
    GenControls form(const GenArgs& args) {
        GenRequest r;
        r.objectId = pluginId;
        r.parentId = pluginId;
        r.parentTableName = "NeskaPlugin";
        r.args = args;
        return answerOf(screen->genFormGetControls(r));
    }
    struct Fill {
        std::string tableName = {};
        std::string fieldName = {};
        std::string methodName = {};
        std::string className = {};
    };
    // The form of the event filled in and saved as the page does.
    int64_t save(const std::string& event, const Fill& f, std::optional<std::string> edit = std::nullopt,
                 int64_t parentId = -1) {
        const GenArgs args = argsOf(event, edit);
        GenControls controls = form(args);
        Field::stringSet(controls, f.tableName, "tableName");
        Field::stringSet(controls, f.fieldName, "fieldName");
        Field::stringSet(controls, f.methodName, "methodName");
        Field::stringSet(controls, f.className, "className");
        GenRequest r;
        r.controls = controls;
        r.objectId = pluginId;
        r.parentId = parentId < 0 ? pluginId : parentId;
        r.args = args;
        r.context = page.ref();
        return answerOf(screen->genFormSave(r));
    }
    std::vector<json> stored() const {
        const std::string memo = must(NeskaPluginLDAO::get(pluginId)).memo;
        if (memo.empty()) return {};
        return json::parse(memo).get<std::vector<json>>();
    }

    int64_t pluginId = 0;
    int reloads = 0;
    std::string reloadError;
    test::RecordingPageHost page;
    std::shared_ptr<UiGenPluginFunction> screen = std::make_shared<UiGenPluginFunction>();
};

// The checks in their order; nothing is stored and nothing reloaded on a refusal.
TEST_F(PluginFunctionTest, TheRequiredValuesAreCheckedInOrder) {
    struct Case {
        std::string event;
        Fill fill;
        int64_t parentId;
        std::string error;
    };
    for (const Case& c : std::vector<Case>{
             {"validate", {"", "code", "check"}, -1, "Table name is required"},
             {"ListForm", {"MyList", "", "", ""}, -1, "Class name is required for ListForm functions"},
             {"validate", {"Item", "", "check"}, -1, "Field name is required"},
             {"afterBuildUI", {"Item", "", ""}, -1, "Method name is required"},
             {"canSave", {"Item", "", ""}, -1, "Method name is required"},
             {"validate", {"Item", "code", "check"}, 0, "ERROR: Invalid parent plugin ID: 0"}}) {
        EXPECT_EQ(save(c.event, c.fill, std::nullopt, c.parentId), 0) << c.error;
        EXPECT_EQ(screen->lastError, c.error);
    }
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(reloads, 0);
}

// What each kind stores: "function" under "GlobalFunction" with no UI type or field, a validate
// without a choice runs after, a menu hook with the menu name the loader keys it by, a list form
// with the three default colours as a list.
TEST_F(PluginFunctionTest, EachKindStoresItsEntry) {
    ASSERT_EQ(save("function", {"", "", "calc"}), pluginId);
    ASSERT_EQ(save("validate", {"Item", "code", "check"}), pluginId);
    ASSERT_EQ(save("buildMenu", {"main", "", "menu"}), pluginId);
    ASSERT_EQ(save("ListForm", {"MyList", "", "", "MyForm"}), pluginId);
    EXPECT_EQ(reloads, 4);
    const std::vector<json> entries = stored();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0]["tableName"], "GlobalFunction");
    EXPECT_EQ(entries[0]["uiType"], "");
    EXPECT_EQ(entries[0]["fieldName"], "");
    EXPECT_EQ(entries[0]["parentId"], pluginId);
    EXPECT_EQ(entries[1]["isBefore"], false);
    EXPECT_EQ(entries[1]["uiType"], "form");
    EXPECT_EQ(entries[2]["menuName"], "main");
    EXPECT_FALSE(entries[0].contains("menuName"));
    EXPECT_EQ(entries[3]["backgroundColors"], json::array({"#ffffff", "#f5f5f5", "#e3f2fd"}));
    EXPECT_EQ(entries[3]["listMaxWidth"], 1200.0);
    EXPECT_EQ(entries[3]["formMaxWidth"], 800.0);
    EXPECT_FALSE(entries[3].contains("uiType"));
}

// Duplicates are tested as stored: a second "function" of a method is refused whatever the table
// name typed; a change into a copy of another entry is refused too; a change keeps its place.
TEST_F(PluginFunctionTest, DuplicatesAreRefusedAsStoredAndAChangeKeepsItsPlace) {
    ASSERT_EQ(save("function", {"", "", "calc"}), pluginId);
    EXPECT_EQ(save("function", {"Typed", "", "calc"}), 0);
    EXPECT_EQ(screen->lastError, "A plugin function with the same parameters already exists");
    ASSERT_EQ(save("validate", {"Item", "code", "one"}), pluginId);
    ASSERT_EQ(save("validate", {"Item", "code", "two"}), pluginId);
    std::vector<json> entries = stored();
    ASSERT_EQ(entries.size(), 3u);
    // "one" becomes a copy of "two": refused.
    EXPECT_EQ(save("validate", {"Item", "code", "two"}, entries[1].dump()), 0);
    EXPECT_EQ(screen->lastError, "A plugin function with the same parameters already exists");
    // "one" becomes "three" in its place; saved unchanged, an entry is no copy of itself.
    ASSERT_EQ(save("validate", {"Item", "code", "three"}, entries[1].dump()), pluginId);
    entries = stored();
    EXPECT_EQ(entries[1]["methodName"], "three");
    EXPECT_EQ(entries[2]["methodName"], "two");
    ASSERT_EQ(save("validate", {"Item", "code", "two"}, entries[2].dump()), pluginId);
    EXPECT_EQ(stored().size(), 3u);
    struct Case {
        std::string edit;
        std::string error;
    };
    for (const Case& c : std::vector<Case>{{R"({"event":"validate","methodName":"gone"})", "Original plugin function not found for editing"},
                                           {"not json", "Error parsing edit data"}}) {
        EXPECT_EQ(save("validate", {"Item", "code", "four"}, c.edit), 0);
        EXPECT_EQ(screen->lastError, c.error);
    }
    EXPECT_EQ(stored().size(), 3u);
}

// Colours that are no JSON list of texts are refused before anything is stored.
TEST_F(PluginFunctionTest, BadColoursAreRefusedBeforeTheStore) {
    for (const std::string& colours : {std::string("#fff"), std::string("[1, 2]"), std::string("{}")}) {
        const GenArgs args = argsOf("ListForm");
        GenControls controls = form(args);
        Field::stringSet(controls, "MyList", "tableName");
        Field::stringSet(controls, "MyForm", "className");
        Field::stringSet(controls, colours, "backgroundColors");
        GenRequest r;
        r.controls = controls;
        r.objectId = pluginId;
        r.parentId = pluginId;
        r.args = args;
        EXPECT_EQ(answerOf(screen->genFormSave(r)), 0) << colours;
        EXPECT_EQ(screen->lastError, "The background colors must be a JSON list of colour texts.");
    }
    EXPECT_TRUE(stored().empty());
}

// A stored change whose reload fails closes as saved and says why.
TEST_F(PluginFunctionTest, AFailedReloadAfterTheStoreIsShownAndTheFormClosesAsSaved) {
    reloadError = "the plug-in SHOP has no compiled file";
    EXPECT_EQ(save("canSave", {"Item", "", "check"}), pluginId);
    EXPECT_EQ(stored().size(), 1u);
    ASSERT_EQ(page.toasts.size(), 1u);
    EXPECT_EQ(page.toasts[0], reloadError);
}

// The form of an edit starts from the entry; titles, the list's card and delete.
TEST_F(PluginFunctionTest, TheFormStartsFromTheEntryAndDeletesNothing) {
    const std::string entry = R"({"event":"validate","tableName":"Item","uiType":"list","fieldName":"code","methodName":"check","isBefore":true,"isActive":false})";
    const GenControls controls = form(argsOf("validate", entry));
    EXPECT_EQ(Field::stringGet(controls, "tableName"), "Item");
    EXPECT_EQ(Field::dropdownGet(controls, "uiType"), "list");
    EXPECT_EQ(Field::dropdownGet(controls, "isBefore"), "before");
    EXPECT_FALSE(Field::booleanGet(controls, "isActive"));
    const GenControls function = form(argsOf("function"));
    EXPECT_FALSE(Field::getControl(function, "tableName")->isVisible);
    EXPECT_FALSE(Field::getControl(function, "fieldName")->isVisible);
    EXPECT_TRUE(Field::getControl(function, "methodName")->isVisible);
    EXPECT_EQ(Field::getControl(function, "methodName")->childTableName, "MethodLookup");
    const GenControls list = form(argsOf("ListForm"));
    EXPECT_EQ(Field::stringGet(list, "backgroundColors"), R"(["#ffffff", "#f5f5f5", "#e3f2fd"])");
    struct Title {
        std::string event;
        int64_t objectId;
        std::string title;
    };
    for (const Title& t : std::vector<Title>{{"validate", 3, "Modify Validate Function"},
                                             {"ListForm", 0, "Add List/Form Function"},
                                             {"function", 3, "Modify Plugin Function"}}) {
        GenRequest r;
        r.objectId = t.objectId;
        r.args = argsOf(t.event);
        EXPECT_EQ(answerOf(screen->genFormGetTitle(r)), t.title);
    }
    EXPECT_FALSE(screen->formDelete);
    EXPECT_EQ(answerOf(screen->genFormDelete({.objectId = pluginId})), 0);
    EXPECT_EQ(answerOf(screen->genListGetCard({.objectId = 5}))->objectId, 0);
}

// Picking a screen puts its name in the table name; picking a field puts the field's name.
TEST_F(PluginFunctionTest, TheLookupsFillTheirFields) {
    GenControls controls = form(argsOf("validate"));
    const GenControlPtr table = Field::getControl(controls, "tableName");
    ASSERT_TRUE(table->refresh);
    GenRequest q;
    q.filter = "NeskaPlugin";
    q.count = 50;
    const GenCards screens = answerOf(GenListForm::get("GenListForms")->genListGetCards(q));
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(answerOf(table->refresh(screens[0]->objectId)), std::optional<std::string>("{CMD:UPDATE_CONTROLS}"));
    EXPECT_EQ(Field::stringGet(controls, "tableName"), "NeskaPlugin");
    const GenControlPtr field = Field::getControl(controls, "fieldName");
    const std::optional<GenArgs> args = field->getArgs(controls);
    ASSERT_TRUE(args);
    EXPECT_EQ(args->at("targetTableName").asString(), "NeskaPlugin");
    EXPECT_EQ(args->at("uiType").asString(), "form");
    GenRequest f;
    f.args = args;
    f.count = 100;
    const GenCards fields = answerOf(GenListForm::get("FieldNameLookup")->genListGetCards(f));
    ASSERT_FALSE(fields.empty());
    const std::string first = fields[0]->columns.at(0).controls.at(0)->label;
    EXPECT_EQ(answerOf(field->refresh(fields[0]->objectId)), std::optional<std::string>("{CMD:UPDATE_CONTROLS}"));
    EXPECT_EQ(Field::stringGet(controls, "fieldName"), first);
}

}  // namespace
}  // namespace neska
