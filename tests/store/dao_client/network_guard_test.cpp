#include "base/services/network_guard.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "logic/services/isolate_tools.h"
#include "store/dao/lookup_code_dao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_sqlite/item_sdao.h"
#include "store/services/sqlite_service.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// Operations that may call the server, run here on a local folder: the guard stands at their
// start, so that a screen test on a local folder already catches a call on the window thread.
struct GuardedCall {
    std::string name;  // as the guard's message gives it
    std::function<std::string()> call;
};

class NetworkGuardTest : public test::FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        item.itemId = "GUARDED";
        item.names = {"Guarded item"};
        item.sysUId = SessionService::sysUId();
        ASSERT_EQ(ItemLDAO::justSaveSync(item), "");
    }
    void TearDown() override {
        NetworkGuard::setFailOnWindowThreadForTest(false);
        FolderTest::TearDown();
    }

    std::vector<GuardedCall> calls() {
        return {
            {"ItemLDAO.delete_",
             [this] {
                 // Read afresh (a copy read before the last call's save would be refused) and
                 // made live again for the next call.
                 Item copy = must(ItemLDAO::getSync(item.id)).value_or(item);
                 copy.deleted = false;
                 if (std::string e = ItemLDAO::justSaveSync(copy); !e.empty()) return e;
                 return ItemLDAO::delete_(copy);
             }},
            {"DocLDAO.canRecreateOnCloud", [] { return DocLDAO::canRecreateOnCloud(Doc()); }},
            {"BaseDAO.deleteOne",
             [] {
                 // Server id 0: nothing is sent, the guard alone is tried.
                 BaseDAO::deleteOne(SessionService::apiParam(), LookupCodeDAO::serverTable(), LookupCode());
                 return std::string();
             }},
        };
    }

    // The call's answer on a worker thread that opens the folder as a background job does.
    static std::string onWorker(const std::function<std::string()>& call) {
        const IsolateArgs env = IsolateTools::createArgsFromEnvironment();
        std::string answer = "not run";
        std::thread([&] {
            if (std::string opened = IsolateTools::restoreEnvironmentFromArgs(env); !opened.empty()) {
                answer = opened;
                return;
            }
            answer = call();
            SqliteService::close();
        }).join();
        return answer;
    }

    Item item;
};

TEST_F(NetworkGuardTest, SwitchOffEveryThreadRunsTheCall) {
    ASSERT_TRUE(NetworkGuard::isWindowThread());
    EXPECT_FALSE(NetworkGuard::failsOnWindowThreadForTest());
    for (const GuardedCall& c : calls()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), "");
        EXPECT_EQ(onWorker(c.call), "");
    }
}

TEST_F(NetworkGuardTest, SwitchOnTheWindowThreadFailsLoudlyAWorkerRuns) {
    NetworkGuard::setFailOnWindowThreadForTest(true);
    for (const GuardedCall& c : calls()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(onWorker(c.call), "");
        EXPECT_DEATH(
            {
                NetworkGuard::setFailOnWindowThreadForTest(true);
                const std::string answer = c.call();
                (void)answer;
            },
            c.name + " may call the server and was called on the window thread");
    }
}

}  // namespace
}  // namespace neska
