// The memory a list of 100,000 item cards holds: the item screen's own list on an offscreen card
// view of 1200 x 800, scrolled to the end page by page as a user who keeps scrolling to the
// bottom, then the process's resident size. The peak that counts is the list's own: the 100,000
// item records the fixture stores first (all held at once for the bulk save) are let go of and
// the peak is counted again from there; the fixture's peak is shown beside it. Run by hand:
//   QT_QPA_PLATFORM=offscreen build/bench/card_memory_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScrollBar>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/list_fetch_controller.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/ui_gen/gen_controller_impl.h"
#include "screens/ui_gen/gen_item/item.h"
#include "support/bench_folder.h"
#include "support/bench_items.h"
#include "support/inline_page.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"

using namespace neska;

namespace {

const int kItems = bench::sized(100'000, 2'000);
constexpr const char* kFolder = "benchcardmemory";
constexpr double kScrollBudgetSeconds = 1200;

// A line of /proc/self/status in MB ("VmRSS", "VmHWM"); -1 when not there.
double statusMb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) != 0) continue;
        return std::strtod(line.c_str() + key.size() + 1, nullptr) / 1024.0;
    }
    return -1;
}

// The fixture's memory given back to the system and the peak counted again from now on (a
// kernel of 4.0 or later; otherwise the peak stays the fixture's, which the figures then show).
bool restartPeak() {
    malloc_trim(0);
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5";
    refs.flush();
    return static_cast<bool>(refs);
}

void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

void BM_HundredThousandItemCards(benchmark::State& state) {
    bench::fillItems(kFolder, kItems, false);
    GenListForm::registerForm(std::make_shared<UiGenItem>());
    // The items stored a moment ago raised the peak already: read once, as a repeated run would
    // read the peak of the run before it.
    static const double fixturePeak = statusMb("VmHWM");
    for (auto _ : state) {
        bench::InlinePage page;
        ListSource source;
        source.controller = std::make_shared<GenControllerImpl>();
        source.translation = std::make_shared<TranslationServiceImpl>();
        source.arguments.tableName = "Item";
        source.fieldName = "list_control";
        source.cardWidth = 1000;
        source.screen = ScreenMetrics{1600, 900};
        auto list = std::make_shared<ListFetchController>(std::move(source));
        list->setPage(page.ref());
        auto view = std::make_unique<CardListView>(list);
        view->resize(1200, 800);
        view->show();
        settle();
        const bool restarted = restartPeak();
        const double before = statusMb("VmRSS");
        const double peakBefore = statusMb("VmHWM");
        CardListModel* model = view->cardModel();
        model->setStarted();
        spawn(ListFetchController::loadData(list), {});
        settle();
        QElapsedTimer budget;
        budget.start();
        while (!list->atEnd() && budget.elapsed() < kScrollBudgetSeconds * 1000) {
            const std::size_t at = list->size();
            view->scrollToBottom();
            if (list->size() == at) model->fetchMore(QModelIndex());
            QCoreApplication::processEvents();
            if (list->size() == at && !list->atEnd()) {
                state.SkipWithError(("no page asked at " + std::to_string(at) + " cards").c_str());
                break;
            }
        }
        settle();
        std::size_t held = 0;
        for (const GenCardPtr& card : list->cards()) held += card ? 1 : 0;
        state.counters["cards"] = static_cast<double>(list->size());
        state.counters["cards_held"] = static_cast<double>(held);
        state.counters["rss_before_mb"] = before;
        state.counters["peak_before_mb"] = peakBefore;
        state.counters["fixture_peak_mb"] = fixturePeak;
        state.counters["peak_restarted"] = restarted ? 1 : 0;
        const double after = statusMb("VmRSS");
        state.counters["rss_mb"] = after;
        // What the list holds once scrolled to the end: its rows, ids, heights and page keys.
        state.counters["list_mb"] = after - before;
        state.counters["peak_rss_mb"] = statusMb("VmHWM");
        if (list->size() != static_cast<std::size_t>(kItems))
            state.SkipWithError(("the scroll ended at " + std::to_string(list->size()) + " cards").c_str());
    }
}

}  // namespace

BENCHMARK(BM_HundredThousandItemCards)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    // A Qt window program without a display aborts: offscreen unless told otherwise.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
