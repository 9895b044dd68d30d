// Saving documents: a 1,000-row document saved again (totals, VAT, payments), and a ticket saved at
// every scan, whose time per scan must stay flat as the ticket grows (10, 100, 1,000 rows). Run by hand:
//   build-<name>/bench/doc_save_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_payment.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/third_party.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/dao_sqlite/doc_row_sdao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/services/sqlite_service.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

const int kItems = bench::sized(1'000, 100);
const int kRowsOfBigDoc = bench::sized(1'000, 50);
constexpr const char* kFolder = "benchdocsave";
constexpr const char* kVatCodes[] = {"21", "6", "0"};
// Read with the same index as kVatCodes, so the two arrays must keep the same length and order.
constexpr double kVatRates[] = {21, 6, 0};

std::string key(const char* prefix, int i) { return bench::code(prefix, i, 6); }

// Shared by both benchmarks and never reset, so each document gets its own docId, number and
// sysUId even when the library calls a benchmark function several times.
int docNumber = 0;

Doc newDoc() {
    Doc doc;
    doc.docId = key("DOC", ++docNumber);
    doc.journalId = "SAL";
    doc.journalType = "CD";
    doc.number = docNumber;
    doc.thirdPartyId = "C1";
    doc.date = DateTime::local(2025, 3, 4, 10, 0);
    doc.sysUId = "uid-" + doc.docId;
    return doc;
}

const std::vector<Item>& items() { return bench::stockedItems(kItems); }

void prepare() {
    bench::openFolder(kFolder);
    ItemSDAO store;
    // The item count stands for the whole fixture: when it matches, the journal and the customer
    // are taken as present too. A count that fails reads as 0 and leads to a new fill.
    if (store.countAllSync().valueOr(0) == kItems) return;
    std::vector<Item> all = items();
    bench::check(store.justSaveAllSync(all), "items");
    Journal j;
    j.journalId = "SAL";
    j.type = "CD";
    j.warehouseCode = "W1";
    j.isInputPayment = true;
    j.sysUId = "uid-jnl-SAL";
    bench::check(JournalSDAO().justSaveSync(j), "journal");
    ThirdParty t;
    t.thirdPartyId = "C1";
    t.thirdPartyCode = "C1";
    t.name = "Customer";
    t.sysUId = "uid-tp-C1";
    bench::check(ThirdPartySDAO().justSaveSync(t), "customer");
}

// A row of one of three VAT codes with its amounts, as the row form leaves it.
DocRow billedRow(const Doc& doc, int i) {
    DocRow row = DocRowLDAO::newWithDoc(doc, &items()[i % kItems]).valueOr(DocRow());
    row.doc_id = doc.id;
    row.rowOrder = i + 1;
    row.qty = 1 + i % 5;
    row.unitPrice = 9.95;
    row.vatCode = kVatCodes[i % 3];
    row.vatPc = kVatRates[i % 3];
    row.warehouseCode = "W1";
    // Called after the quantity, price and VAT are set, so that the amounts reflect them. Row i =
    // 4, for example, has qty 5 at 9.95 with VAT code "6" and rate 6.
    DocRowLDAO::rowUpdateAmount(row, false);
    return row;
}

void BM_Save1000RowDocument(benchmark::State& state) {
    prepare();
    Doc doc = newDoc();
    // The head is saved before the rows are made because billedRow copies doc.id into each of
    // them.
    if (std::string e = DocLDAO::save(doc); !e.empty()) {
        state.SkipWithError(e.c_str());
        return;
    }
    std::vector<DocRow> rows;
    for (int i = 0; i < kRowsOfBigDoc; ++i) rows.push_back(billedRow(doc, i));
    if (std::string e = DocRowLDAO::justSaveAllSync(rows); !e.empty()) {
        state.SkipWithError(e.c_str());
        return;
    }
    // The two payments exist only in memory until the first timed save. The loop then saves this
    // same doc object again each time, so the work is that of a repeated save and not of a new
    // document.
    for (const char* mode : {"CASH", "CARD"}) {
        DocPayment p;
        p.paymentModeCode = mode;
        p.amount = 100;
        doc.docPayments().push_back(p);
    }
    for (auto _ : state) {
        if (std::string e = DocLDAO::save(doc); !e.empty()) {
            state.SkipWithError(e.c_str());
            break;
        }
    }
    state.counters["toPay"] = doc.amountToPay;
}

// A ticket of state.range(0) scans, each stored at once with the document (saveDocAndRow); the
// figure is the time per scan.
void BM_TicketSavedAtEveryScan(benchmark::State& state) {
    prepare();
    const int scans = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Each iteration starts a fresh ticket, so it always grows from nothing to the same number
        // of rows. The head is not saved on its own first: the first saveDocAndRow call receives a
        // document that has not been stored yet. Finished tickets stay in the folder.
        Doc doc = newDoc();
        for (int i = 0; i < scans; ++i) {
            Result<DocRow> made = DocRowLDAO::newWithDoc(doc, &items()[i % kItems]);
            if (!made.ok()) {
                state.SkipWithError(made.error().c_str());
                return;
            }
            DocRow& row = made.value();
            row.qty = 1;
            row.unitPrice = 4.99;
            row.vatCode = kVatCodes[i % 3];
            row.vatPc = kVatRates[i % 3];
            row.warehouseCode = "W1";
            if (std::string e = DocRowLDAO::saveDocAndRow(doc, row, &items()[i % kItems]); !e.empty()) {
                state.SkipWithError(e.c_str());
                return;
            }
        }
    }
    // The rate counts scans over all iterations and kInvert turns it into seconds per scan: two
    // iterations of 100 scans taking 0.1 s together give 2,000 scans per second, shown as 0.0005
    // s. This makes the runs of different ticket sizes directly comparable.
    state.counters["per_scan"] =
        benchmark::Counter(scans, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_Save1000RowDocument)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);
BENCHMARK(BM_TicketSavedAtEveryScan)
    ->Arg(10)
    ->Arg(100)
    ->Arg(bench::sized(1000, 200))
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::minSeconds<1>);

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
