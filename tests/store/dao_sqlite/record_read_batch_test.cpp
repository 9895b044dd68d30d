/*
 * Checks that the list fields of records read from the store are sized by the counts saved through
 * Count::saveSync, and how long a RecordReadBatch holds on to such a count. The tests save a
 * count, read records back through the LDAO classes and compare the sizes of their vectors. With
 * no batch open in the test, a list read sees the latest count; inside one, the count first read
 * stays in force until the outermost batch ends.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "logic/services/count.h"
#include "model/om_api/doc.h"
#include "model/om_api/lookup_code.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_list_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_sqlite/sqlite_record_map.h"
#include "support/doc_fixture.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

class RecordReadBatchTest : public test::FolderTest {};

// Expects exactly one document in the folder, so a test stores one first. A failed EXPECT does not
// stop the function, hence the check for an empty list before front().
size_t readBatchAnalyticsSize() {
    const std::vector<Doc> docs = test::must(DocListLDAO::getDocuments(10, 0));
    EXPECT_EQ(docs.size(), 1u);
    return docs.empty() ? 0 : docs.front().analyticsIds.size();
}

// Needs the two codes of lookup table 9001 saved beforehand; both must have lists of one length,
// so the first one's size speaks for the whole read.
size_t readBatchCodeAlphasSize() {
    const std::vector<LookupCode> codes = test::must(LookupCodeLDAO::getListFilter({{"lookupTableId", 9001}}, 10, 0));
    EXPECT_EQ(codes.size(), 2u);
    for (const LookupCode& c : codes) EXPECT_EQ(c.valueAlphas.size(), codes.front().valueAlphas.size());
    return codes.empty() ? 0 : codes.front().valueAlphas.size();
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
        // The store now holds 4, but the outer batch read 2 before this save and goes on using it.
        ASSERT_EQ(Count::saveSync("DOC_ANA", 4), "");
        {
            RecordReadBatch inner;
            // A nested batch leaves the outer one current, so it does not start with fresh counts.
            EXPECT_EQ(RecordReadBatch::current(), &outer);
            EXPECT_EQ(readBatchAnalyticsSize(), 2u);
        }
        EXPECT_EQ(RecordReadBatch::current(), &outer);
    }
    EXPECT_EQ(RecordReadBatch::current(), nullptr);
    // With the outer batch gone, the next read takes the stored 4.
    EXPECT_EQ(readBatchAnalyticsSize(), 4u);
}

// The rows of one table, then of another, then of the first again, all in one batch: each list is
// sized by its own key's count, whichever table was read before it.
TEST_F(RecordReadBatchTest, TablesReadInTurnInOneBatchEachTakeTheirOwnCounts) {
    const Doc doc = test::storeDoc("INV", "CI", "", "", "RB");
    auto docAnalyticsSize = [&] {
        const std::optional<Doc> read = test::must(DocLDAO::getSync(doc.id));
        EXPECT_TRUE(read.has_value());
        return read ? read->analyticsIds.size() : 0;
    };
    std::vector<LookupCode> codes;
    for (const char* code : {"A", "B"}) {
        LookupCode c = LookupCodeLDAO::create();
        c.lookupTableId = 9001;
        c.code = code;
        codes.push_back(c);
    }
    ASSERT_EQ(LookupCodeLDAO::justSaveAllSync(codes), "");
    ASSERT_EQ(Count::saveSync("DOC_ANA", 3), "");
    ASSERT_EQ(Count::saveSync("CODE_ALPHA", 6), "");
    RecordReadBatch batch;
    EXPECT_EQ(docAnalyticsSize(), 3u);
    EXPECT_EQ(readBatchCodeAlphasSize(), 6u);
    EXPECT_EQ(docAnalyticsSize(), 3u);
    EXPECT_EQ(readBatchCodeAlphasSize(), 6u);
}

}  // namespace
}  // namespace neska
