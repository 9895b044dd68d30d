#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "app/main/plugin_navigator.h"
#include "base/services/shared_pref.h"
#include "logic/plugin/interpreter/plugin_compiler.h"
#include "logic/plugin/interpreter/plugin_vm.h"
#include "logic/plugin/runtime/bridge_functions/bridge_declarations.h"
#include "logic/plugin/runtime/bridge_functions/bridge_functions.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/menu_rights.h"
#include "store/dao_client/cloud_db_access_ldao.h"
#include "store/services/sqlite_service.h"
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
    "caught() { try { navigateToMenu('Dev', 'Developer'); } catch (e) { return 'caught'; } return 'opened'; }\n"
    "notJson() => navigateToList('Item', '', 0, false, false, 'not json', '');\n"
    "once() => navigateToForm(0, 'Item', '', 0, 'T', '', '', jsonEncode({'a': 1}), false);\n"
    "listArgs() => navigateToList('Item', '', 0, false, false, '', jsonEncode(jsonEncode([1])));\n"
    "noControl() => navigateToList('Item', '', 0, false, false, '{\"controlType\": \"text\"}', '');\n"
    "big() => navigateToList('Item', '', 0, false, false, '', jsonEncode(jsonEncode({'a': 'x' * 1100000})));\n";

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
    auto r = rt.call(fn, {});
    return r.ok() ? std::string() : r.error();
}

// The main window of the demo folder, its login form the only page.
class PluginNavigationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }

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
        QTest::qWait(0);
        GenListForm::clearRegisteredAll();
    }

    PageStack* pages() const { return window->pageStack(); }

    test::SandboxHome home;
    std::unique_ptr<MainPage> window;
    std::shared_ptr<plugin_vm::Runtime> rt;
};

TEST_F(PluginNavigationTest, APluginCallOpensThePageItAsksForOnTheWindowsStack) {
    const size_t before = pages()->size();

    ASSERT_EQ(callOf(*rt, "items"), "");
    ASSERT_EQ(pages()->size(), before + 1);
    ASSERT_EQ(pages()->top()->settings.name, "/gen_list");
    {
        const auto& a = std::get<GenListArguments>(pages()->top()->settings.arguments);
        EXPECT_EQ(a.tableName, "Item");
        EXPECT_EQ(a.parentTableName, "");
        EXPECT_EQ(a.parentId, 0);
        EXPECT_FALSE(a.isSelect);
        EXPECT_FALSE(a.hideMenu);
        EXPECT_EQ(a.searchText, "");
        EXPECT_EQ(a.control, nullptr);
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
        ASSERT_NE(a.control, nullptr);
        EXPECT_EQ(a.control->fieldName, "unit");
        EXPECT_EQ(a.control->controlType, GenControlType::text);
        ASSERT_TRUE(a.getArgs.has_value());
        // What a page's arguments cannot hold (a list) stays its JSON text.
        const GenArgs expected = {{"a", 1}, {"b", "two"}, {"c", "[1,2]"}, {"d", DynValue()}, {"e", 2.5}, {"f", true}};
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
        EXPECT_EQ(a.subFormControl, nullptr);
        EXPECT_TRUE(a.isSelect);
        EXPECT_TRUE(a.hasTitleBar);
        EXPECT_EQ(a.getArgs, std::optional<GenArgs>(GenArgs{{"k", "v"}}));
    }

    ASSERT_EQ(callOf(*rt, "menu"), "");
    ASSERT_EQ(pages()->size(), before + 4);
    ASSERT_EQ(pages()->top()->settings.name, "/gen_menu");
    EXPECT_EQ(std::get<GenMenuArguments>(pages()->top()->settings.arguments), (GenMenuArguments{"Home", "Main"}));
    // The page shown is the one opened, and it goes back like any other.
    EXPECT_EQ(pages()->currentWidget(), pages()->top()->page.data());
    EXPECT_TRUE(pages()->pop());
    EXPECT_EQ(pages()->top()->settings.name, "/gen_form");
}

TEST_F(PluginNavigationTest, WhatTheUserMayNotOpenStaysClosedAndFailsTheCall) {
    ASSERT_FALSE(MenuRights::isDeveloperMode());
    const size_t before = pages()->size();
    struct Case {
        const char* fn;
        std::string refusal;  // as the pages would refuse it
    };
    const std::vector<Case> cases = {
        {"devMenu", MenuRights::canOpen("Developer")},
        {"devForm", MenuRights::canOpen("TestForm")},
        // The plug-in screens need a grant in so many words, which this folder's user lacks.
        {"pluginList", MenuRights::canOpen("NeskaPlugin")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fn);
        ASSERT_NE(c.refusal, "");
        const std::string error = callOf(*rt, c.fn);
        EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
        EXPECT_EQ(pages()->size(), before);
    }
    // A plug-in may catch the refusal; still nothing opens.
    auto r = rt->call("caught", {});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(plugin_vm::toText(r.value()), "caught");
    EXPECT_EQ(pages()->size(), before);
    // The same screens open in developer mode (the grant aside), so the check is the pages' own.
    ASSERT_EQ(SharedPref::set("isDeveloperMode", "true"), "");
    EXPECT_EQ(callOf(*rt, "devMenu"), "");
    EXPECT_EQ(pages()->size(), before + 1);
    ASSERT_EQ(SharedPref::set("isDeveloperMode", "false"), "");
}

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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fn);
        const std::string error = callOf(*rt, c.fn);
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_EQ(pages()->size(), before);
    }
    // The window reads what it is handed itself, whoever calls its hook.
    struct Direct {
        PluginNavigation request;
        const char* error;
    };
    auto list = [](std::string control, std::string args) {
        PluginNavigation n;
        n.route = "/gen_list";
        n.tableName = "Item";
        n.controlJson = std::move(control);
        n.argsJson = std::move(args);
        return n;
    };
    PluginNavigation other = list("", "");
    other.route = "/elsewhere";
    const std::vector<Direct> direct = {
        {list("", "[1]"), "navigateToList: the arguments is not the JSON text of an object"},
        {list("{\"fieldName\": ", ""), "navigateToList: the control is not the JSON text of an object"},
        {list("", "{\"a\": \"" + std::string(BridgeFunctions::kMaxNavigationArgs, 'x') + "\"}"),
         "navigateToList: the arguments text is longer than 1 MB"},
        {other, "A plug-in cannot open the route /elsewhere"},
    };
    for (const Direct& d : direct) {
        SCOPED_TRACE(d.error);
        EXPECT_EQ(PluginNavigator::open(*pages(), d.request), d.error);
        EXPECT_EQ(pages()->size(), before);
    }
}

TEST_F(PluginNavigationTest, ACallOffTheWindowThreadWaitsForTheWindowsAnswer) {
    window->show();
    const size_t before = pages()->size();
    // Each call runs on a worker while the window thread keeps its event loop going.
    auto offThread = [&](const std::string& fn) {
        std::atomic<bool> done = false;
        std::string error;
        size_t pagesWhenAnswered = 0;
        std::thread worker([&] {
            error = callOf(*rt, fn);
            done = true;
        });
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

    auto [refused, afterRefusal] = offThread("devMenu");
    EXPECT_NE(refused.find(MenuRights::canOpen("Developer")), std::string::npos) << refused;
    EXPECT_EQ(afterRefusal, before + 1);

    // A window gone by the time the request arrives opens nothing and answers as no window does.
    BridgeFunctions::NavigationHook hook = PluginNavigator::hookFor(pages());
    window.reset();
    std::atomic<bool> done = false;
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

}  // namespace
