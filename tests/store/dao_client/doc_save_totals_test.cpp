#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/session_service.h"
#include "base/tools/date_time.h"
#include "model/om_api/journal.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/dao_sqlite/doc_row_sdao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/doc_row_idao.h"
#include "store/services/sqlite_service.h"
#include "support/doc_fixture.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

struct TotalsRowShape {
    std::string code;
    double pc = 0.0;
    double amount = 0.0;
    bool deleted = false;
    int64_t rowOrder = 0;  // 0: after the rows made before
};

size_t totalsCountOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

class DocTotalsTest : public test::FolderTest {
protected:
    // A row written by the store of the engine in use, past the data access whose writes the
    // tests count in the log.
    static std::string storeRowAsIs(DocRow& row) {
        return SessionService::isSqlite() ? DocRowSDAO().justSaveSync(row) : DocRowIDAO().justSaveSync(row);
    }
    static void totalsJournal(const std::string& id) {
        Journal j;
        j.journalId = id;
        j.type = "CI";
        j.warehouseCode = "W1";
        j.sysUId = "uid-tj-" + id;
        ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
    }
    // Rows stored as they are, their head fields those of the stored document.
    static std::vector<int64_t> totalsRows(const Doc& doc, const std::vector<TotalsRowShape>& shapes) {
        static int made = 0;
        std::vector<int64_t> ids;
        int64_t order = 0;
        for (const TotalsRowShape& shape : shapes) {
            ++made;
            DocRow r;
            r.doc_id = doc.id;
            r.rowOrder = shape.rowOrder != 0 ? shape.rowOrder : ++order;
            r.itemId = "IT";
            r.vatCode = shape.code;
            r.vatPc = shape.pc;
            r.amount = shape.amount;
            r.amountVatIncluded = shape.amount * (1 + shape.pc / 100);
            r.deleted = shape.deleted;
            r.date = doc.date;
            r.journalType = "CI";
            r.thirdPartyId = doc.thirdPartyId;
            r.docRowId = "TR" + std::to_string(made);
            r.sysUId = "uid-trow-" + std::to_string(made);
            EXPECT_EQ(storeRowAsIs(r), "");
            ids.push_back(r.id);
        }
        return ids;
    }
    static DocRow storedTotalsRow(int64_t id) {
        const std::optional<DocRow> row = must(DocRowLDAO::getSync(id));
        EXPECT_TRUE(row.has_value()) << id;
        return row.value_or(DocRow());
    }
};

TEST_F(DocTotalsTest, SumsLeaveDeletedRowsOutAndKeepEachCodeAndRateInFirstOccurrenceOrder) {
    struct Case {
        const char* name;
        std::vector<TotalsRowShape> rows;
        std::vector<std::string> codes;
        std::vector<double> pcs;
        std::vector<double> bases;
        std::vector<double> vats;
    };
    const std::vector<Case> cases = {
        {"deleted rows count for nothing, even as the first of their code",
         {{"6", 6, 999, true}, {"21", 21, 10}, {"6", 6, 5}, {"21", 21, 999, true}},
         {"21", "6"}, {21, 6}, {10.00, 5.00}, {2.10, 0.30}},
        {"one code at two rates, interleaved",
         {{"21", 21, 10}, {"6", 6, 10}, {"21", 6, 10}, {"21", 21, 10}, {"21", 6, 10}},
         {"21", "6", "21"}, {21, 6, 6}, {20.00, 10.00, 20.00}, {4.20, 0.60, 1.20}},
        // Occurrence goes by rowOrder, not by storage order.
        {"stored out of order", {{"0", 0, 1, false, 3}, {"21", 21, 2, false, 1}, {"6", 6, 3, false, 2}},
         {"21", "6", "0"}, {21, 6, 0}, {2.00, 3.00, 1.00}, {0.42, 0.18, 0.00}},
        {"rows without a code", {{"", 0, 4}, {"", 0, 6}}, {""}, {0}, {10.00}, {0.00}},
        {"only deleted rows", {{"21", 21, 50, true}}, {}, {}, {}, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string jnl = "T" + std::to_string(++n);
        totalsJournal(jnl);
        Doc doc = test::storeDoc(jnl, "CI");
        totalsRows(doc, c.rows);
        ASSERT_EQ(DocLDAO::save(doc), "");
        EXPECT_EQ(doc.totalVatCodes, c.codes);
        EXPECT_EQ(doc.totalVatPcs, c.pcs);
        EXPECT_EQ(doc.totalBaseAmounts, c.bases);
        EXPECT_EQ(doc.totalVatAmounts, c.vats);
    }
}

TEST_F(DocTotalsTest, ManySmallAmountsAreRoundedOnceAtTheEnd) {
    totalsJournal("TM");
    Doc doc = test::storeDoc("TM", "CI");
    // 1,000 x 0.01 summed in binary is not 10.00 exactly; the cents must still come out right.
    totalsRows(doc, std::vector<TotalsRowShape>(1000, {"21", 21, 0.01}));
    ASSERT_EQ(DocLDAO::save(doc), "");
    EXPECT_EQ(doc.totalBaseAmounts, std::vector<double>{10.00});
    EXPECT_EQ(doc.totalVatAmounts, std::vector<double>{2.10});
    EXPECT_EQ(doc.amountToPay, 12.10);
}

TEST_F(DocTotalsTest, EveryVatLineSurvivesAReadAndASecondSave) {
    totalsJournal("TV");
    Doc doc = test::storeDoc("TV", "CI");
    // More lines than the folder's VAT count: four rates, and one code at a second rate.
    totalsRows(doc, {{"21", 21, 100}, {"12", 12, 50}, {"6", 6, 20}, {"0", 0, 10}, {"21", 6, 5}});
    ASSERT_EQ(DocLDAO::save(doc), "");
    const std::vector<std::string> codes = {"21", "12", "6", "0", "21"};
    const std::vector<double> bases = {100.00, 50.00, 20.00, 10.00, 5.00};
    const std::vector<double> vats = {21.00, 6.00, 1.20, 0.00, 0.30};
    ASSERT_EQ(doc.totalVatCodes, codes);
    ASSERT_EQ(doc.amountToPay, 213.50);

    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "read back" : "read back after a second save");
        Doc read = *must(DocLDAO::getSync(doc.id));
        EXPECT_EQ(read.totalVatCodes, codes);
        EXPECT_EQ(read.totalVatPcs, (std::vector<double>{21, 12, 6, 0, 6}));
        EXPECT_EQ(read.totalBaseAmounts, bases);
        EXPECT_EQ(read.totalVatAmounts, vats);
        EXPECT_EQ(read.amountToPay, 213.50);
        ASSERT_EQ(DocLDAO::save(read), "");
        EXPECT_EQ(read.totalBaseAmounts, bases);
        EXPECT_EQ(read.totalVatAmounts, vats);
        EXPECT_EQ(read.amountToPay, 213.50);
    }
    // A document with fewer lines is still brought up to the count, with empty entries.
    totalsJournal("TW");
    Doc small = test::storeDoc("TW", "CI");
    totalsRows(small, {{"21", 21, 10}});
    ASSERT_EQ(DocLDAO::save(small), "");
    Doc readSmall = *must(DocLDAO::getSync(small.id));
    EXPECT_EQ(readSmall.totalVatCodes, (std::vector<std::string>{"21", "", ""}));
    EXPECT_EQ(readSmall.totalBaseAmounts, (std::vector<double>{10.00, 0, 0}));
}

TEST_F(DocTotalsTest, OnlyRowsBehindTheHeadOrOutOfPlaceAreWrittenAgain) {
    totalsJournal("TH");
    Doc doc = test::storeDoc("TH", "CI");
    std::vector<int64_t> ids = totalsRows(doc, {{"21", 21, 1}, {"21", 21, 2}, {"21", 21, 3}});

    // In step with the head: nothing is written.
    ASSERT_EQ(DocLDAO::save(doc), "");
    EXPECT_EQ(totalsCountOf(logText(), "DocRowLDAO.justSaveSync("), 0u);

    // One row stale in each head field, one deleted and stale (left alone).
    DocRow staleDate = storedTotalsRow(ids[0]);
    staleDate.date = DateTime::local(2024, 1, 1, 0, 0);
    DocRow staleType = storedTotalsRow(ids[1]);
    staleType.journalType = "CD";
    ASSERT_EQ(storeRowAsIs(staleDate), "");
    ASSERT_EQ(storeRowAsIs(staleType), "");
    const int64_t deleted = totalsRows(doc, {{"21", 21, 9, true}})[0];
    DocRow staleDeleted = storedTotalsRow(deleted);
    staleDeleted.thirdPartyId = "OTHER";
    ASSERT_EQ(storeRowAsIs(staleDeleted), "");

    ASSERT_EQ(DocLDAO::save(doc), "");
    // On SQLite the rows of another date take the head's in one statement, the others are saved
    // one by one.
    EXPECT_EQ(totalsCountOf(logText(), "DocRowLDAO.justSaveSync("), SessionService::isSqlite() ? 1u : 2u);
    for (int64_t id : ids) {
        const DocRow row = storedTotalsRow(id);
        EXPECT_EQ(row.date, doc.date);
        EXPECT_EQ(row.journalType, "CI");
        EXPECT_EQ(row.thirdPartyId, doc.thirdPartyId);
    }
    EXPECT_EQ(storedTotalsRow(deleted).thirdPartyId, "OTHER");

    // The head changes: every row follows it, an undated head included.
    test::storeDocThirdParty("TP2");
    doc.thirdPartyId = "TP2";
    doc.date = DateTime::local(2025, 4, 2, 12, 30);
    ASSERT_EQ(DocLDAO::save(doc), "");
    for (int64_t id : ids) {
        const DocRow row = storedTotalsRow(id);
        EXPECT_EQ(row.thirdPartyId, "TP2");
        EXPECT_EQ(row.date, doc.date);
    }
    doc.date.reset();
    ASSERT_EQ(DocLDAO::computeTotals(doc), "");
    for (int64_t id : ids) EXPECT_FALSE(storedTotalsRow(id).date.has_value());
    EXPECT_EQ(doc.totalBaseAmounts, std::vector<double>{6.00});
}

TEST_F(DocTotalsTest, ASaveRenumbersRowsOutOfPlaceWritingOnlyThose) {
    totalsJournal("TR");
    Doc doc = test::storeDoc("TR", "CI");
    // Orders 4, 1, 3 with a deleted row at 2; two rows at 5 keep their storage order.
    std::vector<int64_t> ids = totalsRows(doc, {{"21", 21, 4, false, 4},
                                                {"6", 6, 1, false, 1},
                                                {"0", 0, 3, false, 3},
                                                {"21", 21, 2, true, 2},
                                                {"21", 21, 5, false, 5},
                                                {"21", 21, 6, false, 5}});
    ASSERT_EQ(DocLDAO::save(doc), "");
    EXPECT_EQ(totalsCountOf(logText(), "renumbered"), 3u);
    EXPECT_EQ(totalsCountOf(logText(), "DocRowLDAO.justSaveSync("), 3u);
    const std::vector<std::pair<int64_t, int64_t>> expected = {
        {ids[1], 1}, {ids[2], 2}, {ids[0], 3}, {ids[4], 4}, {ids[5], 5}};
    for (const auto& [id, order] : expected) EXPECT_EQ(storedTotalsRow(id).rowOrder, order);
    EXPECT_EQ(storedTotalsRow(ids[3]).rowOrder, 2);
    // First occurrence follows the rows' places: 6 (row 1), 0 (row 2), 21 (row 3).
    EXPECT_EQ(doc.totalVatCodes, (std::vector<std::string>{"6", "0", "21"}));
    EXPECT_EQ(doc.totalBaseAmounts, (std::vector<double>{1.00, 3.00, 15.00}));

    // Saved again: in place, nothing written.
    ASSERT_EQ(DocLDAO::save(doc), "");
    EXPECT_EQ(totalsCountOf(logText(), "DocRowLDAO.justSaveSync("), 3u);
}

// The totals of a document whose rows change one at a time (added last, changed in place, deleted,
// moved, written behind the data access, rolled back) equal at every step those of a full read of
// its rows, and so does its count of rows.
TEST_F(DocTotalsTest, AThousandRowDocumentChangedRowByRowKeepsTheTotalsOfAFullRead) {
    totalsJournal("TK");
    Doc doc = test::storeDoc("TK", "CI");
    Doc other = test::storeDoc("TK", "CI");
    std::vector<TotalsRowShape> shapes;
    const char* codes[] = {"21", "6", "0"};
    const double rates[] = {21, 6, 0};
    for (int i = 0; i < 1000; ++i) shapes.push_back({codes[i % 3], rates[i % 3], 0.01 * (i % 97) + 1.37});
    std::vector<int64_t> ids = totalsRows(doc, shapes);
    const int64_t otherRow = totalsRows(other, {{"21", 21, 1}})[0];

    // The rows as stored, summed in their order; the count of them.
    auto fullRead = [&](int64_t& count) {
        DocRowSDAO::VatSumsOfRows sums;
        count = 0;
        for (const SqlRow& r : must(SqliteService::trySelectSqlSync(
                 "SELECT [vatCode], [vatPc], [amount], [amountVatIncluded], [rowOrder] FROM [DocRow] "
                 "WHERE [doc_id] = ? AND [deleted] = 0 ORDER BY [rowOrder], [id]",
                 {doc.id}))) {
            sums.add(r.text("vatCode"), r.real("vatPc"), r.real("amount"), r.real("amountVatIncluded"),
                     r.real("rowOrder"));
            ++count;
        }
        return sums.take();
    };
    // Whatever is kept of the rows is dropped at a rollback: the next read goes to every row.
    auto dropKept = [] { EXPECT_EQ(UnitOfWork::run([] { return std::string("dropped"); }), "dropped"); };
    auto expectAsAFullRead = [&](const char* what) {
        SCOPED_TRACE(what);
        const DocRowSDAO::RowTotals kept = must(DocRowLDAO::getRowTotalsOfDoc(doc));
        const int64_t keptCount = must(DocRowLDAO::countSync(doc));
        // Each save from the head as stored: a copy read before the other save is refused.
        Doc keptSave = must(DocLDAO::getSync(doc.id)).value();
        ASSERT_EQ(DocLDAO::save(keptSave), "");
        dropKept();
        Doc fullSave = must(DocLDAO::getSync(doc.id)).value();
        ASSERT_EQ(DocLDAO::save(fullSave), "");
        EXPECT_EQ(keptSave.totalVatCodes, fullSave.totalVatCodes);
        EXPECT_EQ(keptSave.totalBaseAmounts, fullSave.totalBaseAmounts);
        EXPECT_EQ(keptSave.totalVatAmounts, fullSave.totalVatAmounts);
        EXPECT_EQ(keptSave.amountToPay, fullSave.amountToPay);
        doc = fullSave;
        if (!SessionService::isSqlite()) return;
        int64_t count = 0;
        const std::vector<DocRowSDAO::VatSum> full = fullRead(count);
        EXPECT_EQ(keptCount, count);
        if (!kept.inPlace) return;
        ASSERT_EQ(kept.vatSums.size(), full.size());
        for (size_t i = 0; i < full.size(); ++i) {
            EXPECT_EQ(kept.vatSums[i].vatCode, full[i].vatCode) << i;
            EXPECT_EQ(kept.vatSums[i].vatPc, full[i].vatPc) << i;
            EXPECT_EQ(kept.vatSums[i].amount, full[i].amount) << i;
            EXPECT_EQ(kept.vatSums[i].amountVatIncluded, full[i].amountVatIncluded) << i;
        }
    };
    auto rewrite = [&](int64_t id, const std::function<void(DocRow&)>& change) {
        DocRow row = storedTotalsRow(id);
        change(row);
        EXPECT_EQ(DocRowLDAO::justSaveSync(row), "");
    };
    expectAsAFullRead("as stored");
    expectAsAFullRead("read twice");

    DocRow added = must(DocRowLDAO::newWithDoc(doc));
    EXPECT_EQ(added.rowOrder, 1001);
    added.vatCode = "12";
    added.vatPc = 12;
    added.amount = 3.33;
    added.amountVatIncluded = 3.73;
    added.date = doc.date;
    added.journalType = "CI";
    added.thirdPartyId = doc.thirdPartyId;
    ASSERT_EQ(DocRowLDAO::justSaveSync(added), "");
    ids.push_back(added.id);
    expectAsAFullRead("a row added last, of a new code");

    rewrite(otherRow, [](DocRow& r) { r.amount = 7; });
    expectAsAFullRead("a row of another document changed");
    rewrite(ids[500], [](DocRow& r) { r.amount += 0.07; r.amountVatIncluded += 0.08; });
    expectAsAFullRead("a row changed in its place");
    rewrite(ids[0], [](DocRow& r) { r.vatCode = "12"; r.vatPc = 12; });
    expectAsAFullRead("the first row of a code moved to another code");
    rewrite(ids.back(), [](DocRow& r) { r.deleted = true; });
    ids.pop_back();
    expectAsAFullRead("the last row deleted");
    rewrite(ids[10], [&](DocRow& r) { r.thirdPartyId = "ELSE"; });
    expectAsAFullRead("a row no longer following the head");
    rewrite(ids[20], [](DocRow& r) { r.amount = 99.99; });
    DocRow behind = storedTotalsRow(ids[30]);
    behind.amount = 55.55;
    ASSERT_EQ(storeRowAsIs(behind), "");
    expectAsAFullRead("a row written past the data access");
    if (SessionService::isSqlite()) {
        ASSERT_EQ(SqliteService::tryExecuteSqlSync("DELETE FROM [DocRow] WHERE [id] = ?", {ids.back()}), "");
        ids.pop_back();
        expectAsAFullRead("the last row deleted by a statement");
    }
    std::vector<DocRow> many;
    for (size_t i = 300; i < 340; ++i) {
        many.push_back(storedTotalsRow(ids[i]));
        many.back().amount += 0.5;
    }
    ASSERT_EQ(DocRowLDAO::justSaveAllSync(many), "");
    expectAsAFullRead("forty rows changed at once");
    // A row written in a unit of work that fails: nothing of it stays, nor in the totals.
    const std::string failed = UnitOfWork::run([&]() -> std::string {
        DocRow row = storedTotalsRow(ids[40]);
        row.amount = 1234.56;
        if (std::string e = DocRowLDAO::justSaveSync(row); !e.empty()) return e;
        EXPECT_EQ(must(DocRowLDAO::getRowTotalsOfDoc(doc)).vatSums.size(), 4u);
        return "refused";
    });
    EXPECT_EQ(failed, "refused");
    EXPECT_EQ(storedTotalsRow(ids[40]).amount, shapes[40].amount);
    expectAsAFullRead("a row written and rolled back");
    rewrite(ids.back(), [&](DocRow& r) { r.doc_id = other.id; });
    expectAsAFullRead("the last row moved to another document");
    rewrite(ids[100], [](DocRow& r) { r.deleted = true; });
    expectAsAFullRead("a row in the middle deleted");
    rewrite(ids[200], [](DocRow& r) { r.rowOrder = 5000; });
    expectAsAFullRead("a row taken out of its place");

    // Counted before any sum: the count follows the rows deleted and added.
    dropKept();
    const int64_t counted = must(DocRowLDAO::countSync(doc));
    rewrite(ids[600], [](DocRow& r) { r.deleted = true; });
    EXPECT_EQ(must(DocRowLDAO::countSync(doc)), counted - 1);
    totalsRows(doc, {{"21", 21, 1, false, counted}, {"6", 6, 1, true, counted + 1}});
    EXPECT_EQ(must(DocRowLDAO::countSync(doc)), counted);
    expectAsAFullRead("rows deleted and added after a count");
}

// A scan on a ticket of a customer stores the row with the head's third party at once: the save
// of the head then finds every row in line and writes none again.
TEST_F(DocTotalsTest, ARowSavedWithItsHeadIsStoredInLineWithIt) {
    totalsJournal("TS");
    Doc doc = test::storeDoc("TS", "CI", "CUST");
    for (int i = 0; i < 3; ++i) {
        DocRow row = must(DocRowLDAO::newWithDoc(doc));
        row.name = "Row " + std::to_string(i);
        row.qty = 1;
        row.unitPrice = 2.5 + i;
        row.vatCode = "21";
        row.vatPc = 21;
        const size_t before = totalsCountOf(logText(), "DocRowLDAO.justSaveSync(");
        ASSERT_EQ(DocRowLDAO::saveDocAndRow(doc, row, nullptr), "");
        EXPECT_EQ(totalsCountOf(logText(), "DocRowLDAO.justSaveSync("), before + 1);
        EXPECT_EQ(row.thirdPartyId, "CUST");
        EXPECT_EQ(storedTotalsRow(row.id).thirdPartyId, "CUST");
    }
    EXPECT_EQ(doc.totalBaseAmounts, (std::vector<double>{10.50}));
    EXPECT_EQ(doc.amountToPay, 12.71);
}

}  // namespace
}  // namespace neska
