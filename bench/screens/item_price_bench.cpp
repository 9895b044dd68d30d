// The price list: a page of 20 cards of one item and one price type, as the item's purchase
// button opens it, from a folder of 120,000 price entries (3,000 items with 40 entries each, half
// sale and half purchase prices, over quantity ranges); for comparison the first page of one type
// without parent. Run by hand:
//   build-<name>/bench/item_price_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/master_data/ui_gen_item_price.h"
#include "store/services/sqlite_service.h"
#include "support/bench_answer.h"
#include "support/bench_folder.h"
#include "support/bench_items.h"

using namespace neska;

namespace {

const int kItems = bench::sized(3'000, 100);
const int kEntries = kItems * 40;
constexpr int kPage = 20;
constexpr const char* kFolder = "benchitemprices";

// Entry n belongs to the item of id (n - 1) % items + 1; its round decides the type and the range.
constexpr const char* kPricesSql = R"(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)
INSERT INTO [ItemPrice] ([id], [itemPriceId], [type], [itemIdFamilyCode], [thirdPartyId], [colorId], [price],
                         [discountPc], [qtyFrom], [qtyTo], [deleted], [sysUId], [isToSynchronize])
SELECT n.i, 'IP' || n.i, CASE WHEN ((n.i - 1) / ?) % 2 = 0 THEN 2 ELSE 4 END, it.[itemId],
       CASE WHEN n.i % 7 = 0 THEN 'TP' || (n.i % 100) ELSE '' END, '', 1 + (n.i % 500) / 10.0,
       CASE WHEN n.i % 3 = 0 THEN 5 ELSE 0 END, (n.i - 1) / ?, (n.i - 1) / ? + 1, 0, 'uid-ip-' || n.i, 0
FROM n JOIN [Item] it ON it.[id] = (n.i - 1) % ? + 1)";

std::int64_t parentItem() { return kItems / 2; }

void prepare() {
    static bool filled = false;
    if (filled) {
        bench::openFolder(kFolder);
        return;
    }
    bench::fillItems(kFolder, kItems, false);
    bench::check(SqliteService::runInTransaction([] {
                     return SqliteService::tryExecuteSqlSync(kPricesSql, {kEntries, kItems, kItems, kItems, kItems});
                 }),
                 "price entries");
    bench::check(SqliteService::tryExecuteSqlSync("ANALYZE"), "ANALYZE");
    filled = true;
}

using bench::answerOf;

GenRequest pageRequest(const std::string& parentTable, std::int64_t parentId, std::int64_t type) {
    GenRequest r;
    r.parentTableName = parentTable;
    r.parentId = parentId;
    r.args = GenArgs{{"type", DynValue(type)}};
    r.count = kPage;
    return r;
}

void runPage(benchmark::State& state, const GenRequest& r) {
    prepare();
    auto screen = std::make_shared<UiGenItemPrice>();
    int64_t cards = 0;
    for (auto _ : state) {
        const GenCards shown = answerOf(screen->genListGetCards(r));
        if (shown.empty() || shown.front()->objectId == 0) {
            state.SkipWithError("no cards");
            return;
        }
        cards += static_cast<int64_t>(shown.size());
        benchmark::DoNotOptimize(shown);
    }
    state.counters["cards/page"] = static_cast<double>(cards) / static_cast<double>(state.iterations());
    state.counters["entries"] = kEntries;
}

void BM_PageOfItemAndType(benchmark::State& state) { runPage(state, pageRequest("Item", parentItem(), 4)); }

void BM_FirstPageOfType(benchmark::State& state) { runPage(state, pageRequest("", 0, 4)); }

}  // namespace

BENCHMARK(BM_PageOfItemAndType)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_FirstPageOfType)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
