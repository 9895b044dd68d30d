// The object-database engine: document rows (57 properties) put in pages of 500 into the object
// database and, for comparison, into the SQLite store; then, among them, a lookup by index, a
// whole decode, one property, and a walk of 1,000 keys of an index range; the page check of an
// opening over the whole file; then the record codec alone on stored bytes (no fetch), with and
// without the checksum check. Run by hand:
//   build-<name>/bench/objectdb_engine_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/services/file_tools.h"
#include "model/om_api/doc_row.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/collection_descriptor.h"
#include "store/objectdb_dao/object_db.h"
#include "store/objectdb_dao/page_check.h"
#include "store/objectdb_dao/record_codec.h"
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

// The first id of the last run of puts: each run takes new ids, so that repetitions read what
// the last one stored.
int64_t& firstId() {
    static int64_t id = 1;
    return id;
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
            if (at == 0) firstId() = page.front().id;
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

int64_t randomId(std::mt19937& rng) { return firstId() + static_cast<int64_t>(rng() % static_cast<unsigned>(kRecords)); }
// An externalIntId among the stored records (1 to kRecords).
int64_t randomKey(std::mt19937& rng) { return 1 + static_cast<int64_t>(rng() % static_cast<unsigned>(kRecords)); }

void BM_LookupByIndex(benchmark::State& state) {
    if (!ready(state)) return;
    std::mt19937 rng(1);
    for (auto _ : state) {
        const int64_t key = randomKey(rng);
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
        const int64_t i = randomKey(rng) - 1;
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
        if (!r) state.SkipWithError("read missed");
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

// The check of every page that each opening of a file makes before the library reads it, over the
// file that BM_PutObjectDb wrote (in the page cache): its cost per GiB of file.
void BM_PageCheckAtOpen(benchmark::State& state) {
    if (!ready(state)) return;
    const std::string file = db()->file().string();
    const double bytes = static_cast<double>(std::filesystem::file_size(file));
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        bool metaMissing = false;
        const std::string bad = checkDatabasePagesOfFile(file, std::nullopt, metaMissing);
        if (!bad.empty()) state.SkipWithError(bad.c_str());
    }
    const double seconds = secondsSince(start) / static_cast<double>(state.iterations());
    state.counters["file_MiB"] = bytes / (1 << 20);
    state.counters["s_per_GiB"] = seconds / (bytes / (1 << 30));
}
BENCHMARK(BM_PageCheckAtOpen)->Unit(benchmark::kMillisecond);

// --- The codec alone ---

// The stored bytes of records picked at random, and the layout a new file gives them.
struct StoredSample {
    const CollectionDescriptor* d = nullptr;
    StoredLayout layout;
    std::vector<std::string> bytes;
    std::vector<CheckedRecord> checked;  // over `bytes`, checked once
    int amount = 0;
};

const StoredSample& sample() {
    static StoredSample s = [] {
        StoredSample out;
        out.d = std::find_if(companyCollections().begin(), companyCollections().end(),
                             [](const auto& c) { return c->name == "DocRow"; })
                    ->get();
        bool changed = false;
        out.layout = StoredLayout::merge(*out.d, "", changed);
        out.amount = out.d->number("amount");
        std::mt19937 rng(6);
        for (int i = 0; i < 4096; ++i) out.bytes.push_back(db()->rawForTest("DocRow", randomId(rng)));
        for (const std::string& b : out.bytes) out.checked.emplace_back(b);
        return out;
    }();
    return s;
}

// The sample must read as the engine reads it, or the rows below time something else.
bool sampleReady(benchmark::State& state) {
    if (!ready(state)) return false;
    const StoredSample& s = sample();
    DocRow r;
    RecordCodec::decode(s.bytes[0], *s.d, s.layout, r);
    if (RecordCodec::decodeProperty(s.bytes[0], *s.d, s.layout, static_cast<size_t>(s.amount)) != FieldValue(r.amount) ||
        r.docRowId.rfind("ROW", 0) != 0) {
        state.SkipWithError("the sample does not decode as stored");
        return false;
    }
    state.counters["properties"] = static_cast<double>(s.d->properties.size());
    state.counters["bytes"] = static_cast<double>(s.bytes[0].size());
    return true;
}

void BM_CodecChecksumOnly(benchmark::State& state) {
    if (!sampleReady(state)) return;
    const StoredSample& s = sample();
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(RecordCodec::check(s.bytes[i++ & 4095]));
}
BENCHMARK(BM_CodecChecksumOnly);

// Into a fresh record, as the engine decodes.
void BM_CodecDecodeWhole(benchmark::State& state) {
    if (!sampleReady(state)) return;
    const StoredSample& s = sample();
    size_t i = 0;
    for (auto _ : state) {
        DocRow r;
        RecordCodec::decode(s.bytes[i++ & 4095], *s.d, s.layout, r);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_CodecDecodeWhole);

void BM_CodecDecodeWholeChecked(benchmark::State& state) {
    if (!sampleReady(state)) return;
    const StoredSample& s = sample();
    size_t i = 0;
    for (auto _ : state) {
        DocRow r;
        s.checked[i++ & 4095].decode(*s.d, s.layout, r);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_CodecDecodeWholeChecked);

void BM_CodecOneProperty(benchmark::State& state) {
    if (!sampleReady(state)) return;
    const StoredSample& s = sample();
    const auto n = static_cast<size_t>(s.amount);
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(RecordCodec::decodeProperty(s.bytes[i++ & 4095], *s.d, s.layout, n));
}
BENCHMARK(BM_CodecOneProperty);

void BM_CodecOnePropertyChecked(benchmark::State& state) {
    if (!sampleReady(state)) return;
    const StoredSample& s = sample();
    const auto n = static_cast<size_t>(s.amount);
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(s.checked[i++ & 4095].property(*s.d, s.layout, n));
}
BENCHMARK(BM_CodecOnePropertyChecked);

}  // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] { db().reset(); });
}
