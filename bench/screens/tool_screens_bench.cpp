// The tool screens on large folders: a check of the table browser on 1,000,000 document rows (the
// count and a page of 100, at the start and deep in the table), with the part the window thread
// pays apart from the worker's; the first page of 20 lines of the administration log among 100,000
// lines of today, as its header leaves it and with the errors only; and the synchronisation
// screen's page of 20 runs among 10,000 runs of 34 tables each, its timer's tick and a run's report.
// Run by hand:
//   build-<name>/bench/tool_screens_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/services/date_tools.h"
#include "base/services/session_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "base/tools/date_time.h"
#include "model/om_api/admin_log.h"
#include "model/om_api/doc_row.h"
#include "model/dictionary/filter_grammar.h"
#include "model/om_client/synchronization.h"
#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/tools/ui_gen_admin_log.h"
#include "screens/ui_gen/tools/ui_gen_browse.h"
#include "screens/ui_gen/tools/ui_gen_sync.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/synchronization_ldao.h"
#include "store/dao_sqlite/admin_log_sdao.h"
#include "store/services/change_feed.h"
#include "store/services/sqlite_service.h"
#include "store/services/store/sync_and_store_service.h"
#include "support/bench_answer.h"
#include "support/bench_folder.h"
#include "support/inline_page.h"

using namespace neska;

namespace {

const int kDocRows = bench::sized(1'000'000, 5'000);
const int kLogLines = bench::sized(100'000, 2'000);
const int kRuns = bench::sized(10'000, 200);
constexpr int kTablesPerRun = 34;
constexpr int kPage = 20;
constexpr const char* kFolder = "benchtools";

// Rows of 100,000 documents, ten each, every 15 minutes, with the fields a row usually holds; one
// in fifty deleted.
constexpr const char* kRowsSql = R"(
WITH RECURSIVE n(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM n WHERE j < ? - 1)
INSERT INTO [DocRow] ([id], [docRowId], [doc_id], [journalId], [journalType], [thirdPartyId], [number], [rowOrder],
                      [itemId], [name], [unit], [vatCode], [vatPc], [qty], [unitPrice], [amount],
                      [amountVatIncluded], [warehouseCode], [docRowId2], [date], [deleted], [sysUId],
                      [isToSynchronize])
SELECT j + 1, 'ROW' || (j + 1), j / 10 + 1, 'INV', 'CI', 'C' || (j % 2000), j / 10 + 1, j % 10 + 1,
       'IT' || (j % 1000), 'Item number ' || (j % 1000), 'pc', '21', 21.0, 1 + j % 5, 9.5, 9.5 * (1 + j % 5),
       11.495 * (1 + j % 5), 'W1', '', 1640995200000 + (j / 10) * 900000, CASE WHEN j % 50 = 49 THEN 1 ELSE 0 END,
       'uid-row-' || (j + 1), j % 3 = 0
FROM n)";

// What the window thread runs of a check: the page answers at once, and the background job runs
// inline, its time kept apart.
class TimedPage : public bench::InlinePage {
public:
    Task<void> runInBackground(std::function<void()> job) override {
        const auto start = std::chrono::steady_clock::now();
        job();
        workerSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        co_return;
    }
    double workerSeconds = 0;
};

void prepare() {
    bench::openFolder(kFolder);
    SessionService::setSqlite(true);
    static bool filled = false;
    if (filled) return;
    bench::check(SqliteService::runInTransaction([] { return SqliteService::tryExecuteSqlSync(kRowsSql, {kDocRows}); }),
                 "document rows");

    // The log: today's lines every half second from midnight, one in ten an error, a few with a stack trace.
    std::vector<AdminLog> lines;
    lines.reserve(static_cast<size_t>(kLogLines));
    const DateTime today = DateTools::fromToday();
    for (int i = 0; i < kLogLines; ++i) {
        AdminLog log;
        log.source = "C";
        log.level = i % 10 == 0 ? 5 : 2 + i % 3;
        log.message = "Line " + std::to_string(i) + ": the export sent 20 items to the server in 312 ms";
        if (i % 100 == 0) log.stackTrace = "#0 exportAll\n#1 run\n#2 main";
        log.created = today.addMilliseconds(static_cast<std::int64_t>(i) * 500);
        log.count = 1;
        lines.push_back(std::move(log));
    }
    bench::check(SqliteService::runInFolderTransaction([&] { return AdminLogSDAO().justSaveAllSync(lines); }), "log lines");

    // The runs: every two minutes over two weeks, each of the cloud's 34 tables, one in twenty failed.
    const DateTime first = DateTime::now().addSeconds(-static_cast<std::int64_t>(kRuns) * 120);
    bench::check(SqliteService::runInFolderTransaction([&]() -> std::string {
        for (int i = 0; i < kRuns; ++i) {
            Synchronization run = i % 2 ? SynchronizationLDAO::newExportSync(false) : SynchronizationLDAO::newImportSync(false);
            run.start = first.addSeconds(static_cast<std::int64_t>(i) * 120);
            run.end = run.start->addSeconds(4);
            run.status = i % 20 == 7 ? 3 : 2;
            if (run.status == 3) run.errorMessage = "The server refused the record ART-" + std::to_string(i);
            for (int t = 0; t < kTablesPerRun; ++t) {
                SyncTable table("table" + std::to_string(t), t % 4);
                table.countSynced = t % 4;
                table.done = true;
                run.tables.push_back(std::move(table));
            }
            run.countToSync = run.countSynced = 51;
            if (std::string e = SynchronizationLDAO::saveSync(run); !e.empty()) return e;
        }
        return "";
    }), "runs");
    bench::check(SqliteService::tryExecuteSqlSync("ANALYZE"), "ANALYZE");
    bench::check(SqliteService::tryExecuteSqlSync("ANALYZE", {}, true), "ANALYZE of the local file");
    filled = true;
}

using bench::answerOf;

// The same document rows on the object database (its collection filled once, page by page), the
// engine then the object database's until the benchmark ends.
void prepareObjectDb() {
    prepare();
    static bool filled = false;
    if (!filled) {
        SyncAndStoreService::open(kFolder);
        SessionService::setSqlite(false);
        constexpr int kWrite = 5'000;
        for (int at = 0; at < kDocRows; at += kWrite) {
            std::vector<DocRow> rows;
            for (int j = at; j < at + kWrite && j < kDocRows; ++j) {
                DocRow r;
                r.docRowId = "ROW" + std::to_string(j + 1);
                r.doc_id = j / 10 + 1;
                r.journalId = "INV";
                r.journalType = "CI";
                r.thirdPartyId = "C" + std::to_string(j % 2000);
                r.number = j / 10 + 1;
                r.rowOrder = j % 10 + 1;
                r.itemId = "IT" + std::to_string(j % 1000);
                r.name = "Item number " + std::to_string(j % 1000);
                r.unit = "pc";
                r.vatCode = "21";
                r.vatPc = 21.0;
                r.qty = 1 + j % 5;
                r.unitPrice = 9.5;
                r.amount = 9.5 * r.qty;
                r.amountVatIncluded = 11.495 * r.qty;
                r.warehouseCode = "W1";
                r.date = DateTime::fromEpochMicros((1640995200000LL + static_cast<std::int64_t>(j / 10) * 900000) * 1000);
                r.deleted = j % 50 == 49;
                r.sysUId = "uid-row-" + std::to_string(j + 1);
                r.isToSynchronize = j % 3 == 0;
                rows.push_back(std::move(r));
            }
            bench::check(DocRowLDAO::justSaveAllSync(rows), "document rows on the object database");
        }
        filled = true;
    }
    SessionService::setSqlite(false);
}


// The browser's form on the document rows, as a user opens it and picks the table.
struct DocRowBrowser {
    std::shared_ptr<UiGenBrowse> screen = std::make_shared<UiGenBrowse>();
    TimedPage page;
    GenControls controls;
    std::shared_ptr<UiGenBrowse::State> shared{screen, &screen->state()};
    DocRowBrowser() {
        GenRequest r;
        r.context = page.ref();
        controls = answerOf(screen->genFormGetControls(r));
        Field::setControlValue(controls, GenValue(std::string("DocRow")), "tableName");
        page.workerSeconds = 0;
    }
    // The checks' time, the background jobs' part (page.workerSeconds) included.
    double checkSeconds = 0;
    // One check as a change of the offset runs it: "" when it showed a page of 100 rows.
    std::string check() {
        const auto start = std::chrono::steady_clock::now();
        const std::string answer = answerOf(UiGenBrowse::check(shared, controls, page.ref()));
        checkSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const GenControlPtr sheet = Field::getControl(controls, "neskaSheet");
        if (answer != "{CMD:UPDATE_CONTROLS}" || !sheet->neskaSheet || sheet->neskaSheet->rowCount() != 100)
            return "the check answered " + answer;
        return "";
    }
    // The mean time of a check on the window thread (around its background job) and on the worker.
    void report(benchmark::State& state) const {
        const double n = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
        state.counters["window_ms"] = (checkSeconds - page.workerSeconds) * 1000 / n;
        state.counters["worker_ms"] = page.workerSeconds * 1000 / n;
    }
};

// The check of the browser on the document rows at that offset, as a change of the offset runs it.
void BM_BrowserCheckDocRows(benchmark::State& state) {
    prepare();
    DocRowBrowser b;
    const std::int64_t offset = state.range(0) * kDocRows / 10;
    Field::integerSet(b.controls, offset, "offset");
    for (auto _ : state) {
        if (const std::string error = b.check(); !error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    b.report(state);
    state.counters["rows"] = static_cast<double>(Field::integerGet(b.controls, "number"));
}

// Checks deep in the rows whose offset moves at each one: arg 0 Next from 900,000 (a page that
// follows the one read before, back to 900,000 after 700 pages), arg 1 a jump to a far offset
// never read (each 997 rows further down from 899,000, below the page read before), arg 2 the
// same with the browser's knowledge dropped before each check (a change of the rows announced,
// outside the timing): the offset is walked every time; arg 3 the same just before the half-way
// point (490,000 of 980,000 live rows and below), the farthest from both ends.
void checksMoving(benchmark::State& state, std::int64_t mode) {
    DocRowBrowser b;
    const std::int64_t deep = static_cast<std::int64_t>(kDocRows) * 9 / 10;
    const std::int64_t pages = std::max<std::int64_t>(1, (kDocRows - deep) / 100 - 10);
    // Never the same far offset twice in the program's run (repetitions included).
    static std::int64_t jumps = 0;
    std::int64_t n = 0;
    for (auto _ : state) {
        const std::int64_t half = static_cast<std::int64_t>(kDocRows) * 49 / 100;
        const std::int64_t offset = mode == 0   ? deep + (n++ % pages) * 100
                                    : mode == 3 ? half - (++jumps * 997) % (half / 2)
                                                : deep - 1000 - (++jumps * 997) % (deep - 2000);
        if (mode >= 2) {
            state.PauseTiming();
            ChangeNotes::wholeTable("DocRow", false);
            state.ResumeTiming();
        }
        Field::integerSet(b.controls, offset, "offset");
        if (const std::string error = b.check(); !error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    b.report(state);
}
void BM_BrowserCheckDocRowsMoving(benchmark::State& state) {
    prepare();
    checksMoving(state, state.range(0));
}

// The same on the object database: args 0 to 2 as above, 3 the first page (offset 0, checked
// again), 4 as arg 3 above (just before the half-way point).
void BM_BrowserObjectDbCheckDocRows(benchmark::State& state) {
    prepareObjectDb();
    state.SetLabel("objectdb");
    if (state.range(0) != 3) {
        checksMoving(state, state.range(0) == 4 ? 3 : state.range(0));
    } else {
        DocRowBrowser b;
        for (auto _ : state) {
            if (const std::string error = b.check(); !error.empty()) {
                state.SkipWithError(error.c_str());
                break;
            }
        }
        b.report(state);
    }
    SessionService::setSqlite(true);
}

// Its two reads apart, on the worker: the count of the live rows, and the page of 100 at that offset
// made into the sheet.
void BM_BrowserCount(benchmark::State& state) {
    prepare();
    const SqlFilterMap live{{"deleted", DynValue(false)}};
    for (auto _ : state) {
        Result<std::int64_t> n = UiGenBrowse::countFilter(live, "DocRow");
        if (!n.ok() || n.value() == 0) {
            state.SkipWithError(n.ok() ? "no rows" : n.error().c_str());
            return;
        }
    }
}

void BM_BrowserPage(benchmark::State& state) {
    prepare();
    const SqlFilterMap live{{"deleted", DynValue(false)}};
    const std::int64_t offset = state.range(0) * kDocRows / 10;
    for (auto _ : state) {
        Result<std::shared_ptr<NeskaSheet>> sheet = UiGenBrowse::getData(100, live, false, offset, "api", "DocRow");
        if (!sheet.ok() || sheet.value()->rowCount() != 100) {
            state.SkipWithError(sheet.ok() ? "not a page of 100" : sheet.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(sheet);
    }
}

// The plain read of a page at that offset, as the browser read every page before (the offset
// walked each time), without the sheet.
void BM_BrowserPlainOffsetRead(benchmark::State& state) {
    prepare();
    const SqlFilterMap live{{"deleted", DynValue(false)}};
    const std::int64_t offset = state.range(0) * kDocRows / 10;
    for (auto _ : state) {
        Result<std::vector<DocRow>> rows = DocRowLDAO::getListFilter(live, 100, offset);
        if (!rows.ok() || rows.value().size() != 100) {
            state.SkipWithError(rows.ok() ? "not a page of 100" : rows.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(rows);
    }
}

// The log's first page: arg 0 the header as built (every level from today, unseen lines), 1 the
// errors only.
void BM_AdminLogFirstPage(benchmark::State& state) {
    prepare();
    auto screen = std::make_shared<UiGenAdminLog>();
    bench::InlinePage page;
    GenRequest r;
    r.context = page.ref();
    r.controls = answerOf(screen->genListFirstControls(r));
    if (state.range(0) == 1) Field::setControlValue(r.controls, GenValue(std::string("5")), "showLogLevel");
    r.count = kPage;
    for (auto _ : state) {
        const GenCards cards = answerOf(screen->genListGetCards(r));
        if (cards.size() != static_cast<size_t>(kPage) || cards.front()->objectId == 0) {
            state.SkipWithError("no page of the log");
            return;
        }
        benchmark::DoNotOptimize(cards);
    }
}

// The runs' first page, then a page deep in the list (at 5,000).
void BM_SyncPage(benchmark::State& state) {
    prepare();
    auto screen = std::make_shared<UiGenSync>();
    GenRequest r;
    r.count = kPage;
    r.offset = static_cast<int>(state.range(0) * kRuns / 2);
    for (auto _ : state) {
        const GenCards cards = answerOf(screen->genListGetCards(r));
        if (cards.size() != static_cast<size_t>(kPage) || cards.front()->objectId == 0) {
            state.SkipWithError("no page of runs");
            return;
        }
        benchmark::DoNotOptimize(cards);
    }
}

// The timer's tick with no run going on: the ask whether one runs and the refresh answer.
void BM_SyncTick(benchmark::State& state) {
    prepare();
    auto timerState = std::make_shared<UiGenSync::State>();
    for (auto _ : state) {
        GenControls controls{GenControl::timer("timer", 1000, "TICK_0", {})};
        const std::string answer = answerOf(UiGenSync::tick(timerState, controls));
        if (answer.find("{CMD:REFRESH}") == std::string::npos) {
            state.SkipWithError(answer.c_str());
            return;
        }
    }
}

// The report of the newest run.
void BM_SyncReport(benchmark::State& state) {
    prepare();
    auto screen = std::make_shared<UiGenSync>();
    GenRequest first;
    first.count = 1;
    const GenCards newest = answerOf(screen->genListGetCards(first));
    GenRequest r;
    r.objectId = newest.empty() ? 0 : newest.front()->objectId;
    for (auto _ : state) {
        const GenControls report = answerOf(screen->genFormGetControls(r));
        if (!Field::getControl(report, "sync_details")) {
            state.SkipWithError("no report");
            return;
        }
        benchmark::DoNotOptimize(report);
    }
}

}  // namespace

BENCHMARK(BM_BrowserCheckDocRows)->Arg(0)->Arg(9)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);
BENCHMARK(BM_BrowserCheckDocRowsMoving)->Arg(0)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_BrowserCheckDocRowsMoving)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BrowserObjectDbCheckDocRows)->Arg(3)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<3>);
BENCHMARK(BM_BrowserCount)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_BrowserPage)->Arg(0)->Arg(9)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_BrowserPlainOffsetRead)->Arg(0)->Arg(5)->Arg(9)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_AdminLogFirstPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_SyncPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_SyncTick)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_SyncReport)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
