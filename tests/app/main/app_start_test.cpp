/*
 * Checks how the application starts: reading arguments, choosing the first route, splitting the
 * locale, and then the main page with its stack of pages. The first tests call plain functions
 * with fixed input. The MainPageTest cases need a QApplication, which the fixture provides, and
 * drive real pages through PageStack. Deletion of pages and resumption of flows may need the event
 * loop, so those checks wait with qWaitFor instead of testing at once.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "app/main/app_globals.h"
#include "app/main/app_routes.h"
#include "app/main/app_start.h"
#include "app/main/main_page.h"

using namespace neska;

TEST(NamedArgsTest, OnlyDashDashNameEqualsValueCounts) {
    // "-x=1" has one dash, "--flag" has no equals sign, "--a=b=c" has two, and "plain" has
    // neither, so these four are dropped. "--=v" does count, with an empty name.
    auto m = getNamedArgs({"--folder=Shop1", "--user=ADMIN", "-x=1", "--flag", "--a=b=c", "--=v", "plain"});
    std::map<std::string, std::string> expected{{"folder", "Shop1"}, {"user", "ADMIN"}, {"", "v"}};
    EXPECT_EQ(m, expected);
    // A later argument of the same name wins; nothing is trimmed.
    EXPECT_EQ(getNamedArgs({"--n=1", "--n= 2 "}).at("n"), " 2 ");
    EXPECT_TRUE(getNamedArgs({}).empty());
}

TEST(InitialRouteTest, LoginOnlyWithARememberedFolderAndAValidToken) {
    // The time is passed in, so the expiry cases do not depend on the clock of the machine.
    DateTime now = DateTime::local(2026, 12, 15, 10, 0);
    CloudDbAccess noExpiry;
    noExpiry.dbName = "Other";  // the first entry counts, whatever its name
    CloudDbAccess expired = noExpiry;
    expired.dbTokenExpiringDate = now.addSeconds(-60);
    CloudDbAccess future = noExpiry;
    future.dbTokenExpiringDate = now.addDays(1);
    CloudDbAccess atNow = noExpiry;
    // The boundary case: a token that expires exactly now is still accepted, while one that
    // expired 60 seconds ago is not.
    atNow.dbTokenExpiringDate = now;
    struct Case {
        std::optional<std::string> lastDb;
        std::vector<CloudDbAccess> list;
        std::string route;
    } cases[] = {
        {std::nullopt, {noExpiry}, "/initialize"},
        {"", {noExpiry}, "/initialize"},
        {"Shop1", {}, "/initialize"},
        {"Shop1", {noExpiry}, "/login"},
        {"Shop1", {expired, noExpiry}, "/initialize"},
        {"Shop1", {future}, "/login"},
        {"Shop1", {atNow}, "/login"},
    };
    // The row with an expired entry before a valid one must give "/initialize", which shows that a
    // later entry does not make up for the first.
    for (const auto& c : cases) EXPECT_EQ(chooseInitialRoute(c.lastDb, c.list, now), c.route);
}

// A name without a country part gives an empty country. The single letter "x" is not taken as a
// language and falls back to "en".
TEST(PlatformLocaleTest, LanguageAndCountry) {
    EXPECT_EQ(platformLocaleLanguage("nl_BE"), "nl");
    EXPECT_EQ(platformLocaleCountry("nl_BE"), "BE");
    EXPECT_EQ(platformLocaleLanguage("en"), "en");
    EXPECT_EQ(platformLocaleCountry("en"), "");
    EXPECT_EQ(platformLocaleLanguage("x"), "en");
    EXPECT_EQ(platformLocaleCountry("x"), "");
}

namespace {

// QApplication keeps a reference to argc and uses argv for as long as it lives, so these cannot be
// locals of the set-up function.
int argc = 1;
char arg0[] = "test";
char* argv[] = {arg0, nullptr};

class MainPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Qt allows one application object per process, so an existing one is reused and a new one
        // is not tied to the suite's lifetime.
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
};

}  // namespace

TEST_F(MainPageTest, OpensOnTheFirstRouteAboveTheRoot) {
    for (const std::string route : {"/initialize", "/login"}) {
        MainPage page(InitAppData{route});
        EXPECT_EQ(page.windowTitle(), "Neska");
        const PageStack* stack = page.pageStack();
        // Two entries: the empty root page and the first route on top of it.
        ASSERT_EQ(stack->size(), 2u);
        EXPECT_EQ(stack->routeAt(0).settings.name, "/");
        EXPECT_EQ(stack->routeAt(0).page->objectName(), "EmptyPage");
        EXPECT_EQ(stack->routeAt(1).settings.name, route);
        auto* form = qobject_cast<GenFormPage*>(stack->routeAt(1).page.data());
        ASSERT_NE(form, nullptr);
        ASSERT_NE(form->formArguments(), nullptr);
        std::string title = route == "/login" ? "Login" : "Initialize";
        EXPECT_EQ(form->formArguments()->title, title);
        EXPECT_EQ(form->formArguments()->tableName, title);
        EXPECT_FALSE(form->formArguments()->hasTitleBar);
        EXPECT_EQ(page.pageStack()->currentWidget(), form);
        ASSERT_EQ(page.supportedLocales().size(), 4u);
        EXPECT_EQ(page.supportedLocales()[1], QLocale(QLocale::French, QLocale::Belgium));
    }
}

TEST_F(MainPageTest, OtherFirstRouteOpensTheHomeList) {
    // "/pos" is neither of the two form routes, so the top page must be a list with a title bar,
    // not a form without one.
    MainPage page(InitAppData{"/pos"});
    auto* list = qobject_cast<GenListPage*>(page.pageStack()->top()->page.data());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->formArguments()->tableName, "Pos");
    EXPECT_TRUE(list->formArguments()->hasTitleBar);
}

TEST_F(MainPageTest, EachFormRouteHasAPageOfItsOwn) {
    MainPage page(InitAppData{"/initialize"});
    PageStack* nav = page.pageStack();
    GenFormArguments a;
    a.title = "Items";
    a.tableName = "Item";
    GenFormArguments b = a;
    b.title = "Item 42";
    b.objectId = 42;
    ASSERT_TRUE(nav->pushNamed("/gen_form", a));
    ASSERT_TRUE(nav->pushNamed("/gen_form", b));
    // The root, "/initialize" and the two forms just pushed.
    ASSERT_EQ(nav->size(), 4u);
    // A form pushed over a form keeps both states.
    auto* under = qobject_cast<GenFormPage*>(nav->routeAt(2).page.data());
    // A QPointer turns null when its object is deleted, which is how the test later sees that the
    // popped page is gone.
    QPointer<GenFormPage> over = qobject_cast<GenFormPage*>(nav->routeAt(3).page.data());
    ASSERT_NE(under, nullptr);
    ASSERT_NE(over, nullptr);
    EXPECT_NE(under, over.data());
    EXPECT_EQ(under->formArguments()->title, "Items");
    EXPECT_EQ(over->formArguments()->objectId, 42);
    // Going back shows the earlier page, and the closed one goes with its route.
    ASSERT_TRUE(nav->pop());
    EXPECT_EQ(nav->top()->page, under);
    EXPECT_EQ(under->formArguments()->title, "Items");
    // The popped page need not be deleted at once, so the event loop runs for up to 2000 ms until
    // it is.
    ASSERT_TRUE(QTest::qWaitFor([&] { return over.isNull(); }, 2000));
    EXPECT_EQ(routes().size(), 3u);
    // The menu route still shares one page.
    EXPECT_EQ(routes().at("/gen_menu")(), routes().at("/gen_menu")());
    // Removes the remaining "Items" form, leaving the root and "/initialize". The refused push
    // below must keep that size of 2.
    ASSERT_TRUE(nav->pop());

    QSignalSpy unknown(nav, &PageStack::unknownRoute);
    EXPECT_FALSE(nav->pushNamed("/nowhere"));
    EXPECT_EQ(unknown.count(), 1);
    EXPECT_EQ(nav->size(), 2u);
}

// The parameters are taken by value because the coroutine outlives the call that starts it. The
// shared optional belongs to both the flow and the test, and having a value means that the awaited
// page has ended.
Task<void> openAndKeep(PageRef page, RouteSettings route, std::shared_ptr<std::optional<PageResult>> out) {
    *out = co_await page.push(std::move(route));
}

TEST_F(MainPageTest, AFlowAwaitsAGenericRouteAndSignOutReplacesEveryPage) {
    MainPage page(InitAppData{"/login"});
    PageStack* pages = page.pageStack();
    // Remembers the first login page, so the sign-out step can check that it is destroyed and not
    // just hidden.
    QPointer<QWidget> login = pages->top()->page.data();
    GenListArguments items;
    items.tableName = "Item";
    GenFormArguments item;
    item.title = "Item";
    item.tableName = "Item";

    // A record chosen on the pushed list reaches the flow that opened it.
    auto chosen = std::make_shared<std::optional<PageResult>>();
    spawn(openAndKeep(pages->topHost()->ref(), RouteSettings{"/gen_list", items}, chosen), {});
    ASSERT_EQ(pages->size(), 3u);
    auto* list = qobject_cast<GenListPage*>(pages->currentWidget());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->listArguments()->tableName, "Item");
    // Closing the top page with 7 both pops it and resumes the flow waiting in push with that
    // value.
    pages->topHost()->close(std::int64_t{7});
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen->has_value(); }));
    // The first star reaches the optional through the shared pointer, the second the result inside
    // it.
    EXPECT_EQ(**chosen, PageResult(std::int64_t{7}));

    // Sign-out: the waiting opener gets nothing, and the new login form is the only page.
    auto waiting = std::make_shared<std::optional<PageResult>>();
    spawn(openAndKeep(pages->topHost()->ref(), RouteSettings{"/gen_form", item}, waiting), {});
    ASSERT_TRUE(pages->replaceAll(RouteSettings{"/login", {}}));
    // The root, the old login page and the item form are all replaced by the one new page.
    ASSERT_EQ(pages->size(), 1u);
    auto* form = qobject_cast<GenFormPage*>(pages->currentWidget());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->formArguments()->tableName, "Login");
    // Two separate things must happen: the waiting flow is resumed, and the old login page is
    // deleted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return waiting->has_value() && login.isNull(); }));
    // An empty result, unlike the 7 above, tells the opener that nothing was chosen.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(**waiting));
    EXPECT_NE(form, login.data());
}

// The widths fall on both sides of two limits: 500 is narrow for the screen, 1100 only for the
// preview, and 1200 for neither.
TEST_F(MainPageTest, NarrowWindowsFollowTheWindowSize) {
    MainPage page(InitAppData{"/initialize"});
    page.resize(500, 800);
    page.show();
    // Lets Qt deliver the pending show and resize events before the globals that follow the window
    // are read.
    QApplication::processEvents();
    EXPECT_TRUE(isNarrowScreen());
    EXPECT_TRUE(AppGlobals::isPhone);
    page.resize(1100, 700);
    QApplication::processEvents();
    EXPECT_FALSE(isNarrowScreen());
    EXPECT_FALSE(AppGlobals::isPhone);
    EXPECT_TRUE(isNarrowPreview());
    page.resize(1200, 700);
    QApplication::processEvents();
    EXPECT_FALSE(isNarrowPreview());
    EXPECT_DOUBLE_EQ(getScreenHeight(), 700);
}
