// Document lists on a folder of 100,000 heads with 10 rows each (1,000,000 rows): the open
// deliveries and orders of the selection screen, and the journal list's first page and a deep
// page by key (a deep page by offset beside it, for comparison). Run by hand:
//   build-<name>/bench/doc_list_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "store/dao_client/doc_list_ldao.h"
#include "store/services/sqlite_service.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

const int kHeads = bench::sized(100'000, 1'000);
constexpr int kRowsPerHead = 10;
// At 100,000 heads this is 30,000, three quarters of the way into the invoices; at 1,000 heads it
// is 300 of 400.
const int kDeepOffset = kHeads * 3 / 10;  // of the 40,000 invoices (4 heads in 10)
constexpr const char* kFolder = "benchdoclist";

// Heads by i % 10: 0-3 invoices, 4-5 deliveries, 6-7 orders, 8-9 tickets, every 15 minutes.
// Deliveries and orders are closed (deliveries invoiced) but for 1 in 250 of them.
constexpr const char* kHeadsSql = R"(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)
INSERT INTO [Doc] ([id], [docId], [journalId], [journalType], [number], [date], [thirdPartyId], [thirdPartyName],
                   [isClosed], [deleted], [posOperation], [journalId2], [number2], [isEditing], [isNew],
                   [amountToPay], [isSelected], [sysUId], [isToSynchronize])
SELECT i, 'DOC' || i,
       CASE WHEN i % 10 < 4 THEN 'INV' WHEN i % 10 < 6 THEN 'DLV' WHEN i % 10 < 8 THEN 'ORD' ELSE 'TKT' END,
       CASE WHEN i % 10 < 4 THEN 'CI' WHEN i % 10 < 6 THEN 'CD' WHEN i % 10 < 8 THEN 'CO' ELSE 'KT' END,
       i, 1640995200000 + i * 900000, 'C' || (i % 2000), 'Customer ' || (i % 2000),
       CASE WHEN i % 10 BETWEEN 4 AND 7 AND i % 500 BETWEEN 4 AND 7 THEN 0 ELSE 1 END, 0,
       CASE WHEN i % 10 >= 8 THEN 'TB' ELSE '' END,
       CASE WHEN i % 10 IN (4, 5) AND i % 500 NOT BETWEEN 4 AND 7 THEN 'INV' ELSE '' END,
       CASE WHEN i % 10 IN (4, 5) AND i % 500 NOT BETWEEN 4 AND 7 THEN i ELSE 0 END,
       0, 0, 100.0, 0, 'uid-doc-' || i, 0
FROM n)";

// The parameters are the row total, then the rows per head three times. Integer division spreads j
// over the heads: with 10 rows per head, j = 25 becomes row id 26, doc_id 25 / 10 + 1 = 3 and
// rowOrder 25 % 10 + 1 = 6. The doc_id values must match the ids 1 to kHeads that kHeadsSql
// writes.
constexpr const char* kRowsSql = R"(
WITH RECURSIVE n(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM n WHERE j < ? - 1)
INSERT INTO [DocRow] ([id], [docRowId], [doc_id], [journalId], [number], [rowOrder], [itemId], [qty], [docRowId2],
                      [deleted], [sysUId], [isToSynchronize])
SELECT j + 1, 'ROW' || (j + 1), j / ? + 1, '', j / ? + 1, j % ? + 1, 'IT' || (j % 1000), 1, '', 0,
       'uid-row-' || (j + 1), 0
FROM n)";

// The fill runs once per process: filled is static, and later calls only open the folder again.
// Heads and rows go in as one transaction and a failure ends the program, so no benchmark measures
// a half-filled folder.
void prepare() {
    bench::openFolder(kFolder);
    static bool filled = false;
    if (filled) return;
    std::string error = SqliteService::runInTransaction([] {
        if (std::string e = SqliteService::tryExecuteSqlSync(kHeadsSql, {kHeads}); !e.empty()) return e;
        return SqliteService::tryExecuteSqlSync(kRowsSql, {kHeads * kRowsPerHead, kRowsPerHead, kRowsPerHead,
                                                            kRowsPerHead});
    });
    if (!error.empty()) {
        fprintf(stderr, "fixture: %s\n", error.c_str());
        std::exit(1);
    }
    // Gathers statistics for SQLite's query planner. It has to follow the fill, since statistics
    // taken on empty tables would not describe these rows.
    bench::check(SqliteService::tryExecuteSqlSync("ANALYZE"), "ANALYZE");
    filled = true;
}

Journal invoices() {
    Journal j;
    j.journalId = "INV";
    return j;
}

// Building and freeing the documents is part of the measured time, while prepare() stays outside
// the loop. found keeps the size of the last list only, which shows whether a fast figure came
// from an empty one.
template <typename F>
void runList(benchmark::State& state, F&& read) {
    prepare();
    size_t found = 0;
    for (auto _ : state) {
        Result<std::vector<Doc>> docs = read();
        if (!docs.ok()) {
            state.SkipWithError(docs.error().c_str());
            return;
        }
        found = docs->size();
        benchmark::DoNotOptimize(docs);
    }
    state.counters["found"] = static_cast<double>(found);
}

// At 100,000 heads the fixture holds 200 open deliveries among 20,000 (i % 500 is 4 or 5) and 200
// open orders among 20,000 (6 or 7).
void BM_OpenDeliveries(benchmark::State& state) { runList(state, [] { return DocListLDAO::getOpenDeliveries(); }); }
void BM_OpenOrders(benchmark::State& state) { runList(state, [] { return DocListLDAO::getOpenOrders(); }); }
void BM_JournalFirstPage(benchmark::State& state) {
    runList(state, [] { return DocListLDAO::getDocuments(50, 0, invoices()); });
}
// The document at offset 29,999, the last one before the deep page, is read once outside the
// timing, and its key is where getDocumentsAfter starts. prepare() is called here as well because
// this read needs the filled folder before runList is reached.
void BM_JournalDeepPageByKey(benchmark::State& state) {
    prepare();
    Result<std::vector<Doc>> before = DocListLDAO::getDocuments(1, kDeepOffset - 1, invoices());
    if (!before.ok() || before->empty()) {
        state.SkipWithError("no document at the deep offset");
        return;
    }
    const DocListKey key = DocListKey::of(before->front());
    runList(state, [&] { return DocListLDAO::getDocumentsAfter(50, key, invoices()); });
}
void BM_JournalDeepPageByOffset(benchmark::State& state) {
    runList(state, [] { return DocListLDAO::getDocuments(50, kDeepOffset, invoices()); });
}
void BM_AllJournalsDeepPageByKey(benchmark::State& state) {
    prepare();
    // No journal is passed, so the offset is tripled to suit the longer list: 3 * 30,000 - 1 =
    // 89,999 of 100,000 heads.
    Result<std::vector<Doc>> before = DocListLDAO::getDocuments(1, 3 * kDeepOffset - 1);
    if (!before.ok() || before->empty()) {
        state.SkipWithError("no document at the deep offset");
        return;
    }
    const DocListKey key = DocListKey::of(before->front());
    runList(state, [&] { return DocListLDAO::getDocumentsAfter(50, key); });
}
void BM_ListIds40000(benchmark::State& state) {
    prepare();
    std::vector<int64_t> ids;
    // The odd ids up to 80,000 make 40,000 ids. They end in 1, 3, 5, 7 or 9, so all four kinds of
    // heads are among them.
    for (int64_t i = 1; i <= kHeads * 8 / 10; i += 2) ids.push_back(i);
    runList(state, [&] { return DocListLDAO::getListIds(50, ids, 100, ""); });
}

}  // namespace

BENCHMARK(BM_OpenDeliveries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenOrders)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JournalFirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JournalDeepPageByKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JournalDeepPageByOffset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllJournalsDeepPageByKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListIds40000)->Unit(benchmark::kMillisecond);


int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
