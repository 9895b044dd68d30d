// Document output of the default built-in layout for a sale of 10, 100 and 1,000 rows: the filling
// of the layout with the document alone, and the filling and the PDF rendering together. Run by
// hand:
//   build-<name>/bench/doc_output_bench
// It works in a temporary folder of its own and removes it at the end (NESKA_BENCH_PDF_OUT names a
// folder that keeps the filled layouts and the PDFs drawn).

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "base/services/file_tools.h"
#include "logic/layout/invoice_templates/invoice_templates.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

constexpr const char* kFolder = "benchoutput";

// The sale of that many rows, stored once per count.
const Doc& saleOf(int rows) {
    static std::map<int, Doc> sales;
    if (auto it = sales.find(rows); it != sales.end()) return it->second;
    bench::openFolder(kFolder);
    static bool common = false;
    if (!common) {
        Journal journal;
        journal.journalId = "VF";
        journal.type = "CI";
        journal.names = {"Invoice"};
        journal.sysUId = "uid-jnl-VF";
        bench::check(JournalSDAO().justSaveSync(journal), "the journal");
        ThirdParty customer;
        customer.thirdPartyId = "C1";
        customer.thirdPartyCode = "C1";
        customer.name = "Garage Dupont";
        customer.sysUId = "uid-tp-C1";
        bench::check(ThirdPartySDAO().justSaveSync(customer), "the customer");
        common = true;
    }
    Doc doc;
    doc.docId = "D" + std::to_string(rows);
    doc.journalId = "VF";
    doc.journalType = "CI";
    doc.number = rows;
    doc.thirdPartyId = "C1";
    doc.date = DateTime::local(2026, 12, 16, 10, 0);
    doc.sysUId = "uid-doc-" + doc.docId;
    bench::check(DocLDAO::justSaveSync(doc), "the sale");
    for (int i = 1; i <= rows; ++i) {
        DocRow row;
        row.doc_id = doc.id;
        row.journalId = doc.journalId;
        row.number = doc.number;
        row.rowOrder = i;
        row.name = "Article number " + std::to_string(i) + " of the sale";
        row.qty = 1 + i % 3;
        row.unitPrice = 10.25 + i % 7;
        row.amount = row.qty * row.unitPrice;
        row.docRowId = doc.docId + "-row-" + std::to_string(i);
        row.sysUId = "uid-" + row.docRowId;
        bench::check(DocRowSDAO().justSaveSync(row), "a row");
    }
    return sales.emplace(rows, doc).first->second;
}

void BM_FillDefaultLayout(benchmark::State& state) {
    const Doc& doc = saleOf(static_cast<int>(state.range(0)));
    const std::string layout = InvoiceTemplates::getTemplate();
    for (auto _ : state) {
        Result<std::string> filled = InvoiceTemplates::fillTemplate(doc, layout);
        if (!filled.ok()) {
            state.SkipWithError(filled.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(filled.value().size());
        if (const char* folder = std::getenv("NESKA_BENCH_PDF_OUT"))
            bench::check(FileTools::stringToFile(filled.value(), std::string(folder) + "/doc-" +
                                                                     std::to_string(state.range(0)) + ".json"),
                         "the filled layout");
    }
    state.counters["rows"] = static_cast<double>(state.range(0));
}

void BM_FillAndRenderDefaultLayout(benchmark::State& state) {
    const Doc& doc = saleOf(static_cast<int>(state.range(0)));
    const std::string layout = InvoiceTemplates::getTemplate();
    const std::string path = (std::filesystem::current_path() / "bench_output.pdf").string();
    for (auto _ : state) {
        Result<std::string> filled = InvoiceTemplates::fillTemplate(doc, layout);
        if (!filled.ok()) {
            state.SkipWithError(filled.error().c_str());
            return;
        }
        if (std::string e = InvoiceTemplates::createPdfFromTemplate(filled.value(), path); !e.empty()) {
            state.SkipWithError(e.c_str());
            return;
        }
    }
    std::error_code ec;
    state.counters["kB"] = static_cast<double>(std::filesystem::file_size(path, ec)) / 1024.0;
    // NESKA_BENCH_PDF_OUT names a folder where the last PDF drawn goes, to compare renderers.
    if (const char* folder = std::getenv("NESKA_BENCH_PDF_OUT"))
        std::filesystem::copy_file(path, std::filesystem::path(folder) / ("doc-" + std::to_string(state.range(0)) + ".pdf"),
                                   std::filesystem::copy_options::overwrite_existing, ec);
    state.counters["rows"] = static_cast<double>(state.range(0));
}

BENCHMARK(BM_FillDefaultLayout)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);
BENCHMARK(BM_FillAndRenderDefaultLayout)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);

}  // namespace

int main(int argc, char** argv) {
    // The fonts of the PDF need a GUI application; no display is needed.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
