// What the order-to-supplier review pays for a page of 20 cards on the folder of the
// order-to-supplier computation's benchmark (100,000 items, 200,000 stock and minimum-stock
// records, 1,000,000 rows), once its records are computed (target under 20 ms). Run by hand:
//   build-<name>/bench/order_review_bench
// Pages at the start, the middle and the end of the list, a search, the summary card, and the
// preview of a record.

#include <benchmark/benchmark.h>

#include <any>
#include <cstdint>
#include <string>

#include "logic/business_logic/menu_process/order_to_supplier.h"
#include "logic/services/isolate_tools.h"
#include "model/om_client/process_bl.h"
#include "model/om_client/process_order_to_supplier_parameters.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_business_logic/ui_gen_process_order_to_supplier.h"
#include "store/dao_client/item_order_ldao.h"
#include "support/bench_answer.h"
#include "support/bench_folder.h"
#include "support/order_to_supplier_folder.h"

using namespace neska;

namespace {

// Zero until prepare has run the computation. BM_ReviewPage derives its offsets from it, so it
// must call prepare first.
std::int64_t recordCount = 0;

// Each benchmark calls this, and the library may enter a benchmark function several times while
// the process runs. The static flag keeps the long computation to the first call; the folder is
// opened on each one.
void prepare() {
    bench::openOrderToSupplierFolder();
    static bool computed = false;
    if (computed) return;
    computed = true;
    ProcessOrderToSupplierParameters p;
    p.recomputeAll = true;
    IsolateArgs args;
    args["parameters"] = p;
    const ProcessBL run = ProcessOrderToSupplier::definition().run(args, false);
    // Status 2 counts as success and passes an empty text; for another status the run's own error
    // message is passed on.
    bench::check(run.status == 2 ? std::string() : run.errorMessage, "the computation");
    recordCount = static_cast<std::int64_t>(ItemOrderLDAO::getListOrderToSupplier().value().size());
}

// One screen serves all the benchmarks of the run, so whatever it keeps between calls carries over
// from one to the next. It is made on first use and not deleted.
UiGenProcessOrderToSupplier& screen() {
    static UiGenProcessOrderToSupplier* kept = new UiGenProcessOrderToSupplier();
    return *kept;
}

GenCards page(const std::string& filter, int offset) {
    GenRequest r;
    r.filter = filter;
    r.offset = offset;
    r.count = 20;
    return bench::answerOf(screen().genListGetCards(r));
}

void BM_ReviewPage(benchmark::State& state) {
    prepare();
    const int where = static_cast<int>(state.range(0));
    // Argument 0 is the start, 1 the middle and 2 the last 20 records. With 50,000 records the
    // offsets would be 0, 25,000 and 49,980. The last case needs at least 20 records.
    const int offset = where == 0 ? 0 : static_cast<int>(where == 1 ? recordCount / 2 : recordCount - 20);
    std::size_t n = 0;
    for (auto _ : state) n = page("", offset).size();
    state.counters["cards"] = static_cast<double>(n);
    state.counters["records"] = static_cast<double>(recordCount);
}

void BM_ReviewSearch(benchmark::State& state) {
    prepare();
    std::size_t n = 0;
    // A page asks for 20 cards, so the counter tells the cards returned and not how many records
    // match.
    for (auto _ : state) n = page("IT00500", 0).size();
    state.counters["cards"] = static_cast<double>(n);
}

void BM_ReviewSummary(benchmark::State& state) {
    prepare();
    for (auto _ : state) benchmark::DoNotOptimize(bench::answerOf(screen().genListFirstControls(GenRequest{})));
}

void BM_ReviewPreview(benchmark::State& state) {
    prepare();
    // The record is looked up before the loop, so the list call is not in the preview's time. The
    // list must hold at least one record.
    const std::int64_t id = page("", 0).front()->objectId;
    GenRequest r;
    r.objectId = id;
    for (auto _ : state) benchmark::DoNotOptimize(bench::answerOf(screen().genPreviewGetControls(r)));
}

}  // namespace

BENCHMARK(BM_ReviewPage)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<20>);
BENCHMARK(BM_ReviewSearch)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<20>);
BENCHMARK(BM_ReviewSummary)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<20>);
BENCHMARK(BM_ReviewPreview)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<20>);

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
