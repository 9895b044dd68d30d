// The rows of chosen journals over a period, handed one at a time instead of as one list.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "base/tools/result.h"
#include "model/om_api/doc_row.h"
#include "sdao_fixture.h"
#include "store/dao_sqlite/doc_row_sdao.h"
#include "store/services/sqlite_service.h"
#include "support/must.h"

namespace neska {
namespace {

// Compares the row-by-row scan of chosen journals over a period with the list and the count for
// the same arguments, then checks how a scan ends early: by the callback's answer, by an exception
// or by an unreadable value. SetUp stores seven rows, of which four match J1 and J2 within 2025.
// The expected counts and orders in the tests rest on the order of its add() calls.
class DocRowJournalScanTest : public test::SdaoTest {
protected:
    void SetUp() override {
        // The override replaces the base's set-up, so it has to be called here, before anything is
        // saved.
        test::SdaoTest::SetUp();
        // Stored with their documents mixed: 2, 1, 2, 1, ...
        std::vector<DocRow> rows;
        // The size is read before the row is appended, so the rows become IT1 to IT7 with amounts
        // 1 to 7.
        const auto add = [&](int64_t docId, const std::string& journal, const DateTime& date, bool deleted = false) {
            DocRow r;
            r.doc_id = docId;
            r.journalId = journal;
            r.date = date;
            r.amount = static_cast<double>(rows.size() + 1);
            r.itemId = "IT" + std::to_string(rows.size() + 1);
            r.deleted = deleted;
            r.sysUId = "uid-scan-" + std::to_string(rows.size() + 1);
            rows.push_back(r);
        };
        // This row and the one at the last moment must both be found, so the two ends of the
        // period are inclusive. The matches are IT1, IT2, IT3 and IT7.
        add(2, "J1", DateTime::local(2025, 1, 1, 0, 0, 0));    // the first moment
        add(1, "J1", DateTime::local(2025, 3, 1, 10, 0, 0));
        add(2, "J2", DateTime::local(2025, 12, 31, 23, 59, 59));  // the last moment
        add(1, "J1", DateTime::local(2025, 3, 1, 10, 0, 0), true);  // deleted
        add(3, "J1", DateTime::local(2024, 12, 31, 23, 59, 59));  // before
        add(3, "J3", DateTime::local(2025, 5, 1, 10, 0, 0));  // another journal
        add(1, "J2", DateTime::local(2025, 6, 1, 10, 0, 0));
        ASSERT_EQ(DocRowSDAO().justSaveAllSync(rows), "");
    }
    const std::vector<std::string> journals = {"J1", "J2"};
    const DateTime from = DateTime::local(2025, 1, 1);
    const DateTime to = DateTime::local(2025, 12, 31, 23, 59, 59);
};

TEST_F(DocRowJournalScanTest, HandsTheRowsTheListGivesDocumentByDocument) {
    std::vector<DocRow> listed = test::must(DocRowSDAO().getListForJournalsSync(journals, from, to));
    // Puts the list into the order expected of the scan, by document and then by local id, so the
    // test does not depend on the list's own order.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const DocRow& a, const DocRow& b) { return a.doc_id != b.doc_id ? a.doc_id < b.doc_id : a.id < b.id; });
    std::vector<DocRow> scanned;
    const Result<int64_t> count = DocRowSDAO().scanForJournalsSync(
        journals, from, to, [&] { scanned.clear(); },
        [&](DocRow& r) {
            scanned.push_back(r);
            return true;
        });
    ASSERT_TRUE(count.ok()) << count.error();
    EXPECT_EQ(count.value(), 4);
    EXPECT_EQ(test::must(DocRowSDAO().countForJournalsSync(journals, from, to)), 4);
    ASSERT_EQ(scanned.size(), listed.size());
    std::vector<int64_t> docs;
    for (size_t i = 0; i < scanned.size(); ++i) {
        EXPECT_EQ(scanned[i].id, listed[i].id) << i;
        // The whole record is compared as text, so a field that only one of the two reads fills
        // shows up.
        EXPECT_EQ(scanned[i].toJsonText(), listed[i].toJsonText()) << i;
        docs.push_back(scanned[i].doc_id);
    }
    // Stored as 2, 1, 2, 1 among the matches, handed as 1, 1, 2, 2: a document's rows arrive
    // together.
    EXPECT_EQ(docs, (std::vector<int64_t>{1, 1, 2, 2}));
}

TEST_F(DocRowJournalScanTest, StopsWhenAskedAndLetsAThrowThrough) {
    int handed = 0;
    // Returns true for the first row (1 < 2) and false for the second. Stopping is a success, and
    // the row that asked for it is counted, hence 2.
    const Result<int64_t> stopped = DocRowSDAO().scanForJournalsSync(journals, from, to, nullptr, [&](DocRow&) {
        return ++handed < 2;
    });
    ASSERT_TRUE(stopped.ok()) << stopped.error();
    EXPECT_EQ(stopped.value(), 2);
    EXPECT_EQ(handed, 2);

    // Not taken for a failed statement (no retry, no error text of the engine).
    handed = 0;
    try {
        (void)DocRowSDAO().scanForJournalsSync(journals, from, to, nullptr, [&](DocRow&) -> bool {
            ++handed;
            throw std::runtime_error("stop here");
        });
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "stop here");
    }
    // A second attempt after the exception would hand the first row again and make this 2.
    EXPECT_EQ(handed, 1);
}

TEST_F(DocRowJournalScanTest, AnUnreadableValueFailsTheScanNamingItsColumn) {
    // SQLite keeps text that is no number as text even in a numeric column, so the bad value is
    // stored and only the read meets it.
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("UPDATE [DocRow] SET [qty] = 'many' WHERE [itemId] = 'IT3'"), "");
    int handed = 0;
    const Result<int64_t> read = DocRowSDAO().scanForJournalsSync(journals, from, to, nullptr, [&](DocRow&) {
        ++handed;
        return true;
    });
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error().find("qty"), std::string::npos) << read.error();
    // IT3 is document 2's second row: the two rows of document 1 and IT1 came before it.
    EXPECT_EQ(handed, 3);
}

}  // namespace
}  // namespace neska
