/*
 * Follows a navigation request from plug-in code to the page it opens. A small plug-in is compiled
 * and run in the interpreter; its bridge calls reach a navigation hook, and the hook pushes a
 * route with typed arguments. One fixture uses the real main window and its page stack, the other
 * a recording page host whose pushes are compared as text. Success is an empty string at every
 * level, and an error is text that leaves the pages as they were. The hook is shared by the whole
 * process, so the fixtures have to put it in place and take it away again.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <array>
#include <atomic>
#include <charconv>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "app/main/plugin_navigator.h"
#include "base/services/session_service.h"
#include "base/services/shared_pref.h"
#include "base/services/translation_service.h"
#include "logic/business_logic/menu_tools/developer/navigate.h"
#include "logic/plugin/interpreter/plugin_compiler.h"
#include "logic/plugin/interpreter/plugin_vm.h"
#include "logic/plugin/runtime/bridge_functions/bridge_declarations.h"
#include "logic/plugin/runtime/bridge_functions/bridge_functions.h"
#include "model/om_api/user.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/gen_menu_item.h"
#include "screens/ui_gen/menu_rights.h"
#include "screens/ui_gen/ui_gen.h"
#include "screens/ui_gen/ui_gen_menu.h"
#include "store/dao_client/cloud_db_access_ldao.h"
#include "store/dao_client/user_ldao.h"
#include "store/services/sqlite_service.h"
#include "support/answer_of.h"
#include "support/recording_page_host.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"

using namespace neska;

namespace {

// The plug-in that opens pages, compiled from source and bound as a loaded plug-in is.
const char* kNavigating =
    "import 'package:neska_plugin/functions.dart';\n"
    "import 'dart:convert';\n"
    "items() => navigateToList('Item', '', 0);\n"
    "pick() => navigateToList('Item', 'Doc', 7, true, true, '{\"fieldName\": \"unit\", \"controlType\": \"text\"}',\n"
    "    jsonEncode(jsonEncode({'a': 1, 'b': 'two', 'c': [1, 2], 'd': null, 'e': 2.5, 'f': true})));\n"
    "form() => navigateToForm(3, 'Item', 'Doc', 9, 'An item', 'prices', null, jsonEncode(jsonEncode({'k': 'v'})), true);\n"
    "menu() => navigateToMenu('Home', 'Main');\n"
    "devMenu() => navigateToMenu('Dev', 'Developer');\n"
    "devForm() => navigateToForm(0, 'TestForm', '', 0, 'T', '', null, null, false);\n"
    "pluginList() => navigateToList('NeskaPlugin', '', 0);\n"
    "caught() { try { navigateToList('Item', '', 0, false, false, 'not json', ''); } catch (e) { return 'caught'; } return 'opened'; }\n"
    "notJson() => navigateToList('Item', '', 0, false, false, 'not json', '');\n"
    "once() => navigateToForm(0, 'Item', '', 0, 'T', '', '', jsonEncode({'a': 1}), false);\n"
    "listArgs() => navigateToList('Item', '', 0, false, false, '', jsonEncode(jsonEncode([1])));\n"
    "noControl() => navigateToList('Item', '', 0, false, false, '{\"controlType\": \"text\"}', '');\n"
    "big() => navigateToList('Item', '', 0, false, false, '', jsonEncode(jsonEncode({'a': 'x' * 1100000})));\n";

// The plug-in is compiled against the declared bridge functions, and the functions themselves are
// registered on the runtime afterwards, before the first call. A compile error is recorded with
// EXPECT, since ASSERT cannot be used in a function that returns a value; the null pointer then
// stops the test in SetUp.
std::shared_ptr<plugin_vm::Runtime> navigatingRuntime() {
    auto program = plugin_vm::compilePlugin("nav", {{"nav", kNavigating}}, addBridgeFunctions());
    EXPECT_TRUE(program.ok()) << program.error();
    if (!program.ok()) return nullptr;
    auto rt = std::make_shared<plugin_vm::Runtime>(std::move(program.value()));
    BridgeFunctions::registerBridgeFunctions(*rt);
    return rt;
}

// "" when the call answered, else its error.
std::string callOf(plugin_vm::Runtime& rt, const std::string& fn) {
    // The functions take no parameters; what they pass on is fixed in the plug-in source. The
    // result has the same form as that of the entry points, which lets one table of cases hold
    // both.
    auto r = rt.call(fn, {});
    return r.ok() ? std::string() : r.error();
}

// The main window of the demo folder, its login form the only page.
class PluginNavigationTest : public ::testing::Test {
protected:
    // Widgets need the application object, so it is made before the first fixture creates a
    // window.
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }

    // The order counts: preferences, folder list, open folder, then the window that shows it. No
    // hook is set here, as the plug-in calls reach the window once MainPage exists.
    void SetUp() override {
        ASSERT_EQ(SharedPref::init(), "");
        CloudDbAccessLDAO::init();
        ASSERT_EQ(openFirstFolder("demo"), "");
        ASSERT_TRUE(SqliteService::isOpen());
        window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(1000, 700);
        rt = navigatingRuntime();
        ASSERT_NE(rt, nullptr);
    }

    void TearDown() override {
        window.reset();
        // Lets the event loop run once after the window is gone, before the registered screens are
        // cleared.
        QTest::qWait(0);
        GenListForm::clearRegisteredAll();
    }

    PageStack* pages() const { return window->pageStack(); }

    test::SandboxHome home;
    std::unique_ptr<MainPage> window;
    std::shared_ptr<plugin_vm::Runtime> rt;
};

// Opens four pages on top of each other, so the expected size grows by one with each call, and
// then goes back by one.
TEST_F(PluginNavigationTest, APluginCallOpensThePageItAsksForOnTheWindowsStack) {
    const size_t before = pages()->size();

    ASSERT_EQ(callOf(*rt, "items"), "");
    ASSERT_EQ(pages()->size(), before + 1);
    ASSERT_EQ(pages()->top()->settings.name, "/gen_list");
    {
        // A reference into the settings of the top page. The block keeps it from being used after
        // the next call has put another page on top.
        const auto& a = std::get<GenListArguments>(pages()->top()->settings.arguments);
        EXPECT_EQ(a.tableName, "Item");
        EXPECT_EQ(a.parentTableName, "");
        EXPECT_EQ(a.parentId, 0);
        EXPECT_FALSE(a.isSelect);
        EXPECT_FALSE(a.hideMenu);
        EXPECT_EQ(a.searchText, "");
        EXPECT_EQ(a.control, nullptr);
        // The plug-in passed three arguments only. The others arrive as their defaults, and a
        // missing map is no value rather than an empty map.
        EXPECT_FALSE(a.getArgs.has_value());
    }

    ASSERT_EQ(callOf(*rt, "pick"), "");
    ASSERT_EQ(pages()->size(), before + 2);
    {
        const auto& a = std::get<GenListArguments>(pages()->top()->settings.arguments);
        EXPECT_EQ(a.parentTableName, "Doc");
        EXPECT_EQ(a.parentId, 7);
        EXPECT_TRUE(a.isSelect);
        EXPECT_TRUE(a.hideMenu);
        // Stops the test here if there is no control, because the next lines read through the
        // pointer.
        ASSERT_NE(a.control, nullptr);
        EXPECT_EQ(a.control->fieldName, "unit");
        EXPECT_EQ(a.control->controlType, GenControlType::text);
        ASSERT_TRUE(a.getArgs.has_value());
        // What a page's arguments cannot hold (a list) stays its JSON text.
        const GenArgs expected = {{"a", 1}, {"b", "two"}, {"c", "[1,2]"}, {"d", DynValue()}, {"e", 2.5}, {"f", true}};
        // The maps are compared as a whole, so an extra or lost key fails as well. The null under
        // "d" has to stay as a key with an empty value.
        EXPECT_EQ(*a.getArgs, expected);
    }

    ASSERT_EQ(callOf(*rt, "form"), "");
    ASSERT_EQ(pages()->size(), before + 3);
    ASSERT_EQ(pages()->top()->settings.name, "/gen_form");
    {
        const auto& a = std::get<GenFormArguments>(pages()->top()->settings.arguments);
        EXPECT_EQ(a.objectId, 3);
        EXPECT_EQ(a.tableName, "Item");
        EXPECT_EQ(a.parentTableName, "Doc");
        EXPECT_EQ(a.parentId, 9);
        EXPECT_EQ(a.title, "An item");
        EXPECT_EQ(a.subForm, std::optional<std::string>("prices"));
        // The plug-in passed null for this control, which arrives as no control.
        EXPECT_EQ(a.subFormControl, nullptr);
        EXPECT_TRUE(a.isSelect);
        // The plug-in call has no argument for the title bar; a page opened this way has one.
        EXPECT_TRUE(a.hasTitleBar);
        EXPECT_EQ(a.getArgs, std::optional<GenArgs>(GenArgs{{"k", "v"}}));
    }

    ASSERT_EQ(callOf(*rt, "menu"), "");
    ASSERT_EQ(pages()->size(), before + 4);
    ASSERT_EQ(pages()->top()->settings.name, "/gen_menu");
    EXPECT_EQ(std::get<GenMenuArguments>(pages()->top()->settings.arguments), (GenMenuArguments{"Home", "Main"}));
    // The page shown is the one opened, and it goes back like any other.
    EXPECT_EQ(pages()->currentWidget(), pages()->top()->page.data());
    // Going back removes the menu page and shows the form opened before it.
    EXPECT_TRUE(pages()->pop());
    EXPECT_EQ(pages()->top()->settings.name, "/gen_form");
}

// A refusal does not stop the navigation. The page is pushed in any case, and the content asked
// for under that name is replaced by the denial.
TEST_F(PluginNavigationTest, WhatTheUserMayNotOpenOpensAsTheAccessDeniedFormAsFromAMenu) {
    ASSERT_FALSE(MenuRights::isDeveloperMode());
    // Compared in its translated form, the way the screens show it.
    const std::string denied = TS::l("399^Access denied");
    struct Case {
        const char* fn;
        const char* route;
        const char* name;  // the screen or menu asked for
    };
    const std::vector<Case> cases = {
        {"devMenu", "/gen_menu", "Developer"},
        {"devForm", "/gen_form", "TestForm"},
        // The plug-in screens need a grant in so many words, which a later user of this folder
        // lacks (its first user is the folder's administrator).
        {"pluginList", "/gen_list", "NeskaPlugin"},
    };
    // Kept so that the user can be switched for one case and put back after the loop.
    const std::optional<User> administrator = SessionService::user();
    User later;
    later.userId = "CLERK";
    later.sysUId = "uid-plugin-navigation-clerk";
    // The second user is saved in the folder after the administrator, so it does not have the
    // rights of the first one.
    ASSERT_EQ(UserLDAO::justSaveSync(later), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fn);
        // Only "pluginList" runs as the later user. The other two are refused to the administrator
        // as well, because developer mode is off.
        SessionService::setUser(std::string(c.fn) == "pluginList" ? std::optional<User>(later) : administrator);
        // Makes sure that the case really is a refused one: an empty answer would mean that the
        // user may open the screen, and the checks below would prove nothing.
        ASSERT_NE(MenuRights::canOpen(c.name), "");
        const size_t before = pages()->size();
        // The call opens its page; the screen router answers it as it answers a menu's entry.
        EXPECT_EQ(callOf(*rt, c.fn), "");
        ASSERT_EQ(pages()->size(), before + 1);
        EXPECT_EQ(pages()->top()->settings.name, c.route);
        if (std::string(c.route) == "/gen_menu") {
            // The menu has exactly one entry, and that entry carries the denial as its title.
            const std::vector<GenMenuItem> items = test::answerOf(UiGenMenu::getItems(c.name));
            ASSERT_EQ(items.size(), 1u);
            EXPECT_EQ(items[0].title, denied);
        } else if (std::string(c.route) == "/gen_form") {
            EXPECT_EQ(test::answerOf(UiGen::genFormGetTitle(c.name, GenRequest{})), denied);
            // The denied form must not offer saving either; the title alone would not show that.
            EXPECT_FALSE(UiGen::genGetProperty(c.name).formSave);
        } else {
            EXPECT_EQ(test::answerOf(UiGen::genListGetTitle(c.name, GenRequest{})), denied);
            EXPECT_FALSE(UiGen::genGetProperty(c.name).listAdd);
        }
    }
    // The administrator is back before the last part, so that only the developer flag differs from
    // the first case.
    SessionService::setUser(administrator);
    // In developer mode the same menu shows its entries (the grant aside): the check is the router's.
    ASSERT_EQ(SharedPref::set("isDeveloperMode", "true"), "");
    EXPECT_EQ(callOf(*rt, "devMenu"), "");
    // More than one entry tells the real menu from the denied one, which has a single entry.
    EXPECT_GT(test::answerOf(UiGenMenu::getItems("Developer")).size(), 1u);
    EXPECT_EQ(test::answerOf(UiGen::genFormGetTitle("TestForm", GenRequest{})), "Test form only");
    // The flag is put back to what the test found at the start.
    ASSERT_EQ(SharedPref::set("isDeveloperMode", "false"), "");
}

// Looks at the errors on two levels: through a plug-in call, where the text begins with
// "Exception: ", and through PluginNavigator::open directly, where it does not.
TEST_F(PluginNavigationTest, BadArgumentsFailTheCallAndOpenNothing) {
    const size_t before = pages()->size();
    struct Case {
        const char* fn;
        const char* error;  // the start of the call's error
    };
    const std::vector<Case> cases = {
        {"notJson", "Exception: navigateToList: the control is not the JSON text"},
        {"once", "Exception: navigateToForm: getArgs must be JSON encoded twice"},
        {"listArgs", "Exception: navigateToList: getArgs must hold the JSON text of an object"},
        {"noControl", "Exception: navigateToList: the control cannot be read: fieldName is required"},
        {"big", "Exception: navigateToList: the arguments text is longer than 1 MB"},
    };
    // One page count serves all cases, as none of them may open a page.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fn);
        const std::string error = callOf(*rt, c.fn);
        // Searching backwards from position 0 can match only at the start, so this compares the
        // beginning of the error and leaves room for details after it.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_EQ(pages()->size(), before);
    }
    // A plug-in may catch the failure; still nothing opens.
    auto caught = rt->call("caught", {});
    // The exception was handled inside the plug-in, so the call itself succeeds. The value
    // "caught" shows that the catch branch ran and not the return after it.
    ASSERT_TRUE(caught.ok()) << caught.error();
    EXPECT_EQ(plugin_vm::toText(caught.value()), "caught");
    EXPECT_EQ(pages()->size(), before);
    // The window reads what it is handed itself, whoever calls its hook.
    struct Direct {
        PluginNavigation request;
        const char* error;
    };
    // Builds a list request from just the two texts under test. The strings are taken by value, so
    // they can be moved into the request.
    auto list = [](std::string control, std::string args) {
        PluginNavigation n;
        n.route = "/gen_list";
        n.tableName = "Item";
        n.controlJson = std::move(control);
        n.argsJson = std::move(args);
        return n;
    };
    // Has valid, empty texts and differs only in its route, so the route is what gets refused.
    PluginNavigation other = list("", "");
    other.route = "/elsewhere";
    // The oversized text is the limit in "x" characters plus 9 around them, 7 before and 2 after.
    // It is valid JSON, so its length is the sole reason to refuse it.
    const std::vector<Direct> direct = {
        {list("", "[1]"), "navigateToList: the arguments is not the JSON text of an object"},
        {list("{\"fieldName\": ", ""), "navigateToList: the control is not the JSON text of an object"},
        {list("", "{\"a\": \"" + std::string(BridgeFunctions::kMaxNavigationArgs, 'x') + "\"}"),
         "navigateToList: the arguments text is longer than 1 MB"},
        {other, "A plug-in cannot open the route /elsewhere"},
    };
    for (const Direct& d : direct) {
        SCOPED_TRACE(d.error);
        // Called without the plug-in and its own checks, so the errors come from the window's side
        // alone.
        EXPECT_EQ(PluginNavigator::open(*pages(), d.request), d.error);
        EXPECT_EQ(pages()->size(), before);
    }
}

// Two threads take part: the worker makes the call and waits, while the window thread has to
// handle the request and answer it.
TEST_F(PluginNavigationTest, ACallOffTheWindowThreadWaitsForTheWindowsAnswer) {
    window->show();
    const size_t before = pages()->size();
    // Each call runs on a worker while the window thread keeps its event loop going.
    auto offThread = [&](const std::string& fn) {
        // The flag is atomic because one thread sets it and the other polls it. The error text
        // needs no lock, as it is read only after the join.
        std::atomic<bool> done = false;
        std::string error;
        size_t pagesWhenAnswered = 0;
        std::thread worker([&] {
            error = callOf(*rt, fn);
            done = true;
        });
        // Waiting this way keeps events running. Joining at once would block the very thread that
        // has to open the page, and the call could not finish.
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 10000));
        worker.join();
        pagesWhenAnswered = pages()->size();
        return std::make_pair(error, pagesWhenAnswered);
    };
    auto [opened, afterOpen] = offThread("items");
    EXPECT_EQ(opened, "");
    // Pushed before the call answered: the push is part of the answer.
    EXPECT_EQ(afterOpen, before + 1);
    EXPECT_EQ(pages()->top()->settings.name, "/gen_list");

    // A refused request travels the same way and brings its error back to the worker. The count
    // stays at the one page opened before.
    auto [refused, afterRefusal] = offThread("once");
    EXPECT_EQ(refused.rfind("Exception: navigateToForm: getArgs must be JSON encoded twice", 0), 0u) << refused;
    EXPECT_EQ(afterRefusal, before + 1);

    // A window gone by the time the request arrives opens nothing and answers as no window does.
    NavigationHook hook = PluginNavigator::hookFor(pages());
    // The hook was taken while the window existed and is called after it has gone, so it must
    // notice by itself that its page stack is no longer there.
    window.reset();
    std::atomic<bool> done = false;
    // A start value that no answer uses, so that the empty string checked below must have come
    // from the hook.
    std::string answer = "unset";
    PluginNavigation n;
    n.route = "/gen_menu";
    n.childTableName = "Main";
    std::thread worker([&] {
        answer = hook(n);
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 10000));
    worker.join();
    EXPECT_EQ(answer, "");
    // Without a window, navigation does nothing at all.
    EXPECT_EQ(callOf(*rt, "menu"), "");
}

// --- The entry points through a page's host ---

// The control's field name and kind, or "-".
std::string navControlOf(const std::shared_ptr<GenControl>& c) {
    // A text control on the field "unit" becomes "unit:text".
    return c ? c->fieldName + ":" + enumName(c->controlType) : "-";
}

// A value of an arguments map as text: "" for none.
std::string navValue(const DynValue& v) {
    if (v.isBool()) return v.asBool() ? "true" : "false";
    if (v.isInt()) return std::to_string(v.asInt());
    if (v.isDouble()) {
        // The shortest text of the number, with a point whatever the process locale says.
        std::array<char, 32> text{};
        // The end pointer marks the length, as to_chars adds no closing zero. 32 characters are
        // enough, because the shortest form of a double needs at most 24; 2.5 comes out as "2.5".
        const auto end = std::to_chars(text.data(), text.data() + text.size(), v.asDouble()).ptr;
        return std::string(text.data(), end);
    }
    if (v.isString()) return v.asString();
    // Null ends up here, so the key "d" of the plug-in's map is shown as "d=".
    return "";
}

// The arguments map as key=value text, or "-".
std::string navArgsOf(const std::optional<GenArgs>& args) {
    // No map and an empty map must look different: "-" for the first and "{}" for the second.
    if (!args) return "-";
    std::string out;
    // A comma is put before every pair but the first, so {"a": 1, "b": "two"} becomes "a=1,b=two".
    for (const auto& [k, v] : *args) out += (out.empty() ? "" : ",") + k + "=" + navValue(v);
    return out.empty() ? "{}" : out;
}

// What a pushed route holds, field by field.
std::string navDescribed(const RouteSettings& r) {
    // The arguments are a variant, and get_if gives null unless it holds the type asked for, so
    // exactly one description is returned. Empty fields stay visible between the bars: a list of
    // "Item" without a parent begins "/gen_list Item||0|".
    if (const auto* l = std::get_if<GenListArguments>(&r.arguments))
        return r.name + " " + l->tableName + "|" + l->parentTableName + "|" + std::to_string(l->parentId) + "|select " +
               (l->isSelect ? "1" : "0") + "|hideMenu " + (l->hideMenu ? "1" : "0") + "|search '" + l->searchText + "'|" +
               navControlOf(l->control) + "|" + navArgsOf(l->getArgs);
    if (const auto* f = std::get_if<GenFormArguments>(&r.arguments))
        return r.name + " " + std::to_string(f->objectId) + "|" + f->tableName + "|" + f->parentTableName + "|" +
               std::to_string(f->parentId) + "|" + f->title + "|" + f->subForm.value_or("<none>") + "|" +
               navControlOf(f->subFormControl) + "|" + navArgsOf(f->getArgs) + "|select " + (f->isSelect ? "1" : "0") +
               "|titleBar " + (f->hasTitleBar ? "1" : "0");
    if (const auto* m = std::get_if<GenMenuArguments>(&r.arguments)) return r.name + " " + m->title + "|" + m->childTableName;
    // Arguments of any other type are marked, so that such a route cannot match an expected text.
    return r.name + " ?";
}

// The demo folder without a window: the entry points push through a recording page's host.
class NavigationOnPageHostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }

    void SetUp() override {
        ASSERT_EQ(SharedPref::init(), "");
        CloudDbAccessLDAO::init();
        ASSERT_EQ(openFirstFolder("demo"), "");
        // Does by hand what the main window does in the other fixture. The hook holds a reference
        // object of the page and not the page itself, which is what lets a test take the page away
        // while the hook stays.
        setNavigationHook([ref = page.ref()](const PluginNavigation& r) { return PluginNavigator::openOn(ref, r); });
        rt = navigatingRuntime();
        ASSERT_NE(rt, nullptr);
    }
    void TearDown() override {
        // The hook belongs to the process, so it is removed before the page member it refers to is
        // destroyed.
        setNavigationHook({});
        GenListForm::clearRegisteredAll();
    }

    // All pushes so far in their order, which lets a test compare the whole history and not only
    // its last entry.
    std::vector<std::string> pushed() const {
        std::vector<std::string> out;
        for (const RouteSettings& r : page.pushes) out.push_back(navDescribed(r));
        return out;
    }

    test::SandboxHome home;
    test::RecordingPageHost page;
    std::shared_ptr<plugin_vm::Runtime> rt;
};

// The same routes are asked for by direct calls and by the plug-in, and the descriptions must
// follow the same pattern whichever way they came.
TEST_F(NavigationOnPageHostTest, TheThreeRoutesCarryTheirArgumentsFromTheEntryPointsAndFromAPlugIn) {
    struct Case {
        const char* name;
        std::function<std::string()> call;
        std::string route;
    };
    const std::string control = R"({"fieldName": "unit", "controlType": "text"})";
    // The calls are stored as functions and run later in the loop, with the page still mounted.
    // Those that capture by reference use locals and fixture members that outlive the table. Entry
    // points take the argument map as JSON encoded once; the plug-in has to encode it twice.
    const std::vector<Case> cases = {
        {"menu", [] { return navigateToMenu("Home", "Main"); }, "/gen_menu Home|Main"},
        {"list, required arguments only", [] { return navigateToList("Item", "", 0, false, false, "", ""); },
         "/gen_list Item||0|select 0|hideMenu 0|search ''|-|-"},
        {"list, everything", [&] { return navigateToList("Item", "Doc", 7, true, true, control, R"({"a": 1, "b": "two"})"); },
         "/gen_list Item|Doc|7|select 1|hideMenu 1|search ''|unit:text|a=1,b=two"},
        {"form, new record", [] { return navigateToForm(0, "Item", "", 0, "New", "", "", "", false); },
         "/gen_form 0|Item||0|New||-|-|select 0|titleBar 1"},
        {"form, everything", [&] { return navigateToForm(3, "Item", "Doc", 9, "An item", "prices", control, R"({"k": "v"})", true); },
         "/gen_form 3|Item|Doc|9|An item|prices|unit:text|k=v|select 1|titleBar 1"},
        {"plug-in list, three arguments", [&] { return callOf(*rt, "items"); },
         "/gen_list Item||0|select 0|hideMenu 0|search ''|-|-"},
        {"plug-in list, everything", [&] { return callOf(*rt, "pick"); },
         "/gen_list Item|Doc|7|select 1|hideMenu 1|search ''|unit:text|a=1,b=two,c=[1,2],d=,e=2.5,f=true"},
        {"plug-in form", [&] { return callOf(*rt, "form"); },
         "/gen_form 3|Item|Doc|9|An item|prices|-|k=v|select 1|titleBar 1"},
        {"plug-in menu", [&] { return callOf(*rt, "menu"); }, "/gen_menu Home|Main"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = page.pushes.size();
        EXPECT_EQ(c.call(), "");
        // Exactly one push for each call. The assertion also guards the call to back() that
        // follows.
        ASSERT_EQ(page.pushes.size(), before + 1);
        EXPECT_EQ(navDescribed(page.pushes.back()), c.route);
    }
}

TEST_F(NavigationOnPageHostTest, AnArgumentTextEncodedOnceOrAControlThatIsNoObjectFailsTheCallAndPushesNothing) {
    struct Case {
        const char* name;
        std::function<std::string()> call;
        const char* error;  // the start of the answer
    };
    // The first three go through the plug-in and therefore start with "Exception: "; the last two
    // call the entry points and get the bare text. "[1]" and "\"unit\"" are valid JSON, so they
    // are refused for not being objects.
    const std::vector<Case> cases = {
        {"plug-in map encoded once", [&] { return callOf(*rt, "once"); },
         "Exception: navigateToForm: getArgs must be JSON encoded twice"},
        {"plug-in list encoded twice", [&] { return callOf(*rt, "listArgs"); },
         "Exception: navigateToList: getArgs must hold the JSON text of an object"},
        {"plug-in control not JSON", [&] { return callOf(*rt, "notJson"); },
         "Exception: navigateToList: the control is not the JSON text"},
        {"entry point, arguments not an object", [] { return navigateToForm(0, "Item", "", 0, "T", "", "", "[1]", false); },
         "navigateToForm: the arguments is not the JSON text of an object"},
        {"entry point, control not an object", [] { return navigateToList("Item", "", 0, false, false, "\"unit\"", ""); },
         "navigateToList: the control is not the JSON text of an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = c.call();
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    // Checked once after all the cases, since a push by any of them would still be in the list.
    EXPECT_EQ(pushed(), std::vector<std::string>{});
}

TEST_F(NavigationOnPageHostTest, AScreenBehindARightIsPushedAndTheRouterAnswersItAsTheAccessDeniedForm) {
    ASSERT_FALSE(MenuRights::isDeveloperMode());
    ASSERT_NE(MenuRights::canOpen("TestForm"), "");
    // The call answers without an error although the screen is refused: the push and the check of
    // the right are separate steps.
    EXPECT_EQ(callOf(*rt, "devForm"), "");
    ASSERT_EQ(pushed(), std::vector<std::string>{"/gen_form 0|TestForm||0|T||-|-|select 0|titleBar 1"});
    const auto& form = std::get<GenFormArguments>(page.pushes.back().arguments);
    // The request is filled from the arguments that were really pushed, so the screen is asked for
    // just as a page opened from that route would ask.
    GenRequest r;
    r.objectId = form.objectId;
    r.parentTableName = form.parentTableName;
    const std::string denied = TS::l("399^Access denied");
    EXPECT_EQ(test::answerOf(UiGen::genFormGetTitle(form.tableName, r)), denied);
    const GenControls controls = test::answerOf(UiGen::genFormGetControls(form.tableName, r));
    bool saysDenied = false;
    // The denial may be only a part of a label, so the labels are searched for it, and one match
    // among the controls is enough.
    for (const GenControlPtr& c : controls) saysDenied = saysDenied || c->label.find(denied) != std::string::npos;
    EXPECT_TRUE(saysDenied);
    const GenProperty property = UiGen::genGetProperty(form.tableName);
    EXPECT_FALSE(property.formSave);
    EXPECT_FALSE(property.formDelete);
}

// Two different ways of having no window: first the hook is still set but its page is gone, then
// there is no hook at all. Both count as an empty answer and not as an error, for the plug-in as
// well.
TEST_F(NavigationOnPageHostTest, AGonePageOrNoHookOpensNothingAndAnswersNothing) {
    page.unmount();
    EXPECT_EQ(navigateToMenu("Home", "Main"), "");
    EXPECT_EQ(callOf(*rt, "items"), "");
    setNavigationHook({});
    EXPECT_EQ(navigateToList("Item", "", 0, false, false, "", ""), "");
    // Also covers the calls made after unmount, as the recording object itself still exists and
    // would have kept a push.
    EXPECT_EQ(pushed(), std::vector<std::string>{});
}

}  // namespace
