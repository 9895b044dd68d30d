// The reports over a big folder (100,000 documents, 1,000,000 rows, 100,000 items), each beside
// the plain way of running it (every row read into memory, its document, item and journal read
// again for each row): the point-of-sale sales over a month of 50,000 rows (target 2 s) and over
// every row (target 30 s), the inventory summary over every item (target 20 s), the storing of a
// sheet of 100,000 rows (target 2 s), that sheet read back and shown in the viewer (target 1 s),
// and one poll of the launcher on a running and on a finished run (target 5 ms of window-thread
// time). Each report shows the peak memory of the program so far (peak_MB) and the peak above
// what the program held when the benchmark started (MB_above_start). Run by hand:
//   build-<name>/bench/report_bench

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QApplication>
#include <QPixmap>
#include <any>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/services/background_worker.h"
#include "base/tools/date_time.h"
#include "base/tools/result.h"
#include "logic/business_logic/base_bl.h"
#include "logic/business_logic/menu_report/pos_sales.h"
#include "logic/business_logic/menu_report/pos_stat_inventory.h"
#include "logic/business_logic/tasks_bl.h"
#include "logic/services/isolate_tools.h"
#include "model/dictionary/expression_solver.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_payment.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "model/om_client/process_bl.h"
#include "model/om_client/process_data.h"
#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_business_logic/ui_gen_base_bl.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_price_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/process_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_sqlite/process_data_sdao.h"
#include "support/bench_answer.h"
#include "support/bench_folder.h"
#include "support/report_bench_folder.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/control_renderers.h"
#include "ui/simple_form_generator/gen/ui/control_widget/sheet_viewer.h"

using namespace neska;

namespace {

// Resident memory in kB: the peak ("VmHWM") or the current one ("VmRSS").
int64_t memoryKb(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + ":", 0) == 0) return std::stoll(line.substr(key.size() + 1));
    return 0;
}

// The peak memory of the program so far, as getrusage tells it.
double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Counts the peak memory a benchmark reaches above what the program held when it started: the
// peak is started anew from the current memory (Linux).
class PeakAboveStart {
public:
    PeakAboveStart() {
        std::ofstream("/proc/self/clear_refs") << "5";
        before_ = memoryKb("VmRSS");
    }
    void report(benchmark::State& state) const {
        state.counters["peak_MB"] = peakMegabytes();
        state.counters["MB_above_start"] = static_cast<double>(memoryKb("VmHWM") - before_) / 1024.0;
    }

private:
    int64_t before_ = 0;
};

template <typename T>
T must(Result<T> result, const char* what) {
    bench::check(result.ok() ? "" : result.error(), what);
    return std::move(result).value();
}

// --- The plain ways, as a first reading of the reports would write them ---

// Every row of the period in memory; per row its document, item and journal read again and its
// prices asked; the sums kept by key; then the payments of the documents met.
size_t plainSales(const std::vector<std::string>& journals, const DateTime& from, const DateTime& to) {
    const std::vector<DocRow> rows = must(DocRowLDAO::getListForJournals(journals, from, to), "the rows");
    ExpressionSolver solver(true);
    std::map<std::string, std::vector<double>> sums;
    std::set<int64_t> docIds;
    for (const DocRow& row : rows) {
        std::optional<Doc> doc = must(DocLDAO::getSync(row.doc_id), "a document");
        std::optional<Item> item = must(ItemLDAO::getByItemIdSync(row.itemId), "an item");
        std::optional<Journal> journal = must(JournalLDAO::getByJournalIdSync(doc ? doc->journalId : ""), "a journal");
        bench::check(solver.updateObj("R", std::make_shared<DocRow>(row)), "the row");
        bench::check(solver.updateObj("I", item ? std::make_shared<Item>(*item) : nullptr), "the item");
        bench::check(solver.updateObj("D", doc ? std::make_shared<Doc>(*doc) : nullptr), "the document");
        if (!doc || !doc->date || *doc->date < from || *doc->date > to) continue;
        docIds.insert(doc->id);
        const Item it = item.value_or(Item{});
        const double price = must(ItemPriceLDAO::getPrice(it, journal ? &*journal : nullptr, row.indexOfSize - 1), "a price");
        const double purchase = must(ItemPriceLDAO::getPurchasePrice(it, row.indexOfSize - 1), "a purchase price");
        std::vector<double>& s = sums[solver.eval("I.familyCode")];
        s.resize(5, 0.0);
        s[0] += row.amountVatIncluded;
        s[1] += row.qty * price;
        s[2] += row.qty * price - row.amountVatIncluded;
        s[3] += row.qty * purchase;
        s[4] += row.amount;
    }
    double paid = 0;
    for (int64_t id : docIds) {
        std::optional<Doc> doc = must(DocLDAO::getSync(id), "a document");
        if (!doc) continue;
        for (const DocPayment& p : must(DocPaymentLDAO::getListByDocSync(*doc), "the payments")) paid += p.amount;
    }
    benchmark::DoNotOptimize(paid);
    return sums.size();
}

// Every item in memory; per item its rows, per row the item and its supplier read again.
size_t plainInventory() {
    const std::vector<Item> items = must(ItemLDAO::getListItemIdStartsWith({""}), "the items");
    std::map<std::string, double> stock;
    for (const Item& listed : items) {
        for (const DocRow& row : must(DocRowLDAO::getDocRowsByItemIdSync(listed.itemId, false), "the rows")) {
            std::optional<Item> item = must(ItemLDAO::getByItemIdSync(row.itemId), "an item");
            if (!item) continue;
            std::optional<ThirdParty> supplier =
                must(ThirdPartyLDAO::getByThirdPartyIdSync(item->supplierThirdPartyId), "a supplier");
            const int c = row.journalType == "CD" ? -1 : 1;
            stock[item->familyCode + (supplier ? "" : "?")] += c * row.qty;
        }
    }
    return stock.size();
}

// --- The reports ---

IsolateArgs salesArgs(const std::vector<std::string>& journals, const DateTime& from, const DateTime& to) {
    return {{"journals", journals},
            {"firstColumn", std::string("I.familyCode")},
            {"firstColumnLabel", std::string("Family")},
            {"dateFrom", from},
            {"dateTo", to}};
}

void expectRun(benchmark::State& state, const ProcessBL& run) {
    if (run.status != 2 || run.rowCount == 0) state.SkipWithError(("the report did not end well: " + run.resultSummary).c_str());
}

void BM_SalesMonth(benchmark::State& state) {
    const bench::ReportBenchFolder& f = bench::reportBenchFolder();
    ProcessBL run;
    const PeakAboveStart peak;
    for (auto _ : state) run = PosSales::definition().run(salesArgs(f.posJournals, f.monthFrom, f.monthTo), false);
    expectRun(state, run);
    state.counters["rows"] = static_cast<double>(run.subStepCount);
    peak.report(state);
}

void BM_SalesMonthPlain(benchmark::State& state) {
    const bench::ReportBenchFolder& f = bench::reportBenchFolder();
    const PeakAboveStart peak;
    for (auto _ : state) benchmark::DoNotOptimize(plainSales(f.posJournals, f.monthFrom, f.monthTo));
    peak.report(state);
}

void BM_SalesAllRows(benchmark::State& state) {
    const bench::ReportBenchFolder& f = bench::reportBenchFolder();
    ProcessBL run;
    const PeakAboveStart peak;
    for (auto _ : state) run = PosSales::definition().run(salesArgs(f.allJournals, f.allFrom, f.allTo), false);
    expectRun(state, run);
    state.counters["rows"] = static_cast<double>(run.subStepCount);
    peak.report(state);
}

void BM_SalesAllRowsPlain(benchmark::State& state) {
    const bench::ReportBenchFolder& f = bench::reportBenchFolder();
    const PeakAboveStart peak;
    for (auto _ : state) benchmark::DoNotOptimize(plainSales(f.allJournals, f.allFrom, f.allTo));
    peak.report(state);
}

IsolateArgs inventoryArgs() {
    return {{"firstColumn", std::string("I.familyCode")}, {"firstColumnLabel", std::string("Family")}};
}

void BM_InventorySummary(benchmark::State& state) {
    bench::reportBenchFolder();
    ProcessBL run;
    const PeakAboveStart peak;
    for (auto _ : state) run = PosStatInventory::definition().run(inventoryArgs(), false);
    expectRun(state, run);
    state.counters["items"] = static_cast<double>(run.subStepCount);
    peak.report(state);
}

void BM_InventorySummaryPlain(benchmark::State& state) {
    bench::reportBenchFolder();
    const PeakAboveStart peak;
    for (auto _ : state) benchmark::DoNotOptimize(plainInventory());
    peak.report(state);
}

// --- The sheet ---

int sheetRows() { return bench::sized(100000, 500); }

// A sheet shaped as the sales report's: a label and eight figures.
NeskaSheet salesShapedSheet() {
    NeskaSheetArgs args;
    args.titles = {"Family", "(a)", "(b)", "(c)", "%", "(d)", "Coefficient", "(e)", "Margin"};
    args.types = {SheetColumnType::String};
    args.types.resize(9, SheetColumnType::Double);
    args.formats = {""};
    args.formats.resize(9, "#.##");
    Result<NeskaSheet> made = NeskaSheet::create(std::move(args));
    bench::check(made.ok() ? "" : made.error(), "the sheet");
    NeskaSheet sheet = std::move(made).value();
    std::vector<SheetRow> rows;
    rows.reserve(static_cast<size_t>(sheetRows()));
    for (int i = 0; i < sheetRows(); ++i)
        rows.push_back({bench::code("F", i, 6), i * 1.25, i * 1.5, i * 0.25, 16.67, i * 0.5, 2.5, i * 1.03, i * 0.53});
    bench::check(sheet.setData(std::move(rows)), "the sheet's rows");
    return sheet;
}

// A stored run holding the sheet, made once.
ProcessBL& storedSheetRun() {
    static ProcessBL run = [] {
        bench::reportBenchFolder();
        ProcessBL p = ProcessLDAO::create(1, {"Selection", "Computing"}, "report.BenchSheet");
        p.sheet = salesShapedSheet();
        bench::check(ProcessLDAO::sheetSave(p), "the stored sheet");
        ProcessLDAO::endSync(p, 2);
        return p;
    }();
    return run;
}

void BM_SheetSave(benchmark::State& state) {
    ProcessBL& run = storedSheetRun();
    for (auto _ : state) bench::check(ProcessLDAO::sheetSave(run), "the sheet saved");
    state.counters["rows"] = static_cast<double>(run.rowCount);
}

// One record saved at a time, each on its own.
void BM_SheetSavePlain(benchmark::State& state) {
    ProcessBL& run = storedSheetRun();
    for (auto _ : state) {
        int64_t i = 0;
        for (const SheetRow& row : run.sheet->data()) {
            ProcessData data;
            data.processId = -run.id;  // beside the stored sheet, not over it
            data.rowOrder = i++;
            for (const SheetCell& cell : row) data.columns.push_back(ProcessLDAO::cellText(cell));
            bench::check(ProcessDataSDAO().justSaveSync(data), "a row saved");
        }
        state.PauseTiming();
        ProcessDataSDAO().deleteAllProcessDataSync(-run.id);
        state.ResumeTiming();
    }
}

LayoutOptions viewerOptions() {
    LayoutOptions o;
    o.screen = {1280, 800};
    o.maxWidth = 1000;
    o.embedded = true;
    o.arguments.tableName = "ReportBench";
    return o;
}

void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The stored sheet read back and the viewer's first frame painted.
void BM_SheetLoadAndShow(benchmark::State& state) {
    installControlRenderers();
    const ProcessBL& stored = storedSheetRun();
    size_t shown = 0;
    for (auto _ : state) {
        ProcessBL run = *must(ProcessLDAO::getSync(stored.id), "the run");
        bench::check(ProcessLDAO::sheetLoad(run), "the sheet loaded");
        auto form = std::make_unique<FormLayoutWidget>(FormLayoutContext{}, viewerOptions());
        form->setControls({GenControl::neskaSheetViewer(std::make_shared<NeskaSheet>(*run.sheet), "Result", "sheet")});
        form->resize(1000, 800);
        form->show();
        const QPixmap frame = form->grab();
        benchmark::DoNotOptimize(frame.cacheKey());
        state.PauseTiming();
        auto* viewer = qobject_cast<NeskaSheetViewerWidget*>(form->renderer("sheet"));
        shown = viewer ? static_cast<size_t>(viewer->dataSource()->rowCount()) : 0;
        settle();
        form.reset();
        settle();
        state.ResumeTiming();
    }
    if (shown != static_cast<size_t>(sheetRows())) state.SkipWithError("the viewer did not show the whole sheet");
    state.counters["rows"] = static_cast<double>(shown);
}

// --- The launcher's poll ---

constexpr const char* kRunningCode = "report.BenchRunning";
constexpr const char* kFinishedCode = "report.BenchFinished";

// Set when the running benchmark is done with its run.
std::atomic<bool> stopRunning{false};

// Runs until the benchmark is done, saving its progress every 10 ms.
void runningEntry(IsolateArgs& args) {
    ProcessBL process = BaseBL::getProcessAndRestoreEnvironment(args);
    ProcessLDAO::startSync(process);
    bench::check(ProcessLDAO::nextStepSync(process, 1000000), "a step");
    for (int i = 0; i < 60000 && !stopRunning; ++i) {
        process.subStep = i;
        bench::check(ProcessLDAO::saveSync(process), "a sub-step");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ProcessLDAO::endSync(process, 4);
}

// Ends at once with the stored sheet's rows.
void finishedEntry(IsolateArgs& args) {
    ProcessBL process = BaseBL::getProcessAndRestoreEnvironment(args);
    ProcessLDAO::startSync(process);
    process.sheet = salesShapedSheet();
    bench::check(ProcessLDAO::sheetSave(process), "the sheet");
    ProcessLDAO::endSync(process, 2);
}

void registerBenchTask(const char* code, void (*entry)(IsolateArgs&)) {
    BaseBL task;
    task.isolate = entry;
    task.processType = 1;
    task.taskCode = code;
    task.taskLabel = [code] { return std::string(code); };
    task.steps = [] { return std::vector<std::string>{"Selection", "Computing"}; };
    TasksBL::registerTask(task);
}

// The page of the launcher: a background job runs inline, its time kept apart, since the program
// runs it off the window thread.
class TimedPage : public PageHost {
public:
    ~TimedPage() override { detach(); }
    Task<PageResult> push(RouteSettings) override { co_return PageResult{}; }
    Task<std::string> popup(PopupRequest) override { co_return std::string(); }
    void close(PageResult) override {}
    void rebuild() override {}
    void focusField(const std::string&) override {}
    void toast(const std::string&) override {}
    Task<void> runInBackground(std::function<void()> job) override {
        const auto start = std::chrono::steady_clock::now();
        job();
        background += std::chrono::steady_clock::now() - start;
        co_return;
    }
    bool mounted() const override { return true; }

    std::chrono::steady_clock::duration background{};
};

GenControls openLauncher(const std::string& code, TimedPage& page) {
    UiGenBaseBL screen;
    GenRequest r;
    r.parentTableName = code;
    r.context = page.ref();
    return bench::answerOf(screen.genFormGetControls(std::move(r)));
}

std::string press(const GenControls& controls, const std::string& fieldName, TimedPage& page) {
    GenControlPtr c = Field::getControl(controls, fieldName);
    if (!c || !c->validate) return "no " + fieldName;
    return bench::answerOf(c->validate(controls, page.ref()));
}

void BM_LauncherPollRunning(benchmark::State& state) {
    bench::reportBenchFolder();
    registerBenchTask(kRunningCode, runningEntry);
    TimedPage page;
    GenControls controls = openLauncher(kRunningCode, page);
    stopRunning = false;
    press(controls, "base.start", page);
    for (auto _ : state) {
        const std::string answer = press(controls, "base.timer", page);
        if (answer != "{CMD:UPDATE_CONTROLS}") state.SkipWithError(("the poll answered " + answer).c_str());
    }
    stopRunning = true;
    BackgroundWorker::waitAll();
    TasksBL::unregisterTask(kRunningCode);
}

// The poll that sees the run ended: its window-thread part, without the sheet read in the
// background.
void BM_LauncherPollFinished(benchmark::State& state) {
    bench::reportBenchFolder();
    registerBenchTask(kFinishedCode, finishedEntry);
    for (auto _ : state) {
        TimedPage page;
        GenControls controls = openLauncher(kFinishedCode, page);
        press(controls, "base.start", page);
        BackgroundWorker::waitAll();
        const auto start = std::chrono::steady_clock::now();
        press(controls, "base.timer", page);
        const auto spent = std::chrono::steady_clock::now() - start - page.background;
        state.SetIterationTime(std::chrono::duration<double>(spent).count());
        GenControlPtr viewer = Field::getControl(controls, "base.neskaSheetViewer");
        if (!viewer || !viewer->neskaSheet || viewer->neskaSheet->rowCount() != static_cast<size_t>(sheetRows()))
            state.SkipWithError("the finished poll did not show the sheet");
    }
    TasksBL::unregisterTask(kFinishedCode);
}

}  // namespace

// The reports first, so that each one's peak memory is not the plain way's.
BENCHMARK(BM_SalesMonth)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<3>);
BENCHMARK(BM_SalesAllRows)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<1>);
BENCHMARK(BM_InventorySummary)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<1>);
BENCHMARK(BM_SalesMonthPlain)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<1>);
BENCHMARK(BM_SalesAllRowsPlain)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<1>);
BENCHMARK(BM_InventorySummaryPlain)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<1>);
BENCHMARK(BM_SheetSave)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<5>);
BENCHMARK(BM_SheetSavePlain)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<1>);
BENCHMARK(BM_SheetLoadAndShow)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<5>);
BENCHMARK(BM_LauncherPollRunning)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<200>);
BENCHMARK(BM_LauncherPollFinished)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(bench::iterations<5>);

int main(int argc, char** argv) {
    // A Qt window program without a display aborts: offscreen unless told otherwise.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
