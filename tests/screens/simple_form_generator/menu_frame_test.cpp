/*
 * Follows a generated menu from its items to the cards shown, the page a click opens and the
 * shared load of the main menu. Menus are written as short texts and cards compared as text
 * shapes, so a case reads as input and result. Clicks run against a recording page host, which
 * keeps the pushed routes. The cache tests install a loader of their own and share static state
 * with it, so the fixture empties the cache before and after each test.
 */
#include "screens/simple_form_generator/menu_frame.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/recording_page_host.h"

namespace neska {
namespace {

// A menu written as text: "A" an entry of that title, "-" a separator.
MenuItems menuOf(const std::vector<std::string>& names) {
    MenuItems items;
    for (const std::string& n : names) {
        items.push_back(n == "-" ? GenMenuItem::separator() : GenMenuItem::list("Item", n));
    }
    return items;
}

// Each card as its titles, a tile that ends its card marked with "|".
std::vector<std::vector<std::string>> shapeOf(const MenuGroups& groups) {
    std::vector<std::vector<std::string>> out;
    for (const auto& group : groups) {
        out.emplace_back();
        for (const MenuTile& tile : group) out.back().push_back(tile.item.title + (tile.isLast ? "|" : ""));
    }
    return out;
}

TEST(CreateGroupsTest, SeparatorsSplitCardsAndNeverLeaveAnEmptyOne) {
    struct Case {
        std::vector<std::string> menu;
        std::vector<std::vector<std::string>> cards;
    };
    // A run of separators splits once, and separators at either end add no card: A, -, -, B, -
    // gives two cards of one tile, each tile the last of its card.
    const std::vector<Case> cases = {
        {{}, {}},
        {{"-", "-"}, {}},
        {{"A", "-", "-", "B", "-"}, {{"A|"}, {"B|"}}},
        {{"-", "A", "B", "C"}, {{"A", "B", "C|"}}},
        {{"A", "B", "-", "C", "-", "-", "-", "D", "E"}, {{"A", "B|"}, {"C|"}, {"D", "E|"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shapeOf(createGroups(menuOf(c.menu))), c.cards) << ::testing::PrintToString(c.menu);
    }
}

TEST(MenuItemClickTest, EachKindOpensItsRouteOrNothing) {
    GenMenuItem form = GenMenuItem::form("Item", "New item", "Shop");
    GenMenuItem list = GenMenuItem::list("Doc", "Documents");
    // The list's argument travels as the parent table of the route, so "Journal" is expected in
    // parentTableName below.
    list.argument = "Journal";
    GenMenuItem menu = GenMenuItem::menu("Stock", std::nullopt, "Stock menu");
    GenMenuItem function = GenMenuItem::function("About");
    function.childTableName = "About";
    // An entry with an empty table or menu name yields no route, so its click must push nothing.
    GenMenuItem emptyForm = GenMenuItem::form("", "Nothing");
    GenMenuItem emptyMenu = GenMenuItem::menu("", std::nullopt, "Nothing");

    struct Case {
        GenMenuItem item;
        std::optional<RouteSettings> route;
    };
    GenFormArguments formArgs;
    formArgs.title = "New item";
    formArgs.tableName = "Item";
    formArgs.parentTableName = "Shop";
    formArgs.hasTitleBar = true;
    GenListArguments listArgs;
    listArgs.tableName = "Doc";
    listArgs.parentTableName = "Journal";
    const std::vector<Case> cases = {
        {form, RouteSettings{"/gen_form", formArgs}},
        {list, RouteSettings{"/gen_list", listArgs}},
        {menu, RouteSettings{"/gen_menu", GenMenuArguments{"Stock menu", "Stock"}}},
        {function, std::nullopt},
        {GenMenuItem::separator(), std::nullopt},
        {emptyForm, std::nullopt},
        {emptyMenu, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::string what = enumName(c.item.type) + " " + c.item.title;
        test::RecordingPageHost page;
        // The pushed page's answer would hold the flow: the click does not wait for it.
        page.holdNextWait();
        onMenuItemClicked(c.item, page.ref());
        if (!c.route) {
            EXPECT_TRUE(page.pushes.empty()) << what;
            continue;
        }
        ASSERT_EQ(page.pushes.size(), 1u) << what;
        EXPECT_EQ(page.pushes[0].name, c.route->name) << what;
        EXPECT_EQ(page.pushes[0].arguments, c.route->arguments) << what;
        // The route is dereferenced only here, past the continue for entries that have none.
        EXPECT_EQ(menuItemRoute(c.item)->arguments, c.route->arguments) << what;
    }
    // A page that went opens nothing.
    test::RecordingPageHost gone;
    gone.unmount();
    onMenuItemClicked(form, gone.ref());
    EXPECT_TRUE(gone.pushes.empty());
}

// The main menu's load as the side menus share it: one load until a retry or a drop.
class MainMenuCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The cache is static: a load left in it would be handed out by get without calling the
        // loader below, and the counts would be off.
        MainMenuCache::drop();
        installMenuItemsLoader([this](std::string name) -> Task<MenuItems> {
            // Counted before the failure, so that a failed load adds to the number too.
            ++loads;
            if (failNext) {
                failNext = false;
                throw std::runtime_error("no menu today");
            }
            return ready(menuOf({name + " entry"}));
        });
    }
    void TearDown() override {
        MainMenuCache::drop();
        // The installed loader holds a pointer to this fixture, so it must be taken out before the
        // fixture is destroyed.
        installMenuItemsLoader({});
    }

    int loads = 0;
    bool failNext = false;
};

TEST_F(MainMenuCacheTest, OneLoadIsSharedARetryReplacesItAndADropForgetsIt) {
    failNext = true;
    std::shared_ptr<MenuLoad> first = MainMenuCache::get();
    EXPECT_EQ(first->state(), MenuLoad::State::failed);
    EXPECT_EQ(first->error(), "no menu today");
    // A failed load stays cached: asking again hands out the same object and does not load a
    // second time. Only retry starts over.
    EXPECT_EQ(MainMenuCache::get(), first);
    EXPECT_EQ(loads, 1);

    std::shared_ptr<MenuLoad> retried = MainMenuCache::retry();
    EXPECT_NE(retried, first);
    EXPECT_EQ(MainMenuCache::cached(), retried);
    ASSERT_EQ(retried->state(), MenuLoad::State::loaded);
    ASSERT_EQ(retried->items().size(), 1u);
    EXPECT_EQ(retried->items()[0].title, "Main entry");
    EXPECT_EQ(loads, 2);

    bool told = false;
    // The load has already ended, so the callback runs inside whenDone itself.
    retried->whenDone([&] { told = true; });
    EXPECT_TRUE(told);

    MainMenuCache::drop();
    EXPECT_EQ(MainMenuCache::cached(), nullptr);
    // The test still owns the retried load, so a new one cannot have the same address and the
    // comparison is meaningful.
    EXPECT_NE(MainMenuCache::get(), retried);
    EXPECT_EQ(loads, 3);
}

TEST(MenuLoadTest, WaitersRunOnceWhenTheLoadEnds) {
    MenuLoad load;
    int runs = 0;
    load.whenDone([&] { ++runs; });
    load.whenDone([&] { ++runs; });
    EXPECT_EQ(runs, 0);
    load.finish(menuOf({"A"}));
    // The first ending wins: a failure after finish changes neither state nor error and does not
    // run the waiters again.
    load.fail("late");
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(load.state(), MenuLoad::State::loaded);
    EXPECT_TRUE(load.error().empty());
}

}  // namespace
}  // namespace neska
