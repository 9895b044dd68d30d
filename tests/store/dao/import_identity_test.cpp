// A server page whose records lack the fields that identify them (a list of empty objects) fails
// the table's import with its text and stores nothing; the next good run imports each record once.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "store/dao/item_dao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/synchronization_ldao.h"
#include "support/must.h"
#include "support/rest_import_test.h"
#include "support/rest_server.h"

namespace neska {
namespace {

using test::must;

// Serves the items through a route of its own, so that a test picks the page by number: 0 gives
// the good page, and b gives bad[b - 1].
class ImportIdentityTest : public test::RestImportTest {
protected:
    void SetUp() override {
        RestImportTest::SetUp();
        rest.addTable("art");
        rest.addTableRoute("GET", "art", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(answer.load() == 0 ? good : bad[answer.load() - 1], "application/json");
        });
    }

    // The failure of one import of the items, "" when it succeeded.
    std::string importItems(Synchronization& inRun, bool changedOnly) {
        LastModification last(0, std::nullopt);
        // 3 is the highest sqlid of the good page. The arguments take a pointer to last, which
        // therefore has to live until the import is over.
        ImportArgs a = importArgs(inRun, 3, changedOnly ? &last : nullptr);
        try {
            ItemDAO::importInStore(a);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    // Each item as itemId/server id, such as A1/1, so a server id that landed on the wrong item
    // shows as well.
    std::vector<std::string> storedItems() {
        std::vector<std::string> out;
        for (const Item& i : must(ItemLDAO::getListFilter(0, {}))) out.push_back(i.itemId + "/" + std::to_string(i.externalIntId));
        return out;
    }

    const std::string good = R"([{"sqlid": 1, "artid": "A1", "uuid": "u1"}, {"sqlid": 2, "artid": "A2", "uuid": "u2"},
                                 {"sqlid": 3, "artid": "A3", "uuid": "u3"}])";
    // Ten empty objects, then a second record without its artid, then a second record without its
    // sqlid. The last two pages begin with a sound A1.
    const std::vector<std::string> bad = {
        "[{}, {}, {}, {}, {}, {}, {}, {}, {}, {}]",
        R"([{"sqlid": 1, "artid": "A1", "uuid": "u1"}, {"sqlid": 2, "uuid": "u2"}])",
        R"([{"sqlid": 1, "artid": "A1", "uuid": "u1"}, {"artid": "A2", "uuid": "u2"}])",
    };
    // Set by the test and read by the httplib handler on a server thread, hence atomic. It changes
    // between imports, not during one.
    std::atomic<int> answer{0};
};

TEST_F(ImportIdentityTest, APageOfRecordsWithoutTheirFieldsFailsTheRunAndStoresNothing) {
    for (int b = 1; b <= static_cast<int>(bad.size()); ++b) {
        for (const bool changedOnly : {false, true}) {
            SCOPED_TRACE(bad[static_cast<size_t>(b - 1)] + (changedOnly ? " (changed rows)" : " (full)"));
            answer = b;
            const std::string e = importItems(run, changedOnly);
            EXPECT_NE(e.find("holds a record without the fields that identify it"), std::string::npos) << e;
            // The failure has to arrive twice: thrown to the caller, and kept on the run's entry
            // for the table.
            EXPECT_NE(run.tables.back().errorMessage.find("holds a record without the fields"), std::string::npos)
                << run.tables.back().errorMessage;
            // This covers the sound A1 too: one bad record fails its whole page.
            EXPECT_TRUE(storedItems().empty());
        }
    }
    // The next runs, with a good page: each record once.
    answer = 0;
    // A run of its own, so that its table entries do not mix with the failed ones.
    Synchronization next = SynchronizationLDAO::newImportSync(true);
    EXPECT_EQ(importItems(next, false), "");
    const std::vector<std::string> once = {"A1/1", "A2/2", "A3/3"};
    EXPECT_EQ(storedItems(), once);
    EXPECT_EQ(next.tables.back().errorMessage, "");
    // From version 0 the same three records are served again and must match the stored ones.
    Synchronization later = SynchronizationLDAO::newImportSync(true);
    EXPECT_EQ(importItems(later, true), "");
    EXPECT_EQ(storedItems(), once);
}

}  // namespace
}  // namespace neska
