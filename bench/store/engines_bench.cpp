// The same work through the data access (the ...LDAO entry points) on both engines in one run:
// SQLite (argument 0) and the object database (argument 1), on one company folder that holds
// both. A setting read among 10,000 lookup codes; lookups by key, server id and sysUId among
// 1,000,000 lookup codes; a page of 50 of the codes' filter list at offsets 0 and 50,000; an
// administration-log line logged again among 10,000 entries of the day. Later issues add their
// tables' rows. Run by hand:
//   build-<name>/bench/engines_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/services/folder_hooks.h"
#include "base/services/session_service.h"
#include "base/tools/dyn_value.h"
#include "model/om_api/lookup_code.h"
#include "base/tools/date_time.h"
#include "model/om_api/admin_log.h"
#include "store/dao_client/admin_log_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/services/store/sync_and_store_service.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

constexpr const char* kFolder = "benchengines";
const int kSettings = bench::sized(10'000, 200);
const int kCodes = bench::sized(1'000'000, 2'000);
const int kDeepOffset = bench::sized(50'000, 1'000);
constexpr int64_t kCodesTable = 5;
constexpr int kPage = 500;

LookupCode codeOf(int64_t table, int i) {
    LookupCode c;
    c.lookupTableId = table;
    c.code = table == 1 ? bench::code("no_cache_bench_", i, 6) : bench::code("C", i, 7);
    c.lookupCodeId = bench::code("LC", static_cast<int>(table) * 10'000'000 + i, 9);
    c.valueAlphas = {c.code, table == 1 ? std::to_string(i) + ".0000000" : "Code " + std::to_string(i), ""};
    c.valueNumerics = {static_cast<double>(i)};
    c.externalIntId = table * 10'000'000 + i + 1;
    c.sysUId = "uid-" + c.lookupCodeId;
    return c;
}

// The engine of the benchmark's argument.
void useEngine(const benchmark::State& state) { SessionService::setSqlite(state.range(0) == 0); }

// The folder open on both engines, once.
void openOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    bench::openFolder(kFolder);
    SyncAndStoreService::open(kFolder);
}

// Both engines filled once with the same codes, page by page.
void prepare() {
    static bool done = false;
    if (done) return;
    done = true;
    openOnce();
    for (const bool sqlite : {true, false}) {
        SessionService::setSqlite(sqlite);
        // The folder's counts of the codes' value columns, stored as a folder keeps them: a count
        // that is not stored is asked of the store again at each read of a code (Count).
        for (const char* count : {"COUNT_CODE_ALPHA", "COUNT_CODE_NUM", "COUNT_CODE_LOG"})
            bench::check(FolderHooks::saveSettingIsolate(count, DynValue(int64_t{count[11] == 'A' ? 6 : 5})), count);
        for (const auto& [table, count] : {std::pair<int64_t, int>{1, kSettings}, std::pair<int64_t, int>{kCodesTable, kCodes}}) {
            for (int at = 0; at < count; at += kPage) {
                std::vector<LookupCode> page;
                for (int i = at; i < at + kPage && i < count; ++i) page.push_back(codeOf(table, i));
                bench::check(LookupCodeLDAO::justSaveAllSync(page), "lookup codes");
            }
        }
    }
}

int64_t pick(int64_t n, int count) { return (n * 7919) % count; }

void BM_SettingRead(benchmark::State& state) {
    prepare();
    useEngine(state);
    int64_t n = 0;
    for (auto _ : state) {
        const std::string key = bench::code("no_cache_bench_", static_cast<int>(pick(n++, kSettings)), 6);
        const Result<DynValue> v = FolderHooks::readSettingIsolate(key, DynValue(int64_t{0}));
        if (!v.ok()) state.SkipWithError(v.error().c_str());
        benchmark::DoNotOptimize(v);
    }
    state.SetLabel(state.range(0) == 0 ? "sqlite" : "objectdb");
}
BENCHMARK(BM_SettingRead)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

void BM_LookupByKey(benchmark::State& state) {
    prepare();
    useEngine(state);
    int64_t n = 0;
    for (auto _ : state) {
        const std::string code = bench::code("C", static_cast<int>(pick(n++, kCodes)), 7);
        const Result<std::optional<LookupCode>> c = LookupCodeLDAO::getByTableIdCodeSyncStatic(kCodesTable, code);
        if (!c.ok() || !c.value()) state.SkipWithError("a code was not found");
        benchmark::DoNotOptimize(c);
    }
    state.SetLabel(state.range(0) == 0 ? "sqlite" : "objectdb");
}
BENCHMARK(BM_LookupByKey)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

void BM_LookupByServerId(benchmark::State& state) {
    prepare();
    useEngine(state);
    int64_t n = 0;
    for (auto _ : state) {
        const int64_t id = kCodesTable * 10'000'000 + pick(n++, kCodes) + 1;
        const Result<std::optional<LookupCode>> c = LookupCodeLDAO::getByExternalId(id);
        if (!c.ok() || !c.value()) state.SkipWithError("a code was not found");
        benchmark::DoNotOptimize(c);
    }
    state.SetLabel(state.range(0) == 0 ? "sqlite" : "objectdb");
}
BENCHMARK(BM_LookupByServerId)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

void BM_LookupBySysUId(benchmark::State& state) {
    prepare();
    useEngine(state);
    int64_t n = 0;
    for (auto _ : state) {
        const int i = static_cast<int>(pick(n++, kCodes));
        const std::string uid = "uid-" + bench::code("LC", static_cast<int>(kCodesTable) * 10'000'000 + i, 9);
        const Result<std::optional<LookupCode>> c = LookupCodeLDAO::getBySysUIdSync(uid);
        if (!c.ok() || !c.value()) state.SkipWithError("a code was not found");
        benchmark::DoNotOptimize(c);
    }
    state.SetLabel(state.range(0) == 0 ? "sqlite" : "objectdb");
}
BENCHMARK(BM_LookupBySysUId)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

// A page of the filter list in the codes' fixed order (table, then code).
void listPage(benchmark::State& state, int64_t offset) {
    prepare();
    useEngine(state);
    for (auto _ : state) {
        const Result<std::vector<LookupCode>> page =
            LookupCodeLDAO::getListFilter({{"lookupTableId", kCodesTable}}, 50, offset);
        if (!page.ok() || page->size() != 50) state.SkipWithError("the page is not full");
        benchmark::DoNotOptimize(page);
    }
    state.SetLabel(state.range(0) == 0 ? "sqlite" : "objectdb");
}
void BM_ListFirstPage(benchmark::State& state) { listPage(state, 0); }
void BM_ListPageAt50000(benchmark::State& state) { listPage(state, kDeepOffset); }
BENCHMARK(BM_ListFirstPage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_ListPageAt50000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);

// --- The administration log: an entry with its repeat count ---

const int kLogEntries = bench::sized(10'000, 200);
constexpr int kLogRepeated = 100;

AdminLog logEntry(const std::string& message) {
    AdminLog a;
    a.level = 5;
    a.message = message;
    a.source = "C";
    a.count = 1;
    a.created = DateTime::now();
    a.modified = a.created;
    return a;
}

// Both engines' logs hold kLogEntries entries of today, kLogRepeated of them the messages that
// come again.
void prepareLog() {
    openOnce();
    static bool done = false;
    if (done) return;
    done = true;
    for (const bool sqlite : {true, false}) {
        SessionService::setSqlite(sqlite);
        AdminLogLDAO::clearCache();
        for (int i = 0; i < kLogEntries; ++i)
            bench::check(AdminLogLDAO::saveOrUpdateCountSync(logEntry("ERR:event " + std::to_string(i))), "log entry");
    }
}

// A line logged again: its entry found among the day's entries and its count raised, in one write
// transaction (the path of every log line that reaches the administration log).
void BM_AdminLogRepeatCount(benchmark::State& state) {
    prepareLog();
    useEngine(state);
    AdminLogLDAO::clearCache();
    int64_t n = 0;
    for (auto _ : state) {
        const std::string message = "ERR:event " + std::to_string(pick(n++, kLogRepeated) * (kLogEntries / kLogRepeated));
        const std::string e = AdminLogLDAO::saveOrUpdateCountSync(logEntry(message));
        if (!e.empty()) state.SkipWithError(e.c_str());
    }
    state.SetLabel(state.range(0) == 0 ? "sqlite" : "objectdb");
}
BENCHMARK(BM_AdminLogRepeatCount)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

}  // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] {
        SessionService::setSqlite(true);
        SyncAndStoreService::close();
    });
}
