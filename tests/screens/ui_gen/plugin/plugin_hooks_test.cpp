/*
 * Runs plug-in hooks end to end: records and sources are stored and compiled, PluginLoader::load
 * turns their JSON registrations into keys, and PluginHooks calls what those keys name. The order
 * matters, because the runners find only what the last load registered. The register and the
 * runtimes are shared by the whole process, so the fixture unloads them around each test, and the
 * register test that stands outside the fixture clears the register itself. Hook calls come back
 * as tasks, which awaited drives on the Qt event loop.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "logic/plugin/plugin_examples.h"
#include "logic/plugin/plugin_register.h"
#include "logic/plugin/runtime/compile_and_save_plugin_code.h"
#include "logic/plugin/runtime/plugin_runtimes.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_menu_item.h"
#include "screens/ui_gen/plugin/hooks/compiled_plugins.h"
#include "screens/ui_gen/plugin/hooks/plugin_hooks.h"
#include "screens/ui_gen/plugin/runtime/plugin_loader.h"
#include "store/dao_client/lookup_codes/neska_plugin_ldao.h"
#include "store/dao_client/lookup_codes/neska_plugin_source_ldao.h"
#include "support/answer_of.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

namespace fs = std::filesystem;

// Creates the application object on the first call and keeps it until the process ends.
// QCoreApplication holds references to argc and argv, so these must live as long as it does and
// are static too. An application that already exists is used as it is, since Qt allows one at a
// time.
void ensureApp() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "plugin_hooks_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// The answer of a flow that may wait on a worker; the test's loop runs until it ends.
template <typename T>
T awaited(Task<T> task, std::string* error = nullptr) {
    ensureApp();
    test::SharedAnswer<T> out;
    test::SharedAnswer<std::string> failed;
    // The callback gets its own copy of failed, yet the loop below tests the outer one: copies of
    // a SharedAnswer share one slot. A flow that ends after this function gave up therefore still
    // has somewhere to write.
    spawn(test::keepAnswer(std::move(task), out), [failed](const std::string& e) { failed.emplace(e); });
    // The loop ends on an answer, on an error or after 20 seconds, so a flow that hangs fails its
    // test and does not block the run. Each round handles events for about 5 ms at most.
    QElapsedTimer timer;
    timer.start();
    while (!out && !failed && timer.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // A caller that passes an error pointer expects the flow to fail and checks the text itself;
    // without the pointer an error fails the test. Both ways return a default value, so T must be
    // default constructible.
    if (failed) {
        if (error) *error = *failed;
        else ADD_FAILURE() << *failed;
        return T{};
    }
    // Reached without an answer when the time ran out. The failure is recorded and the test goes
    // on with a default value.
    if (!out) ADD_FAILURE() << "the flow did not end";
    return out ? std::move(*out) : T{};
}

// A control as a form holds it after typing: the value is text, and the field name doubles as the
// label.
GenControlPtr text(const std::string& field, const std::string& value) {
    GenControlPtr c = GenControl::textField(field, field);
    c->value = GenValue(value);
    return c;
}

// Like text, but the value is an integer id, so a hook that looks at the value meets a number
// where it would otherwise find a string.
GenControlPtr picked(const std::string& field, std::int64_t id) {
    GenControlPtr c = GenControl::textField(field, field);
    c->value = GenValue(id);
    return c;
}

// Gives each test its folder, an application and a register without leftovers.
// PluginHooks::install runs after the unload, so the hooks are in place before the test body loads
// anything.
class PluginHooksTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        ensureApp();
        PluginLoader::unload();
        PluginHooks::install();
    }
    void TearDown() override {
        // Takes down the process-wide runtimes and registrations while the folder of this test is
        // still set up, before the base class ends it.
        PluginLoader::unload();
        test::FolderTest::TearDown();
    }

    // A plug-in record of that code with the registrations, its example compiled into PLUGINS
    // and kept as its one source.
    static void addPlugin(const std::string& code, const std::string& example, const std::string& memo,
                          bool active = true) {
        // The record comes first, then the source, then the compiled file, and a later load reads
        // them all. A failed ASSERT leaves just this helper: the calling test goes on and is
        // marked as failed.
        NeskaPlugin p = test::must(NeskaPluginLDAO::create());
        p.code = code;
        p.description = code;
        p.type = 2;
        p.isActive = active;
        p.memo = memo;
        ASSERT_EQ(NeskaPluginLDAO::save(p), "");
        // Without an example the plug-in stays a bare record with registrations but neither source
        // nor compiled file, which is how the tests get a plug-in that has no runtime.
        if (example.empty()) return;
        const PluginExample* e = pluginExample(example);
        ASSERT_NE(e, nullptr);
        NeskaPluginSource s = test::must(NeskaPluginSourceLDAO::create());
        s.code = code;
        s.name = "main";
        s.isActive = true;
        s.memo = e->source;
        ASSERT_EQ(NeskaPluginSourceLDAO::save(s), "");
        ASSERT_EQ(PluginCompilation::compileAndSaveSourceCodes(code, {e->source}), "OK");
    }

    // One problem per line, used both to search for a message whatever its position and to show
    // the whole list when an expectation fails.
    static std::string joined(const std::vector<std::string>& texts) {
        std::string j;
        for (const auto& t : texts) j += t + "\n";
        return j;
    }
};

// The registrations as the registration screen writes them, with the edge cases of their keys.
TEST_F(PluginHooksTest, RegistrationsLoadIntoTheirKeysAndABadOneIsSkippedWithItsPlace) {
    // Eight entries in one memo, so that a refused one can be seen not to stop those after it: the
    // fourth, sixth and seventh are refused while the eighth still registers. Messages count
    // entries from 1. In the sixth, listMaxWidth 1000 is an integer and is refused, where
    // formMaxWidth 800.0 is written as a floating number.
    addPlugin("val", "validate",
              R"([{"event":"validate","tableName":"Item","uiType":"","fieldName":"@unit","methodName":"validBeforeSave","isActive":true},
                  {"event":"afterBuildUI","tableName":"Item","uiType":"Form","fieldName":"","methodName":"x"},
                  {"event":"afterBuildUI","tableName":"Item","uiType":"preview","fieldName":"","methodName":"x"},
                  {"event":"buildMenu","tableName":"Menu","uiType":"","fieldName":"","methodName":"m"},
                  {"event":"canSave","tableName":"Item","uiType":"","fieldName":"","methodName":"c","isActive":false},
                  {"event":"ListForm","tableName":"Lst","className":"C","listSearch":true,"listPreview":false,"listAdd":true,
                   "listForm":true,"listMaxWidth":1000,"formDelete":true,"formSave":true,"formMaxWidth":800.0},
                  {"event":"later","tableName":"T","fieldName":"","methodName":"m"},
                  {"event":"function","tableName":"GlobalFunction","uiType":"","fieldName":"","methodName":"testFunc"}])");
    // A memo that cannot be parsed at all gives one message for the plug-in, with no entry number.
    addPlugin("bad", "", "not json");
    const std::vector<std::string> problems = PluginLoader::load();
    const std::string all = joined(problems);

    struct Case {
        PluginEvent event;
        std::string key;
        bool registered;
    };
    // Keys are built from the table name and, by kind of event, more parts: a validate key adds
    // the field and "b" or "a" for before and after, an afterBuildUI key adds the letter of the
    // form kind. A function is keyed by its method name alone, not by its tableName.
    const std::vector<Case> cases = {
        {PluginEvent::validate, "Item.@unit.b", true},       // no "isBefore": before
        {PluginEvent::validate, "Item.@unit.a", true},       // the compiled-in sample
        {PluginEvent::afterBuildUI, "Item.l", true},         // "Form" is no known kind: the list letter
        {PluginEvent::afterBuildUI, "Item.p", true},
        {PluginEvent::afterBuildUI, "Item.f", false},
        {PluginEvent::buildMenu, "Menu", false},             // no "menuName": refused
        {PluginEvent::canSave, "Item", false},               // inactive entry
        {PluginEvent::function, "testFunc", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(PluginRegister::find(c.event, c.key).has_value(), c.registered);
    }
    // Presence alone would not show whose hook it is; this ties the "before" key to the stored
    // plug-in, as the "after" key is filled by the compiled-in sample.
    EXPECT_EQ(PluginRegister::find(PluginEvent::validate, "Item.@unit.b")->pluginCode, "val");
    // Each refusal names its plug-in and place; the entry of a later event lacks "uiType".
    EXPECT_NE(all.find("Plug-in val, registration 4: \"menuName\" is missing"), std::string::npos) << all;
    EXPECT_NE(all.find("Plug-in val, registration 6: \"listMaxWidth\" is no floating number"), std::string::npos) << all;
    EXPECT_NE(all.find("Plug-in val, registration 7: \"uiType\" is missing"), std::string::npos) << all;
    EXPECT_NE(all.find("Plug-in bad: the registrations are no JSON"), std::string::npos) << all;
    // The record without file or sources has no runtime either.
    EXPECT_NE(all.find("Plug-in bad: no runtime"), std::string::npos) << all;
    // Three refused entries of val, plus two messages for bad: its JSON and its runtime. The
    // inactive canSave entry is left out silently and adds none.
    EXPECT_EQ(problems.size(), 5u) << all;
}

TEST_F(PluginHooksTest, EveryLoadStartsEmptyAndNoRecordOrAnEmptyFolderRegistersNothing) {
    // No record at all: not even the compiled-in sample.
    EXPECT_TRUE(PluginLoader::load().empty());
    EXPECT_FALSE(PluginRegister::isRegisteredValidate("Item", "@unit", false));

    addPlugin("val", "validate",
              R"([{"event":"validate","tableName":"Item","uiType":"","fieldName":"@unit","methodName":"validBeforeSave","isBefore":false}])");
    EXPECT_TRUE(PluginLoader::load().empty());
    EXPECT_TRUE(PluginRegister::isRegisteredValidate("Item", "@unit", false));
    // An explicit "isBefore": false moves the entry to the "after" key and leaves the "before" key
    // free. Leaving the property out, as the previous test does, means before.
    EXPECT_FALSE(PluginRegister::isRegisteredValidate("Item", "@unit", true));
    // One runtime for the one stored plug-in: the compiled-in sample is registered but needs no
    // runtime.
    EXPECT_EQ(PluginRuntimes::size(), 1u);

    // A hook of code left over from elsewhere goes with the next load.
    PluginRegister::registerPlugin(PluginEvent::canSave, "Doc", "x", "other");
    // The record is switched off, not deleted. With no active record left, the next load must drop
    // the stray canSave hook, the validate hooks including the sample, and the runtime.
    NeskaPlugin p = test::must(NeskaPluginLDAO::getByCode("val")).value();
    p.isActive = false;
    ASSERT_EQ(NeskaPluginLDAO::save(p), "");
    EXPECT_TRUE(PluginLoader::load().empty());
    EXPECT_EQ(PluginRegister::count(PluginEvent::canSave), 0u);
    EXPECT_EQ(PluginRegister::count(PluginEvent::validate), 0u);
    EXPECT_EQ(PluginRuntimes::size(), 0u);
}

TEST_F(PluginHooksTest, AnAlteredOrMissingFileOfAnInterpretedPluginIsCompiledAgainFromItsSources) {
    addPlugin("val", "validate", "[]");
    // Overwrites the compiled file with bytes that are no compiled plug-in. The stored source is
    // untouched, so the load can rebuild the file and reports no problem.
    const std::string path = test::must(PluginCompilation::evcPath("val"));
    {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f << "dropped in";
    }
    EXPECT_TRUE(PluginLoader::load().empty());
    EXPECT_TRUE(PluginRuntimes::get("val").ok());

    // A record without sources whose file is gone is told, the rest loads.
    addPlugin("nosrc", "", "[]");
    auto problems = PluginLoader::load();
    // Exactly one problem means that val, loaded in the same pass, was not disturbed by the record
    // that cannot run.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("Plug-in nosrc: no runtime"), std::string::npos) << problems[0];
}

// The runners through the compiled examples, off the window thread.
TEST_F(PluginHooksTest, TheExampleHooksRunAndTheirFailuresFollowTheirRules) {
    addPlugin("val", "validate",
              R"([{"event":"validate","tableName":"Item","uiType":"","fieldName":"@unit","methodName":"validBeforeSave","isBefore":true}])");
    addPlugin("abu", "afterBuildUI",
              R"([{"event":"afterBuildUI","tableName":"Item","uiType":"form","fieldName":"","methodName":"exampleAfterBuildUI"}])");
    addPlugin("menu", "buildMenu",
              R"([{"event":"buildMenu","tableName":"Menu","uiType":"","fieldName":"","menuName":"Main","methodName":"exampleBuildMenu"}])");
    addPlugin("cs", "canSave",
              R"([{"event":"canSave","tableName":"Item","uiType":"","fieldName":"","methodName":"source2.missing"},
                  {"event":"beforeSave","tableName":"Item","uiType":"","fieldName":"","methodName":"source2.beforeSave"},
                  {"event":"validate","tableName":"Doc","uiType":"","fieldName":"@x","methodName":"nope"}])");
    addPlugin("gone", "", R"([{"event":"afterBuildUI","tableName":"Gone","uiType":"form","fieldName":"","methodName":"f"}])");
    auto problems = PluginLoader::load();
    // The entries of cs that name functions which do not exist raise no problem here: a load does
    // not check method names, so those errors first show when the hook is called.
    ASSERT_EQ(problems.size(), 1u) << joined(problems);  // "gone" has no runtime

    // The hook finds @unit among the controls by name, not by position; here it is the second one.
    // The returned text is the error to show at the field.
    EXPECT_EQ(awaited(PluginHooks::callValidate("Item", "@unit", {text("@name", "x"), text("@unit", "")}, 1, true)),
              "Unit is required");
    EXPECT_EQ(awaited(PluginHooks::callValidate("Item", "@unit", {text("@unit", "kg")}, 1, true)), "");
    // The compiled-in sample after the control's own check.
    EXPECT_EQ(awaited(PluginHooks::callValidate("Item", "@unit", {text("@unit", "")}, 1, false)), "Unit is required");
    // A failing validate hook answers its error as the field's error.
    EXPECT_NE(awaited(PluginHooks::callValidate("Doc", "@x", {text("@x", "")}, 1, true)), "");

    GenControls built = awaited(PluginHooks::callAfterBuildUI("Item", PluginUiType::form,
                                                              {text("@a", "1"), text("@itemId", "I1"), text("@b", "2")}));
    // Three controls go in and four come out, with the added one at index 2, so the hook can
    // insert in the middle and not just append.
    ASSERT_EQ(built.size(), 4u);
    EXPECT_EQ(built[2]->fieldName, "exampleFieldName");
    EXPECT_EQ(built[2]->label, "Example Field");
    // No hook for previews: the controls as given.
    EXPECT_EQ(awaited(PluginHooks::callAfterBuildUI("Item", PluginUiType::preview, {text("@a", "1")})).size(), 1u);
    // A missing runtime reaches the caller.
    std::string error;
    // The result is dropped on purpose. Passing &error keeps awaited from failing the test, since
    // an afterBuildUI hook without a runtime is expected to end the flow with an error.
    awaited(PluginHooks::callAfterBuildUI("Gone", PluginUiType::form, {text("@a", "1")}), &error);
    EXPECT_NE(error.find("no runtime"), std::string::npos) << error;

    // One item goes in and one comes out with another title: the hook's answer takes the place of
    // the given menu.
    auto menu = awaited(PluginHooks::callBuildMenu("Main", {GenMenuItem::list("art", "Items")}));
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0].title, "Menu from Plugin");

    // A canSave naming no function lets the save go on; beforeSave answers the example's "".
    EXPECT_EQ(awaited(PluginHooks::callCanSave("Item", {text("@unit", "")}, 1)), "");
    EXPECT_EQ(awaited(PluginHooks::callBeforeSave("Item", {text("@unit", "")}, R"({"id":1})")), "");
    // The canSave failure above did not stop the save, so its one trace is the console log, which
    // lies beside the daily log. A count of exactly 1 shows that it was logged once and not
    // repeated.
    std::ifstream console(fs::path(LogService::dailyLogFilePath()).parent_path() / "pluginConsole.log");
    std::stringstream lines;
    lines << console.rdbuf();
    EXPECT_EQ(countOf(lines.str(), "runCanSave Error:"), 1u) << lines.str();
}

TEST(PluginRegisterTest, KeysOfTheKindsAndALaterRegistrationReplacingAnEarlierOne) {
    EXPECT_EQ(PluginRegister::getAfterBuildUIKey("Item", PluginUiType::form), "Item.f");
    EXPECT_EQ(PluginRegister::getAfterBuildUIKey("Item", PluginUiType::preview), "Item.p");
    EXPECT_EQ(PluginRegister::validateKey("Item", "@unit", false), "Item.@unit.a");
    // This test has no fixture to unload for it, so it empties the shared register first and again
    // at the end; otherwise the count below could include hooks of another test.
    PluginRegister::clear();
    PluginRegister::registerPlugin(PluginEvent::afterBuildUI, "Item.f", "first", "A");
    PluginRegister::registerPlugin(PluginEvent::afterBuildUI, "Item.f", "second", "B");
    EXPECT_EQ(PluginRegister::count(PluginEvent::afterBuildUI), 1u);
    // The count of 1 shows that no second entry was added, and the method name shows that the
    // later registration won.
    EXPECT_EQ(PluginRegister::find(PluginEvent::afterBuildUI, "Item.f")->methodName, "second");
    EXPECT_TRUE(PluginRegister::isRegisteredAfterBuildUI("Item", PluginUiType::form));
    EXPECT_FALSE(PluginRegister::isRegisteredAfterBuildUI("Item", PluginUiType::preview));
    PluginRegister::clear();
}

TEST(CompiledPluginsTest, TheSampleAsksForAUnit) {
    struct Case {
        GenControls controls;
        std::string answer;
    };
    // Without an @unit control there is nothing to ask for. With two of them the filled first one
    // is enough, although the second is blank.
    const std::vector<Case> cases = {
        {{}, ""},
        {{text("@name", "")}, ""},
        {{text("@unit", "")}, "Unit is required"},
        {{text("@unit", "kg"), text("@unit", "")}, ""},
        // A unit picked from its list: the code's id, 0 while none is chosen.
        {{picked("@unit", 0)}, "Unit is required"},
        {{picked("@unit", 12)}, ""},
    };
    // Calls the check directly, without load, register or event loop, so a failure here points at
    // the rule itself.
    for (const Case& c : cases) EXPECT_EQ(CompiledPlugins::validateItemUnit(c.controls), c.answer);
}

}  // namespace
}  // namespace neska
