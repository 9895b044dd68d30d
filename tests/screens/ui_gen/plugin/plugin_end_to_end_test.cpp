/*
 * Runs plug-ins from their stored source to the screens that call them. Each test writes plug-in
 * records to the folder's database, has loadPluginRuntimes fill the registers, then drives forms,
 * previews, menus, saves and field checks and compares answers, stored items and the plug-in
 * console log. The registers of hooks, runtimes and list forms are shared by the whole process, so
 * records must exist before the load, and the fixture unloads around each test. The screen calls
 * are tasks, which pluginAnswer runs to their end on the Qt event loop.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/services/cloud_db_access.h"
#include "base/services/session_service.h"
#include "base/services/shared_pref.h"
#include "base/tools/dyn_value.h"
#include "logic/plugin/interpreter/plugin_host_value.h"
#include "logic/plugin/plugin_examples.h"
#include "logic/plugin/plugin_register.h"
#include "logic/plugin/runtime/plugin_runtimes.h"
#include "logic/services/login_service.h"
#include "model/om_api/item.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/user.h"
#include "model/om_client/neska_plugin.h"
#include "screens/simple_form_generator/control_validation.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/gen_menu_item.h"
#include "screens/simple_form_generator/plugin_json/gen_control_to_json.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/plugin/hooks/plugin_hooks.h"
#include "screens/ui_gen/plugin/runtime/gen_list_form_plugin.h"
#include "screens/ui_gen/plugin/runtime/plugin_loader.h"
#include "screens/ui_gen/start/plugin_runtimes.h"
#include "screens/ui_gen/ui_gen.h"
#include "screens/ui_gen/ui_gen_menu.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_codes/neska_plugin_ldao.h"
#include "store/services/sqlite_service.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "support/recording_page_host.h"
#include "plugin_folder_fixture.h"

namespace neska {
namespace plugin_end_to_end_test {

using plugin_fixture::hookEntry;
using plugin_fixture::listFormEntry;
using plugin_fixture::memoOf;
using plugin_fixture::pluginAnswer;
using plugin_vm::HostValue;

// The type must name an existing example, because the lookup's result is dereferenced unchecked.
std::string example(const std::string& type) { return pluginExample(type)->source; }

// Answers the first match, skipping null entries, or nullptr when no field has the name. The
// control is the one in the list, not a copy, so writing its value changes the form that is later
// checked or saved.
GenControlPtr controlOf(const GenControls& controls, const std::string& fieldName) {
    for (const GenControlPtr& c : controls)
        if (c && c->fieldName == fieldName) return c;
    return nullptr;
}

// A missing field answers size(), which fails the caller's "index + 1 < size" test instead of
// passing for a position.
std::size_t indexOf(const GenControls& controls, const std::string& fieldName) {
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (controls[i] && controls[i]->fieldName == fieldName) return i;
    return controls.size();
}

// A folder with a user logged in, its menus and screens registered, no plug-in loaded.
class PluginEndToEndTest : public plugin_fixture::PluginFolderTest {
protected:
    // The base set-up comes first: it prepares the folder and registers the screens that the rest
    // needs. The loader later reads the plug-ins of this session.
    void SetUp() override {
        plugin_fixture::PluginFolderTest::SetUp();
        ASSERT_EQ(SharedPref::init(), "");
        User user;
        user.userId = "ADMIN";
        SessionService::setUser(user);
    }

    // The seven examples, each in a plug-in of its own (canSave and beforeSave both declare the
    // class source2), registered as the registration screen writes them.
    static void addTheExamples() {
        addPlugin("VAL", {example("validate")},
                  memoOf({hookEntry("validate", "Item", "form", "@unit", "validBeforeSave", true),
                          hookEntry("validate", "Item", "form", "@unit", "validBeforeSave", false)}));
        // One method serves two screens. A form build and a preview build each run it once, which
        // the console count in the first test relies on.
        addPlugin("ABU", {example("afterBuildUI")},
                  memoOf({hookEntry("afterBuildUI", "Item", "form", "", "exampleAfterBuildUI"),
                          hookEntry("afterBuildUI", "Item", "preview", "", "exampleAfterBuildUI")}));
        // hookEntry writes no menuName, so a menu registration gets it added by hand, with the
        // same value as its tableName.
        auto menu = hookEntry("buildMenu", UiGenMenu::report, "menu", "", "exampleBuildMenu");
        menu["menuName"] = UiGenMenu::report;
        addPlugin("MENU", {example("buildMenu")}, memoOf({menu}));
        addPlugin("CS", {example("canSave")}, memoOf({hookEntry("canSave", "Item", "form", "", "source2.canSave")}));
        addPlugin("BS", {example("beforeSave")},
                  memoOf({hookEntry("beforeSave", "Item", "form", "", "source2.beforeSave")}));
        auto function = hookEntry("function", "GlobalFunction", "", "", "testFunc");
        addPlugin("FN", {example("function")}, memoOf({function}));
        // The first name is the key under which the list form is registered and later requested;
        // the second is the class in the source that answers for it.
        addPlugin("LST", {example("ListForm")}, memoOf({listFormEntry("ExampleList", "ExampleListForm")}));
    }

    // An objectId of 0 asks for the form of a new item. The controls come back after the
    // afterBuildUI hooks, so a loaded plug-in may have added fields to them.
    GenControls itemForm(std::int64_t objectId = 0) {
        GenRequest r;
        r.objectId = objectId;
        r.context = host.ref();
        return pluginAnswer(UiGen::genFormGetControls(GenListForms::item, r));
    }
    // The form with a code and a name typed; the unit picked by its code, none for "".
    GenControls typedItem(const std::string& code, const std::string& unit) {
        GenControls controls = itemForm();
        controlOf(controls, "@itemId")->value = GenValue(code);
        controlOf(controls, "@names[0")->value = GenValue("Item " + code);
        // pickUnit checks with ASSERT, which leaves only pickUnit itself. When it fails, the test
        // is marked failed but the form is still returned, without its unit.
        if (!unit.empty()) pickUnit(controls, unit);
        return controls;
    }
    // The unit's lookup code, made when missing, picked in the form.
    static void pickUnit(GenControls& controls, const std::string& unit) {
        LookupCodeLDAO units("UNIT");
        ASSERT_EQ(units.createIfNotExist(unit, "Unit " + unit), "");
        std::optional<LookupCode> code = test::must(units.getByCode(unit));
        ASSERT_TRUE(code);
        // The drop-down's value is the lookup code's id, not its text. With "KG" picked the form
        // holds a number, and the save turns it back into "KG" on the item.
        controlOf(controls, "@unit")->value = GenValue(code->id);
    }
    // Answers the stored item's id, above 0. A refused save gives no such id and leaves its reason
    // in the lastError of the registered item form.
    std::int64_t saveItem(const GenControls& controls) {
        GenRequest r;
        r.controls = controls;
        r.context = host.ref();
        r.fromSaveButton = true;
        return pluginAnswer(UiGen::genFormSave(GenListForms::item, r));
    }
    // The unit field's check as the form page runs it: a drop-down of a child table, not required.
    FieldCheck checkUnit(const GenControls& controls) {
        FieldCheckInput in;
        in.tableName = GenListForms::item;
        in.control = controlOf(controls, "@unit");
        in.controls = controls;
        in.page = host.ref();
        in.formVerdict = std::string();
        // With required passed as false, the drop-down has no reason of its own to refuse an empty
        // unit, so a "Unit is required" answer shows that the plug-in's hook ran.
        return pluginAnswer(ControlValidation::dropdown(in, false));
    }
    // Empty when no item has the code, which is how the tests prove that a refused save wrote
    // nothing.
    static std::optional<Item> storedItem(const std::string& code) { return test::must(ItemLDAO::getByItemId(code)); }

    test::RecordingPageHost host;
};

// One form is carried through the steps, so their order matters: it is built, checked without a
// unit, given one, saved, and at the end checked again with its first unit value put back.
TEST_F(PluginEndToEndTest, TheSevenExamplesRunThroughTheScreens) {
    addTheExamples();
    // The login's loader.
    ASSERT_EQ(loadPluginRuntimes(), "");
    // One runtime for each plug-in record, not for each hook: VAL and ABU register two entries
    // each, yet count once.
    EXPECT_EQ(PluginRuntimes::size(), 7u);

    // afterBuildUI: the example's field right after the item code, the host's callbacks kept.
    GenControls form = typedItem("E2E1", "");
    const std::size_t code = indexOf(form, "@itemId");
    // Also fails when "@itemId" is missing, since indexOf then answers size(); it guards the two
    // reads of the next position.
    ASSERT_LT(code + 1, form.size());
    EXPECT_EQ(form[code + 1]->fieldName, "exampleFieldName");
    EXPECT_EQ(form[code + 1]->label, "Example Field");
    EXPECT_TRUE(controlOf(form, "@itemId")->validate);

    // validate: the plug-in's hook before the unit's own check.
    ASSERT_EQ(PluginRegister::find(PluginEvent::validate, "Item.@unit.b")->pluginCode, "VAL");
    FieldCheck empty = checkUnit(form);
    EXPECT_TRUE(empty.hasError);
    EXPECT_EQ(empty.errorText, "Unit is required");
    // Kept before pickUnit overwrites it, so the after hook can be tried on an empty unit further
    // down.
    const GenValue untouched = controlOf(form, "@unit")->value;
    pickUnit(form, "KG");
    EXPECT_FALSE(checkUnit(form).hasError);

    // canSave and beforeSave answer "": the item is stored.
    const std::int64_t id = saveItem(form);
    ASSERT_GT(id, 0) << GenListForm::getRegistered(GenListForms::item)->lastError;
    ASSERT_TRUE(storedItem("E2E1"));
    // The form held the unit's id; the item must hold its code.
    EXPECT_EQ(storedItem("E2E1")->unit, "KG");

    // The preview passes through its own hook too.
    GenRequest preview;
    preview.objectId = id;
    preview.context = host.ref();
    EXPECT_FALSE(pluginAnswer(UiGen::genPreviewGetControls(GenListForms::item, preview)).empty());
    // The form built by typedItem and this preview make two runs. The unit checks and the save in
    // between reuse the built controls and must not add a third.
    EXPECT_EQ(test::FolderTest::countOf(consoleText(), "Running runAfterBuildUI method: exampleAfterBuildUI objectCode: ABU"),
              2u) << consoleText();

    // buildMenu on a known menu: its first entry retitled.
    std::vector<GenMenuItem> menu = pluginAnswer(UiGenMenu::getItems(UiGenMenu::report));
    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(menu[0].title, "Menu from Plugin");

    // The function example run directly.
    GenControls unit{GenControl::textField("@unit", "Unit")};
    auto controls = HostValue::fromJson(controlsToJson(unit).dump());
    ASSERT_TRUE(controls.ok());
    // There are two levels of failure: a flow that breaks throws out of pluginAnswer, while an
    // error of the plug-in call comes back in the answer, hence the ok() check.
    auto answer = pluginAnswer(PluginHooks::run("FN", "testFunc", {controls.value(), HostValue::ofMap({}, {})}));
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(answer.value().toJson(), R"({"code":-1,"message":"Unit is required"})");

    // The list-form example: its empty answers as list, card, form and preview.
    const std::string list = "ExampleList";
    // The cast proves that the name is served by a plug-in's list form and not by a screen of the
    // program.
    ASSERT_TRUE(std::dynamic_pointer_cast<GenListFormPlugin>(GenListForm::getRegistered(list)));
    EXPECT_EQ(pluginAnswer(UiGen::genListGetTitle(list, GenRequest{})), "");
    EXPECT_TRUE(pluginAnswer(UiGen::genListFirstControls(list, GenRequest{})).empty());
    EXPECT_TRUE(pluginAnswer(UiGen::genListGetCards(list, GenRequest{})).empty());
    GenCardPtr card = pluginAnswer(UiGen::genListGetCard(list, GenRequest{}));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->objectId, 0);
    EXPECT_TRUE(card->columns.empty());
    EXPECT_TRUE(pluginAnswer(UiGen::genFormGetControls(list, GenRequest{})).empty());
    EXPECT_TRUE(pluginAnswer(UiGen::genPreviewGetControls(list, GenRequest{})).empty());
    EXPECT_EQ(pluginAnswer(UiGen::genFormSave(list, GenRequest{})), 0);
    // The save above answered 0, as no item was stored. An empty lastError tells that apart from a
    // save that was refused with a reason.
    EXPECT_EQ(GenListForm::getRegistered(list)->lastError, "");
    EXPECT_EQ(pluginAnswer(UiGen::genGetSearchCode(list, GenRequest{})), "");
    // The log is read whole, so this covers the hooks and list calls run so far.
    EXPECT_EQ(consoleText().find(" error: "), std::string::npos) << consoleText();

    // The compiled-in sample holds the after key; the plug-in's entry of that key gave way to it.
    ASSERT_TRUE(PluginRegister::find(PluginEvent::validate, "Item.@unit.a")->validate);
    controlOf(form, "@unit")->value = untouched;
    EXPECT_EQ(pluginAnswer(PluginHooks::callValidate("Item", "@unit", form, 0, false)), "Unit is required");
    // The unit "KG" exists from the earlier pick, so createIfNotExist leaves it and the form gets
    // the same id again.
    pickUnit(form, "KG");
    EXPECT_EQ(pluginAnswer(PluginHooks::callValidate("Item", "@unit", form, 0, false)), "");
}

// Hooks of a test plug-in that refuse or throw, in the item save, the menu and the validation.
const char* const kGuard = R"(class Guard {
  static Future<String> canSave(String tableName, List<dynamic> controls, int objectId) async {
    for (final c in controls) {
      if (c['fieldName'] == '@itemId' && c['value'] == 'THROW') {
        throw 'canSave broke';
      }
      if (c['fieldName'] == '@itemId' && c['value'] == 'STOP') {
        return 'no saves of STOP';
      }
    }
    return '';
  }

  static Future<String> beforeSave(List<dynamic> controls, String tableName, Map<String, dynamic> record) async {
    if (record['artid'] == 'LATE') {
      return 'not stored: ' + record['artid'];
    }
    return '';
  }
}

List<dynamic> brokenMenu(List<dynamic> items) {
  throw 'menu broke';
}

List<dynamic> brokenForm(List<dynamic> controls) {
  throw 'form broke';
}
)";

// Tells apart hooks that refuse, which stop a save with their text, from hooks that throw, which
// are logged and leave the host's result in force.
TEST_F(PluginEndToEndTest, FailingHooksFollowTheirRulesInTheScreens) {
    // Taken before the plug-in is added, as the titles to compare with after its buildMenu has
    // thrown.
    const std::vector<std::string> hostMenu = [] {
        std::vector<std::string> titles;
        for (const GenMenuItem& i : pluginAnswer(UiGenMenu::getItems(UiGenMenu::report))) titles.push_back(i.title);
        return titles;
    }();
    auto menu = hookEntry("buildMenu", UiGenMenu::report, "menu", "", "brokenMenu");
    menu["menuName"] = UiGenMenu::report;
    // brokenForm is registered for the preview only, so the forms that typedItem builds for the
    // save cases do not run into it.
    addPlugin("GRD", {kGuard},
              memoOf({hookEntry("canSave", "Item", "form", "", "Guard.canSave"),
                      hookEntry("beforeSave", "Item", "form", "", "Guard.beforeSave"), menu,
                      hookEntry("afterBuildUI", "Item", "preview", "", "brokenForm")}));
    ASSERT_EQ(loadPluginRuntimes(), "");

    struct SaveCase {
        std::string code;
        bool stored;
        std::string lastError;
        // Counted over the whole log, which grows from case to case. LATE therefore still expects
        // the 1 line written by THROW, although its own canSave answers normally; reordering the
        // cases changes these numbers.
        std::size_t consoleLines;  // of "canSave broke"
    };
    // STOP is refused by canSave, LATE passes canSave and is refused by beforeSave. The text "not
    // stored: LATE" also shows that the record reaches beforeSave with the item code under artid.
    const std::vector<SaveCase> cases = {
        {"OK1", true, "", 0},
        {"STOP", false, "no saves of STOP", 0},
        {"THROW", true, "", 1},  // a canSave that throws lets the save go on, with one console line
        {"LATE", false, "not stored: LATE", 1},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.code);
        const std::int64_t id = saveItem(typedItem(c.code, "PC"));
        EXPECT_EQ(id > 0, c.stored);
        EXPECT_EQ(storedItem(c.code).has_value(), c.stored);
        // lastError is compared for refused saves only; the empty texts of the stored cases are
        // not checked.
        if (!c.stored) EXPECT_EQ(GenListForm::getRegistered(GenListForms::item)->lastError, c.lastError);
        EXPECT_EQ(test::FolderTest::countOf(consoleText(), "canSave broke"), c.consoleLines) << consoleText();
    }

    // A throwing buildMenu leaves the menu as the host made it.
    std::vector<std::string> titles;
    for (const GenMenuItem& i : pluginAnswer(UiGenMenu::getItems(UiGenMenu::report))) titles.push_back(i.title);
    EXPECT_EQ(titles, hostMenu);
    // Equal titles alone would also pass if the hook had never been called; the console line
    // proves that it ran and threw.
    EXPECT_NE(consoleText().find("runMenuItems Error: menu broke"), std::string::npos) << consoleText();
    // A throwing afterBuildUI answers the controls the screen made.
    GenRequest preview;
    // Relies on the OK1 case having been stored by the loop above.
    preview.objectId = storedItem("OK1")->id;
    preview.context = host.ref();
    // Unloading drops the hooks but not the plug-in record, so the preview can be measured without
    // brokenForm and the next load brings the hook back for the comparison.
    PluginLoader::unload();
    const std::size_t hostPreview = pluginAnswer(UiGen::genPreviewGetControls(GenListForms::item, preview)).size();
    ASSERT_EQ(loadPluginRuntimes(), "");
    EXPECT_EQ(pluginAnswer(UiGen::genPreviewGetControls(GenListForms::item, preview)).size(), hostPreview);
    EXPECT_NE(consoleText().find("runAfterBuildUI Error: form broke"), std::string::npos) << consoleText();

    // A compiled-in validate answers its text unchanged, update marker included.
    const std::string marked = R"({CMD:UPDATE_CONTROLS_MAP:[{"fieldName":"@names[0","value":"x"}]})";
    // The true here registers the before check, and callValidate below must pass true as well to
    // reach it. The text is captured by copy, so the registered function does not depend on this
    // local.
    PluginRegister::registerCompiledValidate("Item", "@names[0", true,
                                             [marked](const PluginRegister::Controls&, std::int64_t) { return marked; });
    EXPECT_EQ(pluginAnswer(PluginHooks::callValidate("Item", "@names[0", typedItem("V1", ""), 0, true)), marked);
}

TEST_F(PluginEndToEndTest, ALoginToASecondFolderLeavesNoneOfTheFirstFoldersPlugins) {
    addTheExamples();
    ASSERT_EQ(loadPluginRuntimes(), "");
    // These two checks make sure the plug-ins were in place, so that their absence after the
    // logout means something.
    ASSERT_TRUE(GenListForm::getRegistered("ExampleList"));
    ASSERT_TRUE(PluginRegister::isRegisteredAfterBuildUI("Item", PluginUiType::form));

    // The logout drops them all.
    LoginService::logout();
    // List forms are kept in a register of their own, so they are checked apart from the six hook
    // events.
    EXPECT_FALSE(GenListForm::getRegistered("ExampleList"));
    for (PluginEvent e : {PluginEvent::validate, PluginEvent::afterBuildUI, PluginEvent::buildMenu,
                          PluginEvent::canSave, PluginEvent::beforeSave, PluginEvent::function})
        EXPECT_EQ(PluginRegister::count(e), 0u);
    EXPECT_EQ(PluginRuntimes::size(), 0u);

    // The second folder has no plug-in: its load registers nothing, and its item form is its own.
    CloudDbAccess beta;
    beta.dbType = "local-only";
    beta.dbName = "beta";
    beta.prefixId = "BE";
    SessionService::setCloudDbAccess(beta);
    // The session points to the second folder before its database is opened, and the user is set
    // before the load, in the order of a login.
    ASSERT_TRUE(SqliteService::open("beta")) << SqliteService::lastError;
    User user;
    user.userId = "ADMIN";
    SessionService::setUser(user);
    ASSERT_EQ(loadPluginRuntimes(), "");
    EXPECT_FALSE(GenListForm::getRegistered("ExampleList"));
    // In the first folder this after key was taken; here neither a plug-in nor a compiled-in check
    // may hold it.
    EXPECT_FALSE(PluginRegister::isRegisteredValidate("Item", "@unit", false));
    EXPECT_EQ(PluginRuntimes::size(), 0u);
    // The program's own item screen must still answer after the logout has removed the plug-in's
    // list form.
    GenControls form = itemForm();
    EXPECT_EQ(controlOf(form, "exampleFieldName"), nullptr);
    std::vector<GenMenuItem> menu = pluginAnswer(UiGenMenu::getItems(UiGenMenu::report));
    ASSERT_FALSE(menu.empty());
    EXPECT_NE(menu[0].title, "Menu from Plugin");
}

}  // namespace plugin_end_to_end_test
}  // namespace neska
