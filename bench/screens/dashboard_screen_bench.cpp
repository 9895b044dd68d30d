// What the dashboard costs on the window thread: its first build from the stored figures (target
// under 16 ms), and one tick of its timer while a worker thread rewrites the stored figures in a
// loop, as the statistics worker does after each step (target under 2 ms). Run by hand:
//   build-<name>/bench/dashboard_screen_bench
//
// The folder holds invoices of three years and a delivery journal; the options ORDER and STOCK
// are on, so every card is built. The ticks alternate between two records, so that every other
// tick finds changed figures and redraws its cells and cards.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/services/background_worker.h"
#include "base/services/cache_service.h"
#include "base/services/folder_hooks.h"
#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "logic/services/isolate_tools.h"
#include "logic/services/use.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/ui_gen/dashboard/stat_dash_board.h"
#include "screens/ui_gen/dashboard/ui_gen_dashboard.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "support/bench_answer.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

StatDashBoard figures(double scale) {
    StatDashBoard s(2024, 2026);
    s.titleRows = {"2024", "2025", "2026"};
    s.titleCols = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int y = 0; y < 3; ++y) {
        std::vector<double> row;
        double total = 0;
        for (int m = 0; m < 12; ++m) row.push_back(total += (9000 + 1000 * y + 100 * m) * scale);
        s.array.push_back(row);
        s.listTO.push_back(row.back());
        s.listYTD.push_back(row[2]);
    }
    s.countToDeliver = static_cast<int64_t>(3 * scale);
    s.amountToDeliver = 1200 * scale;
    s.countToInvoice = 2;
    s.countToSendToPeppol = static_cast<int64_t>(scale > 1 ? 0 : 5);
    s.dateLastCompute = DateTime::local(2026, 12, 1, 9, 15);
    return s;
}

void prepare() {
    static const bool done = [] {
        bench::openFolder("dashboard");
        bench::check(Use::saveSync("ORDER", true), "the order option");
        bench::check(Use::saveSync("STOCK", true), "the stock option");
        bench::check(FolderHooks::saveSettingIsolate("synchronize_export_automatic", DynValue(std::int64_t{1})),
                     "no export");
        for (const auto& [code, type] : {std::pair{"VFD", "CI"}, std::pair{"BLD", "CD"}}) {
            Result<Journal> made = JournalLDAO::create();
            if (!made.ok()) bench::check(made.error(), "a journal");
            Journal j = std::move(made).value();
            j.journalId = code;
            j.type = type;
            j.names = {code, code};
            bench::check(JournalLDAO::justSaveSync(j), "a journal");
        }
        for (int n = 1; n <= 30; ++n) {
            Doc d;
            d.docId = "DB" + std::to_string(n);
            d.sysUId = "uid-bench-dash-" + std::to_string(n);
            d.journalId = "VFD";
            d.journalType = "CI";
            d.number = n;
            d.date = DateTime::local(2024 + n % 3, 1 + n % 12, 4, 10, 0);
            bench::check(DocLDAO::justSaveSync(d), "an invoice");
        }
        bench::check(UiGenDashboard::saveStat(figures(1)), "the figures");
        CacheService::clear();
        return true;
    }();
    (void)done;
}

void BM_DashboardFirstBuild(benchmark::State& state) {
    prepare();
    auto screen = std::make_shared<UiGenDashboard>();
    const GenControls first = bench::answerOf(screen->genFormGetControls(GenRequest{}));
    if (!screen->built) state.SkipWithError("the dashboard was not built");
    for (auto _ : state) {
        GenControls controls = bench::answerOf(screen->genFormGetControls(GenRequest{}));
        benchmark::DoNotOptimize(controls.data());
    }
    state.counters["controls"] = static_cast<double>(first.size());
}

void BM_DashboardTickWhileTheWorkerWrites(benchmark::State& state) {
    prepare();
    auto screen = std::make_shared<UiGenDashboard>();
    (void)bench::answerOf(screen->genFormGetControls(GenRequest{}));
    if (!screen->built) state.SkipWithError("the dashboard was not built");

    // The worker: its own thread with the session rebuilt from the environment map, as a
    // background worker runs, saving whole records one after the other.
    std::atomic<bool> stop{false};
    std::atomic<int64_t> writes{0};
    const IsolateArgs args = IsolateTools::createArgsFromEnvironment();
    std::thread writer([&stop, &writes, args] {
        if (std::string e = IsolateTools::restoreEnvironmentFromArgs(args); !e.empty()) {
            std::fprintf(stderr, "the writer's environment: %s\n", e.c_str());
            return;
        }
        const StatDashBoard a = figures(1);
        const StatDashBoard b = figures(1.5);
        for (int64_t i = 0; !stop.load(); ++i) {
            if (UiGenDashboard::saveStat(i % 2 ? a : b).empty()) writes.fetch_add(1);
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    int64_t redraws = 0;
    int64_t refetches = 0;
    for (auto _ : state) {
        const std::string answer = screen->tick();
        redraws += answer == "{CMD:UPDATE_CONTROLS}" ? 1 : 0;
        refetches += answer == "{CMD:REFRESH_ALL}" ? 1 : 0;
        benchmark::DoNotOptimize(answer.data());
    }
    stop.store(true);
    writer.join();
    if (writes.load() == 0) state.SkipWithError("the worker wrote nothing");
    state.counters["worker writes"] = static_cast<double>(writes.load());
    state.counters["redraws"] = static_cast<double>(redraws);
    state.counters["refetches"] = static_cast<double>(refetches);
}

}  // namespace

BENCHMARK(BM_DashboardFirstBuild)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);
// Wall time of the calling thread: what the window thread spends, waits on the writer included.
BENCHMARK(BM_DashboardTickWhileTheWorkerWrites)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(
    bench::minSeconds<2>);

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
