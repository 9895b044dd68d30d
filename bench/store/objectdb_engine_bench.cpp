// The object-database engine: document rows (57 properties) put in pages of 500 into the object
// database and, for comparison, into the SQLite store; then, among them, a lookup by index, a
// whole decode, one property, and a walk of 1,000 keys of an index range. Run by hand:
//   build-<name>/bench/objectdb_engine_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/services/file_tools.h"
#include "model/om_api/doc_row.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/collection_descriptor.h"
#include "store/objectdb_dao/object_db.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

const int kRecords = bench::sized(1'000'000, 2'000);
constexpr int kPage = 500;
constexpr const char* kFolder = "benchobjectdb";

DocRow row(int i) {
    DocRow r;
    r.docRowId = bench::code("ROW", i, 8);
    r.doc_id = i / 20 + 1;
    r.journalId = "SAL";
    r.number = i / 20 + 1;
    r.rowOrder = i % 20;
    r.thirdPartyId = bench::code("C", i % 5000, 5);
    r.date = DateTime::local(2025, 1 + i % 12, 1 + i % 28, 10, 0);
    r.journalType = "CD";
    r.itemId = bench::code("IT", i % 10000, 6);
    r.name = "Item " + r.itemId + " in blue";
    r.unitPrice = 9.95 + i % 100;
    r.unitPrices = {r.unitPrice};
    r.vatCode = "21";
    r.vatPc = 21;
    r.qty = 1 + i % 7;
    r.qtys = {r.qty};
    r.amount = r.qty * r.unitPrice;
    r.amountVatIncluded = r.amount * 1.21;
    r.analyticsIds = {"A1", "B2"};
    r.warehouseCode = "W1";
    r.externalIntId = i + 1;
    r.sysUId = "uid-" + r.docRowId;
    r.sysCreationDateTime = DateTime::now();
    return r;
}

std::shared_ptr<ObjectDb>& db() {
    static std::shared_ptr<ObjectDb> d;
    return d;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Puts every record, page by page, each page one transaction.
void BM_PutObjectDb(benchmark::State& state) {
    for (auto _ : state) {
        db() = ObjectDb::open(FileTools::getDbDir(kFolder), kFolder, companyCollections());
        db()->clear("DocRow");
        const auto start = std::chrono::steady_clock::now();
        for (int at = 0; at < kRecords; at += kPage) {
            std::vector<DocRow> page;
            for (int i = at; i < at + kPage && i < kRecords; ++i) page.push_back(row(i));
            db()->putAll(page);
        }
        state.counters["records_per_s"] = kRecords / secondsSince(start);
    }
}
BENCHMARK(BM_PutObjectDb)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PutSqlite(benchmark::State& state) {
    for (auto _ : state) {
        bench::openFolder(kFolder);
        DocRowSDAO store;
        const auto start = std::chrono::steady_clock::now();
        for (int at = 0; at < kRecords; at += kPage) {
            std::vector<DocRow> page;
            for (int i = at; i < at + kPage && i < kRecords; ++i) page.push_back(row(i));
            bench::check(store.justSaveAllSync(page), "rows");
        }
        state.counters["records_per_s"] = kRecords / secondsSince(start);
    }
}
BENCHMARK(BM_PutSqlite)->Unit(benchmark::kMillisecond)->Iterations(1);

// The reading benchmarks run on what BM_PutObjectDb stored.
bool ready(benchmark::State& state) {
    if (db()) return true;
    state.SkipWithError("BM_PutObjectDb runs first");
    return false;
}

int64_t randomId(std::mt19937& rng) { return 1 + static_cast<int64_t>(rng() % static_cast<unsigned>(kRecords)); }

void BM_LookupByIndex(benchmark::State& state) {
    if (!ready(state)) return;
    std::mt19937 rng(1);
    for (auto _ : state) {
        const int64_t key = randomId(rng);
        auto q = ObjectDbQuery::walk(IndexRange::equalTo("externalIntId", {DynValue(key)}));
        q.limit = 1;
        auto found = db()->find<DocRow>(q);
        if (found.size() != 1) state.SkipWithError("lookup missed");
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_LookupByIndex);

void BM_LookupBySysUId(benchmark::State& state) {
    if (!ready(state)) return;
    std::mt19937 rng(2);
    for (auto _ : state) {
        const int64_t i = randomId(rng) - 1;
        auto q = ObjectDbQuery::walk(IndexRange::equalTo("sysUId", {DynValue("uid-" + bench::code("ROW", static_cast<int>(i), 8))}));
        auto found = db()->ids("DocRow", q);
        if (found.size() != 1) state.SkipWithError("lookup missed");
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_LookupBySysUId);

void BM_DecodeWhole(benchmark::State& state) {
    if (!ready(state)) return;
    std::mt19937 rng(3);
    for (auto _ : state) {
        auto r = db()->get<DocRow>(randomId(rng));
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_DecodeWhole);

void BM_DecodeOneProperty(benchmark::State& state) {
    if (!ready(state)) return;
    std::mt19937 rng(4);
    const auto& d = **std::find_if(companyCollections().begin(), companyCollections().end(),
                                   [](const auto& c) { return c->name == "DocRow"; });
    const int number = d.number("amount");
    for (auto _ : state) benchmark::DoNotOptimize(db()->property("DocRow", randomId(rng), number));
}
BENCHMARK(BM_DecodeOneProperty);

void BM_IndexRange1000(benchmark::State& state) {
    if (!ready(state)) return;
    std::mt19937 rng(5);
    for (auto _ : state) {
        const int64_t from = 1 + static_cast<int64_t>(rng() % static_cast<unsigned>(std::max(1, kRecords - 1000)));
        auto q = ObjectDbQuery::walk(
            IndexRange::equalTo("externalIntId").lower(DynValue(from)).upper(DynValue(from + 999)));
        auto ids = db()->ids("DocRow", q);
        if (ids.size() != 1000u && kRecords >= 1000) state.SkipWithError("range missed");
        benchmark::DoNotOptimize(ids);
    }
}
BENCHMARK(BM_IndexRange1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] { db().reset(); });
}
