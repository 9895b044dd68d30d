#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "logic/services/count.h"
#include "model/om_api/doc.h"
#include "store/dao_client/doc_list_ldao.h"
#include "store/dao_sqlite/sqlite_record_map.h"
#include "support/doc_fixture.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

class RecordReadBatchTest : public test::FolderTest {};

size_t readBatchAnalyticsSize() {
    const std::vector<Doc> docs = test::must(DocListLDAO::getDocuments(10, 0));
    EXPECT_EQ(docs.size(), 1u);
    return docs.empty() ? 0 : docs.front().analyticsIds.size();
}

TEST_F(RecordReadBatchTest, EachListReadTakesTheCountStoredBeforeIt) {
    test::storeDoc("INV", "CI", "", "", "RB");
    EXPECT_EQ(readBatchAnalyticsSize(), 0u);  // nothing stored: the default
    ASSERT_EQ(Count::saveSync("DOC_ANA", 3), "");
    EXPECT_EQ(readBatchAnalyticsSize(), 3u);
    ASSERT_EQ(Count::saveSync("DOC_ANA", 5), "");
    EXPECT_EQ(readBatchAnalyticsSize(), 5u);
    EXPECT_EQ(RecordReadBatch::current(), nullptr);
}

TEST_F(RecordReadBatchTest, AnOuterBatchKeepsItsCountsForTheInnerReads) {
    test::storeDoc("INV", "CI", "", "", "RB");
    ASSERT_EQ(Count::saveSync("DOC_ANA", 2), "");
    {
        RecordReadBatch outer;
        EXPECT_EQ(RecordReadBatch::current(), &outer);
        EXPECT_EQ(readBatchAnalyticsSize(), 2u);
        ASSERT_EQ(Count::saveSync("DOC_ANA", 4), "");
        {
            RecordReadBatch inner;
            EXPECT_EQ(RecordReadBatch::current(), &outer);
            EXPECT_EQ(readBatchAnalyticsSize(), 2u);
        }
        EXPECT_EQ(RecordReadBatch::current(), &outer);
    }
    EXPECT_EQ(RecordReadBatch::current(), nullptr);
    EXPECT_EQ(readBatchAnalyticsSize(), 4u);
}

}  // namespace
}  // namespace neska
