// The dashboard worker's figures over a folder of 100,000 documents with 1,000,000 rows over three
// years: the turnover, open orders, open deliveries and Peppol counts as the worker computes them
// (the documents streamed as date, journal type and bases), against the same figures from the
// lists of whole document records (every document of the range read at once, then summed). Each
// reports the peak resident memory it reached above what the process held before it. Run by hand:
//   build-<name>/bench/dashboard_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "logic/services/settings/settings.h"
#include "logic/services/use.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "screens/ui_gen/dashboard/stat_dash_board.h"
#include "screens/ui_gen/dashboard/ui_gen_dashboard.h"
#include "store/dao_client/doc_list_ldao.h"
#include "store/dao_sqlite/sql_filter.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/services/sqlite_service.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

const int kHeads = bench::sized(100'000, 1'000);
constexpr int kRowsPerHead = 10;
constexpr const char* kFolder = "benchdashboard";

// Heads by i % 10: 0-3 invoices (one in four to send over Peppol), 4 credit notes, 5-6 open
// deliveries, 7-8 open orders, 9 tickets; spread evenly over 2022 to 2024 (Brussels time does not
// move them out of the range: they start on 1 January 2022 12:00 UTC); two VAT codes each.
constexpr const char* kHeadsSql = R"(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)
INSERT INTO [Doc] ([id], [docId], [journalId], [journalType], [number], [date], [thirdPartyId], [thirdPartyCode],
                   [thirdPartyName], [isClosed], [deleted], [posOperation], [journalId2], [isEditing], [isNew],
                   [totalBaseAmounts], [totalVatCodes], [isToSendToPeppol], [peppolTechnicalStatus], [sysUId],
                   [isToSynchronize])
SELECT i, 'DOC' || i,
       CASE WHEN i % 10 < 4 THEN 'INV' WHEN i % 10 = 4 THEN 'CRN' WHEN i % 10 < 7 THEN 'DLV' WHEN i % 10 < 9 THEN 'ORD'
            ELSE 'TKT' END,
       CASE WHEN i % 10 < 4 THEN 'CI' WHEN i % 10 = 4 THEN 'CC' WHEN i % 10 < 7 THEN 'CD' WHEN i % 10 < 9 THEN 'CO'
            ELSE 'KT' END,
       i, 1641038400000 + (i - 1) * (94608000000 / ?), 'C' || (i % 2000), 'C' || (i % 2000), 'Customer ' || (i % 2000),
       0, 0, '', '', 0, 0, (i % 97) || '.25|' || (i % 13) || '.5', '21|6',
       CASE WHEN i % 10 = 0 THEN 1 ELSE 0 END, 0, 'uid-doc-' || i, 0
FROM n)";

constexpr const char* kRowsSql = R"(
WITH RECURSIVE n(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM n WHERE j < ? - 1)
INSERT INTO [DocRow] ([id], [docRowId], [doc_id], [journalId], [number], [rowOrder], [itemId], [name], [qty],
                      [docRowId2], [deleted], [sysUId], [isToSynchronize])
SELECT j + 1, 'ROW' || (j + 1), j / ? + 1, '', j / ? + 1, j % ? + 1, 'IT' || (j % 1000), 'Item ' || (j % 1000), 1, '',
       0, 'uid-row-' || (j + 1), 0
FROM n)";

void journal(const char* id, const char* type) {
    Journal j;
    j.journalId = id;
    j.name = std::string("Journal ") + id;
    j.type = type;
    j.sysUId = std::string("uid-jnl-") + id;
    bench::check(JournalSDAO().justSaveSync(j), "journal");
}

void prepare() {
    bench::openFolder(kFolder);
    static bool filled = false;
    if (filled) return;
    journal("INV", "CI");
    journal("CRN", "CC");
    journal("DLV", "CD");
    journal("ORD", "CO");
    journal("TKT", "KT");
    bench::check(Use::saveSync("ORDER", true), "option ORDER");
    // Peppol starts by default today.
    bench::check(Settings::save("COMPANY_PEPPOL_START_DATE", DynValue(DateTime::local(2020, 1, 1))), "Peppol start");
    bench::check(SqliteService::runInTransaction([] {
                     if (std::string e = SqliteService::tryExecuteSqlSync(kHeadsSql, {kHeads, kHeads}); !e.empty())
                         return e;
                     return SqliteService::tryExecuteSqlSync(
                         kRowsSql, {kHeads * kRowsPerHead, kRowsPerHead, kRowsPerHead, kRowsPerHead});
                 }),
                 "documents");
    bench::check(SqliteService::tryExecuteSqlSync("ANALYZE"), "ANALYZE");
    filled = true;
}

// Resident memory in kB: the peak ("VmHWM") or the current one ("VmRSS").
int64_t memoryKb(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + ":", 0) == 0) return std::stoll(line.substr(key.size() + 1));
    }
    return 0;
}

// Starts the peak anew from the current resident memory (Linux).
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

template <typename F>
void measure(benchmark::State& state, F&& figures) {
    prepare();
    StatDashBoard s(2022, 2024);
    figures(s);  // the database's pages read once, as after the folder was opened for a while
    resetPeak();
    const int64_t before = memoryKb("VmRSS");
    for (auto _ : state) {
        s = StatDashBoard(2022, 2024);
        figures(s);
        benchmark::DoNotOptimize(s);
    }
    state.counters["peak MB above start"] = static_cast<double>(memoryKb("VmHWM") - before) / 1024.0;
    state.counters["turnover 2024"] = s.listTO.empty() ? 0.0 : s.listTO.back();
    state.counters["orders"] = static_cast<double>(s.countToDeliver);
    state.counters["deliveries"] = static_cast<double>(s.countToInvoice);
    state.counters["to Peppol"] = static_cast<double>(s.countToSendToPeppol);
}

// As the worker computes them (each step saving the record).
void BM_WorkerFigures(benchmark::State& state) {
    measure(state, [](StatDashBoard& s) {
        UiGenDashboard::_computeTurnover(s, DateTime::local(2024, 6, 30));
        UiGenDashboard::_computeOrders(s);
        UiGenDashboard::_computeDeliveries(s);
        UiGenDashboard::_computeToSendToPeppol(s);
    });
}

double basesOf(const Doc& d) {
    double sum = 0.0;
    for (double b : d.totalBaseAmounts) sum += b;
    return sum;
}

// Every document of the range as a whole record in one list, then the orders and deliveries
// lists likewise, summed afterwards.
void BM_WholeRecordFigures(benchmark::State& state) {
    measure(state, [](StatDashBoard& s) {
        const SqlFilterMap filters = {{"date>=", DynValue(DateTime::local(2022, 1, 1))},
                                      {"date<=", DynValue(DateTime::local(2024, 12, 31, 23, 59, 59))},
                                      {"deleted", false},
                                      {"journalType", SqlFilterValue(std::vector<std::string>{"CI", "CC"})}};
        Result<std::vector<Doc>> docs = DocListLDAO::getListFilter(0, filters);
        if (!docs.ok()) bench::check(docs.error(), "turnover list");
        s.listTO.assign(3, 0.0);
        for (const Doc& d : docs.value()) {
            const double amount = d.journalType == "CC" ? -basesOf(d) : basesOf(d);
            s.listTO[static_cast<size_t>(d.date->year() - 2022)] += amount;
        }
        Result<std::vector<Doc>> orders = DocListLDAO::getOpenOrders();
        if (!orders.ok()) bench::check(orders.error(), "orders");
        for (const Doc& d : orders.value()) {
            ++s.countToDeliver;
            s.amountToDeliver += basesOf(d);
        }
        Result<std::vector<Doc>> deliveries = DocListLDAO::getOpenDeliveries();
        if (!deliveries.ok()) bench::check(deliveries.error(), "deliveries");
        for (const Doc& d : deliveries.value()) {
            ++s.countToInvoice;
            s.amountToInvoice += basesOf(d);
        }
        auto count = [](Result<int64_t> n) {
            if (!n.ok()) bench::check(n.error(), "Peppol count");
            return n.value();
        };
        s.countToSendToPeppol = count(DocListLDAO::countDocToSendOrRejectedByPeppol(false));
        s.countRejectedByPeppol = count(DocListLDAO::countDocToSendOrRejectedByPeppol(true));
        s.countToCheckPeppol = count(DocListLDAO::countDocToCheckPeppol());
    });
}

BENCHMARK(BM_WorkerFigures)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<5>);
BENCHMARK(BM_WholeRecordFigures)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<3>);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
