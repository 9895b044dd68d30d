// The item list search over 100,000 items: the generic store's list search (whole rows through
// the sort, a page by offset) against ItemLDAO::getList (ids through the sort, the page's rows
// read afterwards, a later page by key). Run by hand:
//   build-<name>/bench/item_list_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_sqlite/item_sdao.h"
#include "support/bench_folder.h"
#include "support/bench_items.h"

using namespace neska;

namespace {

const int kItems = bench::sized(100'000, 1'000);
constexpr int kPage = 50;
constexpr const char* kFolder = "benchitemlist";

std::string code(const char* prefix, int i) { return bench::code(prefix, i, 7); }


// The search of the screen: two search codes, a free text, a page of 50.
ItemListQuery screenQuery() {
    return {.searchProperty1 = "familyCode",
            .searchCode1 = code("FAM", 6),
            .searchProperty2 = "analyticsIds",
            .searchCode2 = code("B", 1),
            .search = "blue",
            .count = kPage};
}

// The same search through the generic list search of the store, as before.
SqlListQuery genericQuery(int64_t offset) {
    return {.count = kPage,
            .filters = {{"deleted", false},
                        {"isHidden", false},
                        {"familyCode", code("FAM", 6)},
                        {"analyticsIds?", code("B", 1)}},
            .listSearchProperties = {"itemId", "names", "analyticsIds", "familyCode"},
            .offset = offset,
            .search = "blue",
            .sortProperties = {SqlSortProperty::asc("itemId"), SqlSortProperty::asc("id")}};
}

void report(benchmark::State& state, const Result<std::vector<Item>>& page) {
    if (!page.ok()) state.SkipWithError(page.error().c_str());
    state.counters["found"] = page.ok() ? static_cast<double>(page->size()) : 0.0;
}

void BM_GenericSearch(benchmark::State& state) {
    bench::fillItems(kFolder, kItems, true);
    ItemSDAO store;
    Result<std::vector<Item>> page = std::vector<Item>{};
    for (auto _ : state) {
        page = store.getListFilterSync(genericQuery(state.range(0)));
        benchmark::DoNotOptimize(page);
    }
    report(state, page);
}

void BM_ItemListSearch(benchmark::State& state) {
    bench::fillItems(kFolder, kItems, true);
    ItemListQuery query = screenQuery();
    query.offset = state.range(0);
    Result<std::vector<Item>> page = std::vector<Item>{};
    for (auto _ : state) {
        page = ItemLDAO::getList(query);
        benchmark::DoNotOptimize(page);
    }
    report(state, page);
}

// The second page, started after the last item of the first.
void BM_ItemListSearchNextPageByKey(benchmark::State& state) {
    bench::fillItems(kFolder, kItems, true);
    ItemListQuery query = screenQuery();
    Result<std::vector<Item>> first = ItemLDAO::getList(query);
    if (!first.ok() || first->empty()) {
        state.SkipWithError("no first page");
        return;
    }
    query.after = ItemListCursor{first->back().itemId, first->back().id};
    Result<std::vector<Item>> page = std::vector<Item>{};
    for (auto _ : state) {
        page = ItemLDAO::getList(query);
        benchmark::DoNotOptimize(page);
    }
    report(state, page);
}

// The columns of the list only.
void BM_ItemListSearchListColumns(benchmark::State& state) {
    bench::fillItems(kFolder, kItems, true);
    ItemListQuery query = screenQuery();
    query.columns = {"names", "unit", "salePrice", "finalPrice"};
    Result<std::vector<Item>> page = std::vector<Item>{};
    for (auto _ : state) {
        page = ItemLDAO::getList(query);
        benchmark::DoNotOptimize(page);
    }
    report(state, page);
}

// The free text alone (a fifth of the items match), and the list opened with no search at all.
void BM_ItemListTextOnly(benchmark::State& state) {
    bench::fillItems(kFolder, kItems, true);
    const ItemListQuery query{.search = "blue", .count = kPage};
    Result<std::vector<Item>> page = std::vector<Item>{};
    for (auto _ : state) {
        page = ItemLDAO::getList(query);
        benchmark::DoNotOptimize(page);
    }
    report(state, page);
}

// A text that few items hold: the whole table is searched.
void BM_ItemListRareText(benchmark::State& state) {
    bench::fillItems(kFolder, kItems, true);
    const ItemListQuery query{.search = "Chemise 4242", .count = kPage};
    Result<std::vector<Item>> page = std::vector<Item>{};
    for (auto _ : state) {
        page = ItemLDAO::getList(query);
        benchmark::DoNotOptimize(page);
    }
    report(state, page);
}

void BM_ItemListBrowse(benchmark::State& state) {
    bench::fillItems(kFolder, kItems, true);
    const ItemListQuery query{.count = kPage};
    Result<std::vector<Item>> page = std::vector<Item>{};
    for (auto _ : state) {
        page = ItemLDAO::getList(query);
        benchmark::DoNotOptimize(page);
    }
    report(state, page);
}

BENCHMARK(BM_GenericSearch)->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemListSearch)->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemListSearchNextPageByKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemListSearchListColumns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemListTextOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemListRareText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemListBrowse)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
