#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "store/dao/item_dao.h"
#include "store/dao/server_table_import.h"
#include "store/dao_client/item_ldao.h"
#include "store/services/change_feed.h"
#include "support/must.h"
#include "support/rest_import_test.h"
#include "support/rest_server.h"

namespace neska {
namespace {

using test::must;
using ServerJson = test::RestServer::Json;

class ImportAnnounceTest : public test::RestImportTest {
protected:
    void SetUp() override {
        RestImportTest::SetUp();
        rest.addTable("art");
    }
    void importAll() {
        int64_t highest = 0;
        // Read from the server at call time, so seeding has to come first; an empty table gives 0.
        for (const auto& s : rest.tables().all("art")) highest = std::max(highest, s.sqlid);
        ImportArgs a = importArgs(highest);
        ItemDAO::importInStore(a);
    }
    void importChanged(int64_t sinceVersion) {
        LastModification last(sinceVersion, std::nullopt);
        ImportArgs a = importArgs(0, &last);
        ItemDAO::importInStore(a);
    }
    static std::vector<ServerJson> items(const std::string& prefix, int count) {
        std::vector<ServerJson> out;
        for (int i = 0; i < count; ++i)
            out.push_back({{"artid", prefix + std::to_string(i)}, {"uuid", "uuid-art-" + prefix + std::to_string(i)}});
        return out;
    }
    // Sorted, so the comparison with an announcement also expects its ids in ascending order.
    static std::vector<int64_t> localIds() {
        std::vector<int64_t> ids;
        for (const Item& item : must(ItemLDAO::getListFilter(0, {}))) ids.push_back(item.id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

// An import page is one announcement of its table: its ids, or the whole table for a big page;
// a changed row brought record by record is announced by its id.
TEST_F(ImportAnnounceTest, EachPageIsAnnouncedOnceForItsTable) {
    std::vector<TableChanges> seen;
    // The callback writes to seen by reference; seen is declared first and so outlives the
    // subscription.
    ChangeSubscription subscription =
        ChangeFeed::subscribe({"Item"}, [&seen](const ChangeSet& set) { seen.push_back(set.tables.at(0)); });

    rest.seed("art", items("S", 3));
    importAll();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].whole);
    EXPECT_EQ(seen[0].ids, localIds());
    ASSERT_EQ(seen[0].ids.size(), 3u);

    // The server now holds 3 + 250 = 253 items, and this page is announced without ids.
    rest.seed("art", items("B", 250));
    importAll();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[1].whole);
    EXPECT_TRUE(seen[1].ids.empty());

    const int64_t since = rest.tables().currentVersion();
    rest.seed("art", {{{"artid", "C1"}, {"uuid", "uuid-art-C1"}}});
    importChanged(since);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FALSE(seen[2].whole);
    // The ids are ascending, so back() is the newest row, C1.
    EXPECT_EQ(seen[2].ids, std::vector<int64_t>{localIds().back()});
}

}  // namespace
}  // namespace neska
