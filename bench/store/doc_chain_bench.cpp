// The documents linked to an order, to a delivery, and whether an order has any, on a folder of
// 100,000 heads with 10 rows each (1,000,000 rows): half orders, each followed by its delivery,
// whose rows point to the order's rows. Run by hand:
//   build-<name>/bench/doc_chain_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/doc.h"
#include "store/dao_client/doc_ldao.h"
#include "store/services/sqlite_service.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

const int kHeads = bench::sized(100'000, 1'000);
constexpr int kRowsPerHead = 10;
const int64_t kOrderId = kHeads / 2 + 1;  // odd ids are orders, the next id is its delivery
constexpr const char* kFolder = "benchdocchain";

constexpr const char* kHeadsSql = R"(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)
INSERT INTO [Doc] ([id], [docId], [journalId], [journalType], [number], [date], [thirdPartyId], [isClosed],
                   [deleted], [posOperation], [journalId2], [number2], [isEditing], [isNew], [amountToPay],
                   [isSelected], [sysUId], [isToSynchronize])
SELECT i, 'DOC' || i, CASE WHEN i % 2 = 1 THEN 'ORD' ELSE 'DLV' END, CASE WHEN i % 2 = 1 THEN 'CO' ELSE 'CD' END,
       i, 1640995200000 + i * 900000, 'C' || (i % 2000), 1, 0, '', '', 0, 0, 0, 100.0, 0, 'uid-doc-' || i, 0
FROM n)";

// Row j + 1 belongs to head j / 10 + 1; a delivery's row points to the same row of the order before it.
constexpr const char* kRowsSql = R"(
WITH RECURSIVE n(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM n WHERE j < ? - 1)
INSERT INTO [DocRow] ([id], [docRowId], [doc_id], [journalId], [journalType], [number], [rowOrder], [itemId], [qty],
                      [dlv], [docRowId2], [status], [deleted], [sysUId], [isToSynchronize])
SELECT j + 1, 'ROW' || (j + 1), j / ? + 1,
       CASE WHEN (j / ? + 1) % 2 = 1 THEN 'ORD' ELSE 'DLV' END, CASE WHEN (j / ? + 1) % 2 = 1 THEN 'CO' ELSE 'CD' END,
       j / ? + 1, j % ? + 1, 'IT' || (j % 1000), 1,
       CASE WHEN (j / ? + 1) % 2 = 1 THEN 1 ELSE 0 END,
       CASE WHEN (j / ? + 1) % 2 = 1 THEN '' ELSE 'ROW' || (j + 1 - ?) END,
       CASE WHEN (j / ? + 1) % 2 = 1 THEN 'V' ELSE '' END, 0, 'uid-row-' || (j + 1), 0
FROM n)";

void prepare() {
    bench::openFolder(kFolder);
    static bool filled = false;
    if (filled) return;
    std::string error = SqliteService::runInTransaction([] {
        if (std::string e = SqliteService::tryExecuteSqlSync(kHeadsSql, {kHeads}); !e.empty()) return e;
        const int r = kRowsPerHead;
        return SqliteService::tryExecuteSqlSync(kRowsSql, {kHeads * r, r, r, r, r, r, r, r, r, r});
    });
    if (!error.empty()) {
        fprintf(stderr, "fixture: %s\n", error.c_str());
        std::exit(1);
    }
    bench::check(SqliteService::tryExecuteSqlSync("ANALYZE"), "ANALYZE");
    filled = true;
}

Doc storedDoc(int64_t id) {
    Result<std::optional<Doc>> doc = DocLDAO::getSync(id);
    if (!doc.ok() || !doc.value()) {
        fprintf(stderr, "fixture: document %lld missing\n", static_cast<long long>(id));
        std::exit(1);
    }
    return *doc.value();
}

void runLinked(benchmark::State& state, int64_t id, bool stopAtFirst) {
    prepare();
    const Doc doc = storedDoc(id);
    size_t found = 0;
    for (auto _ : state) {
        Result<std::vector<int64_t>> ids = DocLDAO::getLinkedDocuments(doc, stopAtFirst);
        if (!ids.ok()) {
            state.SkipWithError(ids.error().c_str());
            return;
        }
        found = ids->size();
        benchmark::DoNotOptimize(ids);
    }
    state.counters["found"] = static_cast<double>(found);
}

void BM_LinkedOfOrder(benchmark::State& state) { runLinked(state, kOrderId, false); }
void BM_AnyLinkOfOrder(benchmark::State& state) { runLinked(state, kOrderId, true); }
void BM_LinkedOfDelivery(benchmark::State& state) { runLinked(state, kOrderId + 1, false); }

}  // namespace

BENCHMARK(BM_LinkedOfOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnyLinkOfOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkedOfDelivery)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
