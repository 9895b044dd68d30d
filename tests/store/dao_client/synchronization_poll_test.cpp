#include "store/dao_client/synchronization_ldao.h"
#include "store/services/sqlite_service.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

class SynchronizationPollTest : public test::FolderTest {};

// The indicator asks twice a second: the ask reads the running runs by index, not every run kept.
TEST_F(SynchronizationPollTest, TheRunningAskUsesItsIndex) {
    const SqlRows plan = must(SqliteService::trySelectSqlSync(
        "EXPLAIN QUERY PLAN SELECT COUNT(*) FROM [Synchronization] WHERE [type] = ? AND [status] IN (0, 1) AND "
        "[lastUpdate] > ?",
        {int64_t{1}, int64_t{0}}, true));
    std::string details;
    for (const auto& row : plan) details += row.text("detail") + "\n";
    EXPECT_NE(details.find("idx_Synchronization_running"), std::string::npos) << details;
}

}  // namespace
}  // namespace neska
