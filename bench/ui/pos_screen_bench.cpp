// The point of sale's window thread on a confirmed scan: the header's search field confirms a
// barcode, the row goes on a stored ticket of 50 lines, and the ticket is drawn again (beside the
// items its lines and totals, on a narrow window the ticket card: taken by the widgets, then laid
// out and painted by the event loop as far as it changed); the item page is not read again. Target 16 ms of window-thread time
// for the whole, and under 4 ms of CPU for each step the window thread runs between two events
// (the scan, the ticket's controls, the widgets, the painting): each step's mean time
// (scan_ms ...), its longest CPU time (scan_cpu_max_ms ...) and the longest of all
// (step_cpu_max_ms). BM_PosScanStoreAlone is the anchor: the store's part of a scan (the barcode,
// the item and the row added to the stored ticket) without the screen. Run by hand:
//   build-<name>/bench/pos_screen_bench
// It works in a temporary folder of its own and removes it at the end.
//
// 100,000 items and 100,000 barcodes (one an item), filled by raw SQL in one transaction, as the
// scan benchmark of the data side fills them.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "base/services/session_service.h"
#include "base/tools/result.h"
#include "model/om_api/agent_pos.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/doc/ui_gen_doc_row.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_pos/ui_gen_pos.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/doc_row_pos_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/services/sqlite_service.h"
#include "support/bench_answer.h"
#include "support/bench_folder.h"
#include "support/bench_pos.h"
#include "ui/simple_form_generator/gen/layout/controls_to_widget.h"

using namespace neska;

namespace {

const int kItems = bench::sized(100'000, 2'000);
const int kHalf = kItems / 2;
constexpr int kLines = 50;
constexpr const char* kFolder = "benchposscreen";

// A page that answers nothing: a scan that adds a row asks it for no wait.
class PosScreenPage : public PageHost {
public:
    Task<PageResult> push(RouteSettings) override { co_return PageResult{}; }
    Task<std::string> popup(PopupRequest) override { co_return std::string(); }
    void close(PageResult) override {}
    void rebuild() override {}
    void focusField(const std::string&) override {}
    void toast(const std::string& text) override { bench::check(text, "the scan"); }
    Task<void> runInBackground(std::function<void()> job) override {
        job();
        co_return;
    }
    bool mounted() const override { return true; }
};

// Counts the paint events of the widgets, to show that each scan drew the ticket again.
class PaintCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) ++count;
        return false;
    }
};

struct PosScreenBench {
    std::shared_ptr<UiGenPos> screen;
    PosScreenPage page;
    std::unique_ptr<QWidget> window;
    ControlsToWidget* ticketView = nullptr;
    ControlsToWidget* headerView = nullptr;
    GenControls header;
    std::array<double, 4> phases{};
    // The longest CPU time of each step.
    std::array<double, 4> longest{};
    PaintCounter paints;
    int painted = 0;
};

// Made at the first benchmark, and let go before the application ends: its widgets need it.
std::unique_ptr<PosScreenBench> gPosScreen;

PosScreenBench& posScreenPrepare() {
    if (!gPosScreen) gPosScreen = std::make_unique<PosScreenBench>();
    PosScreenBench& b = *gPosScreen;
    if (b.screen) return b;
    bench::openFolder(kFolder);
    bench::check(bench::posFillStock(kItems), "the items and barcodes");
    ThirdParty counter;
    counter.thirdPartyId = "COUNTER";
    counter.thirdPartyCode = "COUNTER";
    counter.name = "Counter sale";
    counter.sysUId = "uid-bench-counter";
    bench::check(ThirdPartySDAO().justSaveSync(counter), "the counter customer");
    Journal j;
    j.journalId = "POS";
    j.type = "CD";
    j.isVatIncluded = true;
    j.warehouseCode = "W1";
    j.counterSaleThirdPartyId = "COUNTER";
    j.sysUId = "uid-jnl-POS";
    bench::check(JournalSDAO().justSaveSync(j), "the journal");
    SessionService::setJournalPos(std::make_shared<const Journal>(j));
    AgentPos agent;
    agent.agentCode = "ANN";
    SessionService::setAgentPos(std::make_shared<const AgentPos>(agent));

    b.screen = std::make_shared<UiGenPos>();
    GenListForm::registerForm(b.screen);
    DocRowParent::set(DocRowParent::Role::pos, [weak = std::weak_ptr<UiGenPos>(b.screen)] {
        std::shared_ptr<UiGenPos> held = weak.lock();
        return held ? held->newDoc() : nullptr;
    });
    // The 50 lines, scanned as the counter scans them.
    b.header = bench::answerOf(b.screen->genListFirstControls(GenRequest{}));
    GenControlPtr search = Field::getControl(b.header, UiGenPos::kSearch);
    for (int i = 0; i < kLines; ++i) {
        search->value = GenValue(bench::posBarcode(bench::posTicketItem(i, kHalf)));
        (void)bench::answerOf(search->onChanged(b.header, b.page.ref()));
        (void)bench::answerOf(search->validate(b.header, b.page.ref()));
    }
    bench::check(SqliteService::tryExecuteSqlSync("ANALYZE"), "ANALYZE");

    b.window = std::make_unique<QWidget>();
    b.window->resize(1200, 900);
    const auto view = [&b](GenControls controls, QRect place) {
        ControlsToWidgetArgs args;
        args.tableName = "Pos";
        args.screen = {1200, 900};
        args.page = b.page.ref();
        args.controls = std::move(controls);
        auto* shown = new ControlsToWidget(std::move(args), b.window.get());
        shown->setGeometry(place);
        return shown;
    };
    b.ticketView = view(b.screen->showTicket(), QRect(600, 0, 600, 900));
    b.headerView = view(b.screen->headerTicketCard(), QRect(0, 0, 600, 160));
    b.window->show();
    QApplication::processEvents();
    qApp->installEventFilter(&b.paints);
    return b;
}

// One confirmed scan and the ticket drawn again: beside the items (wide) its lines and totals,
// above them (narrow) the ticket card of the header.
// The window thread's CPU time in ms.
double posThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void posScreenScanAndRedraw(PosScreenBench& b, const std::string& code, bool narrow, benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const double c0 = posThreadCpuMs();
    const Clock::time_point t0 = Clock::now();
    GenControlPtr search = Field::getControl(b.header, UiGenPos::kSearch);
    search->value = GenValue(code);
    (void)bench::answerOf(search->onChanged(b.header, b.page.ref()));
    const std::string answer = bench::answerOf(search->validate(b.header, b.page.ref()));
    if (answer.rfind("{CMD:REFRESH_PREVIEW}", 0) != 0) {
        state.SkipWithError(("the scan added nothing: " + answer).c_str());
        return;
    }
    const Clock::time_point t1 = Clock::now();
    const double c1 = posThreadCpuMs();
    ControlsToWidget* view = narrow ? b.headerView : b.ticketView;
    GenControls controls = narrow ? b.screen->headerTicketCard() : b.screen->showTicket();
    const Clock::time_point t2 = Clock::now();
    const double c2 = posThreadCpuMs();
    view->setControls(std::move(controls));
    const Clock::time_point t3 = Clock::now();
    const double c3 = posThreadCpuMs();
    // What the event loop does next on the window thread: the old widgets' deletion, the layout
    // and the painting of what changed.
    const int paintsBefore = b.paints.count;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    const Clock::time_point t4 = Clock::now();
    const double c4 = posThreadCpuMs();
    const double cpu[] = {c1 - c0, c2 - c1, c3 - c2, c4 - c3};
    for (std::size_t i = 0; i < b.longest.size(); ++i) b.longest[i] = std::max(b.longest[i], cpu[i]);
    if (b.paints.count == paintsBefore) state.SkipWithError("the ticket was not drawn again");
    b.painted += b.paints.count - paintsBefore;
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    b.phases[0] += ms(t1 - t0);
    b.phases[1] += ms(t2 - t1);
    b.phases[2] += ms(t3 - t2);
    b.phases[3] += ms(t4 - t3);
}

// Where the time goes, per scan: the data side, the ticket's controls, the widgets, painting.
void posScreenPhases(PosScreenBench& b, benchmark::State& state) {
    const char* names[] = {"scan_ms", "controls_ms", "widgets_ms", "paint_ms"};
    const char* longestNames[] = {"scan_cpu_max_ms", "controls_cpu_max_ms", "widgets_cpu_max_ms", "paint_cpu_max_ms"};
    double longestStep = 0;
    for (size_t i = 0; i < b.phases.size(); ++i) {
        state.counters[names[i]] = benchmark::Counter(b.phases[i], benchmark::Counter::kAvgIterations);
        state.counters[longestNames[i]] = b.longest[i];
        longestStep = std::max(longestStep, b.longest[i]);
        b.phases[i] = 0;
        b.longest[i] = 0;
    }
    state.counters["step_cpu_max_ms"] = longestStep;
    state.counters["widgets_painted"] = benchmark::Counter(b.painted, benchmark::Counter::kAvgIterations);
    b.painted = 0;
}

// An item already on the ticket: one more on its line.
void BM_PosScanRedrawSameItem(benchmark::State& state) {
    PosScreenBench& b = posScreenPrepare();
    int i = 0;
    for (auto _ : state) {
        posScreenScanAndRedraw(b, bench::posBarcode(bench::posTicketItem(i % kLines, kHalf)), state.range(0) == 1, state);
        ++i;
    }
    posScreenPhases(b, state);
}

// A new item: a 51st line, taken away again outside the timing.
void BM_PosScanRedrawNewLine(benchmark::State& state) {
    PosScreenBench& b = posScreenPrepare();
    int i = 0;
    for (auto _ : state) {
        posScreenScanAndRedraw(b, bench::posBarcode(kHalf + i * 7919 % kHalf), state.range(0) == 1, state);
        state.PauseTiming();
        std::shared_ptr<Doc> ticket = b.screen->newDoc();
        bench::check(DocRowLDAO::rowDelete(*ticket, kLines + 1), "taking the new line away");
        ++i;
        state.ResumeTiming();
    }
    posScreenPhases(b, state);
}

// The anchor: the store's part of a scan alone, as the screen hands it over (Arg 0: an item already
// on the ticket, 1: a new line, taken away again outside the timing).
void BM_PosScanStoreAlone(benchmark::State& state) {
    PosScreenBench& b = posScreenPrepare();
    const bool newLine = state.range(0) == 1;
    int i = 0;
    double longest = 0;
    for (auto _ : state) {
        const std::string code =
            bench::posBarcode(newLine ? kHalf + i * 7919 % kHalf : bench::posTicketItem(i % kLines, kHalf));
        std::shared_ptr<Doc> ticket = b.screen->newDoc();
        const double c0 = posThreadCpuMs();
        Result<std::int64_t> added = DocRowPosLDAO::addScanned(*ticket, code);
        longest = std::max(longest, posThreadCpuMs() - c0);
        if (!added.ok() || added.value() < 0) {
            state.SkipWithError(("the scan added nothing: " + (added.ok() ? std::string("no match") : added.error())).c_str());
            break;
        }
        if (newLine) {
            state.PauseTiming();
            bench::check(DocRowLDAO::rowDelete(*ticket, kLines + 1), "taking the new line away");
            state.ResumeTiming();
        }
        ++i;
    }
    state.counters["store_cpu_max_ms"] = longest;
}

}  // namespace

// Argument 0: a wide window (the ticket beside the items); 1: a narrow one (the ticket card).
BENCHMARK(BM_PosScanRedrawSameItem)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);
BENCHMARK(BM_PosScanRedrawNewLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);
BENCHMARK(BM_PosScanStoreAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);

int main(int argc, char** argv) {
    // A Qt window program without a display aborts: offscreen unless told otherwise.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv, [] { gPosScreen.reset(); });
}
