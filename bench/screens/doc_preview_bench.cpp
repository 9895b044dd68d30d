// The document preview of an invoice of 2,000 rows of 20 items sold by size (4 sizes, each row
// with its per-size quantities), built whole as the list page asks for it: header, rows grid with
// its size lines, totals and payments, buttons. Each item is read once per build. Run by hand:
//   build-<name>/bench/doc_preview_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "logic/services/count.h"
#include "logic/services/use.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "model/om_api/size_grid.h"
#include "screens/ui_gen/doc/ui_gen_doc_preview.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_sqlite/doc_row_sdao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/services/sqlite_service.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

// With 2,000 rows each of the 20 items appears on 100 rows; with 50 rows, items 0 to 9 appear
// three times and items 10 to 19 twice.
const int kRows = bench::sized(2000, 50);
constexpr int kItems = 20;

// Builds the folder and its one invoice on the first call and hands back the kept id afterwards.
// An id of 0 means not built yet. Later calls return before openFolder, so they rely on the folder
// staying open for the whole run.
std::int64_t previewBenchDoc() {
    static std::int64_t id = 0;
    if (id) return id;
    bench::openFolder("benchdocpreview");
    bench::check(Use::save("SIZE", true), "the size option");
    bench::check(Count::saveSync("SIZE", 10), "the size count");
    Journal j;
    j.journalId = "VF";
    j.name = "Invoices";
    j.type = "CI";
    j.sysUId = "uid-bench-pv-jnl";
    bench::check(JournalSDAO().justSaveSync(j), "a journal");
    Result<SizeGrid> grid = SizeGridLDAO::create();
    // An empty text stands for success here, so the grid is checked before it is first
    // dereferenced.
    bench::check(grid.ok() ? "" : grid.error(), "a size grid");
    grid->sizeGridId = "G4";
    grid->names = {"Four"};
    const std::vector<std::string> sizes{"S", "M", "L", "XL"};
    // Stops at the shorter of the two lists, so a grid created with fewer places is not written
    // past its end, and extra places keep the values they were created with.
    for (size_t i = 0; i < sizes.size() && i < grid->sizes.size(); ++i) grid->sizes[i] = sizes[i];
    bench::check(SizeGridLDAO::justSaveSync(grid.value()), "a size grid");
    for (int i = 0; i < kItems; ++i) {
        Result<Item> item = ItemLDAO::create();
        bench::check(item.ok() ? "" : item.error(), "an item");
        // The rows below build their itemId with the same prefix and width; change one call
        // without the other and the rows no longer name stored items.
        item->itemId = bench::code("IT", i, 4);
        item->names = {"Item " + std::to_string(i)};
        item->sizeGridId = "G4";
        bench::check(ItemLDAO::resize(item.value()), "an item's sizes");
        bench::check(ItemLDAO::justSaveSync(item.value()), "an item");
    }
    Doc d;
    d.docId = "BENCH-PV-1";
    d.sysUId = "uid-bench-pv-doc";
    d.journalId = "VF";
    d.journalType = "CI";
    d.number = 1;
    d.date = DateTime::local(2025, 3, 4, 10, 0);
    d.amountToPay = 1000;
    bench::check(DocLDAO::justSaveSync(d), "a document");
    // One transaction spans all the row saves; outside one, SQLite commits each statement by
    // itself. SQLite also refuses a BEGIN inside a transaction, so nothing called in the loop may
    // issue its own.
    bench::check(SqliteService::tryExecuteSqlSync("BEGIN"), "begin");
    for (int r = 0; r < kRows; ++r) {
        DocRow row;
        row.doc_id = d.id;
        row.journalId = "VF";
        row.number = 1;
        row.rowOrder = r + 1;
        // The items repeat in turn: rows 0, 20 and 40 all name item 0.
        row.itemId = bench::code("IT", r % kItems, 4);
        row.name = "Row " + std::to_string(r);
        row.size = "*";
        // The three lists follow the grid's order S, M, L, XL: here 1, 2, none and 1.5. Their sum,
        // 4.5, is written by hand into qty below, so the two must change together.
        row.qtys = {1, 2, 0, 1.5};
        row.dlvs = {0, 1, 0, 0};
        row.unitPrices = {10, 10, 10, 12};
        row.qty = 4.5;
        row.unitPrice = 10;
        row.vatCode = "21";
        row.docRowId = "BENCH-PV-R" + std::to_string(r);
        // Built from docRowId, so it must be set after it; the row counter keeps both unique.
        row.sysUId = "uid-bench-pv-" + row.docRowId;
        bench::check(DocRowSDAO().justSaveSync(row), "a row");
    }
    bench::check(SqliteService::tryExecuteSqlSync("COMMIT"), "commit");
    // Set only after the commit, so a nonzero id means that the invoice and all its rows are
    // stored.
    id = d.id;
    return id;
}

void BM_PreviewOfASizedDocument(benchmark::State& state) {
    // Fetched before the loop, so filling the folder is not part of the measured time.
    const std::int64_t id = previewBenchDoc();
    std::size_t controls = 0;
    for (auto _ : state) {
        GenControls built = UiGenDocPreview::genPreviewGetControls(false, id);
        // Overwritten on each pass: the counter reports the size of one build, not a sum over the
        // iterations.
        controls = built.size();
        benchmark::DoNotOptimize(built);
    }
    state.counters["controls"] = static_cast<double>(controls);
    state.counters["rows"] = kRows;
}

// For comparison, the reads the preview is made of: the rows alone, and the total quantity.
void BM_RowsOfTheDocumentRead(benchmark::State& state) {
    // The document is copied out, because the result it is read from is a temporary that ends with
    // this statement.
    const Doc d = *DocLDAO::getSync(previewBenchDoc()).value();
    for (auto _ : state) benchmark::DoNotOptimize(DocRowLDAO::getListOfDoc(d));
}

void BM_TotalQuantityRead(benchmark::State& state) {
    const Doc d = *DocLDAO::getSync(previewBenchDoc()).value();
    for (auto _ : state) benchmark::DoNotOptimize(DocLDAO::getTotalQty(d));
}

}  // namespace

// Each benchmark gets the document through previewBenchDoc, so any of them can be run alone or
// first.
BENCHMARK(BM_RowsOfTheDocumentRead)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_TotalQuantityRead)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_PreviewOfASizedDocument)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
