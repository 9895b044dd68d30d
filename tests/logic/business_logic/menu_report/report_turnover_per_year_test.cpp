/*
 * Checks the report that sets the turnover of up to four years side by side, one row per key and
 * one column per year. Helpers store documents with one row each at chosen dates, the fixture runs
 * the report in place, and the stored sheet is compared as text. The tests cover the bounds of the
 * years, the sign of credit notes, the choice of journals, the endings without data and the number
 * of document reads. Amounts are picked so that a figure tells which sales went into it.
 */
#include "logic/business_logic/menu_report/report_turnover_per_year.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/tools/date_time.h"
#include "logic/business_logic/menu_report/process_watch.h"
#include "logic/business_logic/menu_report/report_fixture.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "model/om_client/process_bl.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"

namespace neska {
namespace {

using ::testing::HasSubstr;
using Sheet = std::vector<std::vector<std::string>>;

class ReportTurnoverPerYearTest : public test::ReportFixture {
protected:
    // Each journal id starts with its two-letter type, which the sale helper relies on.
    void SetUp() override {
        test::ReportFixture::SetUp();
        journal("CI1", "CI");
        journal("CC1", "CC");
        journal("SI1", "SI");
        journal("SC1", "SC");
        journal("CD1", "CD");
    }

    // Stores a document with a single row and takes the type from the journal id, "CI1" giving
    // "CI". The amount is passed as a positive figure for credit notes too; subtracting it is the
    // report's work.
    static Doc sale(const std::string& journalId, const DateTime& date, double amount, const std::string& itemId = "A1") {
        const Doc d = doc(journalId, journalId.substr(0, 2), date);
        DocRow r;
        r.itemId = itemId;
        r.amount = amount;
        // Differs from the plain amount so that a sum of the wrong field would show: the invoice
        // of 2022 would give 1236.62 instead of 1022.
        r.amountVatIncluded = amount * 1.21;
        row(d, r);
        return d;
    }
    // One invoice a year from 2019 to 2025 on 15 June, of 1000 + the year's last two digits,
    // the first and last moments of the years read, a credit note of 100 in 2024 and a
    // purchase credit note of 100 in 2025.
    static void fillYears() {
        // The year is readable in the amount: 2022 gives 1022 and 2025 gives 1025.
        for (int y = 2019; y <= 2025; ++y) sale("CI1", DateTime::local(y, 6, 15, 10, 0), 1000 + (y - 2000));
        // One second before the range begins, so this 7 must show in no column; the 1 on the next
        // line falls on the first second of 2022 and must count.
        sale("CI1", DateTime::local(2021, 12, 31, 23, 59, 59), 7);
        sale("CI1", DateTime::local(2022, 1, 1, 0, 0, 0), 1);
        sale("CI1", DateTime::local(2025, 12, 31, 23, 59, 59), 2);
        sale("CC1", DateTime::local(2024, 3, 10, 9, 0), 100);
        sale("SC1", DateTime::local(2025, 2, 1, 9, 0), 100, "B1");
    }
    // The label given here becomes the title of the first column, ahead of the years.
    static IsolateArgs byColumn(const std::string& column, std::vector<std::string> journals) {
        return {{"journals", std::move(journals)}, {"firstColumn", column}, {"firstColumnLabel", std::string("Key")}};
    }
};

TEST_F(ReportTurnoverPerYearTest, TheLastFourYearsSideBySideWithCreditNotesSubtracted) {
    fillYears();
    // A key of the item: the rows' item codes are read for it.
    for (const auto& [id, family] : {std::pair{"A1", "FA"}, std::pair{"B1", "FB"}}) {
        Item i;
        i.itemId = id;
        i.familyCode = family;
        item(i);
    }
    struct Case {
        std::string column;
        Sheet rows;
    };
    // The sales invoices, sales credit notes and purchase credit notes that fillYears stores, so
    // the sums take in both kinds of subtraction.
    const std::vector<std::string> all = {"CI1", "CC1", "SC1"};
    // For the item A1 the columns are 1022 + 1, 1023, 1024 - 100 and 1025 + 2. The same rows are
    // then split by day, by item family and by month; a month gathers the four years in one row,
    // and a year without sales for a key shows 0.00.
    for (const Case& c : std::vector<Case>{
             {"R.itemId", {{"A1", "1023.00", "1023.00", "924.00", "1027.00"}, {"B1", "0.00", "0.00", "0.00", "-100.00"}}},
             {"D.date#f=yyyy.MM.dd",
              {{"2022.01.01", "1.00", "0.00", "0.00", "0.00"},
               {"2022.06.15", "1022.00", "0.00", "0.00", "0.00"},
               {"2023.06.15", "0.00", "1023.00", "0.00", "0.00"},
               {"2024.03.10", "0.00", "0.00", "-100.00", "0.00"},
               {"2024.06.15", "0.00", "0.00", "1024.00", "0.00"},
               {"2025.02.01", "0.00", "0.00", "0.00", "-100.00"},
               {"2025.06.15", "0.00", "0.00", "0.00", "1025.00"},
               {"2025.12.31", "0.00", "0.00", "0.00", "2.00"}}},
             {"I.familyCode", {{"FA", "1023.00", "1023.00", "924.00", "1027.00"}, {"FB", "0.00", "0.00", "0.00", "-100.00"}}},
             {"R.month",
              {{"01", "1.00", "0.00", "0.00", "0.00"},
               {"02", "0.00", "0.00", "0.00", "-100.00"},
               {"03", "0.00", "0.00", "-100.00", "0.00"},
               {"06", "1022.00", "1023.00", "1024.00", "1025.00"},
               {"12", "0.00", "0.00", "0.00", "2.00"}}}}) {
        SCOPED_TRACE(c.column);
        const ProcessBL run = runInPlace(ReportTurnoverPerYear::definition(), byColumn(c.column, all));
        ASSERT_EQ(run.status, 2) << run.errorMessage;
        EXPECT_EQ(run.titles, (std::vector<std::string>{"Key", "2022", "2023", "2024", "2025"}));
        EXPECT_EQ(run.keyColumnCount, 1);
        EXPECT_EQ(storedSheet(run), c.rows);
        // The rows of 2019 to 2021 are not even read; every row read is one sub-step.
        EXPECT_EQ(run.subStepCount, 8);
        // Four June invoices, the sales on the first and last seconds of the range and the two
        // credit notes make eight.
        EXPECT_EQ(run.subStep, 8);
        EXPECT_EQ(run.stepText, "Computing");
    }
}

TEST_F(ReportTurnoverPerYearTest, OneYearOfDocumentsGivesOneColumn) {
    sale("CI1", DateTime::local(2025, 1, 2, 10, 0), 10);
    sale("CI1", DateTime::local(2025, 5, 2, 10, 0), 15);
    const ProcessBL run = runInPlace(ReportTurnoverPerYear::definition(), byColumn("R.itemId", {"CI1"}));
    ASSERT_EQ(run.status, 2) << run.errorMessage;
    // Years before the first document get no column, so the sheet is narrower than four years; the
    // two invoices add up to 25.00.
    EXPECT_EQ(run.titles, (std::vector<std::string>{"Key", "2025"}));
    EXPECT_EQ(storedSheet(run), (Sheet{{"A1", "25.00"}}));
}

TEST_F(ReportTurnoverPerYearTest, NoJournalChosenReadsEveryJournalOfferedAndSaysSo) {
    fillYears();
    // Journal CD1 is not among those named in the test of the four years; its item C1 can show
    // here only because the run takes in more journals.
    sale("CD1", DateTime::local(2023, 2, 2, 10, 0), 5, "C1");
    // A list holding one empty text must count as no choice, just like an empty list.
    for (const std::vector<std::string>& journals : {std::vector<std::string>{}, std::vector<std::string>{""}}) {
        const ProcessBL run = runInPlace(ReportTurnoverPerYear::definition(), byColumn("R.itemId", journals));
        ASSERT_EQ(run.status, 2) << run.errorMessage;
        EXPECT_THAT(run.resultSummary, HasSubstr("No journal chosen"));
        EXPECT_EQ(storedSheet(run), (Sheet{{"A1", "1023.00", "1023.00", "924.00", "1027.00"},
                                           {"B1", "0.00", "0.00", "0.00", "-100.00"},
                                           {"C1", "0.00", "5.00", "0.00", "0.00"}}));
    }
}

TEST_F(ReportTurnoverPerYearTest, WithoutDocumentsTheRunGoesStraightToNoData) {
    // A deleted document is no document.
    Doc gone = sale("CI1", DateTime::local(2025, 1, 2, 10, 0), 10);
    // Only the document is marked as deleted, its row is not, so the run must reach its ending
    // from the documents.
    gone.deleted = true;
    ASSERT_EQ(DocLDAO::justSaveSync(gone), "");
    test::ProcessWatch watch;
    const ProcessBL run = runInPlace(ReportTurnoverPerYear::definition(), byColumn("R.itemId", {"CI1"}));
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.resultSummary, "no data");
    // One saved status and no running one before it: the run ends before its computing starts.
    EXPECT_EQ(watch.statuses(), (std::vector<int64_t>{5}));

    // Documents, but no row in the journals chosen: marked running, then no data.
    sale("CI1", DateTime::local(2025, 1, 3, 10, 0), 10);
    const ProcessBL other = runInPlace(ReportTurnoverPerYear::definition(), byColumn("R.itemId", {"SI1"}));
    EXPECT_EQ(other.status, 5);
    EXPECT_TRUE(other.titles.empty());
}

TEST_F(ReportTurnoverPerYearTest, ARowFiledUnderAnotherJournalThanItsDocumentCountsAsTheDocument) {
    // The documents of a key without document fields are read with their rows' journals; the
    // credit note between the invoices holds a row filed under the invoices' journal.
    sale("CI1", DateTime::local(2025, 1, 2, 10, 0), 10);
    const Doc credit = doc("CC1", "CC", DateTime::local(2025, 1, 3, 10, 0));
    // Built by hand because the fixture's row helper copies the journal of the document, and here
    // the two must differ.
    DocRow r;
    r.docRowId = "RR-CI1-in-CC1";
    r.doc_id = credit.id;
    // The chosen journal is matched on the row, so this row is read although its document belongs
    // to CC1.
    r.journalId = "CI1";
    r.journalType = "CI";
    r.number = credit.number;
    r.date = credit.date;
    r.itemId = "A1";
    r.amount = 4;
    r.sysUId = "uid-rrow-" + r.docRowId;
    ASSERT_EQ(DocRowLDAO::justSaveSync(r), "");
    sale("CI1", DateTime::local(2025, 1, 4, 10, 0), 20);
    const ProcessBL run = runInPlace(ReportTurnoverPerYear::definition(), byColumn("R.itemId", {"CI1"}));
    ASSERT_EQ(run.status, 2) << run.errorMessage;
    // 10 - 4 + 20 = 26: the row takes its sign from the credit note that holds it. Taken as an
    // invoice row it would give 34.00.
    EXPECT_EQ(storedSheet(run), (Sheet{{"A1", "26.00"}}));
}

TEST_F(ReportTurnoverPerYearTest, EachDocumentIsReadOnceHoweverItsRowsLie) {
    const Doc a = doc("CI1", "CI", DateTime::local(2025, 1, 2, 10, 0));
    const Doc b = doc("CI1", "CI", DateTime::local(2025, 1, 3, 10, 0));
    // Stored alternately: a, b, a, b, a, b.
    for (int i = 0; i < 3; ++i) {
        // Alternating the rows makes each one belong to another document than the row before it,
        // so remembering just the latest document would cost six reads instead of two.
        for (const Doc* d : {&a, &b}) {
            DocRow r;
            r.itemId = "A1";
            r.amount = 10;
            row(*d, r);
        }
    }
    int reads = 0;
    // Installed before the run so that its reads are counted. The callback refers to a local of
    // this test, and the fixture's TearDown replaces the readers once the test is over.
    watchSolverDocReads([&reads] { ++reads; });
    // The key is a field of the document, so the solver has to read documents to work it out.
    const ProcessBL run = runInPlace(ReportTurnoverPerYear::definition(), byColumn("D.docId", {"CI1"}));
    ASSERT_EQ(run.status, 2) << run.errorMessage;
    EXPECT_EQ(reads, 2);
    // Three rows of 10 for each document, so reading it once must not drop its later rows.
    EXPECT_EQ(storedSheet(run), (Sheet{{a.docId, "30.00"}, {b.docId, "30.00"}}));
}

}  // namespace
}  // namespace neska
