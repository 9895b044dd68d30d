/*
 * Checks the start-up step that gives an empty folder list its first local folder and logs its
 * first user in. openFirstFolder writes to the folder list, the preferences, the session and the
 * database, and the tests read all four back. A later start is imitated by logging out, clearing
 * the registered screens and reading the preferences again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main/app_start.h"
#include "base/services/session_service.h"
#include "base/services/shared_pref.h"
#include "logic/services/login_service.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/start/ui_gen_login.h"
#include "store/dao_client/cloud_db_access_ldao.h"
#include "store/dao_client/user_ldao.h"
#include "store/services/sqlite_service.h"
#include "support/answer_of.h"
#include "support/temp_dir.h"

namespace neska {
namespace {

class FirstFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SharedPref::init(), "");
        CloudDbAccessLDAO::init();
    }
    void TearDown() override {
        // Session, database and screens are shared by the whole process, so they are released
        // here, while the sandbox home still exists; that member goes only after TearDown.
        LoginService::logout();
        GenListForm::clearRegisteredAll();
    }

    test::SandboxHome home;
};

// The folder entry and the "lastDb" preference are expected whether or not the login worked; only
// what follows depends on the answer.
TEST_F(FirstFolderTest, AnEmptyListGetsTheLocalFolderOnce) {
    const std::string answer = openFirstFolder("demo");
    const std::vector<CloudDbAccess> list = CloudDbAccessLDAO::getListLocal();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].dbName, "demo");
    EXPECT_EQ(list[0].dbType, "local-only");
    EXPECT_EQ(list[0].prefixId.size(), 2u);
    EXPECT_EQ(SharedPref::get("lastDb"), std::optional<std::string>("demo"));
    EXPECT_EQ(chooseInitialRoute(SharedPref::get("lastDb"), list, DateTime::now()), "/login");
    if (answer.empty()) {
        ASSERT_TRUE(SessionService::user().has_value());
        EXPECT_EQ(SessionService::user()->userId, "ADMIN");
        EXPECT_TRUE(SqliteService::isOpen());
        // The folder's screens were made by the same start-up step.
        EXPECT_NE(GenListForm::getRegistered("PARAM"), nullptr);
    } else {
        // The login failed: it left nothing open.
        EXPECT_FALSE(SqliteService::isOpen());
        EXPECT_FALSE(SessionService::user().has_value());
    }

    // A second start, or any list of folders: nothing is made or changed.
    LoginService::logout();
    // The list already has one entry, so the new name is ignored: "other" is not added and no
    // database is opened.
    EXPECT_EQ(openFirstFolder("other"), "");
    EXPECT_EQ(CloudDbAccessLDAO::getListLocal(), list);
    EXPECT_FALSE(SqliteService::isOpen());
    EXPECT_EQ(openFirstFolder(""), "");
}

TEST_F(FirstFolderTest, TheNextStartsLoginOffersTheFirstStartsUser) {
    ASSERT_EQ(openFirstFolder("demo"), "");
    LoginService::logout();
    // A new process would start with no registered screens, so those of the first start are
    // dropped before the login screen is made.
    GenListForm::clearRegisteredAll();

    // The next start reads the preferences anew; its login screen is filled from them.
    ASSERT_EQ(SharedPref::init(), "");
    EXPECT_EQ(SharedPref::get("lastUser"), std::optional<std::string>("ADMIN"));
    const auto login = std::make_shared<UiGenLogin>();
    const GenControls controls = test::answerOf(login->genFormGetControls({}));
    // The name is taken from the screen's own controls and reused for the login below, which ties
    // what is offered to what is accepted.
    const std::string user = Field::stringGet(controls, "userName");
    EXPECT_EQ(user, "ADMIN");
    EXPECT_EQ(Field::stringGet(controls, "database"), "demo");
    // The user offered is the folder's: signing in as it goes through.
    const std::vector<CloudDbAccess> list = CloudDbAccessLDAO::getListLocal();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(LoginService::login(list[0].dbName, list[0].dbToken, "", user, list[0].prefixId), "");
    ASSERT_TRUE(SessionService::user().has_value());
    EXPECT_EQ(SessionService::user()->userId, "ADMIN");
}

}  // namespace
}  // namespace neska
