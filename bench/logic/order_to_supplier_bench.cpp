// The order-to-supplier computation over a large folder. Run by hand (Release):
//   build-<name>/bench/order_to_supplier_bench
// It works in a temporary folder of its own and removes it at the end.
//
// 100,000 stock-managed items in two sale warehouses, 200,000 stock records and 200,000
// minimum-stock records (two of each per item), 1,000,000 document rows of which 20,000 are open
// back orders: a full recompute, an incremental run after 1 % of the items' stock changed, and
// the dashboard's stock step on an unchanged folder (its computation forced, so that the run
// itself is measured, not the few minutes between two of them). Beside the full run, the walk
// as first written, item after item with every write committed on its own, against the same
// items in the run's transactions of 500 items.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "logic/business_logic/menu_process/order_to_supplier.h"
#include "logic/services/settings/settings_order.h"
#include "logic/services/settings_service.h"
#include "logic/services/use.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/inventory.h"
#include "model/om_api/item.h"
#include "model/om_api/item_min_stock.h"
#include "model/om_api/journal.h"
#include "model/om_api/lookup_code.h"
#include "screens/ui_gen/dashboard/stat_dash_board.h"
#include "screens/ui_gen/dashboard/ui_gen_dashboard.h"
#include "store/dao_client/base_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_min_stock_ldao.h"
#include "store/dao_client/item_order_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/process_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/dao_sqlite/inventory_sdao.h"
#include "store/dao_sqlite/item_sdao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/services/sqlite_service.h"
#include "support/bench_folder.h"
#include "support/order_to_supplier_folder.h"

using namespace neska;

namespace {

ProcessBL runComputation(bool recomputeAll) {
    ProcessOrderToSupplierParameters p;
    p.recomputeAll = recomputeAll;
    IsolateArgs args;
    args["parameters"] = p;
    return ProcessOrderToSupplier::definition().run(args, false);
}

void checkRun(benchmark::State& state, const ProcessBL& p) {
    if (p.status != 2) state.SkipWithError(("run ended with status " + std::to_string(p.status) + ": " + p.errorMessage).c_str());
}

void BM_FullRecompute(benchmark::State& state) {
    bench::openOrderToSupplierFolder();
    ProcessBL last;
    for (auto _ : state) {
        last = runComputation(true);
        checkRun(state, last);
    }
    state.counters["items"] = static_cast<double>(last.subStep);
    state.counters["records"] = static_cast<double>(ItemOrderLDAO::getListOrderToSupplier().value().size());
}

// The first items of the folder by code, recomputed whatever their flags, in transactions of
// perTransaction items (0: none, each write committing on its own).
void recomputeFirstItems(benchmark::State& state, size_t perTransaction) {
    bench::openOrderToSupplierFolder();
    Result<std::vector<Item>> read = ItemLDAO::getListFilter(
        state.range(0), {{"deleted", false}}, 0, std::vector<SqlSortProperty>{BaseLDAO::sqlSortAsc("itemId")});
    if (!read.ok()) bench::check(read.error(), "items");
    const std::vector<Item> items = std::move(read).value();
    SettingsOrders settings;
    settings.init();
    ProcessOrderToSupplierParameters p;
    p.recomputeAll = true;
    const auto recompute = [&](size_t from, size_t to) -> std::string {
        for (size_t i = from; i < to; ++i)
            if (std::string e = ProcessOrderToSupplier::recomputeItem(items[i], p, settings); !e.empty()) return e;
        return "";
    };
    for (auto _ : state) {
        if (perTransaction == 0) {
            bench::check(recompute(0, items.size()), "literal walk");
            continue;
        }
        for (size_t from = 0; from < items.size(); from += perTransaction) {
            const size_t to = std::min(items.size(), from + perTransaction);
            bench::check(UnitOfWork::run([&] { return recompute(from, to); }), "batched walk");
        }
    }
    state.counters["items"] = static_cast<double>(items.size());
    state.counters["us_per_item"] = benchmark::Counter(static_cast<double>(items.size()),
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

void BM_RecomputeLiteral(benchmark::State& state) { recomputeFirstItems(state, 0); }
void BM_RecomputeBatched(benchmark::State& state) {
    recomputeFirstItems(state, ProcessOrderToSupplier::kItemsPerTransaction);
}

// 1 % of the items get a stock change (their flags cleared by the store), then an incremental run.
void BM_IncrementalOnePercent(benchmark::State& state) {
    bench::openOrderToSupplierFolder();
    checkRun(state, runComputation(false));
    int round = 0;
    ProcessBL last;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        bench::check(SqliteService::tryExecuteSqlSync(
                         "UPDATE [Inventory] SET [stockQty] = [stockQty] + 1 WHERE [warehouseCode] = 'W1' AND "
                         "[itemId] IN (SELECT [itemId] FROM [Item] WHERE [id] % 100 = ?)",
                         {int64_t{round % 100}}),
                     "stock change");
        state.ResumeTiming();
        last = runComputation(false);
        checkRun(state, last);
    }
    state.counters["items"] = static_cast<double>(last.subStep);
}

// The dashboard's step when nothing changed since the last run.
void BM_DashboardStepUnchanged(benchmark::State& state) {
    bench::openOrderToSupplierFolder();
    checkRun(state, runComputation(false));
    const BaseBL task = ProcessOrderToSupplier::definition();
    StatDashBoard record(2024, 2024);
    for (auto _ : state) {
        state.PauseTiming();
        bench::check(SettingsService::saveSettingIsolateSync("no_cache_dashboard_order_computed", DynValue(0.0)),
                     "forced computation");
        state.ResumeTiming();
        UiGenDashboard::_computeStock(record, task);
    }
    state.counters["belowMin"] = static_cast<double>(record.stockLowerMin);
}

}  // namespace

BENCHMARK(BM_FullRecompute)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RecomputeLiteral)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(bench::sized(5'000, 200));
BENCHMARK(BM_RecomputeBatched)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(bench::sized(5'000, 200));
BENCHMARK(BM_IncrementalOnePercent)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<5>);
BENCHMARK(BM_DashboardStepUnchanged)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<10>);

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
