#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/services/network_guard.h"
#include "base/services/secure_storage.h"
#include "base/services/session_service.h"
#include "base/services/shared_pref.h"
#include "base/services/translation_service.h"
#include "logic/services/login_service.h"
#include "screens/simple_form_generator/app_navigator.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/register/register_gen_list_form.h"
#include "screens/ui_gen/start/plugin_runtimes.h"
#include "store/dao_client/cloud_db_access_ldao.h"
#include "store/dao_client/user_ldao.h"
#include "store/dao_client/user_password.h"
#include "store/services/sqlite_service.h"
#include "support/answer_of.h"
#include "support/loop_answer.h"
#include "support/must.h"
#include "support/recording_page_host.h"
#include "support/rest_server.h"

namespace neska::start_test {

constexpr const char* kFolderToken = "tok-acme-0123456789";

inline CloudDbAccess folderAccess(const std::string& dbName, const std::string& dbType,
                                  const std::string& prefixId = "AC") {
    CloudDbAccess a;
    a.dbType = dbType;
    a.dbName = dbName;
    a.dbToken = kFolderToken;
    a.prefixId = prefixId;
    return a;
}

// The answer of a flow that waits for a worker: the application's event loop runs until it ends.
template <typename T>
T answerAfterWorkers(Task<T> task) {
    test::LoopAnswer<T> answer = test::answerAfterLoop(std::move(task));
    if (!answer.failed.empty()) ADD_FAILURE() << answer.failed;
    if (!answer.value) throw std::runtime_error("the flow did not end");
    return std::move(*answer.value);
}

// A page whose flow may be told that the page went while a background job ran.
class StartPage : public test::RecordingPageHost {
public:
    bool leaveDuringJob = false;

    Task<void> runInBackground(std::function<void()> job) override {
        Task<void> ended = RecordingPageHost::runInBackground(std::move(job));
        if (leaveDuringJob) unmount();
        return ended;
    }
};

// The program as it starts: logged out, the common screens registered, this device's folder list
// empty, the window's navigator recording what replaces its pages, the local REST server as the
// server.
class StartTest : public test::RestFolderTest {
protected:
    static void SetUpTestSuite() {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "start_test";
            static char* argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
    }

    void SetUp() override {
        test::RestFolderTest::SetUp();
        LoginService::logout();
        SecureStorage::setStore(nullptr);
        CloudDbAccessLDAO::init();
        ASSERT_EQ(SharedPref::init(), "");
        ASSERT_EQ(UserPassword::setMasterPassword(""), "");
        SessionService::setDevice("dev-1234", "Front desk");
        SessionService::setVersion("1.0.0", "43");
        GenListForm::clearRegisteredAll();
        RegisterGenListForm::common();
        AppNavigator::install([this](const RouteSettings& route) {
            navigations.push_back(route);
            return true;
        });
    }

    // Every request from this (the window's) thread is a fatal fault from now on. Not for a
    // local-only folder's first login: its table set-up passes operations that would ask the
    // server of a cloud folder, and the guard knows no folder kinds.
    static void guardTheWindowThread() { NetworkGuard::setFailOnWindowThreadForTest(true); }

    void TearDown() override {
        NetworkGuard::setFailOnWindowThreadForTest(false);
        AppNavigator::install({});
        setPluginRuntimesLoader({});
        LoginService::logout();
        SessionService::setApiAccount("", "");
        SessionService::setDbfPackage("");
        TS::setLanguage("E");
        GenListForm::clearRegisteredAll();
        test::RestFolderTest::TearDown();
    }

    template <typename Screen>
    static std::shared_ptr<Screen> screen(const std::string& tableName) {
        auto s = std::dynamic_pointer_cast<Screen>(GenListForm::getRegistered(tableName));
        EXPECT_NE(s, nullptr) << tableName;
        return s;
    }

    GenControls controlsOf(const std::shared_ptr<GenListForm>& form) {
        GenRequest r;
        r.context = page.ref();
        return test::answerOf(form->genFormGetControls(r));
    }

    // What the control's action answers, with the page's controls as they stand.
    std::string press(const GenControls& controls, const std::string& fieldName) {
        GenControlPtr c = Field::getControl(controls, fieldName);
        if (!c || !c->validate) {
            ADD_FAILURE() << fieldName << " has no action";
            return {};
        }
        return test::answerOf(c->validate(controls, page.ref()));
    }

    // The same for an action that waits for a worker of its own.
    std::string pressAndWait(const GenControls& controls, const std::string& fieldName) {
        GenControlPtr c = Field::getControl(controls, fieldName);
        if (!c || !c->validate) {
            ADD_FAILURE() << fieldName << " has no action";
            return {};
        }
        return answerAfterWorkers(c->validate(controls, page.ref()));
    }

    static void type(const GenControls& controls, const std::string& fieldName, const std::string& text) {
        GenControlPtr c = Field::getControl(controls, fieldName);
        ASSERT_NE(c, nullptr) << fieldName;
        c->value = GenValue(text);
    }

    static void listFolders(const std::vector<CloudDbAccess>& list) {
        ASSERT_EQ(CloudDbAccessLDAO::saveListLocal(list), "");
    }

    // A user of the folder "acme" (opened as a folder of that kind for the write, closed again).
    static void addUser(const std::string& userId, const std::string& password, bool pointOfSale = false,
                        const std::string& dbType = "local-only") {
        SessionService::setCloudDbAccess(folderAccess("acme", dbType));
        ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;
        User u = test::must(UserLDAO::create());
        u.userId = userId;
        u.passwordHash = password.empty() ? 0 : UserPassword::encryptUserPassword(userId, password);
        u.usePosUi = pointOfSale;
        ASSERT_EQ(UserLDAO::save(u), "");
        LoginService::logout();
    }

    static std::vector<std::string> accessNames() {
        std::vector<std::string> names;
        for (const CloudDbAccess& a : CloudDbAccessLDAO::getListLocal()) names.push_back(a.dbName);
        return names;
    }

    // Every file under the sandbox and the log folder that holds the text.
    std::vector<std::string> filesHolding(const std::string& text) const {
        std::vector<std::string> found;
        for (const std::filesystem::path& top : {home.dir().path(), logs.path()}) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
                if (!entry.is_regular_file()) continue;
                std::ifstream in(entry.path(), std::ios::binary);
                std::stringstream content;
                content << in.rdbuf();
                if (content.str().find(text) != std::string::npos) found.push_back(entry.path().string());
            }
        }
        return found;
    }

    StartPage page;
    std::vector<RouteSettings> navigations;
};

}  // namespace neska::start_test
