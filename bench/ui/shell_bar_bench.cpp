// The window's chrome on the window thread: a notice shown and drawn, a title bar built again and
// drawn, and one ask of the synchronisation indicator on a folder of many finished runs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QVBoxLayout>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/services/toast.h"
#include "store/dao_client/synchronization_ldao.h"
#include "store/services/sqlite_service.h"
#include "support/bench_folder.h"
#include "ui/simple_form_generator/gen/ui/shared/synchronization_status_widget.h"
#include "ui/simple_form_generator/gen/ui/shared/title_bar.h"
#include "ui/simple_form_generator/gen/ui/shared/toast_overlay.h"

using namespace neska;

namespace {

Task<void> benchNoAction(PageRef) { co_return; }

// Toast::show from the window thread, its queued hand-over, and the window drawn with it.
void BM_ShowToast(benchmark::State& state) {
    QWidget window;
    window.resize(1280, 800);
    ToastOverlay* overlay = ToastOverlay::install(&window);
    window.show();
    QCoreApplication::processEvents();
    int n = 0;
    for (auto _ : state) {
        Toast::show("The record " + std::to_string(++n) + " is saved and will be sent to the server");
        QCoreApplication::processEvents();
        window.repaint();
        if (!overlay->isShown()) {
            state.SkipWithError("the notice was not shown");
            break;
        }
    }
    Toast::setSink({});
}

// A bar with every piece built again for new arguments, laid out and drawn.
void BM_RebuildTitleBar(benchmark::State& state) {
    QWidget window;
    window.resize(1280, 800);
    auto* layout = new QVBoxLayout(&window);
    TitleBar::Args args;
    args.showBack = true;
    args.isDeveloperMode = true;
    args.onSave = benchNoAction;
    args.onDelete = benchNoAction;
    args.onClear = [] {};
    auto* bar = new TitleBar(args, &window);
    layout->addWidget(bar);
    layout->addStretch(1);
    window.show();
    QCoreApplication::processEvents();
    int n = 0;
    for (auto _ : state) {
        args.title = "Customer " + std::to_string(++n);
        bar->setArgs(args);
        bar->layout();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        window.repaint();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// One ask of the store, as the 500 ms timer does it, with nothing remembered from the last one.
void BM_IndicatorPoll(benchmark::State& state) {
    bench::openFolder("ShellBar");
    const int runs = bench::sized(10'000, 100);
    bench::check(SqliteService::runInTransaction([runs]() -> std::string {
                     for (int i = 0; i < runs; ++i) {
                         Synchronization run = i % 2 ? SynchronizationLDAO::newExportSync(false)
                                                     : SynchronizationLDAO::newImportSync(false);
                         run.status = 2;
                         if (std::string e = SynchronizationLDAO::saveSync(run); !e.empty()) return e;
                     }
                     return "";
                 }),
                 "the run records");
    SynchronizationStatusWidget indicator(false, false);
    for (auto _ : state) {
        std::optional<bool> last;
        Result<std::optional<bool>> running = SynchronizationLDAO::pollAnySynchronizationRunning(last);
        if (!running.ok() || running.value() != std::optional<bool>(false)) {
            state.SkipWithError(running.ok() ? "a run counts as running" : running.error().c_str());
            break;
        }
        indicator.pollNow();
    }
    state.counters["runs"] = runs;
}

BENCHMARK(BM_ShowToast)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_RebuildTitleBar)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_IndicatorPoll)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);

}  // namespace

int main(int argc, char** argv) {
    // A Qt window program without a display aborts: offscreen unless told otherwise.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
