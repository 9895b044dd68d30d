// A barcode scanned at the counter: the item found, the row priced, added to a ticket of 10, 50 or
// 1,000 rows and stored with its stock effect and the ticket's totals. Target 5 ms a scan, and a
// scan on the 1,000-row ticket at most 1.5 times one on the 10-row ticket. BM_PosScanHeldTicket
// scans on a ticket as the till holds it, not terminated yet (new), which each scan dates again
// with its rows: within 1.2 times at 1,000 rows of 10. BM_RawRowDatesAligned is SQLite's own
// floor under that: the one statement that dates the held ticket's rows again, alone in its
// transaction, each iteration to another time. Run by hand:
//   build-<name>/bench/pos_scan_bench
// It works in a temporary folder of its own and removes it at the end.
//
// 100,000 items and 100,000 barcodes (one an item), filled by raw SQL in one transaction.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>
#include <string>

#include "base/tools/date_time.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/dao_client/doc_row_pos_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/dao_sqlite/third_party_sdao.h"
#include "store/services/sqlite_service.h"
#include "support/bench_folder.h"
#include "support/bench_pos.h"

using namespace neska;

namespace {

const int kItems = bench::sized(100'000, 2'000);
// The tickets' rows hold items of the lower half, the new rows of the benchmarks the upper half.
const int kHalf = kItems / 2;
constexpr const char* kFolder = "benchposscan";

// The folder with its items, barcodes and journal.
void prepareFolder() {
    bench::openFolder(kFolder);
    static bool filled = false;
    if (filled) return;
    std::string error = bench::posFillStock(kItems);
    if (error.empty()) {
        Journal j;
        j.journalId = "POS";
        j.type = "CI";
        j.isVatIncluded = true;
        j.warehouseCode = "W1";
        j.sysUId = "uid-jnl-POS";
        error = JournalSDAO().justSaveSync(j);
    }
    if (error.empty()) {
        // The customer of the held tickets: the counter's, as the till gives a ticket.
        ThirdParty counter;
        counter.thirdPartyId = "COUNTER";
        counter.name = "Counter";
        counter.isCustomer = true;
        counter.sysUId = "uid-tp-COUNTER";
        error = ThirdPartySDAO().justSaveSync(counter);
    }
    if (!error.empty()) {
        std::fprintf(stderr, "fixture: %s\n", error.c_str());
        std::exit(1);
    }
    filled = true;
}

// A ticket of that many scanned rows, made once per size; a held one stays new, as the till's
// ticket until it is terminated.
Doc& prepare(int rows, bool held = false) {
    prepareFolder();
    static std::map<std::pair<int, bool>, Doc> tickets;
    if (auto at = tickets.find({rows, held}); at != tickets.end()) return at->second;
    Doc ticket;
    ticket.isNew = held;
    if (held) ticket.thirdPartyId = "COUNTER";
    ticket.docId = std::string(held ? "HELD" : "TICKET") + std::to_string(rows);
    ticket.journalId = "POS";
    ticket.journalType = "CI";
    ticket.number = rows;
    ticket.posOperation = "";
    ticket.date = DateTime::now();
    ticket.sysUId = std::string(held ? "uid-held-" : "uid-ticket-") + std::to_string(rows);
    std::string error = DocLDAO::justSaveSync(ticket);
    for (int i = 0; error.empty() && i < rows; ++i) {
        Result<int64_t> added = DocRowPosLDAO::addScanned(ticket, bench::posBarcode(bench::posTicketItem(i, kHalf)));
        if (!added.ok()) error = added.error();
    }
    if (!error.empty()) {
        std::fprintf(stderr, "fixture: %s\n", error.c_str());
        std::exit(1);
    }
    bench::check(SqliteService::tryExecuteSqlSync("ANALYZE"), "ANALYZE");
    return tickets.emplace(std::pair{rows, held}, std::move(ticket)).first->second;
}

// A new item each time: a new last row, taken away again outside the timing.
void BM_PosScanNewRow(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    Doc& ticket = prepare(rows);
    int i = 0;
    for (auto _ : state) {
        Result<int64_t> added = DocRowPosLDAO::addScanned(ticket, bench::posBarcode(kHalf + i * 7919 % kHalf));
        if (!added.ok() || added.value() != rows + 1) {
            state.SkipWithError(added.ok() ? "not added as the last row" : added.error().c_str());
            break;
        }
        state.PauseTiming();
        bench::check(SqliteService::tryExecuteSqlSync("DELETE FROM [DocRow] WHERE [doc_id] = ? AND [rowOrder] > ?",
                                         {ticket.id, rows}), "taking the new row away");
        ++i;
        state.ResumeTiming();
    }
}

// An item already on the ticket: 1 more on its row.
void posScanSameItem(benchmark::State& state, bool held) {
    const int rows = static_cast<int>(state.range(0));
    Doc& ticket = prepare(rows, held);
    int i = 0;
    for (auto _ : state) {
        Result<int64_t> added = DocRowPosLDAO::addScanned(ticket, bench::posBarcode(bench::posTicketItem(i % rows, kHalf)));
        if (!added.ok() || added.value() != i % rows + 1) {
            state.SkipWithError(added.ok() ? "not merged" : added.error().c_str());
            break;
        }
        ++i;
    }
}
void BM_PosScanSameItem(benchmark::State& state) { posScanSameItem(state, false); }
void BM_PosScanHeldTicket(benchmark::State& state) { posScanSameItem(state, true); }

// The statement the save of a held ticket runs when its date moved: every row takes the new date,
// with the indexes that hold it. Each iteration a millisecond later, in a transaction of its own.
void BM_RawRowDatesAligned(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const Doc& ticket = prepare(rows, true);
    int64_t micros = DateTime::now().epochMicros();
    for (auto _ : state) {
        micros += 1000;
        const DateTime date = DateTime::fromEpochMicros(micros);
        const std::string error = UnitOfWork::run([&] {
            return SqliteService::tryExecuteSqlSync(
                "UPDATE [DocRow] SET [date] = ? WHERE [doc_id] = ? AND [deleted] = 0 AND [date] IS NOT ?",
                {date, ticket.id, date});
        });
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
}

}  // namespace

BENCHMARK(BM_PosScanNewRow)
    ->Arg(10)
    ->Arg(50)
    ->Arg(bench::sized(1000, 200))
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::minSeconds<2>);
BENCHMARK(BM_PosScanSameItem)
    ->Arg(10)
    ->Arg(50)
    ->Arg(bench::sized(1000, 200))
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::minSeconds<2>);

BENCHMARK(BM_PosScanHeldTicket)
    ->Arg(10)
    ->Arg(bench::sized(1000, 200))
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::minSeconds<2>);

BENCHMARK(BM_RawRowDatesAligned)
    ->Arg(10)
    ->Arg(bench::sized(1000, 200))
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::minSeconds<2>);

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
