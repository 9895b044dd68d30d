// The same work through the data access (the ...LDAO entry points) on both engines in one run:
// SQLite (argument 0) and the object database (argument 1), on one company folder that holds
// both. A setting read among 10,000 lookup codes; lookups by key, server id and sysUId among
// 1,000,000 lookup codes; a page of 50 of the codes' filter list at offsets 0 and 50,000; the
// discount of a row among 1,000 rules and the first page of the order proposal over 100,000
// lines. Later issues add their tables' rows. Run by hand:
//   build-<name>/bench/engines_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/folder_hooks.h"
#include "base/services/session_service.h"
#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "logic/services/count.h"
#include "logic/services/settings/settings.h"
#include "logic/services/use.h"
#include "model/om_api/discount.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "model/om_client/item_order.h"
#include "store/dao_client/discount_ldao.h"
#include "store/dao_client/item_order_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "model/om_api/lookup_code.h"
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

// --- Discounts and order-to-supplier lines ---
// 1,000 discounts on one criterion (the family): 999 on families no item has and a last one for
// every row, so that each priced row is judged against all of them, in a sale journal; 100,000
// lines of the order-to-supplier proposal, one in two to order, one in ten with the analytics
// code "A7" (the others "A70"). Both engines hold the same records.

const int kDiscountRules = bench::sized(1'000, 50);
const int kOrderLines = bench::sized(100'000, 2'000);

void prepareDiscountsAndLines() {
    static bool done = false;
    if (done) return;
    done = true;
    prepare();
    for (const bool sqlite : {true, false}) {
        SessionService::setSqlite(sqlite);
        bench::check(Use::saveSync("DISCOUNT_CRIT", true), "option DISCOUNT_CRIT");
        bench::check(Count::saveSync("CRIT_DISC", 1), "criteria count");
        bench::check(Settings::save("DISCOUNT_FIELD_1", "art.family"), "criterion 1");
        Journal journal;
        journal.journalId = "VF";
        journal.type = "CI";
        journal.isVatIncluded = true;
        journal.sysUId = "uid-journal-VF";
        bench::check(JournalLDAO::justSaveSync(journal), "journal");
        std::vector<Discount> discounts;
        for (int i = 0; i < kDiscountRules; ++i) {
            Discount d;
            d.discountId = bench::code("DI", i, 6);
            d.sysUId = "uid-" + d.discountId;
            const bool last = i == kDiscountRules - 1;
            d.type = last ? 0 : i % 3;
            d.evaluationOrder = i + 1;
            d.fieldValues = {last ? "" : bench::code("NOFAM", i, 6)};
            d.fieldValueMaxs = {""};
            d.discountPc = 5;
            d.dateFrom = DateTime::local(2020, 1, 1);
            d.dateTo = DateTime::local(2099, 12, 31);
            discounts.push_back(std::move(d));
        }
        bench::check(DiscountLDAO::justSaveAllSync(discounts), "discounts");
        for (int at = 0; at < kOrderLines; at += kPage) {
            std::vector<ItemOrder> lines;
            for (int i = at; i < at + kPage && i < kOrderLines; ++i) {
                ItemOrder l(i + 1, bench::code("IT", i, 6), "", "W1");
                l.isRowToOrder = true;
                l.toOrderQty = i % 2 ? 0 : 3;
                l.familyCode = bench::code("FAM", i % 50, 3);
                l.supplierThirdPartyId = bench::code("SUP", i % 100, 3);
                l.analyticsIds = {i % 10 ? "A70" : "A7", "B1"};
                l.stockMin = 5;
                lines.push_back(std::move(l));
            }
            bench::check(ItemOrderLDAO::saveListSync(lines, std::nullopt), "order lines");
        }
    }
}

// The discount of one row among the 1,000 rules (the row's item in memory, its journal read).
void BM_DiscountOfARow(benchmark::State& state) {
    prepareDiscountsAndLines();
    useEngine(state);
    DiscountLDAO::clearCache();
    Doc doc;
    doc.journalId = "VF";
    doc.date = DateTime::local(2024, 6, 1, 10);
    Item item;
    item.itemId = "IT000001";
    item.familyCode = "FAM001";
    for (auto _ : state) {
        const Result<DiscountPrice> price = DiscountLDAO::getDiscountPrice(doc, DocRow{}, &item);
        if (!price.ok() || price->discountPc != 5) state.SkipWithError("the last rule did not apply");
        benchmark::DoNotOptimize(price);
    }
    state.SetLabel(state.range(0) == 0 ? "sqlite" : "objectdb");
}
BENCHMARK(BM_DiscountOfARow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

// The first page of 20 of the order proposal: the lines to order, and those of one analytics code.
void orderPage(benchmark::State& state, const ItemOrderQuery& query) {
    prepareDiscountsAndLines();
    useEngine(state);
    for (auto _ : state) {
        const Result<std::vector<ItemOrder>> page = ItemOrderLDAO::getListOrderToSupplier(query);
        if (!page.ok() || page->size() != 20) state.SkipWithError("the page is not full");
        benchmark::DoNotOptimize(page);
    }
    state.SetLabel(state.range(0) == 0 ? "sqlite" : "objectdb");
}
void BM_OrderProposalFirstPage(benchmark::State& state) { orderPage(state, {.onlyToOrder = true, .count = 20}); }
void BM_OrderProposalAnalyticsPage(benchmark::State& state) {
    orderPage(state, {.analyticsIds = {"A7"}, .onlyToOrder = true, .count = 20});
}
BENCHMARK(BM_OrderProposalFirstPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_OrderProposalAnalyticsPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);

}  // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] {
        SessionService::setSqlite(true);
        SyncAndStoreService::close();
    });
}
