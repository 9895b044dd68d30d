// The item list, the third-party list and the turnover per year, each run in place as the
// launcher's worker runs it, sheet stored: 100,000 items, 100,000 third parties, and 100,000
// documents of 10 rows each (1,000,000 rows) over four years. Beside the time, the growth of the
// resident memory during the run (peakMB above baseMB): the rows are read one at a time, so it
// follows the sheet, not the rows read. The turnover also runs as "all rows in memory" (the rows
// read into one list first) for comparison. Run by hand:
//   build-<name>/bench/report_lists_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <any>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "logic/business_logic/base_bl.h"
#include "logic/business_logic/menu_report/report_item_list.h"
#include "logic/business_logic/menu_report/report_run.h"
#include "logic/business_logic/menu_report/report_third_party_list.h"
#include "logic/business_logic/menu_report/report_turnover_per_year.h"
#include "logic/services/isolate_tools.h"
#include "model/dictionary/expression_solver.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/journal.h"
#include "model/om_client/process_bl.h"
#include "model/sheet/neska_sheet.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/services/sqlite_service.h"
#include "support/bench_folder.h"
#include "support/bench_items.h"

using namespace neska;

namespace {

const int kItems = bench::sized(100'000, 1'000);
const int kParties = bench::sized(100'000, 1'000);
const int kHeads = bench::sized(100'000, 1'000);
constexpr int kRowsPerHead = 10;
constexpr const char* kFolder = "benchreportlists";

// From 2022-01-01 00:00 UTC, heads spread over the four years 2022 to 2025; one in ten a credit
// note.
constexpr int64_t kFirstMs = 1640995200000;
// 1461 days are three years of 365 days and the leap year 2024. The product, 126,230,400,000 ms,
// does not fit in 32 bits, hence the int64_t at its start.
constexpr int64_t kFourYearsMs = int64_t{1461} * 86400000;

// The one parameter is the count. The remainders mix the cases: party 97 has 97 % 3 = 1, so it is
// an 'MRS' and a customer; being odd it has no e-mail address, and it is hidden. Names repeat
// after 50,000, so parties 1 and 50,001 are both 'Name 1' under different ids.
constexpr const char* kPartiesSql = R"(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)
INSERT INTO [ThirdParty] ([id], [thirdPartyId], [thirdPartyCode], [name], [civilityCode], [email], [addrPhone],
                          [isCustomer], [isHidden], [deleted], [sysUId], [isToSynchronize])
SELECT i, 'TP' || i, 'TP' || i, 'Name ' || (i % 50000), CASE i % 3 WHEN 0 THEN 'MR' WHEN 1 THEN 'MRS' ELSE '' END,
       CASE WHEN i % 2 = 0 THEN 'p' || i || '@example.com' ELSE '' END, '02 ' || i, CASE WHEN i % 3 < 2 THEN 1 ELSE 0 END,
       CASE WHEN i % 97 = 0 THEN 1 ELSE 0 END, CASE WHEN i % 101 = 0 THEN 1 ELSE 0 END, 'uid-tp-' || i, 0
FROM n)";

// Parameters in order: the count, the first date, the step in ms. Document 1 falls on the first
// date itself. kRowsSql repeats the journal rule and the date formula, so a change here has to be
// made there too, or the rows no longer agree with their heads.
constexpr const char* kHeadsSql = R"(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)
INSERT INTO [Doc] ([id], [docId], [journalId], [journalType], [number], [date], [thirdPartyId], [deleted], [sysUId],
                   [isToSynchronize])
SELECT i, 'DOC' || i, CASE WHEN i % 10 = 0 THEN 'CC1' ELSE 'CI1' END, CASE WHEN i % 10 = 0 THEN 'CC' ELSE 'CI' END,
       i, ? + (i - 1) * ?, 'C' || (i % 2000), 0, 'uid-doc-' || i, 0
FROM n)";

// j counts from 0 and the integer division finds the document. With 10 rows each, j = 95 gives id
// 96, document 95 / 10 + 1 = 10, row order 6, journal CC1, item IT95 and amount 10.0 + 95 % 7 =
// 14.0. Amounts are positive on credit notes too; allRowsBody turns their sign.
constexpr const char* kRowsSql = R"(
WITH RECURSIVE n(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM n WHERE j < ? - 1)
INSERT INTO [DocRow] ([id], [docRowId], [doc_id], [journalId], [journalType], [number], [rowOrder], [date], [itemId],
                      [qty], [amount], [docRowId2], [deleted], [sysUId], [isToSynchronize])
SELECT j + 1, 'ROW' || (j + 1), j / ? + 1, CASE WHEN (j / ? + 1) % 10 = 0 THEN 'CC1' ELSE 'CI1' END,
       CASE WHEN (j / ? + 1) % 10 = 0 THEN 'CC' ELSE 'CI' END, j / ? + 1, j % ? + 1, ? + (j / ?) * ?,
       'IT' || (j % 1000), 1, 10.0 + j % 7, '', 0, 'uid-row-' || (j + 1), 0
FROM n)";

void journal(const std::string& id, const std::string& type) {
    Journal j;
    j.journalId = id;
    j.type = type;
    j.sysUId = "uid-jnl-" + id;
    bench::check(JournalLDAO::justSaveSync(j), "store a journal");
}

// The folder is filled once per process, by the first benchmark that runs; the later ones only
// open it again.
void prepare() {
    static bool filled = false;
    if (filled) {
        bench::openFolder(kFolder);
        return;
    }
    bench::fillItems(kFolder, kItems, true);
    journal("CI1", "CI");
    journal("CC1", "CC");
    // For 100,000 documents the step is 1,262,304 ms, about 21 minutes. The division rounds down,
    // so the last document still falls before the end of the four years.
    const int64_t step = kFourYearsMs / kHeads;
    bench::check(SqliteService::runInTransaction([step] {
                     if (std::string e = SqliteService::tryExecuteSqlSync(kPartiesSql, {kParties}); !e.empty()) return e;
                     if (std::string e = SqliteService::tryExecuteSqlSync(kHeadsSql, {kHeads, kFirstMs, step}); !e.empty())
                         return e;
                     // The nine values follow the question marks of kRowsSql from left to right:
                     // the row total, five times the rows per document, the first date, the rows
                     // per document, the step.
                     return SqliteService::tryExecuteSqlSync(
                         kRowsSql, {kHeads * kRowsPerHead, kRowsPerHead, kRowsPerHead, kRowsPerHead, kRowsPerHead,
                                    kRowsPerHead, kFirstMs, kRowsPerHead, step});
                 }),
                 "store the third parties, documents and rows");
    // SQLite gathers its planner statistics here, after the inserts; taken earlier they would not
    // describe the filled tables.
    bench::check(SqliteService::tryExecuteSqlSync("ANALYZE"), "ANALYZE");
    filled = true;
}

// The resident memory now and at its peak since the last reset, in MB.
double statusMb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string name;
    // Compares the first word of each line, colon included, so the key must be "VmRSS:" and not
    // "VmRSS". The rest of a line that does not match is dropped below. If the file cannot be
    // opened or has no such key, the result is 0.
    while (in >> name) {
        if (name == key) {
            double kb = 0;
            in >> kb;
            return kb / 1024;
        }
        std::getline(in, name);
    }
    return 0;
}
// On Linux, writing 5 here sets the peak resident size, VmHWM, back to the current size. The
// temporary stream closes at the end of the statement, which flushes the digit. A failed write
// goes unnoticed, and VmHWM then keeps the earlier peak.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void runReport(benchmark::State& state, const std::function<ProcessBL()>& run) {
    prepare();
    ProcessBL last;
    double base = 0;
    double peak = 0;
    for (auto _ : state) {
        // Both values are overwritten at each pass, so the counters show the last one. Without the
        // reset before the run, the peak could still be that of the filling or of an earlier
        // benchmark.
        base = statusMb("VmRSS:");
        resetPeak();
        last = run();
        peak = statusMb("VmHWM:");
        if (last.status != 2) {
            state.SkipWithError(("status " + std::to_string(last.status) + ": " + last.errorMessage).c_str());
            return;
        }
    }
    state.counters["rows"] = static_cast<double>(last.rowCount);
    state.counters["read"] = static_cast<double>(last.subStep);
    state.counters["baseMB"] = base;
    state.counters["peakMB"] = peak;
}

// The arguments come in by value, so moving them on leaves kTurnoverArgs whole for the next pass.
ProcessBL inPlace(const BaseBL& report, IsolateArgs args) { return report.run(std::move(args), false); }

const IsolateArgs kTurnoverArgs = {{"journals", std::vector<std::string>{"CI1", "CC1"}},
                                   {"firstColumn", std::string("R.itemId")}};

void BM_ItemList(benchmark::State& state) {
    runReport(state, [] { return inPlace(ReportItemList::definition(), {{"withInsleep", true}}); });
}
void BM_ThirdPartyList(benchmark::State& state) {
    runReport(state, [] { return inPlace(ReportThirdPartyList::definition(), {}); });
}
void BM_TurnoverFourYears(benchmark::State& state) {
    runReport(state, [] { return inPlace(ReportTurnoverPerYear::definition(), kTurnoverArgs); });
}
void BM_TurnoverFourYearsByMonth(benchmark::State& state) {
    runReport(state, [] {
        IsolateArgs args = kTurnoverArgs;
        args["firstColumn"] = std::string("D.date#f=yyyy.MM");
        return inPlace(ReportTurnoverPerYear::definition(), args);
    });
}

// The same sums with every row of the four years read into one list first, as a literal reading
// would: for the comparison of time and memory only.
void allRowsBody(ReportRun& run, const IsolateArgs&) {
    run.makeSheet({.titles = {"Key", "2022", "2023", "2024", "2025"},
                   .types = {SheetColumnType::String, SheetColumnType::Double, SheetColumnType::Double,
                             SheetColumnType::Double, SheetColumnType::Double},
                   .keyColumnCount = 1});
    const std::vector<DocRow> rows = reportValue(DocRowLDAO::getListForJournals(
        {"CI1", "CC1"}, DateTime::local(2022, 1, 1), DateTime::local(2025, 12, 31, 23, 59, 59)));
    run.nextStep(static_cast<int64_t>(rows.size()));
    ExpressionSolver solver(true);
    const std::vector<std::string> used = {"R.itemId", "D.date"};
    // Remembers the answer per journal id: with two journals the store is asked twice, not once
    // per row.
    std::map<std::string, bool> credit;
    for (const DocRow& row : rows) {
        run.subStep();
        if (std::string e = solver.updateObjsFromRow(row, used); !e.empty()) throw std::runtime_error(e);
        const auto* doc = dynamic_cast<const Doc*>(solver.obj("D"));
        // A row left out here or by the year test has already been counted by subStep.
        if (!doc || !doc->date) continue;
        const int year = doc->date->year();
        if (year < 2022 || year > 2025) continue;
        auto it = credit.find(doc->journalId);
        if (it == credit.end()) {
            std::optional<Journal> j = reportValue(JournalLDAO::getByJournalIdSync(doc->journalId));
            // A journal not found, or one with an empty type, counts as no credit. The empty test
            // must come before back(), which is undefined on an empty string.
            it = credit.emplace(doc->journalId, j && !j->type.empty() && j->type.back() == 'C').first;
        }
        SheetRow cells(5, SheetCell(0.0));
        cells[0] = solver.eval("R.itemId");
        // The year test above keeps this index within 1 to 4. A row of 14.0 from 2024 goes to cell
        // 3, as -14.0 if its journal is CC1; the other years keep 0.0.
        cells[static_cast<size_t>(year - 2022) + 1] = it->second ? -row.amount : row.amount;
        run.addRow(std::move(cells));
    }
}
void allRowsIsolate(IsolateArgs& args) { ReportRun::run(args, allRowsBody); }

void BM_TurnoverFourYearsAllRowsInMemory(benchmark::State& state) {
    runReport(state, [] {
        // A changed copy of the turnover's definition, so only the task code and the body differ.
        // The arguments can be empty because allRowsBody ignores them and names its journals
        // itself.
        BaseBL report = ReportTurnoverPerYear::definition();
        report.taskCode = "report.TurnoverAllRows";
        report.isolate = &allRowsIsolate;
        return inPlace(report, {});
    });
}

}  // namespace

BENCHMARK(BM_ItemList)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<3>);
BENCHMARK(BM_ThirdPartyList)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<3>);
BENCHMARK(BM_TurnoverFourYears)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<2>);
BENCHMARK(BM_TurnoverFourYearsByMonth)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<2>);
// Registered last: the benchmarks share one process, and memory the allocator keeps after the big
// list could raise the baseMB of one that ran later.
BENCHMARK(BM_TurnoverFourYearsAllRowsInMemory)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<1>);

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
