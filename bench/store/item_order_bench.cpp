// The list of items whose ordering lines are computed, over a large folder. Run by hand:
//   build-<name>/bench/item_order_bench
// It works in a temporary folder of its own and removes it at the end.
//
// 100,000 items (half of them with a minimum stock), one stock position each, 20,000 open
// back-order rows and 50,000 minimum-stock entries: the list as built (the item codes read once
// into a map), against resolving each code with its own item lookup.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_min_stock_ldao.h"
#include "store/dao_client/item_order_ldao.h"
#include "store/dao_sqlite/inventory_sdao.h"
#include "store/dao_sqlite/item_sdao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

const int kItems = bench::sized(100'000, 1'000);
const int kBackOrders = bench::sized(20'000, 200);
const int kMinStocks = bench::sized(50'000, 500);
constexpr const char* kFolder = "benchorder";

std::string key(const char* prefix, int i) { return bench::code(prefix, i, 6); }

// Opens the folder at every call but stores the data only once per process, so both benchmarks
// work on the same rows whichever runs first.
void prepare() {
    bench::openFolder(kFolder);
    static bool done = false;
    if (done) return;
    done = true;

    std::vector<Item> items;
    items.reserve(kItems);
    std::vector<Inventory> positions;
    positions.reserve(kItems);
    for (int i = 0; i < kItems; ++i) {
        Item it;
        it.itemId = key("IT", i);
        it.stockMethod = 1;
        // Even numbers get a minimum stock, which makes 50,000 of the 100,000 items.
        it.minStockQty = i % 2 == 0 ? 5 : 0;
        it.sysUId = "uid-" + it.itemId;
        items.push_back(std::move(it));
        Inventory p;
        // Positions are stored in the reverse order of the items: the first belongs to item
        // 99,999, the last to item 0. Each item still gets exactly one, but the codes do not come
        // in the order of the item rows.
        p.itemId = key("IT", kItems - 1 - i);
        p.warehouseCode = "A";
        p.sysUId = "uid-inv-" + p.itemId;
        positions.push_back(std::move(p));
    }
    bench::check(ItemSDAO().justSaveAllSync(items), "items");
    bench::check(InventorySDAO().justSaveAllSync(positions), "stock positions");

    // The back-order rows below carry this journal's id, and the comparison benchmark asks for
    // back orders with "CO" among its codes.
    Journal j;
    j.journalId = "CO";
    j.type = "CO";
    j.sysUId = "uid-jnl-co";
    bench::check(JournalSDAO().justSaveSync(j), "journal");
    std::vector<DocRow> rows;
    rows.reserve(kBackOrders);
    for (int i = 0; i < kBackOrders; ++i) {
        DocRow r;
        r.journalId = "CO";
        // Steps through the items by 7 and wraps around: row 19,999 gives 139,993 % 100,000 =
        // 39,993. As 7 shares no factor with the number of items, no item comes up twice.
        r.itemId = key("IT", (i * 7) % kItems);
        r.docRowId = key("R", i);
        r.sysUId = "uid-" + r.docRowId;
        rows.push_back(std::move(r));
    }
    bench::check(DocRowSDAO().justSaveAllSync(rows), "back orders");

    std::vector<ItemMinStock> mins;
    mins.reserve(kMinStocks);
    for (int i = 0; i < kMinStocks; ++i) {
        ItemMinStock m;
        // The same method with a step of 3: entry 49,999 falls on item 49,997, and the 50,000
        // entries name different items, some with a minimum of their own and some without.
        m.itemId = key("IT", (i * 3) % kItems);
        m.warehouseCode = key("W", i);
        m.minQty = 1;
        m.sysUId = "uid-min-" + std::to_string(i);
        mins.push_back(std::move(m));
    }
    bench::check(ItemMinStockLDAO::justSaveAllSync(mins), "minimum stocks");
}

// The counter shows the size of the last list built; the comparison below reports its own under
// the same name, so the two results can be checked against each other.
void BM_ItemsToCompute(benchmark::State& state) {
    prepare();
    size_t count = 0;
    for (auto _ : state) {
        Result<std::vector<int64_t>> ids = ItemOrderLDAO::getListItem_idToCompute();
        if (!ids.ok()) state.SkipWithError(ids.error().c_str());
        count = ids.ok() ? ids->size() : 0;
        benchmark::DoNotOptimize(count);
    }
    state.counters["items"] = static_cast<double>(count);
}

// The same list with one item lookup per code, for comparison.
void BM_ItemsToComputeLookupPerCode(benchmark::State& state) {
    prepare();
    size_t count = 0;
    for (auto _ : state) {
        std::vector<int64_t> ids;
        std::unordered_set<int64_t> seen;
        const std::vector<int64_t> withMin = ItemLDAO::getListIdWithStockMin({1, 3, 4, 5}).value();
        // Items with a minimum stock come first and are already ids; seen keeps an item found
        // again by a later list from being added twice.
        for (int64_t id : withMin)
            if (seen.insert(id).second) ids.push_back(id);
        const std::vector<std::vector<std::string>> lists{
            InventoryLDAO::getListItemIdInInventorySync().value(),
            DocRowLDAO::getListItemIdInBackOrdersSync({"CO", "SO", "FO"}).value(),
            ItemMinStockLDAO::getListItemIdInMinStocksSync().value()};
        for (const std::vector<std::string>& codes : lists)
            for (const std::string& code : codes) {
                // The lookup happens before seen is asked, so a code that stands in several lists
                // is looked up once for each of them. This repeated work is what the benchmark
                // measures.
                std::optional<Item> item = ItemLDAO::getByItemIdSync(code).value();
                // The tests run from left to right, so a code without an item, or an item with an
                // id below 1, never enters seen.
                if (item && item->id >= 1 && seen.insert(item->id).second) ids.push_back(item->id);
            }
        count = ids.size();
        benchmark::DoNotOptimize(count);
    }
    state.counters["items"] = static_cast<double>(count);
}

}  // namespace

BENCHMARK(BM_ItemsToCompute)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<5>);
BENCHMARK(BM_ItemsToComputeLookupPerCode)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
