// Document rows: adding a row, with its amounts and stock effect, to a document of 1,000 rows (it must not
// read the other rows back), and creating 10,000 documents of 10 rows each. Run by hand:
//   build-<name>/bench/doc_row_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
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
const int kDocs = bench::sized(10'000, 20);
constexpr int kRowsPerDoc = 10;
constexpr const char* kFolder = "benchdocrows";

std::string key(const char* prefix, int i) { return bench::code(prefix, i, 6); }

int docNumber = 0;

Doc newDoc() {
    Doc doc;
    doc.docId = key("DOC", ++docNumber);
    doc.journalId = "DLV";
    doc.journalType = "CD";
    doc.number = docNumber;
    doc.thirdPartyId = "C1";
    doc.sysUId = "uid-" + doc.docId;
    return doc;
}

// One row added the way the screens add it: placed after the last row, its amounts computed,
// then saved with its stock effect (and order link) in one transaction.
std::string addRow(const Doc& doc, const Item& item, int i, int64_t* id = nullptr) {
    Result<DocRow> made = DocRowLDAO::newWithDoc(doc, &item);
    if (!made.ok()) return made.error();
    DocRow& row = made.value();
    row.qty = 1 + i % 5;
    row.unitPrice = 9.5;
    row.vatCode = "21";
    row.vatPc = 21;
    row.warehouseCode = "W1";
    // The amounts as the row form computes them (prices as typed).
    if (std::string e = DocRowLDAO::rowComputePriceDiscountVatAmounts(
            doc, &item, row, {.initDiscount = false, .initPrice = false, .initVat = false});
        !e.empty())
        return e;
    std::string error = DocRowLDAO::save(row, doc, true, true);
    if (id) *id = row.id;
    return error;
}

const std::vector<Item>& items() { return bench::stockedItems(kItems); }

void prepare() {
    bench::openFolder(kFolder);
    ItemSDAO store;
    if (store.countAllSync().valueOr(0) == kItems) return;
    std::vector<Item> all = items();
    bench::check(store.justSaveAllSync(all), "items");
    Journal j;
    j.journalId = "DLV";
    j.type = "CD";
    j.warehouseCode = "W1";
    j.sysUId = "uid-jnl-DLV";
    bench::check(JournalSDAO().justSaveSync(j), "journal");
}

void BM_AddRowToA1000RowDocument(benchmark::State& state) {
    prepare();
    Doc doc = newDoc();
    if (std::string e = DocLDAO::justSaveSync(doc); !e.empty()) {
        state.SkipWithError(e.c_str());
        return;
    }
    std::string error = UnitOfWork::run([&]() -> std::string {
        for (int i = 0; i < kRowsOfBigDoc; ++i)
            if (std::string e = addRow(doc, items()[i % kItems], i); !e.empty()) return e;
        return "";
    });
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    int i = 0;
    for (auto _ : state) {
        int64_t id = 0;
        if (std::string e = addRow(doc, items()[i % kItems], i, &id); !e.empty()) {
            state.SkipWithError(e.c_str());
            break;
        }
        ++i;
        state.PauseTiming();
        DocRowSDAO().deleteSync(id);  // the document stays at 1,000 rows
        state.ResumeTiming();
    }
}

void BM_Create10000DocumentsOf10Rows(benchmark::State& state) {
    prepare();
    for (auto _ : state) {
        for (int d = 0; d < kDocs; ++d) {
            Doc doc = newDoc();
            std::string error = UnitOfWork::run([&]() -> std::string {
                if (std::string e = DocLDAO::justSaveSync(doc); !e.empty()) return e;
                for (int r = 0; r < kRowsPerDoc; ++r)
                    if (std::string e = addRow(doc, items()[(d * kRowsPerDoc + r) % kItems], r); !e.empty()) return e;
                return "";
            });
            if (!error.empty()) {
                state.SkipWithError(error.c_str());
                return;
            }
        }
    }
    state.counters["rows/s"] =
        benchmark::Counter(kDocs * kRowsPerDoc, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_AddRowToA1000RowDocument)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);
BENCHMARK(BM_Create10000DocumentsOf10Rows)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
