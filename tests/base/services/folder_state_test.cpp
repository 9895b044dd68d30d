#include "support/folder_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "base/services/cache_service.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/timer_host.h"
#include "base/services/translation_service.h"
#include "model/om_api/doc.h"
#include "model/om_api/user.h"
#include "store/dao_client/ticket_ldao.h"
#include "store/services/sqlite_service.h"
#include "support/manual_timer_host.h"
#include "support/temp_dir.h"

namespace neska {
namespace {

// What a test leaves behind on this thread: a folder open as a user, in French, on another
// server, with a setting cached, a retry pause and the log at another place; and the hooks of
// the start-up replaced or dropped.
void leaveEverythingChanged() {
    CloudDbAccess access;
    access.dbType = "local-only";
    access.dbName = "acme";
    SessionService::setCloudDbAccess(access);
    ASSERT_TRUE(SqliteService::open("acme")) << SqliteService::lastError;
    User user;
    user.userId = "JD";
    SessionService::setUser(user);
    SessionService::setLanguage("F");
    SessionService::setBaseUrl("http://127.0.0.1:1/");
    CacheService::putSetting("COMPANY_NAME", DynValue(std::string("Acme")));
    SqliteService::setRetryPauseForTest([](int) {});
    LogService::logLevel = 0;
    DocLookups::paymentsOfDoc = nullptr;
    TicketLDAO::setSender({});
    TimerHost::install(std::make_shared<test::ManualTimerHost>());
}

TEST(FolderStateTest, PutsBackWhatATestChanged) {
    test::SandboxHome home;
    const std::string baseUrl = SessionService::baseUrl();
    const bool paymentsInstalled = static_cast<bool>(DocLookups::paymentsOfDoc);
    const bool senderInstalled = static_cast<bool>(TicketLDAO::sender().sendEmail);
    const std::shared_ptr<TimerHost> timerHost = TimerHost::installed();
    std::string logFolder;
    {
        test::FolderState state;
        logFolder = state.logs().str() + "/";
        EXPECT_EQ(LogService::logPath, logFolder);
        leaveEverythingChanged();
    }
    EXPECT_FALSE(SqliteService::isOpen());
    EXPECT_FALSE(SessionService::apiParam().cloudDbAccess);
    EXPECT_FALSE(SessionService::user());
    EXPECT_EQ(SessionService::language(), "E");
    EXPECT_EQ(TS::loadedLanguage(), "E");
    EXPECT_FALSE(SessionService::isDbReady());
    EXPECT_EQ(SessionService::baseUrl(), baseUrl);
    EXPECT_EQ(SessionService::apiParam().baseUrl, baseUrl);
    EXPECT_FALSE(CacheService::getSetting("COMPANY_NAME"));
    EXPECT_EQ(LogService::logPath, "");
    EXPECT_EQ(LogService::logLevel, 5);
    EXPECT_EQ(static_cast<bool>(DocLookups::paymentsOfDoc), paymentsInstalled);
    EXPECT_EQ(static_cast<bool>(TicketLDAO::sender().sendEmail), senderInstalled);
    EXPECT_EQ(TimerHost::installed(), timerHost);
}

// The test program installs the hooks at start-up, so a fresh state finds them there.
TEST(FolderStateTest, StartsWithTheInstalledHooksAndAFreshSession) {
    test::SandboxHome home;
    SessionService::setLanguage("N");
    SessionService::setDbReady(true);
    test::FolderState state;
    EXPECT_TRUE(DocLookups::paymentsOfDoc);
    EXPECT_TRUE(TicketLDAO::sender().sendEmail);
    EXPECT_EQ(SessionService::language(), "E");
    EXPECT_FALSE(SessionService::isDbReady());
}

// Another thread's session is its own: a state on this thread leaves it alone.
TEST(FolderStateTest, ResetsOnlyThisThreadsSession) {
    test::SandboxHome home;
    std::string workerLanguage;
    std::thread worker([&] {
        SessionService::setLanguage("F");
        { test::FolderState state; }
        workerLanguage = SessionService::language();
    });
    SessionService::setLanguage("N");
    worker.join();
    EXPECT_EQ(workerLanguage, "E");
    EXPECT_EQ(SessionService::language(), "N");
    SessionService::setLanguage("E");
}

}  // namespace
}  // namespace neska
