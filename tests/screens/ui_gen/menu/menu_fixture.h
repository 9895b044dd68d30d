/*
 * Gives menu tests a folder with registered menus and a logged-in user, and resets the session
 * afterwards. Its helpers change session, preferences, options or stored journals, and the title
 * helpers then read the menus that UiGenMenu builds from that state, so a test sets its state
 * first and asks for titles last.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/services/session_service.h"
#include "base/services/shared_pref.h"
#include "logic/plugin/plugin_register.h"
#include "logic/services/count.h"
#include "logic/services/use.h"
#include "model/om_api/journal.h"
#include "model/om_api/user.h"
#include "screens/simple_form_generator/gen_menu_item.h"
#include "screens/ui_gen/menu/register_menus.h"
#include "screens/ui_gen/ui_gen_menu.h"
#include "store/dao_client/access_right_ldao.h"
#include "store/dao_client/analytics_structure_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/services/right_service.h"
#include "support/answer_of.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska::test {

// A company folder of the kind a test chooses, the program's menus registered, a user "ADMIN"
// logged in with no rights loaded, developer mode off and no plug-in menu hook.
class MenuFolderTest : public FolderTest {
protected:
    // Plug-in hooks and loaded rights are held statically and outlive a test, so they are cleared
    // here as well as in TearDown.
    void SetUp() override {
        FolderTest::SetUp();
        ASSERT_EQ(SharedPref::init(), "");
        registerMenus();
        PluginRegister::clear();
        RightService::clearAccessRights();
        logIn("ADMIN");
    }
    // The base class goes last, undoing the set-up in reverse order.
    void TearDown() override {
        PluginRegister::clear();
        RightService::clearAccessRights();
        SessionService::setUser(std::nullopt);
        SessionService::setJournalPos(nullptr);
        SessionService::setGroupList({});
        FolderTest::TearDown();
    }

    // Sets the session's user without storing a row and without loading rights; a test that needs
    // rights loads them itself.
    static void logIn(const std::string& userId, bool pos = false) {
        User user;
        user.userId = userId;
        user.usePosUi = pos;
        SessionService::setUser(user);
    }
    // Stops at the first key that fails, leaving the later ones as they were.
    static void setOptions(const std::vector<std::string>& keys, bool on) {
        for (const std::string& key : keys) ASSERT_EQ(Use::saveSync(key, on), "") << key;
    }
    static void setDeveloperMode(bool on) { ASSERT_EQ(SharedPref::set("isDeveloperMode", on ? "true" : "false"), ""); }
    static void storeJournal(const std::string& id, const std::string& type) {
        Journal j;
        j.journalId = id;
        j.type = type;
        j.names = {id};
        // Derived from the id, so journals with different ids get different keys: "TK" gives
        // "uid-jnl-TK".
        j.sysUId = "uid-jnl-" + id;
        ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
    }
    // Puts a journal in the session without storing it. TearDown takes it out again.
    static void choosePosJournal() {
        auto journal = std::make_shared<Journal>();
        journal->journalId = "TK";
        journal->type = "CD";
        SessionService::setJournalPos(journal);
    }

    static std::vector<GenMenuItem> itemsOf(const std::string& menu) { return answerOf(UiGenMenu::getItems(menu)); }
    // The titles of a menu in order, a separator as "-".
    static std::vector<std::string> titlesOf(const std::vector<GenMenuItem>& items) {
        std::vector<std::string> out;
        for (const GenMenuItem& item : items)
            out.push_back(item.type == GenMenuItemType::separator ? std::string("-") : item.title);
        return out;
    }
    static std::vector<std::string> titles(const std::string& menu) { return titlesOf(itemsOf(menu)); }
};

}  // namespace neska::test
