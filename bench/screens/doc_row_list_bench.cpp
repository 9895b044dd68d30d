// The row list of a document of 1,000 rows: one page of 20 cards at the start, the middle and the
// end of the document, as the list page asks for it by offset and count (the target is 10 ms a
// page), and, for comparison, every row of the document in one answer. Run by hand:
//   build-<name>/bench/doc_row_list_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/doc/ui_gen_doc_row.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

const int kRows = bench::sized(1'000, 60);
constexpr int kPage = 20;

Task<void> keepCards(Task<GenCards> task, std::optional<GenCards>* out) { out->emplace(co_await std::move(task)); }

// The document, made once: rows stored as the row form leaves them (amounts set, VAT 21 %).
const Doc& bigDoc() {
    static std::optional<Doc> doc;
    if (doc) return *doc;
    bench::openFolder("benchdocrowlist");
    Journal j;
    j.journalId = "VF1";
    j.type = "CI";
    j.warehouseCode = "W1";
    j.sysUId = "uid-jnl-VF1";
    bench::check(JournalSDAO().justSaveSync(j), "journal");
    Doc made;
    made.docId = "BIG";
    made.journalId = "VF1";
    made.journalType = "CI";
    made.number = 1;
    made.thirdPartyId = "C1";
    made.sysUId = "uid-doc-BIG";
    bench::check(DocLDAO::justSaveSync(made), "document");
    bench::check(UnitOfWork::run([&]() -> std::string {
                     for (int i = 0; i < kRows; ++i) {
                         Result<DocRow> row = DocRowLDAO::createSync();
                         if (!row.ok()) return row.error();
                         row->doc_id = made.id;
                         row->rowOrder = i + 1;
                         row->itemId = bench::code("IT", i, 6);
                         row->name = "Row " + std::to_string(i + 1);
                         row->qty = 1 + i % 5;
                         row->unitPrice = 9.5;
                         row->vatCode = "21";
                         row->vatPc = 21;
                         row->amount = row->qty * 9.5;
                         row->amountVatIncluded = row->amount * 1.21;
                         if (std::string e = DocRowLDAO::justSaveSync(row.value()); !e.empty()) return e;
                     }
                     return "";
                 }),
                 "rows");
    doc = made;
    return *doc;
}

void runPage(benchmark::State& state, int offset, int count, size_t expected) {
    const Doc& doc = bigDoc();
    UiGenDocRow screen(GenListForms::docRow);
    for (auto _ : state) {
        GenRequest r;
        r.parentId = doc.id;
        r.offset = offset;
        r.count = count;
        std::optional<GenCards> cards;
        std::string error;
        spawn(keepCards(screen.genListGetCards(r), &cards), [&error](const std::string& text) { error = text; });
        if (!cards || cards->size() != expected) {
            state.SkipWithError(("the page answered " + std::to_string(cards ? cards->size() : 0) + " cards " + error)
                                    .c_str());
            break;
        }
        benchmark::DoNotOptimize(cards);
    }
}

void BM_RowListPage(benchmark::State& state) {
    const int offset = static_cast<int>(state.range(0)) * (kRows - kPage) / 2;
    runPage(state, offset, kPage, kPage);
}

void BM_RowListEveryRow(benchmark::State& state) { runPage(state, 0, 0, static_cast<size_t>(kRows)); }

}  // namespace

// 0: the first page, 1: the middle, 2: the last.
BENCHMARK(BM_RowListPage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_RowListEveryRow)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
