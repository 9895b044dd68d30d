/*
 * Runs the point-of-sale report over a small set of stored documents and checks the sheet it
 * leaves and the final state of its run record. The fixture stores journals, payment modes and two
 * items; one helper adds sales on both sides of the period's edges and another builds the
 * parameters. Most tests run in place and then read the status, the step counters and the stored
 * sheet, while the stop test creates the run record itself and passes it in. The final statuses
 * met here are 2 for finished, 3 for failed, 4 for stopped and 5 for no data.
 */
#include "logic/business_logic/menu_report/pos_sales.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <map>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "store/dao_client/process_ldao.h"
#include "support/must.h"
#include "logic/business_logic/menu_report/process_watch.h"
#include "logic/business_logic/menu_report/report_fixture.h"

namespace neska {
namespace {

using ::testing::HasSubstr;

class PosSalesTest : public test::ReportFixture {
protected:
    void SetUp() override {
        test::ReportFixture::SetUp();
        // CD1 and CD2 differ in the flag and must be summed alike. CI1 has the flag of CD1 but
        // another type, so choosing journals by the flag would let the invoice in.
        journal("CD1", "CD", true);
        journal("CD2", "CD", false);
        journal("CI1", "CI", true);
        payMode("CASH", "Cash", 1);
        payMode("CARD", "Card", 2);
        // The last number is 0 here, yet payments in this mode still get their own line in the
        // payment details.
        payMode("VOUCH", "Voucher", 0);
        Item a1;
        a1.itemId = "A1";
        a1.familyCode = "F1";
        a1.finalPrice = 12.1;
        a1.salePrice = 10;
        a1.purchasePrice = 5;
        item(a1);
        // B1 keeps its prices unset. Its family must then show 0 in column (c), not 0 - 5 = -5.
        Item b1;
        b1.itemId = "B1";
        b1.familyCode = "F2";
        item(b1);
    }

    // Both amounts are given by the caller and not derived from the rate, so the expected sums
    // trace back to the literals: 16.53 + 10 gives the 26.53 of F1.
    static DocRow sold(const std::string& itemId, double qty, double vatIncluded, double vatExcluded) {
        DocRow r;
        r.itemId = itemId;
        r.qty = qty;
        r.amountVatIncluded = vatIncluded;
        r.amount = vatExcluded;
        r.vatPc = 21;
        return r;
    }

    // Two days of sales in both kinds of journal, rows just outside the period on both sides,
    // an invoice, and payments in point-of-sale modes and in another one.
    void fillPeriod() {
        const Doc first = doc("CD1", "CD", DateTime::local(2025, 3, 4, 0, 0, 0));
        row(first, sold("A1", 2, 20, 16.53));
        payment(first, "CASH", 20);
        const Doc last = doc("CD2", "CD", DateTime::local(2025, 3, 5, 23, 59, 59));
        row(last, sold("A1", 1, 12.1, 10));
        payment(last, "CARD", 10);
        payment(last, "VOUCH", 2.1);
        const Doc noPrice = doc("CD1", "CD", DateTime::local(2025, 3, 4, 12, 0, 0));
        row(noPrice, sold("B1", 1, 5, 4.13));
        payment(noPrice, "CASH", 5);
        const Doc before = doc("CD1", "CD", DateTime::local(2025, 3, 3, 23, 59, 59));
        row(before, sold("A1", 5, 50, 41.32));
        payment(before, "CASH", 50);
        const Doc after = doc("CD1", "CD", DateTime::local(2025, 3, 6, 0, 0, 0));
        row(after, sold("A1", 5, 50, 41.32));
        payment(after, "CARD", 50);
        // A row dated in the period whose document is not: neither it nor its payments count.
        const Doc moved = doc("CD1", "CD", DateTime::local(2025, 3, 7, 10, 0, 0));
        row(moved, sold("A1", 1, 12.1, 10), DateTime::local(2025, 3, 5, 10, 0, 0));
        payment(moved, "CASH", 12.1);
        const Doc invoice = doc("CI1", "CI", DateTime::local(2025, 3, 4, 10, 0, 0));
        row(invoice, sold("A1", 1, 12.1, 10));
        payment(invoice, "CASH", 12.1);
    }

    // The hours 15:00 and 08:00 fall inside the two days, but the expected sums include documents
    // at 00:00:00 on the 4th and 23:59:59 on the 5th: the run has to widen both bounds to whole
    // days.
    static IsolateArgs period(std::vector<std::string> journals) {
        return {{"journals", std::move(journals)},
                {"firstColumn", std::string("I.familyCode")},
                {"firstColumnLabel", std::string("Family")},
                {"dateFrom", DateTime::local(2025, 3, 4, 15, 0)},
                {"dateTo", DateTime::local(2025, 3, 5, 8, 0)}};
    }
};

TEST_F(PosSalesTest, SumsByKeyVatIncludedAndCountsThePaymentsOfSummedDocumentsOnly) {
    fillPeriod();
    const ProcessBL run = runInPlace(PosSales::definition(), period({"CD1", "CD2"}));
    ASSERT_EQ(run.status, 2) << run.errorMessage;
    EXPECT_EQ(run.titles.front(), "Family");

    // label, then (a) (b) (c) % (d) coefficient (e) margin; % and coefficient from the sums. A
    // stored sheet keeps two decimals.
    struct Line {
        std::string label;
        std::vector<double> figures;
    };
    // F1 sold three units: (a) 20 + 12.1 = 32.1, (b) 3 * 12.1 = 36.3, (c) 36.3 - 32.1 = 4.2, (d) 3
    // * 5 = 15, margin 26.53 - 15 = 11.53. In TOTAL, (c) adds up the lines, 4.2 + 0, and is not
    // 36.3 - 37.1.
    const std::vector<Line> expected = {
        {"F1", {32.1, 36.3, 4.2, 4.2 / 36.3 * 100, 15, 32.1 / 15, 26.53, 11.53}},
        {"F2", {5, 0, 0, 0, 0, 0, 4.13, 4.13}},
        {"TOTAL", {37.1, 36.3, 4.2, 4.2 / 36.3 * 100, 15, 37.1 / 15, 30.66, 15.66}},
        {" ", {0, 0, 0, 0, 0, 0, 0, 0}},
        {"Payment details", {0, 0, 0, 0, 0, 0, 0, 0}},
        {"Cash", {25, 0, 0, 0, 0, 0, 0, 0}},
        {"Card", {10, 0, 0, 0, 0, 0, 0, 0}},
        {"Voucher", {2.1, 0, 0, 0, 0, 0, 0, 0}},
    };
    const auto sheet = storedSheet(run);
    ASSERT_EQ(sheet.size(), expected.size());
    EXPECT_EQ(run.rowCount, static_cast<int64_t>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(sheet[i].size(), 9u) << i;
        EXPECT_EQ(sheet[i][0], expected[i].label) << i;
        // The tolerance is half of the last stored decimal: 37.1 / 15 = 2.4733 is stored as 2.47.
        for (size_t c = 0; c < 8; ++c) EXPECT_NEAR(number(sheet[i][c + 1]), expected[i].figures[c], 0.005) << i << "," << c;
    }
    // Each row read in the period was one sub-step.
    EXPECT_EQ(run.subStep, 4);
    // Two rows of A1, one of B1 and the moved row, which counts as read because of its own date
    // although its document keeps it out of the sums.
    EXPECT_EQ(run.subStepCount, 4);
}

TEST_F(PosSalesTest, TheFirstColumnMayNameAFieldOfTheRowTheItemOrTheDocument) {
    fillPeriod();
    // A stored field of the row or the item, a computed one of the row, one of the document: the
    // same sums under each key, and the same total.
    struct Case {
        std::string firstColumn;
        std::map<std::string, double> netPerKey;
    };
    const std::vector<Case> cases = {
        {"I.itemId", {{"A1", 32.1}, {"B1", 5}}},
        {"R.itemId", {{"A1", 32.1}, {"B1", 5}}},
        {"R.year", {{"2025", 37.1}}},
        {"D.journalId", {{"CD1", 25}, {"CD2", 12.1}}},
    };
    for (const Case& c : cases) {
        IsolateArgs args = period({"CD1", "CD2"});
        args["firstColumn"] = c.firstColumn;
        const ProcessBL run = runInPlace(PosSales::definition(), args);
        ASSERT_EQ(run.status, 2) << c.firstColumn << ": " << run.errorMessage;
        const auto sheet = storedSheet(run);
        std::map<std::string, double> net;
        size_t at = 0;
        // Stopping at TOTAL keeps the payment lines below it from being taken for keys, and leaves
        // the index on the total for the checks that follow.
        for (; at < sheet.size() && sheet[at][0] != "TOTAL"; ++at) net[sheet[at][0]] = number(sheet[at][1]);
        ASSERT_LT(at, sheet.size()) << c.firstColumn;
        EXPECT_EQ(net.size(), c.netPerKey.size()) << c.firstColumn;
        for (const auto& [key, value] : c.netPerKey) {
            ASSERT_TRUE(net.contains(key)) << c.firstColumn << " " << key;
            EXPECT_NEAR(net[key], value, 0.005) << c.firstColumn << " " << key;
        }
        // The prices read with the items: (b) and (d) of the total.
        EXPECT_NEAR(number(sheet[at][2]), 36.3, 0.005) << c.firstColumn;
        EXPECT_NEAR(number(sheet[at][5]), 15, 0.005) << c.firstColumn;
    }
}

TEST_F(PosSalesTest, NoJournalChosenReadsEveryPointOfSaleJournalAndSaysSo) {
    fillPeriod();
    // A list holding one empty text must act like an empty list.
    for (const std::vector<std::string>& journals : {std::vector<std::string>{}, std::vector<std::string>{""}}) {
        const ProcessBL run = runInPlace(PosSales::definition(), period(journals));
        ASSERT_EQ(run.status, 2) << run.errorMessage;
        EXPECT_THAT(run.resultSummary, HasSubstr("No journal chosen"));
        const auto sheet = storedSheet(run);
        ASSERT_FALSE(sheet.empty());
        // The two families come first, so the total is the third line. The invoice in CI1 would
        // raise it from 37.1 to 49.2.
        EXPECT_EQ(sheet[2][0], "TOTAL");
        EXPECT_NEAR(number(sheet[2][1]), 37.1, 0.005);
    }
}

TEST_F(PosSalesTest, EmptyPeriodEndsWithNoDataAndNoSheet) {
    fillPeriod();
    IsolateArgs args = period({"CD1"});
    args["dateFrom"] = DateTime::local(2024, 1, 1);
    args["dateTo"] = DateTime::local(2024, 1, 2);
    const ProcessBL run = runInPlace(PosSales::definition(), args);
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.resultSummary, "no data");
    EXPECT_TRUE(run.titles.empty());
}

TEST_F(PosSalesTest, StopAskedDuringTheRunEndsAbortedWithoutSheet) {
    // One document per row, so that the documents are read in more than one batch.
    for (int i = 0; i < 650; ++i) row(doc("CD1", "CD", DateTime::local(2025, 3, 4, 9, 0, 0)), sold("A1", 1, 12.1, 10));
    ProcessBL process = ProcessLDAO::create(1, {"Selection", "Computing"}, PosSales::kTaskCode);
    const int64_t id = process.id;
    // The window asks to stop once the 100th row is stored; the run sees it at the next save.
    test::ProcessWatch watch;
    // Progress is saved every 100 rows. The request enters the record with the save at 100 and is
    // noticed at 200, well before the 650th row.
    watch.abortAfterSaving(100);
    IsolateArgs args = period({"CD1"});
    args["process"] = process;
    args["inIsolate"] = false;
    // The call returns once the run has ended, so the record can be read back without polling.
    PosSales::_isolate(args);
    const ProcessBL run = *test::must(ProcessLDAO::getSync(id));
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.subStep, 200);
    EXPECT_TRUE(run.titles.empty());
    EXPECT_EQ(run.rowCount, 0);
    EXPECT_TRUE(storedSheet(run).empty());
}

TEST_F(PosSalesTest, AParameterOfTheWrongKindFailsWithItsText) {
    IsolateArgs args = period({"CD1"});
    // The other parameters stay valid, so this one alone causes the failure, which must end up in
    // the run's record and not escape as an exception.
    args["journals"] = int64_t{3};
    const ProcessBL run = runInPlace(PosSales::definition(), args);
    EXPECT_EQ(run.status, 3);
    EXPECT_THAT(run.errorMessage, HasSubstr("\"journals\" is not a list of texts"));
    EXPECT_THAT(run.resultSummary, HasSubstr("\"journals\" is not a list of texts"));
}

}  // namespace
}  // namespace neska
