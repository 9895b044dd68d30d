#include "store/dao_client/synchronization_ldao.h"

#include <string>

#include "base/tools/date_time.h"
#include "store/objectdb_dao/collection_descriptor.h"
#include "store/objectdb_dao/synchronization_idao.h"
#include "store/services/sqlite_service.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

class SynchronizationPollTest : public test::FolderTest {};

// The indicator asks twice a second: the ask reads the running runs by index, not every run kept.
TEST_F(SynchronizationPollTest, TheRunningAskUsesItsIndex) {
    if (onObjectDb()) {
        // The walk of the runs of one type whose heartbeat is after the bound, nothing before it.
        const DateTime since = DateTime::now().addSeconds(-60);
        const ObjectDbQuery q = SynchronizationIDAO::runningQuery(1, since);
        ASSERT_TRUE(q.range);
        EXPECT_EQ(q.range->index, "type_lastUpdate");
        EXPECT_EQ(q.range->equal, (std::vector<DynValue>{DynValue(1)}));
        ASSERT_TRUE(q.range->from);
        EXPECT_FALSE(q.range->fromInclusive);
        const CollectionDescriptor* runs = nullptr;
        for (const auto& d : companyCollections())
            if (d->name == "Synchronization") runs = d.get();
        ASSERT_TRUE(runs);
        EXPECT_TRUE(runs->findIndex("type_lastUpdate"));
        return;
    }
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
