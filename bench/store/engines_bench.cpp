// The same work through the data access (the ...LDAO entry points) on both engines in one run:
// SQLite (argument 0) and the object database (argument 1), on one company folder that holds
// both. A setting read among 10,000 lookup codes; lookups by key, server id and sysUId among
// 1,000,000 lookup codes; a page of 50 of the codes' filter list at offsets 0 and 50,000; a custom
// field by its two server names among 100,000, an analytic code's duplicate test and a page of 50
// of its level among 100,000 codes, a status by its key among 1,000. Later issues add their
// tables' rows. Run by hand:
//   build-<name>/bench/engines_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/services/folder_hooks.h"
#include "base/services/session_service.h"
#include "base/tools/dyn_value.h"
#include "model/om_api/analytics.h"
#include "model/om_api/analytics_structure.h"
#include "model/om_api/custom_field.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/status.h"
#include "store/dao_client/analytics_ldao.h"
#include "store/dao_client/analytics_structure_ldao.h"
#include "store/dao_client/custom_field_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/status_ldao.h"
#include "store/services/sqlite_service.h"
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

// Both engines filled once with the same codes, page by page.
void prepare() {
    static bool done = false;
    if (done) return;
    done = true;
    bench::openFolder(kFolder);
    SyncAndStoreService::open(kFolder);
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

// --- Custom fields, analytic codes and statuses: their key lookups on both engines ---

const int kCustomFields = bench::sized(100'000, 1'000);
const int kAnalytics = bench::sized(100'000, 1'000);
const int kStatuses = bench::sized(1'000, 100);

// Both engines filled once with the same custom fields (100 per server table), analytic codes of
// one level (each under one of 100 parents; the level a child of the previous one) and statuses.
void prepareCodeTables() {
    static bool done = false;
    if (done) return;
    done = true;
    if (!SqliteService::isOpen()) bench::openFolder(kFolder);
    if (!SyncAndStoreService::isOpen()) SyncAndStoreService::open(kFolder);
    for (const bool sqlite : {true, false}) {
        SessionService::setSqlite(sqlite);
        for (int at = 0; at < kCustomFields; at += kPage) {
            std::vector<CustomField> page;
            for (int i = at; i < at + kPage && i < kCustomFields; ++i) {
                CustomField f;
                f.apiTableId = bench::code("T", i / 100, 5);
                f.apiFieldName = bench::code("F", i % 100, 3);
                f.sysUId = "uid-" + f.apiTableId + f.apiFieldName;
                page.push_back(std::move(f));
            }
            bench::check(CustomFieldLDAO::justSaveAllSync(page), "custom fields");
        }
        AnalyticsStructure level;
        level.entity = "A";
        level.level = "2";
        level.isChildOfPreviousLevel = true;
        level.sysUId = "uid-level-2";
        bench::check(AnalyticsStructureLDAO::justSaveSync(level), "analytic level");
        for (int at = 0; at < kAnalytics; at += kPage) {
            std::vector<Analytics> page;
            for (int i = at; i < at + kPage && i < kAnalytics; ++i) {
                Analytics a;
                a.entity = "A";
                a.level = "2";
                a.analyticsId = bench::code("A", i, 6);
                a.parentId = bench::code("P", i % 100, 3);
                a.names = {"Code " + std::to_string(i)};
                a.sysUId = "uid-" + a.analyticsId;
                page.push_back(std::move(a));
            }
            bench::check(AnalyticsLDAO::justSaveAllSync(page), "analytic codes");
        }
        std::vector<Status> statuses;
        for (int i = 0; i < kStatuses; ++i) {
            Status st;
            st.entity = "D";
            st.journalType = bench::code("J", i / 10, 2);
            st.status = bench::code("S", i % 10, 2);
            st.displayOrder = i % 10;
            st.sysUId = "uid-status-" + std::to_string(i);
            statuses.push_back(std::move(st));
        }
        bench::check(StatusLDAO::justSaveAllSync(statuses), "statuses");
    }
}

void BM_CustomFieldByNames(benchmark::State& state) {
    prepareCodeTables();
    useEngine(state);
    int64_t n = 0;
    for (auto _ : state) {
        const int i = static_cast<int>(pick(n++, kCustomFields));
        const Result<std::optional<CustomField>> f = CustomFieldLDAO::getByApiTableIdApiFieldNameSync(
            bench::code("T", i / 100, 5), bench::code("F", i % 100, 3));
        if (!f.ok() || !f.value()) state.SkipWithError("a custom field was not found");
        benchmark::DoNotOptimize(f);
    }
    state.SetLabel(state.range(0) == 0 ? "sqlite" : "objectdb");
}
BENCHMARK(BM_CustomFieldByNames)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

// The duplicate test of a new code: its level read, then the same key under its parent.
void BM_AnalyticsSameKey(benchmark::State& state) {
    prepareCodeTables();
    useEngine(state);
    int64_t n = 0;
    for (auto _ : state) {
        const int i = static_cast<int>(pick(n++, kAnalytics));
        Analytics a;
        a.entity = "A";
        a.level = "2";
        a.analyticsId = bench::code("A", i, 6);
        a.parentId = bench::code("P", i % 100, 3);
        const Result<std::optional<Analytics>> same = AnalyticsLDAO::getSameKeyObject(a);
        if (!same.ok() || !same.value()) state.SkipWithError("the code was not found");
        benchmark::DoNotOptimize(same);
    }
    state.SetLabel(state.range(0) == 0 ? "sqlite" : "objectdb");
}
BENCHMARK(BM_AnalyticsSameKey)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

// A page of 50 codes of the level by code, as the code screen asks it.
void BM_AnalyticsLevelPage(benchmark::State& state) {
    prepareCodeTables();
    useEngine(state);
    for (auto _ : state) {
        const Result<std::vector<Analytics>> page = AnalyticsLDAO::getList("A", "2", {.count = 50});
        if (!page.ok() || page->size() != 50) state.SkipWithError("the page is not full");
        benchmark::DoNotOptimize(page);
    }
    state.SetLabel(state.range(0) == 0 ? "sqlite" : "objectdb");
}
BENCHMARK(BM_AnalyticsLevelPage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

void BM_StatusByKey(benchmark::State& state) {
    prepareCodeTables();
    useEngine(state);
    int64_t n = 0;
    for (auto _ : state) {
        const int i = static_cast<int>(pick(n++, kStatuses));
        const Result<std::optional<Status>> st = StatusLDAO::getByEntityJournalTypeStatusSync(
            "D", bench::code("J", i / 10, 2), bench::code("S", i % 10, 2));
        if (!st.ok() || !st.value()) state.SkipWithError("a status was not found");
        benchmark::DoNotOptimize(st);
    }
    state.SetLabel(state.range(0) == 0 ? "sqlite" : "objectdb");
}
BENCHMARK(BM_StatusByKey)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

}  // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] {
        SessionService::setSqlite(true);
        SyncAndStoreService::close();
    });
}
