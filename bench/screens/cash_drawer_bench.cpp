// The cash drawer's summary over a day of 5,000 sales since the opening (each with two rows, one
// discounted, and a cash or a card payment), 200 orders and 50 cash movements, as the summary
// page reads it: a background job on a worker with its own session and connection, then the
// controls. For comparison the same read in place. Run by hand:
//   build-<name>/bench/cash_drawer_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "logic/services/isolate_tools.h"
#include "model/om_api/journal.h"
#include "model/om_api/lookup_code.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/gen_pos/ui_gen_cash_drawer.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_codes/payment_mode_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/services/sqlite_service.h"
#include "support/bench_answer.h"
#include "support/bench_folder.h"
#include "support/inline_page.h"

using namespace neska;

namespace {

const int kSales = bench::sized(5'000, 100);
constexpr int kOrders = 200;
constexpr int kMovements = 50;
constexpr const char* kFolder = "benchcashdrawer";
// 4 March 2025 08:00 UTC, in milliseconds; a document every 5 seconds after it.
constexpr long long kOpening = 1741075200000LL;

// Ids 1: the opening; 2..: the sales, then the orders, then the cash movements.
constexpr const char* kDocsSql = R"(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)
INSERT INTO [Doc] ([id], [docId], [journalId], [journalType], [number], [date], [thirdPartyId], [deleted],
                   [posOperation], [isEditing], [isNew], [amountToPay], [sysUId], [isToSynchronize], [agentCode])
SELECT i, 'DOC' || i,
       CASE WHEN i > 1 + ? AND i <= 1 + ? + ? THEN 'ORD' ELSE 'TILL' END,
       CASE WHEN i > 1 + ? AND i <= 1 + ? + ? THEN 'CO' ELSE 'CD' END,
       CASE WHEN i = 1 OR i > 1 + ? + ? THEN 0 ELSE i END, ? + (i - 1) * 5000, '', 0,
       CASE WHEN i = 1 THEN 'FC' WHEN i > 1 + ? + ? THEN (CASE WHEN i % 2 = 0 THEN 'DD' ELSE 'RD' END) ELSE '' END,
       0, 0, CASE WHEN i = 1 OR i > 1 + ? + ? THEN 0 ELSE 27.0 END, 'uid-doc-' || i, 0, 'ANN'
FROM n)";

// Two rows per sale or order: one at full price, one discounted by 10 % (1.00 off 10.00).
constexpr const char* kRowsSql = R"(
WITH RECURSIVE n(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM n WHERE j < ? - 1)
INSERT INTO [DocRow] ([id], [docRowId], [doc_id], [journalId], [number], [rowOrder], [itemId], [name], [qty],
                      [unitPrice], [discountPc], [amountVatIncluded], [docRowId2], [deleted], [sysUId],
                      [isToSynchronize])
SELECT j + 1, 'ROW' || (j + 1), j / 2 + 2, 'TILL', j / 2 + 2, j % 2 + 1, 'MUG', 'Mug', 1,
       CASE WHEN j % 2 = 0 THEN 18.0 ELSE 10.0 END, CASE WHEN j % 2 = 0 THEN 0 ELSE 10.0 END,
       CASE WHEN j % 2 = 0 THEN 18.0 ELSE 9.0 END, '', 0, 'uid-row-' || (j + 1), 0
FROM n)";

// The opening's 150, each sale or order paid in cash or by card, each movement 10 in or out.
constexpr const char* kPaymentsSql = R"(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)
INSERT INTO [DocPayment] ([docPaymentId], [doc_id], [journalId], [number], [paymentModeCode], [amount], [deleted],
                          [sysUId], [isToSynchronize])
SELECT 'PAY' || i, i, 'TILL', 0, CASE WHEN i % 3 = 0 THEN 'CARD' ELSE 'CASH' END,
       CASE WHEN i = 1 THEN 150.0 WHEN i > 1 + ? THEN (CASE WHEN i % 2 = 0 THEN -10.0 ELSE 10.0 END) ELSE 27.0 END,
       0, 'uid-pay-' || i, 0
FROM n)";

void journal(const char* id, const char* type) {
    Journal j;
    j.journalId = id;
    j.name = std::string("Journal ") + id;
    j.type = type;
    j.isVatIncluded = true;
    j.isInputPayment = true;
    j.sysUId = std::string("uid-jnl-") + id;
    bench::check(JournalSDAO().justSaveSync(j), "journal");
}

void mode(const char* code, const char* name, double order) {
    LookupCode c = LookupCodeLDAO::create();
    c.code = code;
    c.valueAlphas = {code, name};
    c.valueNumerics = {order};
    bench::check(LookupCodeLDAO("PAYMODE").save(c), "payment mode");
}

void prepare() {
    static bool filled = false;
    if (filled) return;
    bench::openFolder(kFolder);
    journal("TILL", "CD");
    journal("ORD", "CO");
    mode("CASH", "Cash", 1);
    mode("CARD", "Card", 2);
    mode("CHQ", "Cheque", 3);
    PaymentModeLDAO::paymentModes().reset();
    const int docs = 1 + kSales + kOrders + kMovements;
    const int sold = kSales + kOrders;
    bench::check(SqliteService::runInTransaction([&] {
                     if (std::string e = SqliteService::tryExecuteSqlSync(
                             kDocsSql, {docs, kSales, kSales, kOrders, kSales, kSales, kOrders, kSales, kOrders,
                                        kOpening, kSales, kOrders, kSales, kOrders});
                         !e.empty())
                         return e;
                     if (std::string e = SqliteService::tryExecuteSqlSync(kRowsSql, {sold * 2}); !e.empty()) return e;
                     return SqliteService::tryExecuteSqlSync(kPaymentsSql, {docs, sold});
                 }),
                 "documents");
    bench::check(SqliteService::tryExecuteSqlSync("ANALYZE"), "ANALYZE");
    filled = true;
}

// A page whose background job runs as the window's does: on a worker thread that rebuilds the
// session (its own connection to the folder) from the environment map; the flow waits for it.
class WorkerPage : public bench::InlinePage {
public:
    Task<void> runInBackground(std::function<void()> job) override {
        const IsolateArgs environment = IsolateTools::createArgsFromEnvironment();
        std::exception_ptr error;
        std::thread worker([&] { error = detail::runJobWithSession(environment, job); });
        worker.join();
        if (error) std::rethrow_exception(error);
        co_return;
    }
};

void checkSummary(benchmark::State& state, const GenControls& controls) {
    if (controls.size() < 20) state.SkipWithError("the summary shows no figures");
}

void BM_SummaryAsBackgroundJob(benchmark::State& state) {
    prepare();
    UiGenCashDrawer screen;
    WorkerPage page;
    GenRequest r;
    r.context = page.ref();
    for (auto _ : state) {
        const GenControls controls = bench::answerOf(screen.genFormGetControls(r));
        checkSummary(state, controls);
        benchmark::DoNotOptimize(controls);
    }
    state.counters["sales"] = kSales;
}

// The read alone, on the calling thread.
void BM_SummaryInPlace(benchmark::State& state) {
    prepare();
    UiGenCashDrawer screen;
    for (auto _ : state) {
        const GenControls controls = bench::answerOf(screen.genFormGetControls({}));
        checkSummary(state, controls);
        benchmark::DoNotOptimize(controls);
    }
}

}  // namespace

BENCHMARK(BM_SummaryAsBackgroundJob)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);
BENCHMARK(BM_SummaryInPlace)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
