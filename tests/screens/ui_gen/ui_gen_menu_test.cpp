/*
 * Checks the registry of named menus and the cached main menu of a login session. Entries come
 * from a coroutine that finishes at once, so a helper can start it and read its answer in the same
 * call. The cache test runs in a temporary home with one stored database access, logs in and out
 * against it, and compares load pointers before and after.
 */
#include "screens/ui_gen/ui_gen_menu.h"

#include <gtest/gtest.h>

#include "base/services/cache_service.h"
#include "base/services/shared_pref.h"
#include "logic/services/login_service.h"
#include "screens/simple_form_generator/menu_frame.h"
#include "store/dao_client/cloud_db_access_ldao.h"
#include "support/answer_of.h"
#include "support/temp_dir.h"

namespace neska {
namespace {

Task<std::vector<GenMenuItem>> twoEntries() {
    co_return std::vector<GenMenuItem>{GenMenuItem::list("Item", "Items"), GenMenuItem::separator()};
}

std::vector<GenMenuItem> itemsOf(const std::string& name) {
    test::SharedAnswer<std::vector<GenMenuItem>> out;
    // The answer is read right after the start without running an event loop. A task that has not
    // finished by then gives an empty list, which fails the size checks instead of hanging.
    spawn(test::keepAnswer(UiGenMenu::getItems(name), out), {});
    return out.value_or(std::vector<GenMenuItem>{});
}

TEST(UiGenMenuTest, ARegisteredMenuAnswersItsEntriesAnOtherNameOneEntryNamingIt) {
    UiGenMenu::registerMenu("Test", [] { return twoEntries(); });
    EXPECT_TRUE(UiGenMenu::isRegistered("Test"));
    EXPECT_EQ(itemsOf("Test").size(), 2u);

    // The empty name takes the same path as an unknown one, so its title has two spaces in a row:
    // "getItems:  is invalid".
    for (const std::string name : {"Nowhere", ""}) {
        const std::vector<GenMenuItem> items = itemsOf(name);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].type, GenMenuItemType::function);
        EXPECT_EQ(items[0].title, "getItems: " + name + " is invalid");
        // A tap on it opens nothing.
        EXPECT_FALSE(menuItemRoute(items[0]));
    }
    // Registering an empty function removes the name again, which also leaves the shared registry
    // as it was for later tests.
    UiGenMenu::registerMenu("Test", {});
    EXPECT_FALSE(UiGenMenu::isRegistered("Test"));
}

// The main menu a side menu showed belongs to its session: every login and sign-out drops it, a
// worker's cache clear does not.
TEST(UiGenMenuTest, TheCachedMainMenuGoesAtLoginAndLogoutOnly) {
    test::SandboxHome home;
    ASSERT_EQ(SharedPref::init(), "");
    CloudDbAccessLDAO::init();
    CloudDbAccess access;
    access.dbType = "local-only";
    access.dbName = "menus";
    access.dbToken = "local";
    access.prefixId = "MN";
    ASSERT_EQ(CloudDbAccessLDAO::saveListLocal({access}), "");
    UiGenMenu::registerMenu(MainMenuCache::kMenuName, [] { return twoEntries(); });

    ASSERT_NE(MainMenuCache::get(), nullptr);
    ASSERT_EQ(LoginService::login("menus", "local", "", "ADMIN", "MN"), "");
    EXPECT_EQ(MainMenuCache::cached(), nullptr);

    // The load is kept to compare pointers after the cache clear: a reload with equal entries
    // would be another object and fail.
    std::shared_ptr<MenuLoad> shown = MainMenuCache::get();
    EXPECT_EQ(shown->state(), MenuLoad::State::loaded);
    CacheService::clear();
    EXPECT_EQ(MainMenuCache::cached(), shown);

    LoginService::logout();
    EXPECT_EQ(MainMenuCache::cached(), nullptr);
    UiGenMenu::registerMenu(MainMenuCache::kMenuName, {});
}

}  // namespace
}  // namespace neska
