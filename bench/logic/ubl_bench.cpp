// The UBL writer on an invoice of 1,000 rows, without attachment and with a PDF of 2 MB (2.7 MB of
// Base64 of its 3.5 MB). The PDF is a file that exists already: the document output is replaced by
// one that leaves it in place, so that the figures are the writer's (reads, breakdown, lines,
// Base64, XML), not the renderer's. NESKA_BENCH_UBL_OUT names a folder for the texts written.
// Run by hand:
//   build-<name>/bench/ubl_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/services/file_tools.h"
#include "logic/invoice/ubl/ubl3.h"
#include "logic/services/settings_service.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "model/om_client/vat.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_pdf_hooks.h"
#include "store/dao_client/lookup_codes/vat_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

constexpr const char* kFolder = "benchubl";

// The invoice of that many rows, stored once; `pdf` is whether its PDF file is there.
Doc invoiceOf(int rows, bool pdf) {
    bench::openFolder(kFolder);
    static bool common = false;
    if (!common) {
        for (const auto& [key, value] : {std::pair<const char*, const char*>{"COMPANY_NAME", "Atelier Neska"},
                                         {"COMPANY_VAT", "BE0403170701"}, {"COMPANY_CITY", "Liège"},
                                         {"COMPANY_IBAN", "BE68539007547034"}})
            bench::check(SettingsService::saveSettingIsolateSync(key, DynValue(std::string(value))), key);
        Vat vat;
        vat.code = "21";
        vat.vatPcToPay = 21;
        vat.peppolVatCategory = "S";
        bench::check(VatLDAO::save(vat), "the VAT code");
        Journal journal;
        journal.journalId = "VF";
        journal.type = "CI";
        journal.warehouseCode = "W1";
        journal.sysUId = "uid-jnl-VF";
        bench::check(JournalSDAO().justSaveSync(journal), "the journal");
        ThirdParty customer;
        customer.thirdPartyId = "C1";
        customer.thirdPartyCode = "C1";
        customer.name = "Garage Dupont";
        customer.addrCountryCode = "BE";
        customer.vatNumber = "BE0876543270";
        customer.sysUId = "uid-tp-C1";
        bench::check(ThirdPartySDAO().justSaveSync(customer), "the customer");
        // The document output leaves the PDF that is already there.
        DocPdfHooks::fillLayout = [](const Doc&, const std::string&) -> Result<std::string> { return std::string("-"); };
        DocPdfHooks::renderPdf = [](const std::string&, const std::string&) { return std::string(); };
        common = true;
    }
    Doc doc;
    doc.docId = "D" + std::to_string(rows) + (pdf ? "P" : "");
    doc.journalId = "VF";
    doc.journalType = "CI";
    doc.number = rows + (pdf ? 1 : 0);
    doc.thirdPartyId = "C1";
    doc.currencyCode = "EUR";
    doc.date = DateTime::local(2026, 12, 16, 10, 0);
    doc.sysUId = "uid-doc-" + doc.docId;
    bench::check(DocLDAO::justSaveSync(doc), "the invoice");
    for (int i = 1; i <= rows; ++i) {
        DocRow row;
        row.doc_id = doc.id;
        row.journalId = doc.journalId;
        row.number = doc.number;
        row.rowOrder = i;
        row.itemId = bench::code("IT", i, 6);
        row.name = "Article number " + std::to_string(i) + " of the invoice";
        row.qty = 1 + i % 3;
        row.unitPrice = 10.25 + i % 7;
        row.discountPc = i % 5 == 0 ? 10 : 0;
        row.amount = row.qty * row.unitPrice * (1 - row.discountPc / 100);
        row.vatCode = "21";
        row.vatPc = 21;
        row.docRowId = doc.docId + "-row-" + std::to_string(i);
        row.sysUId = "uid-" + row.docRowId;
        bench::check(DocRowSDAO().justSaveSync(row), "a row");
    }
    bench::check(DocLDAO::computeTotals(doc), "the totals");
    bench::check(DocLDAO::justSaveSync(doc), "the invoice");
    if (pdf) {
        std::string bytes(2 * 1024 * 1024, '\0');
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
        bytes.replace(0, 9, "%PDF-1.4\n");
        bench::check(FileTools::stringToFile(bytes, DocLDAO::getFileNamePdf(doc).value()), "the PDF");
    }
    return doc;
}

void BM_WriteUbl(benchmark::State& state) {
    const int rows = bench::sized(static_cast<int>(state.range(0)), 10);
    const bool pdf = state.range(1) != 0;
    const Doc doc = invoiceOf(rows, pdf);
    size_t size = 0;
    std::string last;
    for (auto _ : state) {
        Ubl3 writer;
        writer.doc = doc;
        auto [xml, error] = writer.getVersion30();
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        size = xml.size();
        benchmark::DoNotOptimize(xml.data());
        last = std::move(xml);
    }
    // NESKA_BENCH_UBL_OUT names a folder where the last text written goes, to compare writers.
    if (const char* folder = std::getenv("NESKA_BENCH_UBL_OUT"))
        bench::check(FileTools::stringToFile(last, std::string(folder) + "/ubl-" + std::to_string(rows) + "-" +
                                                       std::to_string(state.range(1)) + ".xml"),
                     "the text written");
    state.counters["rows"] = rows;
    state.counters["kB"] = static_cast<double>(size) / 1024.0;
}

// The anchor: the same writing with the text read back whole by a parser afterwards, as the writer
// checked it before it looked the text through for damaged bytes instead.
void BM_WriteUblAndReadBack(benchmark::State& state) {
    const int rows = bench::sized(static_cast<int>(state.range(0)), 10);
    const Doc doc = invoiceOf(rows, state.range(1) != 0);
    for (auto _ : state) {
        Ubl3 writer;
        writer.doc = doc;
        auto [xml, error] = writer.getVersion30();
        if (error.empty()) error = Ubl3::wellFormedError(xml);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(xml.data());
    }
    state.counters["rows"] = rows;
}

BENCHMARK(BM_WriteUbl)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);
BENCHMARK(BM_WriteUblAndReadBack)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
