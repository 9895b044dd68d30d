#include "screens/simple_form_generator/window_changes.h"

#include <QCoreApplication>

#include <thread>

#include "logic/services/isolate_tools.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/services/sqlite_service.h"
#include "support/folder_test.h"

namespace neska {
namespace {

class WindowChangesTest : public test::FolderTest {
protected:
    static void SetUpTestSuite() {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "window_changes_test";
            static char* argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
    }
};

// A save on a worker thread reaches a window subscriber queued: not during the save, only once
// the window thread's loop runs, and there.
TEST_F(WindowChangesTest, ASetReachesTheWindowThreadQueued) {
    struct Seen {
        std::thread::id thread;
        std::vector<int64_t> ids;
    };
    std::vector<Seen> seen;
    ChangeSubscription subscription = WindowChanges::subscribe(
        {"Item"}, [&seen](const ChangeSet& set) { seen.push_back({std::this_thread::get_id(), set.find("Item")->ids}); });

    const IsolateArgs args = IsolateTools::createArgsFromEnvironment();
    std::string workerError = "not run";
    int64_t savedId = 0;
    size_t seenDuringSave = 99;
    std::thread worker([&] {
        workerError = IsolateTools::restoreEnvironmentFromArgs(args);
        if (!workerError.empty()) return;
        Item item;
        item.itemId = "W1";
        item.sysUId = "uid-W1";
        workerError = SqliteService::runInTransaction([&] { return ItemLDAO::justSaveSync(item); });
        seenDuringSave = seen.size();
        savedId = item.id;
        SqliteService::close();
    });
    worker.join();
    ASSERT_EQ(workerError, "");
    EXPECT_EQ(seenDuringSave, 0u);
    EXPECT_TRUE(seen.empty());

    // A save on the window thread itself is queued as well.
    Item local;
    local.itemId = "M1";
    local.sysUId = "uid-M1";
    ASSERT_EQ(ItemLDAO::justSaveSync(local), "");
    EXPECT_TRUE(seen.empty());

    QCoreApplication::processEvents();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].thread, std::this_thread::get_id());
    EXPECT_EQ(seen[0].ids, std::vector<int64_t>{savedId});
    EXPECT_EQ(seen[1].thread, std::this_thread::get_id());
    EXPECT_EQ(seen[1].ids, std::vector<int64_t>{local.id});

    // A set still queued when the subscription ends is dropped.
    Item late;
    late.itemId = "M2";
    late.sysUId = "uid-M2";
    ASSERT_EQ(ItemLDAO::justSaveSync(late), "");
    subscription.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
}  // namespace neska
