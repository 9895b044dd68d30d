// The same work through the data access (the ...LDAO entry points) on both engines in one run:
// SQLite (argument 0) and the object database (argument 1), on one company folder that holds
// both. A setting read among 10,000 lookup codes; lookups by key, server id and sysUId among
// 1,000,000 lookup codes; a page of 50 of the codes' filter list at offsets 0 and 50,000. Later
// issues add their tables' rows. Run by hand:
//   build-<name>/bench/engines_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "base/services/folder_hooks.h"
#include "base/services/session_service.h"
#include "base/tools/dyn_value.h"
#include "model/om_api/item.h"
#include "model/om_api/item_price.h"
#include "model/om_api/lookup_code.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_price_ldao.h"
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

// --- Items and prices: 100,000 items on grids of 10 sizes, 120,000 prices ---

const int kItems = bench::sized(100'000, 2'000);
const int kPrices = bench::sized(120'000, 2'400);
// One item in five is "blue" (a common text); three items near the end of the code order hold
// "zqx" (a rare one).
const char* const kItemColumns[] = {"itemId", "names", "salePrice", "finalPrice",
                                    "isToSynchronize", "synchronizeError", "isHidden", "deleted"};

std::string itemCode(int i) { return bench::code("IT", static_cast<int>(pick(i, kItems)), 7); }

Item itemOf(int i) {
    Item item;
    item.itemId = itemCode(i);
    const bool blue = i % 5 == 0;
    const bool rare = i == kItems - 3 || i == kItems - 2 || i == kItems - 1;
    item.names = {std::string("Shirt ") + (blue ? "blue " : "grey ") + (rare ? "zqx " : "") + std::to_string(i),
                  "Chemise " + std::to_string(i)};
    item.familyCode = bench::code("F", i % 50, 2);
    item.analyticsIds = {bench::code("A", i % 7, 2), bench::code("B", i % 3, 2)};
    item.sizeGridId = "G10";
    item.salePrice = 10 + i % 90;
    item.salePrices.assign(10, item.salePrice);
    item.finalPrices.assign(10, item.salePrice * 1.21);
    item.purchasePrices.assign(10, item.salePrice / 2);
    item.stockMethod = 1 + i % 4;
    item.minStockQty = i % 10;
    item.externalIntId = i + 1;
    item.sysUId = "item-uid-" + std::to_string(i);
    return item;
}

ItemPrice priceOf(int i) {
    ItemPrice p;
    p.itemPriceId = bench::code("IP", i, 7);
    p.type = 1 + i % 7;
    p.itemIdFamilyCode = p.type % 2 == 0 ? itemCode(i % kItems) : bench::code("F", i % 50, 2);
    p.thirdPartyId = i % 4 == 0 ? bench::code("C", i % 500, 4) : "";
    p.qtyFrom = i % 3;
    p.price = 5 + i % 40;
    p.prices.assign(10, p.price);
    p.externalIntId = i + 1;
    p.sysUId = "price-uid-" + std::to_string(i);
    return p;
}

void prepareItems() {
    static bool done = false;
    if (done) return;
    done = true;
    bench::openFolder(kFolder);
    SyncAndStoreService::open(kFolder);
    for (const bool sqlite : {true, false}) {
        SessionService::setSqlite(sqlite);
        for (int at = 0; at < kItems; at += kPage) {
            std::vector<Item> page;
            for (int i = at; i < at + kPage && i < kItems; ++i) page.push_back(itemOf(i));
            bench::check(ItemLDAO::justSaveAllSync(page), "items");
        }
        for (int at = 0; at < kPrices; at += kPage) {
            std::vector<ItemPrice> page;
            for (int i = at; i < at + kPage && i < kPrices; ++i) page.push_back(priceOf(i));
            bench::check(ItemPriceLDAO::justSaveAllSync(page), "prices");
        }
    }
}

void BM_ItemByItemId(benchmark::State& state) {
    prepareItems();
    useEngine(state);
    int64_t n = 0;
    for (auto _ : state) {
        const Result<std::optional<Item>> item = ItemLDAO::getByItemIdSync(itemCode(static_cast<int>(n++ % kItems)));
        if (!item.ok() || !item.value()) state.SkipWithError("an item was not found");
        benchmark::DoNotOptimize(item);
    }
    state.SetLabel(state.range(0) == 0 ? "sqlite" : "objectdb");
}
BENCHMARK(BM_ItemByItemId)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

// The item list's page of 20 as the list screen asks it (its card columns), for a text.
void itemListPage(benchmark::State& state, const std::string& search, size_t expected) {
    prepareItems();
    useEngine(state);
    for (auto _ : state) {
        const Result<std::vector<Item>> page = ItemLDAO::getList(
            {.search = search, .count = 20, .columns = {std::begin(kItemColumns), std::end(kItemColumns)}});
        if (!page.ok() || page->size() != expected) state.SkipWithError("the page is not as expected");
        benchmark::DoNotOptimize(page);
    }
    state.SetLabel(state.range(0) == 0 ? "sqlite" : "objectdb");
}
void BM_ItemListFirstPage(benchmark::State& state) { itemListPage(state, "", 20); }
void BM_ItemSearchCommonText(benchmark::State& state) { itemListPage(state, "blue", 20); }
void BM_ItemSearchRareText(benchmark::State& state) { itemListPage(state, "zqx", 3); }
BENCHMARK(BM_ItemListFirstPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_ItemSearchCommonText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_ItemSearchRareText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);

// The entries of one item of one kind, as pricing and the item's price page read them.
void BM_PricesOfAnItem(benchmark::State& state) {
    prepareItems();
    useEngine(state);
    int64_t n = 0;
    for (auto _ : state) {
        const Result<std::vector<ItemPrice>> list =
            ItemPriceLDAO::getListSync(0, itemCode(static_cast<int>((n++ * 2) % kItems)), 2);
        if (!list.ok()) state.SkipWithError(list.error().c_str());
        benchmark::DoNotOptimize(list);
    }
    state.SetLabel(state.range(0) == 0 ? "sqlite" : "objectdb");
}
BENCHMARK(BM_PricesOfAnItem)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

}  // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] {
        SessionService::setSqlite(true);
        SyncAndStoreService::close();
    });
}
