// The Peppol and DBF runs as the program starts them: through BaseBL::run in a worker of their own,
// on a DBF-bridged folder, against the local access point (whose credentials the worker fetches
// from the server) and the stand-in DBF server; their records are read back from the store.
#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/services/background_worker.h"
#include "base/services/session_service.h"
#include "base/tools/pause.h"
#include "base/tools/string_tools.h"
#include "logic/business_logic/menu_process/import_dbf.h"
#include "logic/business_logic/menu_process/import_from_peppol.h"
#include "logic/business_logic/menu_process/send_check_peppol.h"
#include "logic/invoice/ubl/ubl_namespaces.h"
#include "logic/services/settings/settings_company.h"
#include "model/om_api/action.h"
#include "model/om_api/doc.h"
#include "stand_ins/dbf_server/dbf_server.h"
#include "store/dao_client/action_ldao.h"
#include "store/dao_client/bridge/dbf_tools.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_list_ldao.h"
#include "store/dao_client/process_ldao.h"
#include "support/access_point_server.h"
#include "support/dbf_fixture.h"
#include "support/doc_fixture.h"
#include "support/must.h"
#include "support/peppol_send_fixture.h"
#include "support/rest_server.h"

namespace neska {
namespace {

using test::DbfTestRow;
using test::must;
using Fixture = test::PeppolSendFixture;
using Outbound = test::AccessPointServer::Outbound;

// Each test prepares the folder, the package and the access point, starts a process with
// runInWorker, then checks the stored record and what reached the access point, the store or the
// DBF tables. The hook set in SetUp replaces real waiting: it records each duration and returns at
// once. A run writes pauses from its worker, so tests read it only after runInWorker has waited
// for the worker to end. In these records status 2 is a finished run and 3 a failed one.
class ProcessesInWorkerTest : public test::RestFolderTest {
protected:
    void SetUp() override {
        test::RestFolderTest::SetUp();
        folderKind("peppol");
        SessionService::setDbfPackage("Zuzuridur");
        DbfTools::resetState();
        setSetting(SettingsCompany::keyPeppolEnvironment(), DynValue(std::string("integration")));
        accessPoint.serveCredentials(rest);
        accessPoint.start();
        Pause::setForTest([this](int64_t ms) {
            pauses.push_back(ms);
            // One-shot: the action is cleared only after its call has returned, so the later
            // pauses of the same wait skip it and the function object is not destroyed while it
            // runs.
            if (atFirstPause) {
                atFirstPause();
                atFirstPause = nullptr;
            }
        });
    }
    // The worker is waited for first, because it may still use the hook, the access point or the
    // DBF server taken down below. The hook captures this fixture, so it must be gone before the
    // fixture is destroyed.
    void TearDown() override {
        BackgroundWorker::waitAll();
        Pause::setForTest(nullptr);
        accessPoint.stop();
        DbfServer::install(nullptr);
        DbfTools::resetState();
        SessionService::setDbfPackage("");
        test::RestFolderTest::TearDown();
    }

    // The folder's kind, with the token the server expects.
    static void folderKind(const std::string& dbType) {
        // The access record is built afresh on each call and only dbType varies, so a change of
        // kind keeps the same database name, prefix and token.
        CloudDbAccess access;
        access.dbType = dbType;
        access.dbName = "acme";
        access.prefixId = "AC";
        access.dbToken = kToken;
        SessionService::setCloudDbAccess(access);
    }
    // Started in its worker as the program starts it; the record as the worker left it.
    static ProcessBL runInWorker(const BaseBL& definition, const IsolateArgs& args) {
        // With true as second argument run returns the record as it stood at the start; only its
        // id is used, to read the final record from the store once the worker has ended.
        const ProcessBL started = definition.run(args, true);
        BackgroundWorker::waitAll();
        const std::optional<ProcessBL> ended = must(ProcessLDAO::getSync(started.id));
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value. If the record is missing, the starting one is returned and the caller's status
        // checks still have something to read.
        EXPECT_TRUE(ended);
        return ended.value_or(started);
    }
    static IsolateArgs sendArgs(const std::vector<int64_t>& ids) {
        return {{"action", std::string("send")}, {"docIds", ids}};
    }
    // A customer on Peppol, its invoice journal and the company's supplier id at the access point.
    void peppolCustomer() {
        // The lookup tables of a bridged folder come from the package: they are made before it is.
        folderKind("local-only");
        Fixture::prepareFolder();
        folderKind("peppol");
        Fixture::journal("FAC", "CI");
        accessPoint.addSupplier("SUP-1");
        // The customer is created first, because its reference is the key under which the access
        // point knows the receiver. A customer without such an entry counts as not on Peppol and
        // its document is not sent.
        accessPoint.setReceiver(Fixture::reference(Fixture::customer("C1", "BE0876543270", "POK")), {"BIS3"});
    }
    // One row of the package's attach table. The table and key tie it to a document or a journal,
    // path names the file under ATTACH, and lib is the text that ends up as the attachment's ID in
    // the sent XML.
    static DbfTestRow attachRow(const std::string& table, const std::string& key, const std::string& path,
                                const std::string& lib) {
        return {{"table", table}, {"key", key}, {"path", path}, {"lib", lib}, {"join", true},
                {"type", std::string("COMMON")}};
    }
    static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    test::DbfTestPackage pkg;
    test::AccessPointServer accessPoint;
    // Durations in milliseconds, in the order the run asked for them; an empty list shows that the
    // run never reached its wait.
    std::vector<int64_t> pauses;
    // Runs inside the first pause, which is after sending and before the status check. Left empty,
    // it is skipped.
    std::function<void()> atFirstPause;
};

// The package's attachments of the document and of its journal go with it, read by the worker
// itself; the status read after the wait is stored in the folder and written to the DBF files.
TEST_F(ProcessesInWorkerTest, SendAndCheckSendsThePackagesAttachmentsAndStoresTheStatus) {
    peppolCustomer();
    const Doc doc = Fixture::document("FAC", "CI", "C1", 1);
    const std::string terms = "line;amount\r\nChair;100.00\r\n";
    // Holds a byte above 127 and control characters, so any text conversion on the way to base64
    // would change the result. It has no zero byte, so the string takes in the whole literal.
    const std::string logo = "\x89PNG\r\n\x1a\nlogo";
    pkg.put(pkg.data() / "ATTACH" / "terms.csv", terms);
    pkg.put(pkg.data() / "ATTACH" / "logo.png", logo);
    // The first row is tied to the document, the second to its journal. The third carries the key
    // of number 2 in the same journal and points to the same terms.csv, so only its lib text can
    // show that it was wrongly attached.
    pkg.rows("attach", {attachRow("DOCHEAD", DbfTools::getKeyDocAttachment(doc), "terms.csv", "Terms of sale"),
                        attachRow("JNL", StringTools::trim(DbfTools::getKeyJnlAttachment("FAC")), "logo.png", "Logo"),
                        attachRow("DOCHEAD", "FAC            2", "terms.csv", "Another document")});
    // The outbound id exists only once the document has been posted, so the status cannot be set
    // before the run. The first pause comes after the send and before the check, which then reads
    // "accepted".
    atFirstPause = [this] {
        accessPoint.setOutbound("SUP-1", "invoices", accessPoint.posted().back().id,
                                Outbound{.technicalStatus = "accepted"});
    };

    const ProcessBL p = runInWorker(SendCheckPeppol::definition(), sendArgs({doc.id}));
    EXPECT_EQ(p.status, 2) << p.resultSummary << p.errorMessage;
    EXPECT_EQ(p.resultSummary, "1 documents sent to Peppol\n0 documents not sent, their customer is not on Peppol\n");
    // Ten pauses of 1000 ms make up the ten-second wait.
    EXPECT_EQ(pauses, std::vector<int64_t>(10, 1000));
    ASSERT_EQ(accessPoint.posted().size(), 1U);
    const std::string xml = accessPoint.posted()[0].xml;
    EXPECT_TRUE(has(xml, "<cbc:ID>Terms of sale</cbc:ID>"));
    // The "<" after the base64 text makes the match cover the whole content, so extra data at the
    // end would fail too.
    EXPECT_TRUE(has(xml, "filename=\"terms.csv\">" + StringTools::encodeBase64(terms) + "<"));
    EXPECT_TRUE(has(xml, "<cbc:ID>Logo</cbc:ID>"));
    EXPECT_TRUE(has(xml, "filename=\"logo.png\">" + StringTools::encodeBase64(logo) + "<"));
    EXPECT_FALSE(has(xml, "Another document"));

    EXPECT_EQ(must(ActionLDAO::getLastPeppolActionByDocSync(doc))->subject, "accepted");
    // Comparing the whole list also proves that the hist table has exactly one row, for document
    // 1, and that it carries the status found by the check and not the one from sending.
    std::vector<std::string> hist;
    for (const auto& row : test::readDbfTable(pkg.table("hist"))) hist.push_back(row.at("refnumber") + " " + row.at("subject"));
    EXPECT_EQ(hist, std::vector<std::string>{"1 accepted"});
}

TEST_F(ProcessesInWorkerTest, SendAndCheckEndsFailedWithTheAccessPointsError) {
    peppolCustomer();
    const Doc doc = Fixture::document("FAC", "CI", "C1", 1);
    // Set after the customer and the document are ready, so the failure strikes the run and not
    // the preparation.
    accessPoint.failWith(500, "{\"errors\":[{\"detail\":\"the access point is down\"}]}");
    const ProcessBL p = runInWorker(SendCheckPeppol::definition(), sendArgs({doc.id}));
    EXPECT_EQ(p.status, 3);
    const std::string error = "Error sending document FAC-1 to Peppol:\n";
    // In the summary the error follows the counts, hence the newline before it. The error message
    // has no counts, and rfind with position 0 succeeds only if the text starts with the error.
    EXPECT_TRUE(has(p.resultSummary, "\n" + error)) << p.resultSummary;
    EXPECT_EQ(p.errorMessage.rfind(error, 0), 0U) << p.errorMessage;
    EXPECT_TRUE(has(p.errorMessage, "the access point is down")) << p.errorMessage;
    // A failed send ends the run before the wait.
    EXPECT_TRUE(pauses.empty());
}

// A received invoice of the access point becomes a purchase invoice of the folder; a listing the
// access point refuses ends the run failed with its text.
TEST_F(ProcessesInWorkerTest, ThePeppolImportStoresTheReceivedDocuments) {
    // Three journals of different types, so that the import has to choose. The invoice below has
    // type code 380, a commercial invoice, and must land in PURINV.
    test::storeJournal("PURINV", "SI");
    test::storeJournal("PURCN", "SC");
    test::storeJournal("UNKNOWN", "SP");
    setSetting(SettingsCompany::keyZaviviUuid(), DynValue(std::string("sup-1")));
    // The start date lies before the invoice's issue and reception on 1 February 2026, so the date
    // does not keep it out.
    setSetting(SettingsCompany::keyPeppolStartDate(), DynValue(DateTime::local(2026, 1, 1)));
    // A single line of 2 x 10.00 = 20.00 at 21% VAT gives 4.20 of tax and 24.20 in total, the
    // amount checked on the stored document.
    const std::string ubl =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Invoice xmlns=\"" + ublDocumentNamespace("Invoice") +
        "\" xmlns:cac=\"" + kUblAggregateNamespace + "\" xmlns:cbc=\"" + kUblBasicNamespace +
        "\"><cbc:CustomizationID>urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0"
        "</cbc:CustomizationID><cbc:ID>SUP-INV-7</cbc:ID><cbc:IssueDate>2026-02-01</cbc:IssueDate>"
        "<cbc:DueDate>2026-03-01</cbc:DueDate><cbc:InvoiceTypeCode>380</cbc:InvoiceTypeCode>"
        "<cbc:DocumentCurrencyCode>EUR</cbc:DocumentCurrencyCode><cac:AccountingSupplierParty><cac:Party>"
        "<cbc:EndpointID schemeID=\"0208\">0123456749</cbc:EndpointID><cac:PostalAddress><cbc:CityName>Namur</cbc:CityName>"
        "<cac:Country><cbc:IdentificationCode>BE</cbc:IdentificationCode></cac:Country></cac:PostalAddress>"
        "<cac:PartyLegalEntity><cbc:RegistrationName>Fournisseur</cbc:RegistrationName></cac:PartyLegalEntity>"
        "</cac:Party></cac:AccountingSupplierParty><cac:AccountingCustomerParty><cac:Party>"
        "<cbc:EndpointID schemeID=\"0208\">0999999999</cbc:EndpointID><cac:PartyIdentification><cbc:ID>CUST</cbc:ID>"
        "</cac:PartyIdentification><cac:PartyLegalEntity>"
        "<cbc:RegistrationName>Acme</cbc:RegistrationName></cac:PartyLegalEntity></cac:Party>"
        "</cac:AccountingCustomerParty><cac:PaymentMeans><cbc:PaymentMeansCode>30</cbc:PaymentMeansCode>"
        "<cbc:PaymentID>+++123/4567/89012+++</cbc:PaymentID><cac:PayeeFinancialAccount><cbc:ID>BE71096123456769</cbc:ID>"
        "</cac:PayeeFinancialAccount></cac:PaymentMeans><cac:LegalMonetaryTotal>"
        "<cbc:LineExtensionAmount currencyID=\"EUR\">20.00</cbc:LineExtensionAmount>"
        "<cbc:TaxExclusiveAmount currencyID=\"EUR\">20.00</cbc:TaxExclusiveAmount>"
        "<cbc:TaxInclusiveAmount currencyID=\"EUR\">24.20</cbc:TaxInclusiveAmount></cac:LegalMonetaryTotal>"
        "<cac:InvoiceLine><cbc:ID>1</cbc:ID><cbc:InvoicedQuantity unitCode=\"C62\">2</cbc:InvoicedQuantity>"
        "<cbc:LineExtensionAmount currencyID=\"EUR\">20.00</cbc:LineExtensionAmount><cac:Item><cbc:Name>Widget</cbc:Name>"
        "<cac:ClassifiedTaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>21.00</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID>"
        "</cac:TaxScheme></cac:ClassifiedTaxCategory></cac:Item><cac:Price>"
        "<cbc:PriceAmount currencyID=\"EUR\">10.00</cbc:PriceAmount></cac:Price></cac:InvoiceLine></Invoice>\n";
    // Filed under the same supplier id as the setting above. Its id "in-7" becomes the sysUId of
    // the stored document, by which it is looked up below.
    accessPoint.addInbound("sup-1", "in-7", "2026-02-01T08:00:01.000Z", ubl);
    const IsolateArgs args{{"bookingCompany", std::string()}};

    // The failing run comes first, while nothing is imported yet, so its counts must both be 0.
    accessPoint.failWith(500, "listing unavailable");
    const ProcessBL failed = runInWorker(ProcessImportFromPeppol::definition(), args);
    EXPECT_EQ(failed.status, 3);
    EXPECT_TRUE(has(failed.resultSummary, "0 documents imported from Peppol\n0 documents updated\n")) << failed.resultSummary;
    EXPECT_TRUE(has(failed.resultSummary, "listing unavailable")) << failed.resultSummary;
    EXPECT_TRUE(has(failed.errorMessage, "listing unavailable")) << failed.errorMessage;
    // The run stopped at the listing and did not go on to fetch a document.
    EXPECT_TRUE(accessPoint.downloads().empty());

    // Turns the failure off; the inbound invoice is still there, so the same arguments now import
    // it.
    accessPoint.failWith(0);
    const ProcessBL p = runInWorker(ProcessImportFromPeppol::definition(), args);
    EXPECT_EQ(p.status, 2) << p.resultSummary << p.errorMessage;
    // The newline in front pins the count: "11 documents imported" would not match.
    EXPECT_TRUE(has(p.resultSummary, "\n1 documents imported from Peppol\n")) << p.resultSummary;
    // Up to ten are asked for, so a document stored twice would show in the size check.
    const std::vector<Doc> stored = must(DocListLDAO::getListFilter(10, {{"deleted", false}, {"sysUId", "in-7"}}));
    ASSERT_EQ(stored.size(), 1U);
    EXPECT_EQ(stored[0].journalId, "PURINV");
    EXPECT_DOUBLE_EQ(stored[0].amountToPay, 24.20);
}

// The documents of a journal's range come from the DBF files with their customers and rows; a
// table the server cannot read ends the run failed with its reason, and nothing is stored.
TEST_F(ProcessesInWorkerTest, TheDbfImportStoresTheDocumentsOfTheRange) {
    pkg.rows("cust", {DbfTestRow{{"custid", std::string("C1")}, {"groupid", std::string("C1")},
                                 {"name", std::string("Client C1")}}});
    // Builds a head row in which only the id and the number vary. The number is a double, so it is
    // cast before to_string: 1.0 gives "FAC-1" and not "FAC-1.000000". The amounts agree: 100 plus
    // 21% is 121.
    const auto head = [](double number) {
        return DbfTestRow{{"docheadid", "FAC-" + std::to_string(static_cast<int>(number))},
                          {"jnl", std::string("FAC")}, {"number", number}, {"type", std::string("CI")},
                          {"date", std::string("20250304")}, {"thirdid", std::string("C1")},
                          {"currid", std::string("EUR")}, {"topay", 121.0}, {"basis1", 100.0},
                          {"vatid1", std::string("21")}, {"vatpc1", 21.0}, {"vatamt1", 21.0}};
    };
    pkg.rows("dochead", {head(1), head(2)});
    // Only document 1 has a detail row, 2 x 50 = 100 and 121 with VAT. Document 2 has none and
    // must be imported all the same.
    pkg.rows("docdet", {DbfTestRow{{"docdetid", std::string("FAC-1-r1")}, {"jnl", std::string("FAC")}, {"number", 1.0},
                                   {"lineorder", 1.0}, {"artname", std::string("Chair")}, {"qty", 2.0},
                                   {"unitprice", 50.0}, {"amount", 100.0}, {"vatid", std::string("21")},
                                   {"vatpc", 21.0}, {"amtvatinc", 121.0}}});
    IsolateArgs args;
    // Both ends of the range are included: 1 to 2 yields two documents, and 3 to 3 further down
    // asks for number 3 alone.
    args["queries"] = getDbfQueriesDoc("FAC", 1, 2);

    const ProcessBL p = runInWorker(ImportDbf::definition(), args);
    EXPECT_EQ(p.status, 2) << p.resultSummary << p.errorMessage;
    // The space after the 2 keeps a count such as 20 from matching.
    EXPECT_TRUE(has(p.resultSummary, ":\n\nFAC: 2 ")) << p.resultSummary;
    for (const int64_t number : {1, 2}) {
        const std::optional<Doc> doc = must(DocLDAO::getByJournalIdNumberSync("FAC", number));
        ASSERT_TRUE(doc) << number;
        EXPECT_DOUBLE_EQ(doc->amountToPay, 121.0);
    }

    // The head table's header claims far more records than its file holds.
    pkg.rows("dochead", {head(3)});
    {
        // Opening for both reading and writing keeps the existing content, where writing alone
        // would empty the file. The block closes the stream, so the bytes are on disk before the
        // worker opens the table.
        std::fstream f(pkg.table("dochead"), std::ios::binary | std::ios::in | std::ios::out);
        // A DBF header keeps its record count in bytes 4 to 7, lowest byte first: 00 94 35 77
        // reads as 0x77359400, which is 2000000000. The length is passed explicitly because the
        // first byte is zero.
        f.seekp(4);
        f.write("\x00\x94\x35\x77", 4);  // 2,000,000,000
    }
    args["queries"] = getDbfQueriesDoc("FAC", 3, 3);
    const ProcessBL failed = runInWorker(ImportDbf::definition(), args);
    EXPECT_EQ(failed.status, 3);
    EXPECT_TRUE(has(failed.errorMessage, "is damaged: its header gives 2000000000 records")) << failed.errorMessage;
    EXPECT_TRUE(has(failed.resultSummary, "is damaged")) << failed.resultSummary;
    // The head(3) row itself is in the file, yet the damaged header must keep it from being
    // stored.
    EXPECT_FALSE(must(DocLDAO::getByJournalIdNumberSync("FAC", 3)));
}

}  // namespace
}  // namespace neska
