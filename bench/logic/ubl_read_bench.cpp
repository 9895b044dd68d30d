// Reading a received UBL invoice of 1,000 lines (one supplier, no attachment): the parse alone,
// the parse with the reading of every line's values (the XML part of the import), and the whole
// import of one document into a local-only folder (head, supplier, rows saved one by one, totals,
// closing). Run by hand, built RelWithDebInfo and pinned:
//   taskset -c 3 build-<name>/bench/ubl_read_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "logic/business_logic/menu_process/import_from_peppol.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "model/om_api/journal.h"
#include "base/services/file_tools.h"
#include "base/services/session_service.h"
#include "support/bench_folder.h"
#include "base/tools/numeric_tools.h"
#include "logic/invoice/ubl/ubl_namespaces.h"
#include "base/tools/xml_tools.h"

using namespace neska;

namespace {

constexpr const char* kFolder = "benchubl";

// An invoice of that many lines of 2 x 10.00 at 21 %.
std::string invoiceOf(int lines) {
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Invoice xmlns=\"" + ublDocumentNamespace("Invoice") +
                    "\" xmlns:cac=\"" + kUblAggregateNamespace + "\" xmlns:cbc=\"" + kUblBasicNamespace + "\">\n";
    x += R"(<cbc:CustomizationID>urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0</cbc:CustomizationID>
<cbc:ID>INV-BENCH</cbc:ID><cbc:IssueDate>2026-12-01</cbc:IssueDate><cbc:DueDate>2026-12-31</cbc:DueDate>
<cbc:InvoiceTypeCode>380</cbc:InvoiceTypeCode><cbc:DocumentCurrencyCode>EUR</cbc:DocumentCurrencyCode>
<cac:AccountingSupplierParty><cac:Party><cbc:EndpointID schemeID="0208">0123456749</cbc:EndpointID>
<cac:PostalAddress><cbc:StreetName>Rue Haute 5</cbc:StreetName><cbc:CityName>Namur</cbc:CityName><cbc:PostalZone>5000</cbc:PostalZone><cac:Country><cbc:IdentificationCode>BE</cbc:IdentificationCode></cac:Country></cac:PostalAddress>
<cac:PartyLegalEntity><cbc:RegistrationName>Fournisseur &amp; Fils</cbc:RegistrationName></cac:PartyLegalEntity></cac:Party></cac:AccountingSupplierParty>
<cac:AccountingCustomerParty><cac:Party><cbc:EndpointID schemeID="0208">0999999999</cbc:EndpointID><cac:PartyIdentification><cbc:ID>CUST</cbc:ID></cac:PartyIdentification></cac:Party></cac:AccountingCustomerParty>
<cac:PaymentMeans><cbc:PaymentMeansCode>30</cbc:PaymentMeansCode><cbc:PaymentID>+++123/4567/89012+++</cbc:PaymentID><cac:PayeeFinancialAccount><cbc:ID>BE71096123456769</cbc:ID></cac:PayeeFinancialAccount></cac:PaymentMeans>
)";
    // A line is 2 x 10.00 = 20.00, or 24.20 with 21 % VAT, so 1,000 lines give 20000.00 and
    // 24200.00. The base is a whole number and only needs ".00" after it; the total can have cents
    // and goes through formatFixed. A new quantity, price or rate in the lines below needs both
    // changed.
    const std::string base = std::to_string(lines * 20) + ".00";
    const std::string total = NumericTools::formatFixed(lines * 24.2, 2);
    x += "<cac:LegalMonetaryTotal><cbc:LineExtensionAmount currencyID=\"EUR\">" + base +
         "</cbc:LineExtensionAmount><cbc:TaxExclusiveAmount currencyID=\"EUR\">" + base +
         "</cbc:TaxExclusiveAmount><cbc:TaxInclusiveAmount currencyID=\"EUR\">" + total +
         "</cbc:TaxInclusiveAmount></cac:LegalMonetaryTotal>\n";
    for (int i = 1; i <= lines; ++i) {
        x += "<cac:InvoiceLine><cbc:ID>" + std::to_string(i) +
             "</cbc:ID><cbc:Note>Line note</cbc:Note><cbc:InvoicedQuantity unitCode=\"C62\">2</cbc:InvoicedQuantity>"
             "<cbc:LineExtensionAmount currencyID=\"EUR\">20.00</cbc:LineExtensionAmount>"
             "<cac:InvoicePeriod><cbc:StartDate>2026-11-01</cbc:StartDate><cbc:EndDate>2026-11-30</cbc:EndDate></cac:InvoicePeriod>"
             "<cac:Item><cbc:Description>Description of article " +
             std::to_string(i) + "</cbc:Description><cbc:Name>Article " + std::to_string(i) +
             "</cbc:Name><cac:ClassifiedTaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>21</cbc:Percent>"
             "<cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:ClassifiedTaxCategory></cac:Item>"
             "<cac:Price><cbc:PriceAmount currencyID=\"EUR\">10.00</cbc:PriceAmount></cac:Price></cac:InvoiceLine>\n";
    }
    x += "</Invoice>\n";
    return x;
}

const std::string& invoice() {
    // Built at the first call and kept for the whole process, so the benchmarks read the same text
    // and the reference stays valid. They call it before their loops, which keeps the building out
    // of the measured time.
    static const std::string text = invoiceOf(bench::sized(1000, 10));
    return text;
}

void BM_UblParse(benchmark::State& state) {
    const std::string& text = invoice();
    for (auto _ : state) {
        // The result goes out of scope at the end of each pass, so releasing it is part of the
        // measured time.
        Result<XmlTools> xml = XmlTools::parse(text);
        if (!xml.ok()) {
            state.SkipWithError(xml.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(xml.value().root());
    }
    state.counters["kB"] = static_cast<double>(text.size()) / 1024.0;
}

// The parse and every value the import reads from the lines, as it reads them.
void BM_UblParseAndReadLines(benchmark::State& state) {
    const std::string& text = invoice();
    for (auto _ : state) {
        Result<XmlTools> parsed = XmlTools::parse(text);
        if (!parsed.ok()) {
            state.SkipWithError(parsed.error().c_str());
            return;
        }
        XmlTools& xml = parsed.value();
        // Adds up what the lookups return and goes to DoNotOptimize at the end, so the compiler
        // cannot drop them as unused. The sum itself is not reported.
        size_t read = 0;
        for (const XmlNode line : xml.findAll("cac:InvoiceLine")) {
            // The two dates sit one level deeper, in cac:InvoicePeriod, yet are asked for from the
            // line. A name that is not found counts as an empty text and adds 0, so a miss does
            // not stop the benchmark.
            for (const char* name : {"cbc:ID", "cbc:Note", "cbc:InvoicedQuantity", "cbc:LineExtensionAmount",
                                     "cbc:StartDate", "cbc:EndDate"}) {
                read += xml.getValue(name, line).value_or("").size();
            }
            const XmlNode item = xml.find("cac:Item", line);
            read += xml.getValue("cbc:Name", item).value_or("").size();
            read += xml.getValue("cbc:Description", item).value_or("").size();
            const XmlNode category = xml.find("cac:ClassifiedTaxCategory", item);
            // This adds a number of nodes, not a length of text. The category has an ID of its
            // own, "S", and a second one, "VAT", inside its cac:TaxScheme.
            read += xml.findAll("cbc:ID", category).size();
            read += xml.getValue("cbc:Percent", category).value_or("").size();
            const XmlNode price = xml.find("cac:Price", line);
            read += xml.getValue("cbc:PriceAmount", price).value_or("").size();
            // The generated lines have no cbc:BaseQuantity, so this times a lookup that finds
            // nothing.
            read += xml.getValue("cbc:BaseQuantity", price).value_or("").size();
        }
        benchmark::DoNotOptimize(read);
    }
}

// The whole import of one received document, a new access-point id each time.
void BM_UblImportDocument(benchmark::State& state) {
    bench::openFolder(kFolder);
    // The library may call this function more than once in a process, for example for repetitions;
    // the flag keeps the journal from being stored a second time.
    static bool journals = false;
    if (!journals) {
        Journal journal;
        journal.journalId = "PURINV";
        journal.type = "SI";
        journal.warehouseCode = "W1";
        journal.sysUId = "uid-jnl-PURINV";
        bench::check(JournalSDAO().justSaveSync(journal), "the journal");
        journals = true;
    }
    ProcessImportFromPeppol process;
    // One journal serves all three cases, so whichever of them the import chooses names a journal
    // that exists.
    process.journalIdInvoice = "PURINV";
    process.journalIdCreditNote = "PURINV";
    process.journalIdUnknown = "PURINV";
    process.ublDir = FileTools::getDbUblDir(SessionService::dbName());
    const std::string& text = invoice();
    // Static, so that the ids go on counting if the function is called again: bench-1, bench-2 and
    // so on. Only this id is new; the text, with its number INV-BENCH, stays the same.
    static int64_t count = 0;
    for (auto _ : state) {
        const std::string id = "bench-" + std::to_string(++count);
        // The lambda takes the place of fetching the document: it ignores the id and returns a
        // copy of the text. The time therefore holds that copy but no network access.
        Result<PeppolDocResult> result =
            process._processDocument(id, [&text](const std::string&) -> Result<std::string> { return text; });
        // ok() is tested first because result-> needs a value to be there. A pass is good only if
        // exactly one document was imported and no error text came with it.
        if (!result.ok() || result->imported != 1 || !result->error.empty()) {
            const std::string error = result.ok() ? result->error : result.error();
            state.SkipWithError(error.c_str());
            return;
        }
    }
    // Repeats the arguments used in invoice(); change both together, or the counter no longer
    // tells the lines read.
    state.counters["lines"] = static_cast<double>(bench::sized(1000, 10));
}

BENCHMARK(BM_UblParse)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);
BENCHMARK(BM_UblParseAndReadLines)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);
// Each good pass imports one more document into the same folder, so later passes work on a fuller
// store. A fixed number of passes keeps runs comparable.
BENCHMARK(BM_UblImportDocument)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<5>);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
