// The window thread: what a push and pop of a page costs it, and whether it keeps serving its
// events while a background job runs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/main/app_routes.h"
#include "support/bench_folder.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"

using namespace neska;

namespace {

// Runs the window's events until done() holds, deferred deletes included; with sleep, the thread
// sleeps between events, as the program's own loop does.
template <typename Done>
bool serveUntil(Done done, bool sleep = false) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 10'000) return false;
        QCoreApplication::processEvents(sleep ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

Task<void> openAndKeep(PageRef page, RouteSettings route, std::shared_ptr<std::optional<PageResult>> out) {
    *out = co_await page.push(std::move(route));
}

// One round: a flow pushes a new form page (built, laid out, shown) and awaits it; the page closes
// with a result, the flow resumes, and the page is deleted. All of it on the window thread.
void BM_PushAndPopPage(benchmark::State& state) {
    PageStack pages([](const RouteSettings& s) { return generateRoute(s, "/login"); }, nullptr);
    pages.resize(1280, 800);
    pages.show();
    if (!pages.pushNamed("/")) state.SkipWithError("no root route");
    serveUntil([] { return true; });
    for (auto _ : state) {
        auto out = std::make_shared<std::optional<PageResult>>();
        spawn(openAndKeep(pages.topHost()->ref(), RouteSettings{"/login", {}}, out), {});
        QPointer<QWidget> shown = pages.currentWidget();
        if (pages.size() != 2) {
            state.SkipWithError("the page was not pushed");
            break;
        }
        pages.topHost()->close(std::string("REFRESH"));
        if (!serveUntil([&] { return out->has_value() && shown.isNull(); })) {
            state.SkipWithError("the flow was not resumed");
            break;
        }
    }
}

Task<void> waitForJob(PageRef page, int milliseconds, std::shared_ptr<std::optional<std::string>> out) {
    try {
        co_await page.runInBackground([milliseconds] { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); });
        *out = std::string();
    } catch (const std::exception& e) {
        *out = std::string(e.what());
    }
}

// A 300 ms background job while a 16 ms timer ticks on the window thread: the ticks it got.
void BM_WindowServesDuringABackgroundJob(benchmark::State& state) {
    bench::openFolder("Window");
    const int jobMs = static_cast<int>(state.range(0));
    PageStack pages([](const RouteSettings& s) { return generateRoute(s, "/login"); }, nullptr);
    pages.pushNamed("/login");
    int ticks = 0;
    QTimer timer;
    timer.setInterval(16);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    for (auto _ : state) {
        auto out = std::make_shared<std::optional<std::string>>();
        timer.start();
        spawn(waitForJob(pages.topHost()->ref(), jobMs, out), {});
        const bool ended = serveUntil([&] { return out->has_value(); }, true);
        timer.stop();
        if (!ended || !out->value_or("?").empty()) {
            state.SkipWithError(("the job failed: " + out->value_or("no end")).c_str());
            break;
        }
    }
    state.counters["ticks"] = benchmark::Counter(ticks, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_PushAndPopPage)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);
BENCHMARK(BM_WindowServesDuringABackgroundJob)->Arg(300)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<5>);

}  // namespace

int main(int argc, char** argv) {
    // A Qt window program without a display aborts: offscreen unless told otherwise.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
