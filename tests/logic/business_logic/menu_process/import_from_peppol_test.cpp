/*
 * Writes received UBL documents as XML text and feeds them to the Peppol import, first one
 * document at a time and then as whole runs against a local access point. Ubl builds the text, and
 * ImportFromPeppolTest passes it to _processDocument through a download callback and reads back
 * documents, rows, third parties and files. ImportRunTest and ImportWorkerTest start the process
 * definition instead, so listing, downloads, counts and the stored receive date come into play. A
 * failed Result refuses the document, whereas an ok one may still carry notes in its error text.
 * Journals and settings must be stored before an import starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>

#include "logic/business_logic/menu_process/import_from_peppol.h"
#include "store/dao_client/attachment_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_list_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/process_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/services/sqlite_service.h"
#include "store/services/store/sync_and_store_service.h"
#include "logic/invoice/ubl/ubl_namespaces.h"
#include "model/om_api/attachment.h"
#include "model/om_api/doc_extension.h"
#include "base/services/file_tools.h"
#include "logic/services/settings/settings_company.h"
#include "store/services/change_feed.h"
#include "base/services/background_worker.h"
#include "support/limited_child.h"
#include "support/access_point_server.h"
#include "support/comma_locale.h"
#include "support/doc_fixture.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "support/rest_server.h"

namespace neska {
namespace {

namespace fs = std::filesystem;
using test::must;

// --- Hand-written received documents ---

struct UblLine {
    // The defaults agree with each other and with the totals in Ubl: 2 times 10.00 is 20.00, and
    // 21 % VAT makes 24.20. A test that changes one of them has to change the others too, or
    // expect a note or an adjusted price.
    std::string qty = "2";
    std::string amount = "20.00";
    std::string price = "10.00";
    std::string baseQuantity;  // none when empty
    // Category and percent together make the row's VAT code: S with 21.00 is stored as "#S21", and
    // Z without a percent as "#Z0".
    std::string category = "S";
    std::string percent = "21.00";  // none when empty
    std::string name = "Widget";
    std::string description;
    std::string note;
};

// One embedded file of the document. An empty filename or mimeCode leaves the attribute out of the
// XML altogether, while empty content still writes the element, so a missing name and an empty
// file are separate cases.
struct UblAttachment {
    std::string filename;
    std::string mimeCode = "application/pdf";
    std::string content;  // Base64
};

// A whole received document, valid as it stands, in which a test changes just the fields it is
// about. The values go into the XML without escaping, so a field must already hold XML text, as
// supplierName does with its entity and its character reference.
struct Ubl {
    std::string kind = "Invoice";  // "Invoice", "CreditNote" or "Unknown" (no type code)
    // The prefixes are written with their colon, and an empty one gives unprefixed elements. A
    // namespace declaration is written for "cac:", "ns3:" and "cbc:" alone, so another prefix
    // would stay undeclared in the text.
    std::string cac = "cac:";
    std::string cbc = "cbc:";
    std::string reference = "INV-1";
    std::string issueDate = "2025-03-04";
    std::string supplierName = "Fournisseur &amp; Fr&#232;res";
    std::string schemeId = "0208";
    std::string endpointId = "0123456749";
    std::vector<UblLine> lines = {UblLine{}};
    // No value leaves the element out, which is a different case from an element with empty text.
    std::optional<std::string> taxExclusive = "20.00";
    std::optional<std::string> taxInclusive = "24.20";
    std::vector<UblAttachment> attachments;
    bool customer = true;

    // Builds the XML by joining strings, from the inside out, rather than with an XML library.
    // That lets the tests put in numbers, nesting and missing parts that a library might refuse to
    // write. The tests also search the result for exact tags such as "<cac:Item>", so a change in
    // how tags are spelled here breaks them.
    std::string text() const {
        const std::string& b = cbc;
        const std::string& a = cac;
        // Wraps a value in an element. The value may itself be the text of inner elements, which
        // is why it is not escaped; attrs must begin with a space.
        auto el = [](const std::string& name, const std::string& value, const std::string& attrs = "") {
            return "<" + name + attrs + ">" + value + "</" + name + ">";
        };
        const bool credit = kind == "CreditNote";
        const std::string root = credit ? "CreditNote" : "Invoice";
        std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root +
                        " xmlns=\"" + ublDocumentNamespace(root) + "\"";
        if (a == "cac:") x += " xmlns:cac=\"" + kUblAggregateNamespace + "\"";
        if (a == "ns3:") x += " xmlns:ns3=\"" + kUblAggregateNamespace + "\"";
        // With an empty cbc nothing is declared here, and the basic elements fall into the default
        // namespace of the document, the one named on the root.
        if (b == "cbc:") x += " xmlns:cbc=\"" + kUblBasicNamespace + "\"";
        x += ">\n";
        x += el(b + "CustomizationID", "urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0");
        x += el(b + "ID", reference);
        x += el(b + "IssueDate", issueDate);
        x += el(b + "DueDate", "2025-04-03");
        // The kind "Unknown" matches neither condition: the root is still Invoice, but no type
        // code is written, and the import then has to choose the journal for unknown documents.
        if (kind == "Invoice") x += el(b + "InvoiceTypeCode", "380");
        if (kind == "CreditNote") x += el(b + "CreditNoteTypeCode", "381");
        x += el(b + "DocumentCurrencyCode", "EUR");
        for (const UblAttachment& at : attachments) {
            std::string attrs;
            if (!at.mimeCode.empty()) attrs += " mimeCode=\"" + at.mimeCode + "\"";
            if (!at.filename.empty()) attrs += " filename=\"" + at.filename + "\"";
            x += el(a + "AdditionalDocumentReference",
                    el(b + "ID", "ATT") + el(a + "Attachment", el(b + "EmbeddedDocumentBinaryObject", at.content, attrs)));
        }
        x += el(a + "AccountingSupplierParty",
                el(a + "Party",
                   el(b + "EndpointID", endpointId, " schemeID=\"" + schemeId + "\"") +
                       el(a + "PostalAddress", el(b + "StreetName", "Rue Haute 5") +
                                                   el(b + "AdditionalStreetName", "Bte 2") +
                                                   el(b + "CityName", "Namur") + el(b + "PostalZone", "5000") +
                                                   el(a + "Country", el(b + "IdentificationCode", "BE"))) +
                       el(a + "PartyLegalEntity", el(b + "RegistrationName", supplierName))));
        if (customer)
            x += el(a + "AccountingCustomerParty",
                    el(a + "Party", el(b + "EndpointID", "0999999999", " schemeID=\"0208\"") +
                                        el(a + "PartyIdentification", el(b + "ID", "CUST")) +
                                        el(a + "PartyLegalEntity", el(b + "RegistrationName", "Acme"))));
        x += el(a + "PaymentMeans", el(b + "PaymentMeansCode", "30") + el(b + "PaymentID", "+++123/4567/89012+++") +
                                        el(a + "PayeeFinancialAccount", el(b + "ID", "BE71096123456769")));
        // This sum stays at 20.00 whatever the lines hold. The test with a 30.00 line expects no
        // note, so this element takes no part in the comparison of totals.
        std::string totals = el(b + "LineExtensionAmount", "20.00");
        if (taxExclusive) totals += el(b + "TaxExclusiveAmount", *taxExclusive, " currencyID=\"EUR\"");
        if (taxInclusive) totals += el(b + "TaxInclusiveAmount", *taxInclusive, " currencyID=\"EUR\"");
        x += el(a + "LegalMonetaryTotal", totals);
        // A credit note names both its lines and their quantities differently from an invoice, so
        // the import has to look for other elements once it knows the kind.
        const std::string lineName = credit ? "CreditNoteLine" : "InvoiceLine";
        const std::string qtyName = credit ? "CreditedQuantity" : "InvoicedQuantity";
        int n = 0;
        for (const UblLine& l : lines) {
            std::string item;
            if (!l.description.empty()) item += el(b + "Description", l.description);
            item += el(b + "Name", l.name);
            std::string category = el(b + "ID", l.category);
            if (!l.percent.empty()) category += el(b + "Percent", l.percent);
            category += el(a + "TaxScheme", el(b + "ID", "VAT"));
            item += el(a + "ClassifiedTaxCategory", category);
            std::string price = el(b + "PriceAmount", l.price, " currencyID=\"EUR\"");
            // The price then counts for that many units: 250.00 with a base quantity of 100 is
            // 2.50 for one.
            if (!l.baseQuantity.empty()) price += el(b + "BaseQuantity", l.baseQuantity, " unitCode=\"C62\"");
            std::string line = el(b + "ID", std::to_string(++n));
            if (!l.note.empty()) line += el(b + "Note", l.note);
            // The period is the same on every line, which is where the "2025-02-01 ->2025-02-28"
            // at the end of the expected row comments comes from.
            line += el(b + qtyName, l.qty, " unitCode=\"C62\"") +
                    el(b + "LineExtensionAmount", l.amount, " currencyID=\"EUR\"") +
                    el(a + "InvoicePeriod", el(b + "StartDate", "2025-02-01") + el(b + "EndDate", "2025-02-28")) +
                    el(a + "Item", item) + el(a + "Price", price);
            x += el(a + lineName, line) + "\n";
        }
        x += "</" + root + ">\n";
        return x;
    }
};

std::string base64(const std::string& bytes) {
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64().toStdString();
}

// Calls _processDocument directly on a process prepared by hand. What a run would settle first,
// the three journals and the folder for the UBL files, is therefore set in SetUp, and each test
// starts with a folder holding no documents.
class ImportFromPeppolTest : public test::FolderTest {
protected:
    void SetUp() override {
        // The base class goes first: the journals below are stored in the folder it opens.
        test::FolderTest::SetUp();
        noAutomaticExport();
        test::storeJournal("PURINV", "SI");
        test::storeJournal("PURCN", "SC");
        test::storeJournal("UNKNOWN", "SP");
        process.journalIdInvoice = "PURINV";
        process.journalIdCreditNote = "PURCN";
        process.journalIdUnknown = "UNKNOWN";
        process.ublDir = FileTools::getDbUblDir("acme");
        attachDir = FileTools::getDbDataAttachDirSync("acme");
    }

    Result<PeppolDocResult> import(const std::string& id, const std::string& text) {
        ++downloads;
        // Stands for the download. The text is captured by value, so the callback holds its own
        // copy, and it ignores the id it is asked for.
        return process._processDocument(id, [text](const std::string&) -> Result<std::string> { return text; });
    }
    // The stored document of that access-point id.
    static std::optional<Doc> docOf(const std::string& id) {
        // The access-point id is kept in the document's sysUId, which is how a second import
        // recognises it. The list gives the store's own id, and the document is then loaded whole
        // by that one.
        std::vector<Doc> found = must(DocListLDAO::getListFilter(1, {{"deleted", false}, {"sysUId", id}}));
        if (found.empty()) return std::nullopt;
        return must(DocLDAO::getSync(found.front().id));
    }
    static std::vector<DocRow> rowsOf(const Doc& doc) { return must(DocRowLDAO::getListOfDoc(doc)); }
    static std::vector<std::string> filesIn(const fs::path& dir) {
        std::vector<std::string> names;
        // A folder that was not made yet counts as empty, so a test can ask for "no files" without
        // knowing whether the import got as far as creating it.
        if (!fs::exists(dir)) return names;
        for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
        // directory_iterator gives no fixed order, and the tests compare whole lists and take
        // files by position.
        std::sort(names.begin(), names.end());
        return names;
    }
    // One imported document: the answer must be a success.
    Doc imported(const std::string& id, const Ubl& ubl, PeppolDocResult* answer = nullptr) {
        Result<PeppolDocResult> result = import(id, ubl.text());
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns a Doc. A failure is recorded and the caller goes on with an empty
        // Doc.
        EXPECT_TRUE(result.ok()) << result.error();
        if (answer && result.ok()) *answer = result.value();
        std::optional<Doc> doc = docOf(id);
        EXPECT_TRUE(doc.has_value()) << id;
        return doc.value_or(Doc());
    }

    // What a refused document leaves: nothing in the folder, no file.
    void expectNothingStored() const {
        // The counts are of the whole store, so this holds in a test where nothing was imported or
        // stored beforehand.
        EXPECT_EQ(must(DocLDAO::countAll()), 0);
        EXPECT_EQ(must(DocRowLDAO::countAll()), 0);
        EXPECT_EQ(must(ThirdPartyLDAO::countAll()), 0);
        EXPECT_EQ(filesIn(process.ublDir), std::vector<std::string>{});
        EXPECT_EQ(filesIn(attachDir), std::vector<std::string>{});
    }

    ProcessImportFromPeppol process;
    fs::path attachDir;
    int downloads = 0;
};

// --- Head, kinds and prefixes ---

TEST_F(ImportFromPeppolTest, PrefixedAndUnprefixedDocumentsAreReadAlike) {
    struct Case {
        std::string cac, cbc;
    };
    // The second pair has another prefix for the aggregates and none at all for the basic
    // elements. Both documents are read by the same process object, so the prefixes found in the
    // first must not be carried over to the second.
    const std::vector<Case> cases = {{"cac:", "cbc:"}, {"ns3:", ""}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cac + "/" + c.cbc);
        Ubl ubl;
        ubl.cac = c.cac;
        ubl.cbc = c.cbc;
        ubl.reference = "INV-" + std::to_string(++n);
        PeppolDocResult answer;
        const std::string id = "0a1b2c3d-000" + std::to_string(n);
        Doc doc = imported(id, ubl, &answer);
        EXPECT_EQ(answer.imported, 1);
        EXPECT_EQ(answer.skipped, 0);
        EXPECT_EQ(answer.error, "");
        EXPECT_EQ(doc.journalId, "PURINV");
        EXPECT_EQ(doc.yourReference, ubl.reference);
        EXPECT_EQ(doc.thirdPartyName, "Fournisseur & Frères");  // entities and references decoded
        EXPECT_EQ(doc.structuredCommunication, "+++123/4567/89012+++");
        // The fallbacks -1 and "?" are values no test expects. A level or note that was not set
        // then fails the comparison instead of passing for an empty one. Level 1 with an empty
        // note is a document without remarks.
        EXPECT_EQ(doc.reminderLevel.value_or(-1), 1);
        EXPECT_EQ(doc.reminderNote.value_or("?"), "");
        // Closing keeps the issue date.
        ASSERT_TRUE(doc.date);
        EXPECT_EQ(*doc.date, DateTime::local(2025, 3, 4));
        ASSERT_TRUE(doc.dueDate);
        EXPECT_EQ(*doc.dueDate, DateTime::local(2025, 4, 3));
        EXPECT_GT(doc.number, 0);
        // 2 times 10.00 is 20.00, plus 21 % VAT of 4.20.
        EXPECT_NEAR(doc.amountToPay, 24.20, 1e-9);
        std::vector<DocRow> rows = rowsOf(doc);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].name, "Widget");
        EXPECT_EQ(rows[0].comment, "2025-02-01 ->2025-02-28");
        EXPECT_EQ(rows[0].qty, 2);
        EXPECT_EQ(rows[0].unitPrice, 10);
        EXPECT_EQ(rows[0].vatCode, "#S21");
        // The received text is kept as it came.
        auto [kept, error] = FileTools::fileToString((process.ublDir / ("in-" + id + ".xml")).string());
        EXPECT_EQ(error, "");
        // Compared with the text as it was handed over, not with a parsed and rewritten form: the
        // file must keep entities, line breaks and prefixes as received.
        EXPECT_EQ(kept, ubl.text());
    }
    // The prefixes are members which each document sets again, so at the end they show what the
    // last one used.
    EXPECT_EQ(process.cacPrefix, "ns3:");
    EXPECT_EQ(process.cbcPrefix, "");
}

TEST_F(ImportFromPeppolTest, TheTypeCodeChoosesTheJournalAndTheLineElements) {
    struct Case {
        std::string kind, journal;
    };
    const std::vector<Case> cases = {{"Invoice", "PURINV"}, {"CreditNote", "PURCN"}, {"Unknown", "UNKNOWN"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Ubl ubl;
        ubl.kind = c.kind;
        // Quantity, amount and both totals move together: 3 times 10.00 is 30.00, and with 6.30 of
        // VAT 36.30. The empty note expected below depends on it.
        ubl.lines[0].qty = "3";
        ubl.lines[0].amount = "30.00";
        ubl.taxExclusive = "30.00";
        ubl.taxInclusive = "36.30";
        Doc doc = imported("kind-" + std::to_string(++n), ubl);
        EXPECT_EQ(doc.journalId, c.journal);
        std::vector<DocRow> rows = rowsOf(doc);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].qty, 3);  // CreditedQuantity for the credit note
        EXPECT_EQ(doc.reminderNote.value_or("?"), "");
    }
}

TEST_F(ImportFromPeppolTest, DocumentsWithoutSupplierBlockOrJournalEndTheRun) {
    Ubl ubl;
    std::string text = ubl.text();
    // Removes everything from the start of the first text to the end of the second. Both have to
    // be present, as the results of find are used as they are.
    const auto cut = [](std::string t, const std::string& from, const std::string& to) {
        return t.replace(t.find(from), t.find(to) + to.size() - t.find(from), "");
    };
    Result<PeppolDocResult> noSupplier =
        import("nosupplier", cut(text, "<cac:AccountingSupplierParty>", "</cac:AccountingSupplierParty>"));
    ASSERT_FALSE(noSupplier.ok());
    // The message names both spellings, because without the element there is nothing to tell which
    // prefix the document uses.
    EXPECT_NE(noSupplier.error().find("Invalid UBL document: missing <cac:AccountingSupplierParty> or "
                                      "<ns3:AccountingSupplierParty> element"),
              std::string::npos)
        << noSupplier.error();
    EXPECT_FALSE(docOf("nosupplier"));

    // The text is valid this time and the id is new, so the unknown journal is the one thing left
    // to fail on.
    process.journalIdInvoice = "NOPE";
    Result<PeppolDocResult> noJournal = import("nojournal", text);
    ASSERT_FALSE(noJournal.ok());
    EXPECT_EQ(noJournal.error(), "Journal NOPE not found\n");
}

// --- Lines ---

TEST_F(ImportFromPeppolTest, LinesTakeVatCodesBaseQuantitiesAndAdjustedPrices) {
    Ubl ubl;
    UblLine s21;
    UblLine s55;
    s55.category = "S";
    s55.percent = "5.5";
    s55.qty = "1";
    s55.amount = "10.00";
    s55.price = "10.00";
    UblLine z0;
    z0.category = "Z";
    z0.percent = "";
    z0.qty = "1";
    z0.amount = "10.00";
    z0.price = "10.00";
    z0.description = "Blue";
    z0.note = "Fragile";
    UblLine perHundred;  // 250 per 100 units: 2.50 each
    perHundred.qty = "4";
    perHundred.amount = "10.00";
    perHundred.price = "250.00";
    perHundred.baseQuantity = "100";
    // 3 times 10.00 is 30.00, but the line says 29.50. The amount wins: the unit price becomes
    // 29.50 / 3 = 9.8333, which is read back as 9.83.
    UblLine adjusted;
    adjusted.qty = "3";
    adjusted.amount = "29.50";
    adjusted.price = "10.00";
    // 30.005 differs from 30.00 by half a cent, which is tolerated, so the price stays at 10.
    UblLine nearEnough;
    nearEnough.qty = "3";
    nearEnough.amount = "30.005";
    nearEnough.price = "10.00";
    // 0 times 7.00 does not give 5.00 either, but an adjusted price would mean dividing by zero.
    // The price of 7 is kept and nothing is logged.
    UblLine zeroQty;
    zeroQty.qty = "0";
    zeroQty.amount = "5.00";
    zeroQty.price = "7.00";
    ubl.lines = {s21, s55, z0, perHundred, adjusted, nearEnough, zeroQty};
    ubl.taxExclusive.reset();
    ubl.taxInclusive.reset();
    // For the rest of the test the locale writes decimals with a comma. Both reading "5.5" and
    // writing "29.50" into the log have to come out with a point all the same.
    test::CommaDecimalLocale comma;
    ASSERT_EQ(comma.error(), "");
    Doc doc = imported("lines-1", ubl);
    std::vector<DocRow> rows = rowsOf(doc);
    ASSERT_EQ(rows.size(), 7u);
    struct Expect {
        std::string vatCode;
        double vatPc;
        double qty;
        double unitPrice;
    };
    const std::vector<Expect> expected = {
        {"#S21", 21, 2, 10},      {"#S5.5", 5.5, 1, 10}, {"#Z0", 0, 1, 10}, {"#S21", 21, 4, 2.5},
        {"#S21", 21, 3, 9.83},     {"#S21", 21, 3, 10},   {"#S21", 21, 0, 7},  // the store keeps 2 decimals
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        // Rows are numbered from 1 in the order of the lines.
        EXPECT_EQ(rows[i].rowOrder, static_cast<int64_t>(i + 1));
        EXPECT_EQ(rows[i].vatCode, expected[i].vatCode);
        EXPECT_EQ(rows[i].vatPc, expected[i].vatPc);
        EXPECT_EQ(rows[i].qty, expected[i].qty);
        EXPECT_DOUBLE_EQ(rows[i].unitPrice, expected[i].unitPrice);
    }
    // Description, note and period are joined by line breaks in this order; on the other lines the
    // first two are empty and leave no blank lines behind.
    EXPECT_EQ(rows[2].comment, "Blue\nFragile\n2025-02-01 ->2025-02-28");
    EXPECT_NE(logText().find("Line 5: amount 29.50 does not match qty 3.00 * unit price 10.00, adjusting unit price"),
              std::string::npos);
    // Exactly one adjustment: the price per hundred, the half-cent difference and the zero
    // quantity must not log one.
    EXPECT_EQ(countOf(logText(), "adjusting unit price"), 1u);
}

TEST_F(ImportFromPeppolTest, AMissingLineElementEndsTheLinesAndGoesToTheNote) {
    Ubl ubl;
    ubl.lines = {UblLine{}, UblLine{}};
    std::string text = ubl.text();
    // The second line has no price.
    const size_t second = text.rfind("<cac:Price>");
    // 12 is the length of "</cac:Price>", so the closing tag goes as well and the XML stays
    // well-formed. What is missing is an element, not a piece of syntax.
    text.replace(second, text.find("</cac:Price>", second) + 12 - second, "");
    Result<PeppolDocResult> answer = import("lines-2", text);
    ASSERT_TRUE(answer.ok()) << answer.error();
    // The document still counts as imported. The fault is carried in the answer's error, the line
    // before it is kept and the level rises to 3, so a reader of the document can see that it is
    // incomplete.
    EXPECT_EQ(answer->imported, 1);
    EXPECT_NE(answer->error.find("Element <cac:Price> not found in XML."), std::string::npos) << answer->error;
    Doc doc = *docOf("lines-2");
    EXPECT_EQ(rowsOf(doc).size(), 1u);
    EXPECT_EQ(doc.reminderLevel.value_or(-1), 3);
}

// --- Totals ---

TEST_F(ImportFromPeppolTest, TotalsThatDoNotMatchOrAreMissingAreNoted) {
    struct Case {
        std::optional<std::string> exclusive, inclusive;
        std::vector<std::string> noted;
    };
    // One total off gives one remark and leaves the other alone. A missing total gives two: the
    // element that was not found, and then the comparison, in which it counts as 0.00.
    const std::vector<Case> cases = {
        {"20.00", "24.20", {}},
        {"20.00", "25.00", {"The calculated amount to pay 24.20 does not match the one from Peppol 25.00"}},
        {"19.00", "24.20", {"The calculated total base amount 20.00 does not match the one from Peppol 19.00"}},
        {std::nullopt,
         std::nullopt,
         {"Element <cbc:TaxExclusiveAmount> not found in XML.", "Element <cbc:TaxInclusiveAmount> not found in XML.",
          "The calculated amount to pay 24.20 does not match the one from Peppol 0.00",
          "The calculated total base amount 20.00 does not match the one from Peppol 0.00"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        Ubl ubl;
        ubl.taxExclusive = c.exclusive;
        ubl.taxInclusive = c.inclusive;
        PeppolDocResult answer;
        Doc doc = imported("totals-" + std::to_string(++n), ubl, &answer);
        std::string expectedNote;
        // Rebuilds the note as the import writes it: the remarks in this order, parted by line
        // breaks, with none at the end. The texts are compared whole, so an additional remark
        // would fail too.
        for (const std::string& part : c.noted) expectedNote += (expectedNote.empty() ? "" : "\n") + part;
        EXPECT_EQ(answer.error, expectedNote);
        EXPECT_EQ(doc.reminderNote.value_or("?"), expectedNote);
        // Level 3 stands for differences in the document itself; a rejected attachment alone gives
        // 2, as the attachment tests show.
        EXPECT_EQ(doc.reminderLevel.value_or(-1), c.noted.empty() ? 1 : 3);
    }
}

// --- Suppliers ---

TEST_F(ImportFromPeppolTest, SuppliersAreFoundByVatNumberOrCreated) {
    ThirdParty known = must(ThirdPartyLDAO::create());
    known.thirdPartyCode = "KNOWN";
    known.name = "Known supplier";
    known.isSupplier = true;
    known.vatCountryCode = "BE";
    // Stored with dots, while the document's endpoint is 0123456749. The supplier has to be found
    // all the same, so the comparison cannot be of the raw texts.
    known.vatNumber = "0123.456.749";
    ASSERT_EQ(ThirdPartyLDAO::save(known), "");
    const int64_t before = must(ThirdPartyLDAO::countAll());

    Doc found = imported("tp-known", Ubl{});
    EXPECT_EQ(found.thirdPartyId, known.thirdPartyId);
    // The document carries another name for this supplier. The stored third party is kept as it
    // is, and the document takes its name from there.
    EXPECT_EQ(found.thirdPartyName, "Known supplier");  // unchanged
    EXPECT_EQ(must(ThirdPartyLDAO::countAll()), before);

    Ubl other;
    other.endpointId = "0987654321";
    other.schemeId = "0208";
    Doc created = imported("tp-new", other);
    EXPECT_EQ(must(ThirdPartyLDAO::countAll()), before + 1);
    std::optional<ThirdParty> made = must(ThirdPartyLDAO::getByThirdPartyIdSync(created.thirdPartyId));
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->isSupplier);
    EXPECT_EQ(made->name, "Fournisseur & Frères");
    // The number comes from the endpoint and the country from its scheme: 0208 gives BE. Address
    // and bank account are taken from the supplier party and the payment means.
    EXPECT_EQ(made->vatNumber, "0987654321");
    EXPECT_EQ(made->vatCountryCode, "BE");
    EXPECT_EQ(made->addrStreet, "Rue Haute 5");
    EXPECT_EQ(made->addrStreet2, "Bte 2");
    EXPECT_EQ(made->addrCity, "Namur");
    EXPECT_EQ(made->addrZip, "5000");
    EXPECT_EQ(made->addrCountryCode, "BE");
    EXPECT_EQ(made->iban, "BE71096123456769");
    EXPECT_EQ(created.thirdPartyCode, made->thirdPartyCode);

    // No VAT country for 0088: no third party; the purchase journal needs one, so the head is
    // refused and the reason is the answer.
    Ubl gln;
    gln.schemeId = "0088";
    gln.endpointId = "5412345000013";
    Result<PeppolDocResult> answer = import("tp-gln", gln.text());
    ASSERT_TRUE(answer.ok()) << answer.error();
    // The result is ok although nothing was imported: this refusal is reported in the answer's
    // error and does not come back as a failed Result.
    EXPECT_EQ(answer->imported, 0);
    EXPECT_NE(answer->error.find("Unsupported schemeID 0088 for VAT number\n"), std::string::npos) << answer->error;
    EXPECT_EQ(must(ThirdPartyLDAO::countAll()), before + 1);
    EXPECT_FALSE(docOf("tp-gln"));
}

// Several schemes may stand for one country, as 9925 and 0208 do for BE. A scheme without a VAT
// country, or no scheme at all, gives an empty text, which the import reports as unsupported.
TEST(ImportFromPeppolSchemes, VatCountryOfAScheme) {
    EXPECT_EQ(ProcessImportFromPeppol::_vatCountryCodeFromSchemeId("9925"), "BE");
    EXPECT_EQ(ProcessImportFromPeppol::_vatCountryCodeFromSchemeId("0208"), "BE");
    EXPECT_EQ(ProcessImportFromPeppol::_vatCountryCodeFromSchemeId("9944"), "NL");
    EXPECT_EQ(ProcessImportFromPeppol::_vatCountryCodeFromSchemeId("9957"), "FR");
    EXPECT_EQ(ProcessImportFromPeppol::_vatCountryCodeFromSchemeId("0088"), "");
    EXPECT_EQ(ProcessImportFromPeppol::_vatCountryCodeFromSchemeId(""), "");
}

TEST(ImportFromPeppolDates, ThreeIntegersMakeALocalDate) {
    EXPECT_EQ(ProcessImportFromPeppol::_parseDate("2025-03-04"), DateTime::local(2025, 3, 4));
    EXPECT_EQ(ProcessImportFromPeppol::_parseDate("2024-02-29"), DateTime::local(2024, 2, 29));
    // In turn: nothing, two parts, four parts, a part that is not a whole number, no separators, a
    // day that February does not have and a month that does not exist. The last two have the right
    // form, so the calendar has to be checked as well.
    for (const char* bad : {"", "2025-03", "2025-03-04-1", "2025-3x-04", "20250304", "2025-02-30", "2025-13-01"}) {
        EXPECT_FALSE(ProcessImportFromPeppol::_parseDate(std::string(bad))) << bad;
    }
    // A missing element arrives as no value and gives no date, like a text that cannot be read.
    EXPECT_FALSE(ProcessImportFromPeppol::_parseDate(std::nullopt));
}

// --- Attachments ---

TEST_F(ImportFromPeppolTest, EmbeddedFilesBecomeAttachmentsOfTheDocument) {
    const std::string pdfBytes = std::string("%PDF-1.4\n\x00\x01\xff binary", 22);
    const std::string csvBytes = "a;b\n1;2\n";
    Ubl ubl;
    // Base64 wrapped over lines, as senders do.
    std::string wrapped = base64(pdfBytes);
    wrapped.insert(8, "\n  ");
    // Three ways a name is handled: "scan" has no extension and gets ".pdf" from its MIME type,
    // "a:b?.pdf" holds characters that are replaced in the file name, and "Liste.CSV" keeps its
    // capitals.
    ubl.attachments = {{"scan", "application/pdf", wrapped}, {"a:b?.pdf", "application/pdf", base64(pdfBytes)},
                       {"Liste.CSV", "text/csv", base64(csvBytes)}};
    PeppolDocResult answer;
    Doc doc = imported("att-1", ubl, &answer);
    EXPECT_EQ(answer.error, "");
    EXPECT_EQ(doc.reminderLevel.value_or(-1), 1);
    const std::string ref = DocExtension::ref(doc);
    EXPECT_EQ(ref, "PURINV-" + std::to_string(doc.number));

    std::vector<Attachment> attachments =
        must(AttachmentLDAO::getListByTableKeySync("DOCHEAD", DocExtension::keyAttachment(doc)));
    ASSERT_EQ(attachments.size(), 3u);
    // The paths share their beginning and differ first in the running number, so sorting by path
    // puts the attachments back in the order of the document, whatever order the store returns.
    std::sort(attachments.begin(), attachments.end(),
              [](const Attachment& x, const Attachment& y) { return x.path < y.path; });
    // Path on the left, shown name on the right. The path carries the document's reference and a
    // number, which keeps two files of the same name apart, and the cleaned name; the shown name
    // keeps the sender's characters.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"UBL-IN-" + ref + "-1-scan.pdf", "scan.pdf"},
        {"UBL-IN-" + ref + "-2-a_b_.pdf", "a:b?.pdf"},
        {"UBL-IN-" + ref + "-3-Liste.CSV", "Liste.CSV"},
    };
    const std::vector<std::string> bytes = {pdfBytes, pdfBytes, csvBytes};
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(attachments[i].path.value_or("?"), expected[i].first);
        EXPECT_EQ(attachments[i].name, expected[i].second);
        EXPECT_EQ(attachments[i].table, "DOCHEAD");
        EXPECT_EQ(attachments[i].type, "COMMON");
        auto [written, error] = FileTools::fileToBytes((attachDir / expected[i].first).string());
        EXPECT_EQ(error, "");
        EXPECT_EQ(std::string(written.begin(), written.end()), bytes[i]);
    }
}

TEST_F(ImportFromPeppolTest, RefusedAttachmentsAreNotedAndNothingIsWrittenForThem) {
    struct Case {
        UblAttachment attachment;
        std::string noted;
    };
    // One byte over the limit; the limit itself passes (checked by the size of what is written).
    const std::string tooLarge = base64(std::string(ProcessImportFromPeppol::kMaxAttachmentBytes + 1, 'x'));
    const std::vector<Case> cases = {
        {{"tool.exe", "application/octet-stream", base64("MZ")}, "Attachment tool.exe: file type not accepted"},
        {{"noext", "text/plain", base64("x")}, "Attachment noext: file type not accepted"},
        {{"huge.pdf", "application/pdf", tooLarge}, "Attachment huge.pdf is larger than 20 MB"},
        {{"", "application/pdf", base64("x")}, "Attachment without filename"},
        {{"empty.pdf", "application/pdf", ""}, "Attachment empty.pdf is empty"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.noted);
        Ubl ubl;
        ubl.attachments = {c.attachment};
        PeppolDocResult answer;
        Doc doc = imported("att-bad-" + std::to_string(++n), ubl, &answer);
        EXPECT_EQ(answer.imported, 1);
        // A rejected attachment does not hinder the import. It is written into the note of the
        // document and sets level 2, but it is left out of the answer, so a run would not count it
        // as an error.
        EXPECT_EQ(answer.error, "");  // the run does not report it
        EXPECT_EQ(doc.reminderNote.value_or("?"), c.noted);
        EXPECT_EQ(doc.reminderLevel.value_or(-1), 2);
        EXPECT_TRUE(must(AttachmentLDAO::getListByTableKeySync("DOCHEAD", DocExtension::keyAttachment(doc))).empty());
    }
    // Checked once after the cases: all five were rejected, so the folder must still be empty.
    EXPECT_EQ(filesIn(attachDir), std::vector<std::string>{});

    // The limit itself is taken.
    Ubl atLimit;
    atLimit.attachments = {{"limit.pdf", "application/pdf",
                            base64(std::string(ProcessImportFromPeppol::kMaxAttachmentBytes, 'x'))}};
    Doc taken = imported("att-limit", atLimit);
    EXPECT_EQ(taken.reminderLevel.value_or(-1), 1);
    const fs::path limitFile = attachDir / ("UBL-IN-" + DocExtension::ref(taken) + "-1-limit.pdf");
    EXPECT_EQ(FileTools::getFileSize(limitFile.string()),
              static_cast<int64_t>(ProcessImportFromPeppol::kMaxAttachmentBytes));

    // On a document that already has notes the level stays 3.
    Ubl both;
    // 99.00 does not match the calculated 24.20, which alone gives level 3. The attachment's 2
    // must not lower it, and its remark has to be added to the note already there.
    both.taxInclusive = "99.00";
    both.attachments = {{"tool.exe", "application/octet-stream", base64("MZ")}};
    Doc doc = imported("att-bad-notes", both);
    EXPECT_EQ(doc.reminderLevel.value_or(-1), 3);
    EXPECT_NE(doc.reminderNote.value_or("").find("Attachment tool.exe: file type not accepted"), std::string::npos);
}

TEST(ImportFromPeppolFileNames, CleanFilenameReplacesWhatNoFileNameMayHold) {
    // Each character is replaced by one underscore, so *"<>| become five of them. Control
    // characters, the tab and 0x7f among them, are treated the same way, 70 characters are cut to
    // 60, and accented letters pass unchanged.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"scan", "scan"},
        {"a:b?", "a_b_"},
        {R"(x\y/z*"<>|)", "x_y_z_____"},
        {std::string("tab\there\x01\x7f"), "tab_here__"},
        {std::string(70, 'n'), std::string(60, 'n')},
        {"été", "été"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ProcessImportFromPeppol::_cleanFilename(in), out) << in;
}

// --- Refusals and files ---

TEST_F(ImportFromPeppolTest, DangerousOrBrokenTextsAreRefusedBeforeAnythingIsKept) {
    const std::string good = Ubl{}.text();
    std::string doctype = good;
    // A DOCTYPE belongs after the XML declaration and before the root, hence the insertion after
    // the first line break. The reference then takes the place of the invoice number, so the
    // declared entity is really used.
    doctype.insert(doctype.find("\n") + 1,
                   "<!DOCTYPE Invoice [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n");
    doctype.replace(doctype.find("INV-1"), 5, "&x;");
    std::string huge = good;
    // The padding is a comment, so the text stays well-formed and is too large by its size alone.
    huge.insert(huge.find("<cbc:ID>"), "<!--" + std::string(ProcessImportFromPeppol::kMaxUblBytes, ' ') + "-->");
    struct Case {
        std::string id, text, expected;
    };
    // The last three have a sound text and fail on the id. The id becomes part of the file name
    // "in-<id>.xml", so a slash in it would lead to another folder; a space and an empty id are
    // refused as well.
    const std::vector<Case> cases = {
        {"doctype", doctype, "DOCTYPE"},
        {"huge", huge, "larger than 50 MB"},
        {"broken", good.substr(0, good.size() / 2), "not well-formed"},
        {"../escape", good, "Invalid Peppol document id '../escape'"},
        {"a b", good, "Invalid Peppol document id"},
        {"", good, "Invalid Peppol document id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Result<PeppolDocResult> answer = import(c.id, c.text);
        ASSERT_FALSE(answer.ok());
        EXPECT_NE(answer.error().find(c.expected), std::string::npos) << answer.error();
        EXPECT_FALSE(docOf(c.id));
    }
    // Not even the received text may be left behind: the checks come before the file is written.
    EXPECT_EQ(filesIn(process.ublDir), std::vector<std::string>{});
    EXPECT_EQ(must(DocLDAO::countAll()), 0);
}

// --- Hostile numbers and nesting ---

// `levels` elements <name>, one inside the other.
std::string nested(const std::string& name, size_t levels) {
    // Two levels of "a" give "<a><a></a></a>". Zero levels give an empty text.
    std::string open;
    std::string close;
    for (size_t i = 0; i < levels; ++i) {
        open += "<" + name + ">";
        close += "</" + name + ">";
    }
    return open + close;
}

// The document with `inside` put at the start of the first line's item (level 4 and below).
std::string withinItem(const Ubl& ubl, const std::string& inside) {
    std::string text = ubl.text();
    // 10 is the length of "<cac:Item>", so the text goes right behind the opening tag of the first
    // item. It works for documents with the default prefix.
    text.insert(text.find("<cac:Item>") + 10, inside);
    return text;
}

TEST_F(ImportFromPeppolTest, NumbersThatAreNoDecimalOrBeyondWhatAnAmountHoldsRefuseTheDocument) {
    // Three numbers that fit a double but no amount. With an exponent the text is refused as not
    // decimal; written out in 309 digits it is a proper decimal and is refused for its size. The
    // two reasons have separate messages.
    const std::string maxDouble = "1.7976931348623157e308";
    const std::string maxDoubleDigits = "17976931348623157" + std::string(292, '0');  // the same, written out
    const std::string minusBeyond = "-1" + std::string(300, '0');
    struct Case {
        std::string id;
        std::function<void(Ubl&)> change;
        std::string expected;  // the error names the element
    };
    // The bound itself is already out of range: amounts must stay below 10000000000000. The cases
    // cover first the single elements, then values calculated from two of them, then sums over the
    // lines. Each changes one document that is otherwise valid, and the message has to name the
    // element and the line.
    const std::vector<Case> cases = {
        {"amount-max-double", [&](Ubl& u) { u.lines[0].amount = maxDouble; },
         "Element <cbc:LineExtensionAmount> of line 1 is not a decimal number: \"1.7976931348623157e308\""},
        {"amount-digits", [&](Ubl& u) { u.lines[0].amount = maxDoubleDigits; },
         "Element <cbc:LineExtensionAmount> of line 1 is out of range: 1797693134862315700000000000000000000000... "
         "(it must stay below 10000000000000)"},
        {"amount-minus-1e300", [](Ubl& u) { u.lines[0].amount = "-1e300"; },
         "Element <cbc:LineExtensionAmount> of line 1 is not a decimal number: \"-1e300\""},
        {"amount-minus-digits", [&](Ubl& u) { u.lines[0].amount = minusBeyond; },
         "Element <cbc:LineExtensionAmount> of line 1 is out of range"},
        {"amount-at-bound", [](Ubl& u) { u.lines[0].amount = "10000000000000"; },
         "Element <cbc:LineExtensionAmount> of line 1 is out of range: 10000000000000"},
        {"amount-comma", [](Ubl& u) { u.lines[0].amount = "20,00"; },
         "Element <cbc:LineExtensionAmount> of line 1 is not a decimal number: \"20,00\""},
        {"amount-empty", [](Ubl& u) { u.lines[0].amount = ""; },
         "Element <cbc:LineExtensionAmount> of line 1 is not a decimal number: \"\""},
        {"qty-1e309", [](Ubl& u) { u.lines[0].qty = "1e309"; },
         "Element <cbc:InvoicedQuantity> of line 1 is not a decimal number: \"1e309\""},
        {"qty-nan", [](Ubl& u) { u.lines[0].qty = "NaN"; },
         "Element <cbc:InvoicedQuantity> of line 1 is not a decimal number: \"NaN\""},
        {"qty-two-signs", [](Ubl& u) { u.lines[0].qty = "+-2"; },
         "Element <cbc:InvoicedQuantity> of line 1 is not a decimal number: \"+-2\""},
        {"credit-qty-nan",
         [](Ubl& u) {
             // The same bad quantity in a credit note has to be reported under that kind's element
             // name.
             u.kind = "CreditNote";
             u.lines[0].qty = "NaN";
         },
         "Element <cbc:CreditedQuantity> of line 1 is not a decimal number: \"NaN\""},
        {"price-infinity", [](Ubl& u) { u.lines[0].price = "Infinity"; },
         "Element <cbc:PriceAmount> of line 1 is not a decimal number: \"Infinity\""},
        {"price-times-qty",
         [](Ubl& u) {
             // Each factor is within range, and the product is not: 10000000 times 10000000 is
             // 1e14.
             u.lines[0].qty = "10000000";
             u.lines[0].price = "10000000";
         },
         "The value of line 1, <cbc:PriceAmount> times <cbc:InvoicedQuantity>, is out of range: 1e+14 (it must "
         "stay below 10000000000000)"},
        {"price-over-base",
         [](Ubl& u) {
             // Dividing by a tiny base quantity makes a large price out of a small one: 1 /
             // 0.00000000000001 is 1e14.
             u.lines[0].price = "1";
             u.lines[0].baseQuantity = "0.00000000000001";
         },
         "The price of line 1, <cbc:PriceAmount> over <cbc:BaseQuantity>, is out of range"},
        {"adjusted-price",
         [](Ubl& u) {
             // Quantity times price is nearly 0 and does not match 20.00, so the price would be
             // adjusted to 20.00 / 1e-15 = 2e16. The adjusted price is therefore checked too, not
             // just the one received.
             u.lines[0].qty = "0.000000000000001";
             u.lines[0].amount = "20.00";
         },
         "The unit price of line 1, <cbc:LineExtensionAmount> over <cbc:InvoicedQuantity>, is out of range"},
        {"percent-1e308", [](Ubl& u) { u.lines[0].percent = "1e308"; },
         "Element <cbc:Percent> of line 1 is not a decimal number: \"1e308\""},
        {"percent-digits", [](Ubl& u) { u.lines[0].percent = "1" + std::string(308, '0'); },
         "Element <cbc:Percent> of line 1 is out of range"},
        {"percent-above-100", [](Ubl& u) { u.lines[0].percent = "100.01"; },
         "Element <cbc:Percent> of line 1 is out of range: 100.01 (from 0 to 100)"},
        {"second-line",
         [](Ubl& u) {
             u.lines.push_back(UblLine{});
             u.lines[1].qty = "NaN";
         },
         "Element <cbc:InvoicedQuantity> of line 2 is not a decimal number"},
        {"lines-add-up",
         [](Ubl& u) {
             // Each line is within range by itself. Together they make 12000000000000, and with 21
             // % VAT 14520000000000, which is the 1.452e+13 in the message.
             UblLine big;
             big.qty = "1";
             big.amount = "6000000000000.00";
             big.price = "6000000000000.00";
             u.lines = {big, big};
         },
         "The lines' <cbc:LineExtensionAmount> with their VAT, added up, is out of range: 1.452e+13"},
        {"to-pay-max-double", [&](Ubl& u) { u.taxInclusive = maxDoubleDigits; },
         "Element <cbc:TaxInclusiveAmount> is out of range"},
        {"base-nan", [](Ubl& u) { u.taxExclusive = "NaN"; },
         "Element <cbc:TaxExclusiveAmount> is not a decimal number: \"NaN\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Ubl ubl;
        c.change(ubl);
        Result<PeppolDocResult> answer = import(c.id, ubl.text());
        ASSERT_FALSE(answer.ok());
        // Position 0: the message has to begin with this text, so the document can be told from
        // the message alone.
        EXPECT_EQ(answer.error().find("The UBL of document " + c.id + " cannot be imported:\n"), 0u) << answer.error();
        EXPECT_NE(answer.error().find(c.expected), std::string::npos) << answer.error();
        EXPECT_FALSE(docOf(c.id));
    }
    expectNothingStored();
    // A long hostile text is shown cut.
    Ubl longText;
    // 100000 nines and a letter: not a decimal. The error quotes the offending text, and without a
    // cut it would grow as long as the text itself.
    longText.lines[0].qty = std::string(100000, '9') + "x";
    Result<PeppolDocResult> answer = import("long-text", longText.text());
    ASSERT_FALSE(answer.ok());
    EXPECT_LT(answer.error().size(), 300u) << answer.error();
}

TEST_F(ImportFromPeppolTest, ADocumentNestedBeyondTheBoundIsRefusedAndOneAtItImports) {
    // <Invoice> 1, <cac:InvoiceLine> 2, <cac:Item> 3: 61 more reach the bound, 62 pass it.
    const std::string name = "cac:AdditionalItemProperty";
    const std::string at = withinItem(Ubl{}, nested(name, ProcessImportFromPeppol::kMaxUblDepth - 3));
    const std::string beyond = withinItem(Ubl{}, nested(name, ProcessImportFromPeppol::kMaxUblDepth - 2));
    Result<PeppolDocResult> refused = import("beyond", beyond);
    ASSERT_FALSE(refused.ok());
    // The message names the innermost pair, the element that passed the bound and its parent,
    // which here bear the same name.
    EXPECT_EQ(refused.error(), "The UBL of document beyond cannot be imported:\nElement <" + name + "> inside <" +
                                   name + "> is nested deeper than 64 levels");
    // Asked before the second import, which does store a document.
    expectNothingStored();
    PeppolDocResult answer;
    Result<PeppolDocResult> result = import("at-bound", at);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result->error, "");
    ASSERT_TRUE(docOf("at-bound"));
    // The nested elements are not ones the import uses. They cost depth, but they leave the line
    // and the note unchanged.
    EXPECT_EQ(rowsOf(*docOf("at-bound")).size(), 1u);
}

TEST_F(ImportFromPeppolTest, LinesNestedAHundredThousandDeepAreRefusedAtOnce) {
    // Each line whole, with the next one inside it.
    const size_t levels = 100000;
    Ubl ubl;
    std::string text = ubl.text();
    const size_t first = text.find("<cac:InvoiceLine>");
    const std::string line = "<cac:InvoiceLine><cbc:ID>1</cbc:ID><cbc:InvoicedQuantity>1</cbc:InvoicedQuantity>"
                             "<cbc:LineExtensionAmount>1</cbc:LineExtensionAmount><cac:Item><cbc:Name>a</cbc:Name>"
                             "<cac:ClassifiedTaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>21</cbc:Percent>"
                             "</cac:ClassifiedTaxCategory></cac:Item><cac:Price><cbc:PriceAmount>1</cbc:PriceAmount>"
                             "</cac:Price>";
    std::string lines;
    // 18 is the length of "</cac:InvoiceLine>". The whole text of many megabytes is reserved at
    // once instead of growing step by step.
    lines.reserve(levels * (line.size() + 18));
    for (size_t i = 0; i < levels; ++i) lines += line;
    for (size_t i = 0; i < levels; ++i) lines += "</cac:InvoiceLine>";
    // Takes out the original line and puts the nested ones in its place, up to the closing root
    // tag.
    text.replace(first, text.find("</Invoice>") - first, lines);
    // Otherwise the size limit would refuse the text first and the depth would go untested.
    ASSERT_LT(text.size(), ProcessImportFromPeppol::kMaxUblBytes);

    // The store is closed around the child: it opens its own.
    SyncAndStoreService::close();
    // An open SQLite connection must not be carried across a fork, so the parent gives its own up
    // before the child is started.
    SqliteService::close();
    const test::ChildOutcome child = test::runForked([&]() -> std::string {
        if (std::string e = openOnThisThread(); !e.empty()) return "prepare: " + e;
        // One GiB of address space beyond what is in use and ten seconds of processor time. Should
        // the nesting be followed all the way down, the child ends by these limits and the test
        // reports it, instead of the whole test program going down.
        if (!test::limitAddressSpaceBeyondUse(1LL << 30) || !test::limitCpuSeconds(10)) return "setrlimit failed";
        Result<PeppolDocResult> answer = import("deep-lines", text);
        return answer.ok() ? "imported: " + answer->error : answer.error();
    });
    // Before the child is judged, so that the store is open again for the checks below and for the
    // clean-up, however the child ended.
    ASSERT_EQ(openOnThisThread(), "");
    ASSERT_TRUE(child.endedNormally()) << child.how();
    // The root is level 1 and the 61st line level 62, so its item is 63, its tax category 64 and
    // the ID in it 65: the first element past the bound in reading order.
    EXPECT_EQ(child.output, "The UBL of document deep-lines cannot be imported:\nElement <cbc:ID> inside "
                            "<cac:ClassifiedTaxCategory> is nested deeper than 64 levels");
    EXPECT_FALSE(docOf("deep-lines"));
    expectNothingStored();
}

TEST_F(ImportFromPeppolTest, SoundNumbersNearTheBoundsAndInEveryDecimalFormImportAndReadBack) {
    Ubl ubl;
    UblLine large;  // 999,999,999.99 a unit, a thousand of them: 1.21e12 with VAT
    large.qty = "1000";
    large.price = "999999999.99";
    large.amount = "999999999990.00";
    UblLine forms;  // xsd:decimal forms: a plus sign, a point with nothing after or before it
    forms.qty = "+2";
    forms.price = "10.";
    forms.amount = "20.000";
    forms.percent = "21";
    UblLine credit;  // a negative line
    credit.qty = "-1";
    credit.price = ".5";
    credit.amount = "-0.50";
    // Category Z with a written "0" must give the same "#Z0" as category Z without a percent.
    credit.category = "Z";
    credit.percent = "0";
    ubl.lines = {large, forms, credit};
    // 999999999990.00 + 20.00 - 0.50 is the base. VAT is due on the first two lines, 21 % of
    // 1000000000010.00 or 210000000002.10, which brings the amount to pay to 1210000000011.60. An
    // empty error shows that the calculated totals agree with these.
    ubl.taxExclusive = "1000000000009.50";
    ubl.taxInclusive = "1210000000011.60";
    PeppolDocResult answer;
    Doc doc = imported("sound", ubl, &answer);
    EXPECT_EQ(answer.error, "");
    EXPECT_EQ(answer.imported, 1);
    // Read back whole from the folder, totals and all.
    const std::optional<Doc> stored = must(DocLDAO::getSync(doc.id));
    ASSERT_TRUE(stored);
    EXPECT_DOUBLE_EQ(stored->amountToPay, 1210000000011.60);
    EXPECT_DOUBLE_EQ(DocLDAO::getTotalBaseAmount(*stored), 1000000000009.50);
    std::vector<DocRow> rows = rowsOf(*stored);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].unitPrice, 999999999.99);
    EXPECT_EQ(rows[1].qty, 2);
    EXPECT_EQ(rows[1].unitPrice, 10);
    EXPECT_EQ(rows[2].qty, -1);
    EXPECT_EQ(rows[2].unitPrice, 0.5);
    EXPECT_EQ(rows[2].vatCode, "#Z0");
}

TEST_F(ImportFromPeppolTest, ADocumentAlreadyImportedIsSkippedAndItsMissingFileWrittenAgain) {
    const Ubl ubl;
    imported("again", ubl);
    const fs::path file = process.ublDir / "in-again.xml";
    ASSERT_TRUE(fs::exists(file));

    // The text is no XML at all. That the call succeeds shows that a known document with its file
    // in place is answered without looking at any text.
    Result<PeppolDocResult> second = import("again", "not even read");
    ASSERT_TRUE(second.ok()) << second.error();
    EXPECT_EQ(second->imported, 0);
    EXPECT_EQ(second->skipped, 1);

    // With the file gone the text is needed again. The document is still counted as skipped and
    // stays single in the store; it is the file alone that is restored.
    fs::remove(file);
    Result<PeppolDocResult> third = import("again", ubl.text());
    ASSERT_TRUE(third.ok()) << third.error();
    EXPECT_EQ(third->skipped, 1);
    auto [kept, error] = FileTools::fileToString(file.string());
    EXPECT_EQ(kept, ubl.text());
    EXPECT_EQ(must(DocLDAO::countAll()), 1);
}

TEST_F(ImportFromPeppolTest, AStoredUblThatDiffersEndsTheRunAndKeepsBothVersions) {
    const std::string text = Ubl{}.text();
    std::string changed = text;
    changed.replace(changed.find("INV-1"), 5, "INV-2");
    // A file without a document, as if an earlier import had stopped halfway. Here the received
    // text differs from it, and the import cannot tell which one is right.
    ASSERT_EQ(FileTools::stringToFile(text, (process.ublDir / "in-changed.xml").string()), "");

    Result<PeppolDocResult> answer = import("changed", changed);
    ASSERT_FALSE(answer.ok());
    EXPECT_NE(answer.error().find("The UBL file for document changed has changed, the new version was saved to:\n"),
              std::string::npos)
        << answer.error();
    EXPECT_NE(answer.error().find("No document was already created for this UBL file.\n"), std::string::npos);
    EXPECT_FALSE(docOf("changed"));

    // The names are sorted, and "-" comes before "." in ASCII, so the new version stands first.
    std::vector<std::string> files = filesIn(process.ublDir);
    ASSERT_EQ(files.size(), 2u);
    // 15 is the length of "in-changed-new-". The part behind it is a time and is taken over from
    // the name itself, so what is compared is the beginning.
    EXPECT_EQ(files[0], "in-changed-new-" + files[0].substr(15));
    EXPECT_EQ(files[1], "in-changed.xml");
    // yyyy-MM-ddTHH-mm-ss, without colons.
    EXPECT_EQ(files[0].size(), std::string("in-changed-new-2025-03-04T10-11-12.xml").size()) << files[0];
    EXPECT_EQ(files[0].find(':'), std::string::npos);
    // The time starts at position 15 and its date takes ten characters, so the T stands at 25.
    EXPECT_EQ(files[0][25], 'T');
    auto [kept, e1] = FileTools::fileToString((process.ublDir / files[1]).string());
    auto [fresh, e2] = FileTools::fileToString((process.ublDir / files[0]).string());
    // The older file is left untouched and the new text goes beside it, so neither version is
    // lost.
    EXPECT_EQ(kept, text);
    EXPECT_EQ(fresh, changed);
    EXPECT_NE(answer.error().find((process.ublDir / files[0]).string()), std::string::npos);
}

TEST_F(ImportFromPeppolTest, AFailedDownloadFailsTheDocumentAndKeepsNothing) {
    Result<PeppolDocResult> answer = process._processDocument(
        "down", [](const std::string&) -> Result<std::string> { return failure("Error 503 from the access point"); });
    ASSERT_FALSE(answer.ok());
    // The callback's error comes back word for word, without the heading that is put before faults
    // in the UBL.
    EXPECT_EQ(answer.error(), "Error 503 from the access point");
    EXPECT_EQ(filesIn(process.ublDir), std::vector<std::string>{});
}

TEST_F(ImportFromPeppolTest, AMissingCustomerLeavesTheHeadWithoutRows) {
    Ubl ubl;
    ubl.customer = false;
    Result<PeppolDocResult> answer = import("nocustomer", ubl.text());
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(answer->imported, 0);
    EXPECT_EQ(answer->error, "Element <cac:AccountingCustomerParty> not found in XML.");
    // The head is already stored when the customer is looked for, so the document exists without
    // rows although the answer counts no import.
    std::optional<Doc> doc = docOf("nocustomer");
    ASSERT_TRUE(doc);
    EXPECT_TRUE(rowsOf(*doc).empty());
}

TEST_F(ImportFromPeppolTest, TheImportNeverTakesBackANewDocumentBeingEdited) {
    // What a user has just opened in the purchase journal: new, empty, without third party.
    Doc editing = must(DocLDAO::createInJournal(*must(JournalLDAO::getByJournalId("PURINV")), "", ""));
    editing.isNew = true;
    editing.isEditing = true;
    editing.yourReference = "typed by the user";
    // Saved in the very journal the import writes to, still new and without content that a
    // purchase needs. It looks like an unused document that could be taken again, and the import
    // has to make its own instead.
    ASSERT_EQ(DocLDAO::justSaveSync(editing), "");

    Doc doc = imported("fresh", Ubl{});
    EXPECT_NE(doc.id, editing.id);
    std::optional<Doc> still = must(DocLDAO::getSync(editing.id));
    ASSERT_TRUE(still);
    EXPECT_EQ(still->sysUId, editing.sysUId);
    EXPECT_EQ(still->yourReference, "typed by the user");
    EXPECT_TRUE(still->isNew);
    EXPECT_EQ(must(DocLDAO::countAll()), 2);
}

TEST_F(ImportFromPeppolTest, AStoreThatCannotBeReadEndsTheRunRatherThanImportingAgain) {
    imported("read-1", Ubl{});
    // Without the file the import cannot answer from the folder and goes on to the store, which is
    // closed next.
    fs::remove(process.ublDir / "in-read-1.xml");
    closeStore();
    Result<PeppolDocResult> answer = import("read-1", Ubl{}.text());
    // A lookup that fails must not be read as "not found". Otherwise the same document would be
    // stored twice as soon as the store answered again.
    EXPECT_FALSE(answer.ok());
    EXPECT_EQ(filesIn(process.ublDir), std::vector<std::string>{});
    reopenStore();
    EXPECT_EQ(must(DocLDAO::countAll()), 1);
}

// --- The run against the access point ---

// A folder with the three purchase journals, the company registered as "sup-1" and its Peppol
// start date, and the local access point serving the received documents.
class ImportRunTest : public test::FolderTest {
protected:
    void SetUp() override { setUpFolder(true); }
    void setUpFolder(bool withJournals) {
        test::FolderTest::SetUp();
        noAutomaticExport();
        if (withJournals) {
            test::storeJournal("PURCN", "SC");
            test::storeJournal("UNKNOWN", "SP");
        }
        test::storeJournal("PURINV", "SI");
        // The supplier id under which the access point lists the documents; the tests add them for
        // "sup-1" unless they name another.
        setSetting(SettingsCompany::keyZaviviUuid(), DynValue(std::string("sup-1")));
        setSetting(SettingsCompany::keyPeppolStartDate(), DynValue(DateTime::local(2026, 1, 1)));
        accessPoint.start();
    }
    void TearDown() override {
        // The server is stopped first, before the base class takes the folder down.
        accessPoint.stop();
        test::FolderTest::TearDown();
    }

    // A received document "<prefix>-NN" created NN seconds after 08:00 UTC on 2026-02-01.
    static std::string idOf(const std::string& prefix, int n) {
        // Two digits keep the ids in the order of their numbers. The same number serves as the
        // seconds in createdAtOf, so it has to stay below 60.
        return prefix + "-" + (n < 10 ? "0" : "") + std::to_string(n);
    }
    static std::string createdAtOf(int n) {
        return std::string("2026-02-01T08:00:") + (n < 10 ? "0" : "") + std::to_string(n) + ".000Z";
    }
    static std::string ublOf(const std::string& id) {
        Ubl ubl;
        ubl.reference = "REF-" + id;
        return ubl.text();
    }
    void receive(const std::string& prefix, int count, const std::string& supplierId = "sup-1") {
        // Numbers start at 1, and each document gets a reference of its own derived from its id.
        for (int n = 1; n <= count; ++n)
            accessPoint.addInbound(supplierId, idOf(prefix, n), createdAtOf(n), ublOf(idOf(prefix, n)));
    }

    // A run in place, as the launcher starts it (a null date: no parameter).
    static ProcessBL runImport(const DynValue& from = DynValue()) {
        IsolateArgs args;
        if (!from.isNull()) args["peppolReceiveLastDate"] = from;
        args["bookingCompany"] = std::string();
        // With false the run takes place in the calling thread and the finished process comes
        // back; the worker test passes true and has to wait.
        return ProcessImportFromPeppol::definition().run(args, false);
    }
    // The stored receive date as its UTC wall clock, "" when none.
    static std::string receiveDate() {
        // Formatted like createdAtOf, so that a stored date can be compared directly with the
        // creation time of a received document.
        const DynValue d = settingOf(SettingsCompany::keyPeppolReceiveLastDate());
        return d.isDateTime() ? d.asDateTime().format("yyyy-MM-dd'T'HH:mm:ss.SSS") + "Z" : "";
    }
    static int64_t storedCount(const std::string& id) {
        return static_cast<int64_t>(
            must(DocListLDAO::getListFilter(10, {{"deleted", false}, {"sysUId", id}})).size());
    }
    std::vector<std::string> downloadsSince(size_t from) const {
        const std::vector<std::string> all = accessPoint.downloads();
        // The server's list grows over the whole test. A test with several runs notes its size
        // before a run and gets back what was added; min keeps the start inside the list.
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())),
                                        all.end());
    }
    static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    test::AccessPointServer accessPoint;
};

TEST_F(ImportRunTest, TheDefinitionNamesTheProcess) {
    const BaseBL bl = ProcessImportFromPeppol::definition();
    EXPECT_EQ(bl.taskCode, "process.ImportPeppol");
    EXPECT_EQ(bl.processType, 0);
    // ASSERT, because two of these are called right below and calling an empty function would
    // throw.
    ASSERT_TRUE(bl.taskLabel && bl.steps && bl.isolate);
    EXPECT_EQ(bl.taskLabel(), "Import documents from Peppol");
    EXPECT_EQ(bl.steps(), (std::vector<std::string>{"Get the list to import", "Import documents"}));
}

TEST_F(ImportRunTest, AnEmptyListingGivesOnlyItsFirstLine) {
    const ProcessBL p = runImport();
    EXPECT_EQ(p.status, 2) << p.resultSummary << p.errorMessage;
    // The date is the stored start date, as no parameter was given. With nothing listed, the
    // counting lines are left out as well.
    EXPECT_EQ(p.resultSummary, "0 documents to import from Peppol since 01/01/26 00:00:00\n");
    EXPECT_EQ(p.stepText, "Import documents");
    EXPECT_EQ(receiveDate(), "");
}

// A folder with only its purchase invoice journal.
class ImportRunJournalsTest : public ImportRunTest {
protected:
    // Leaves out the journals for credit notes and for unknown documents, which the first two
    // steps below depend on.
    void SetUp() override { setUpFolder(false); }
};

// The journals and the bound are settled before anything is listed; each step builds on the last.
TEST_F(ImportRunJournalsTest, JournalsAndTheStartAreCheckedBeforeAnythingIsListed) {
    struct Step {
        std::string what;
        std::function<void()> prepare;
        int64_t status;
        std::string text;  // in the summary; "" for a run that lists
    };
    // The order matters, as settings and journals stay from step to step. A cloud folder refuses
    // to run without the credit note journal, and a local-only one creates it. A second invoice
    // journal then makes the choice ambiguous, the setting resolves that, and removing the start
    // date leaves no bound to list from.
    const std::vector<Step> steps = {
        {"no credit-note journal in a cloud folder", [] { setFolderKind("logistics"); }, 3,
         "Please define a journal of type 'supplier credit note'"},
        {"the same in a local-only folder: made", [] { setFolderKind("local-only"); }, 2, ""},
        {"two invoice journals", [] { test::storeJournal("PURINV2", "SI"); }, 3,
         "Multiple journals of type 'supplier invoice' found, please define which one is to use in the "
         "Settings / Company data"},
        {"the setting names one",
         [] { setSetting(SettingsCompany::keyPeppolPurchaseJournalId(), DynValue(std::string("PURINV2"))); }, 2, ""},
        {"neither a parameter nor a start date",
         [] { setSetting(SettingsCompany::keyPeppolStartDate(), DynValue()); }, 3,
         "No date to import the Peppol documents from: set the Peppol start date in the company settings"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.prepare();
        // The queries are counted over all steps, so each step compares with the count before it:
        // one more for a run that lists, no more for one that ends early.
        const size_t listed = accessPoint.inboundListQueries().size();
        const ProcessBL p = runImport();
        EXPECT_EQ(p.status, step.status) << p.resultSummary;
        if (step.text.empty()) {
            EXPECT_EQ(accessPoint.inboundListQueries().size(), listed + 1);
        } else {
            EXPECT_EQ(p.resultSummary, "0 documents imported from Peppol\n0 documents updated\n" + step.text);
            EXPECT_TRUE(has(p.errorMessage, step.text));
            EXPECT_EQ(accessPoint.inboundListQueries().size(), listed);
        }
    }
    // Both journals were missing at the start and were created by the run in the local-only
    // folder.
    const std::optional<Journal> made = must(JournalLDAO::getByJournalId("PURCN"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->type, "SC");
    ASSERT_TRUE(must(JournalLDAO::getByJournalId("UNKNOWN")));
}

TEST_F(ImportRunTest, TheListingIsAskedFromItsBoundInUtc) {
    // The time zone belongs to the whole test program, so the old value, or the fact that there
    // was none, is kept and put back at the end.
    std::optional<std::string> savedTz;
    if (const char* tz = std::getenv("TZ")) savedTz = tz;
    // Set before the cases are built, as the local dates in them depend on it. tzset makes the C
    // library take over the changed variable.
    setenv("TZ", "Europe/Brussels", 1);
    tzset();
    struct Case {
        std::string what;
        DynValue parameter;  // null: the start date
        DynValue startDate;
        std::string fromCreatedAt;
    };
    // Brussels is one hour ahead of UTC in winter and two in summer, so a local 10:15 becomes
    // 09:15 or 08:15. The stored receive date is different: its clock time already is UTC, and
    // 09:15 stays 09:15 although the value is marked as local. The parameter cases clear the start
    // date, so the bound cannot come from there.
    const std::vector<Case> cases = {
        {"the start date, local winter time", DynValue(), DynValue(DateTime::local(2025, 1, 31, 10, 15)),
         "2025-01-31T09:15:00.000Z"},
        {"the start date, local summer time", DynValue(), DynValue(DateTime::local(2025, 7, 1, 10, 15)),
         "2025-07-01T08:15:00.000Z"},
        {"a UTC parameter", DynValue(DateTime::utc(2025, 1, 31, 9, 15, 0, 250)), DynValue(),
         "2025-01-31T09:15:00.250Z"},
        // What the launcher reads back from the stored receive date: a UTC wall clock.
        {"the stored receive date", DynValue(DateTime::local(2025, 1, 31, 9, 15)), DynValue(),
         "2025-01-31T09:15:00.000Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setSetting(SettingsCompany::keyPeppolStartDate(), c.startDate);
        const ProcessBL p = runImport(c.parameter);
        EXPECT_EQ(p.status, 2) << p.resultSummary;
        // back() on an empty list is undefined, so the test ends here if nothing was listed.
        ASSERT_FALSE(accessPoint.inboundListQueries().empty());
        EXPECT_EQ(accessPoint.inboundListQueries().back(), "fromCreatedAt=" + c.fromCreatedAt + "&supplierId=sup-1");
    }
    if (savedTz) setenv("TZ", savedTz->c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

TEST_F(ImportRunTest, TenDocumentsWithErrorsStopTheRunNineLetItFinish) {
    struct Case {
        std::string supplier;
        int failing;
        int64_t status;
        size_t downloaded;
    };
    // Nine failures and one good document: all ten are asked for and the run finishes with status
    // 2. Of twelve documents with eleven failures the run asks for ten, stops at the tenth error
    // with status 4, and leaves the last two alone.
    const std::vector<Case> cases = {{"sup-nine", 9, 2, 10}, {"sup-ten", 11, 4, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.supplier);
        // Each case has its own supplier, so the second listing does not contain the documents of
        // the first.
        setSetting(SettingsCompany::keyZaviviUuid(), DynValue(c.supplier));
        // Drops "sup-", leaving "nine" or "ten" as the start of the document ids.
        const std::string prefix = c.supplier.substr(4);
        receive(prefix, c.failing + 1, c.supplier);
        for (int n = 1; n <= c.failing; ++n) accessPoint.failDownload(idOf(prefix, n), 500);
        const size_t before = accessPoint.downloads().size();
        const ProcessBL p = runImport();
        EXPECT_EQ(p.status, c.status) << p.resultSummary;
        EXPECT_EQ(downloadsSince(before).size(), c.downloaded);
        const std::string first =
            "Error importing document " + idOf(prefix, 1) + " from Peppol: Error: Internal Server Error (500)";
        EXPECT_TRUE(has(p.resultSummary, first)) << p.resultSummary;
        EXPECT_TRUE(has(logText(), first));
        const bool stopped = c.status == 4;
        EXPECT_EQ(has(p.resultSummary, "\n\nImport stopped after 10 errors"), stopped) << p.resultSummary;
        EXPECT_TRUE(has(p.resultSummary, std::string("\n") + (stopped ? "0" : "1") +
                                             " documents imported from Peppol\n0 documents skipped (already "
                                             "imported)\n" + (stopped ? "10" : "9") + " documents with errors"))
            << p.resultSummary;
        // Nothing stored before the failures: the receive date stays where it was.
        EXPECT_EQ(receiveDate(), "");
    }
}

TEST_F(ImportRunTest, AStopRequestStoredWhileTheThirdDocumentIsReadEndsTheRunAfterIt) {
    receive("stop", 5);
    int64_t processId = 0;
    bool requested = false;
    // The launcher's stop request, stored once the third document's head is saved.
    ChangeSubscription launcher = ChangeFeed::subscribe({"ProcessBL", "Doc"}, [&](const ChangeSet& set) {
        // The first ProcessBL change reported is the run storing its own record, and gives the id
        // needed to reach it later.
        if (const TableChanges* p = set.find("ProcessBL"); p && processId == 0 && !p->ids.empty())
            processId = p->ids.front();
        const TableChanges* docs = set.find("Doc");
        // Waits until the id is known, and does nothing more once the request has been made.
        if (!docs || requested || processId == 0) return;
        for (const int64_t id : docs->ids) {
            std::optional<Doc> doc = must(DocLDAO::getSync(id));
            if (!doc || doc->sysUId != "stop-03") continue;
            // The flag is set on the stored record, not on an object the run holds: the run has to
            // read its record again between documents to notice it.
            std::optional<ProcessBL> stored = must(ProcessLDAO::getSync(processId));
            ASSERT_TRUE(stored);
            stored->isToAbort = true;
            // Set before the save, because saving the process is itself a change this subscription
            // listens to.
            requested = true;
            ASSERT_EQ(ProcessLDAO::saveSync(*stored), "");
            return;
        }
    });
    const ProcessBL p = runImport();
    // Ends the subscription, whose callback refers to variables of this test.
    launcher.reset();
    EXPECT_TRUE(requested);
    EXPECT_EQ(p.status, 4) << p.resultSummary;
    // The document being read is finished and counted; the request takes effect before the fourth
    // is asked for.
    EXPECT_EQ(accessPoint.downloads(), (std::vector<std::string>{"stop-01", "stop-02", "stop-03"}));
    EXPECT_EQ(storedCount("stop-03"), 1);
    EXPECT_EQ(storedCount("stop-04"), 0);
    EXPECT_TRUE(has(p.resultSummary, "\n3 documents imported from Peppol\n")) << p.resultSummary;
    EXPECT_TRUE(has(p.resultSummary, "\n\nImport aborted by user")) << p.resultSummary;
    EXPECT_EQ(receiveDate(), createdAtOf(3));
}

TEST_F(ImportRunTest, TwentyFiveDocumentsWithAFailedDownloadAndAnImportedOneAreAllStoredInTwoRuns) {
    receive("in", 25);
    accessPoint.failDownload("in-03", 503);
    {
        // in-05 came in earlier, by a run of its own.
        ProcessImportFromPeppol earlier;
        earlier.journalIdInvoice = "PURINV";
        earlier.journalIdCreditNote = "PURCN";
        earlier.journalIdUnknown = "UNKNOWN";
        earlier.ublDir = FileTools::getDbUblDir("acme");
        const std::string text = ublOf("in-05");
        Result<PeppolDocResult> done =
            earlier._processDocument("in-05", [&text](const std::string&) -> Result<std::string> { return text; });
        ASSERT_TRUE(done.ok()) << done.error();
        ASSERT_EQ(done->imported, 1);
    }

    const ProcessBL first = runImport();
    EXPECT_EQ(first.status, 2) << first.resultSummary;
    // The run stops after 20 imported documents: 01, 02, 04 and 06 to 22. The failed in-03 is
    // downloaded in vain and the skipped in-05 not at all; neither counts towards the 20, and
    // in-23 to in-25 wait for the next run.
    std::vector<std::string> expected = {"in-01", "in-02", "in-03", "in-04"};
    for (int n = 6; n <= 22; ++n) expected.push_back(idOf("in", n));
    EXPECT_EQ(accessPoint.downloads(), expected);  // in-05 costs no download
    EXPECT_TRUE(has(first.resultSummary, "Error importing document in-03 from Peppol: ")) << first.resultSummary;
    EXPECT_TRUE(has(first.resultSummary,
                    "\n20 documents imported from Peppol\n1 documents skipped (already imported)\n1 documents with "
                    "errors"))
        << first.resultSummary;
    EXPECT_EQ(receiveDate(), createdAtOf(2));  // not past in-03
    EXPECT_EQ(storedCount("in-23"), 0);

    // Status 0 takes the failure away, so the next download of in-03 succeeds.
    accessPoint.failDownload("in-03", 0);
    const size_t before = accessPoint.downloads().size();
    const ProcessBL second = runImport(settingOf(SettingsCompany::keyPeppolReceiveLastDate()));
    EXPECT_EQ(second.status, 2) << second.resultSummary;
    EXPECT_EQ(accessPoint.inboundListQueries().back(), "fromCreatedAt=" + createdAtOf(2) + "&supplierId=sup-1");
    // The second listing starts at in-02, the date reached before. Of its 24 documents 20 are
    // already stored, in-02, in-04 and the rest up to in-22, and are skipped without a download;
    // four remain.
    EXPECT_EQ(downloadsSince(before), (std::vector<std::string>{"in-03", "in-23", "in-24", "in-25"}));
    EXPECT_TRUE(has(second.resultSummary,
                    "\n4 documents imported from Peppol\n20 documents skipped (already imported)\n0 documents "
                    "with errors"))
        << second.resultSummary;
    EXPECT_EQ(receiveDate(), createdAtOf(25));

    // The overlap between the two listings must not leave any document twice, nor lose the one
    // that failed.
    for (int n = 1; n <= 25; ++n) EXPECT_EQ(storedCount(idOf("in", n)), 1) << n;
    EXPECT_EQ(must(DocLDAO::countAll()), 25);
}

TEST_F(ImportRunTest, TheReceiveDateNeverMovesBackwards) {
    receive("late", 1);
    // Later than the creation of the document, which is in 2026. The run gets an earlier date as
    // its parameter, so the document is still listed and imported, but the stored date must stay.
    setSetting(SettingsCompany::keyPeppolReceiveLastDate(), DynValue(DateTime::utc(2030, 1, 1)));
    const ProcessBL p = runImport(DynValue(DateTime::utc(2026, 1, 1)));
    EXPECT_EQ(p.status, 2) << p.resultSummary;
    EXPECT_EQ(storedCount("late-01"), 1);
    EXPECT_EQ(receiveDate(), "2030-01-01T00:00:00.000Z");
}

// The run as the launcher starts it: in a worker of its own, which fetches its own access-point
// credentials from the server.
class ImportWorkerTest : public test::RestFolderTest {
protected:
    void SetUp() override {
        test::RestFolderTest::SetUp();
        test::storeJournal("PURINV", "SI");
        test::storeJournal("PURCN", "SC");
        test::storeJournal("UNKNOWN", "SP");
        setSetting(SettingsCompany::keyZaviviUuid(), DynValue(std::string("sup-1")));
        setSetting(SettingsCompany::keyPeppolStartDate(), DynValue(DateTime::local(2026, 1, 1)));
        setSetting(SettingsCompany::keyPeppolEnvironment(), DynValue(std::string("integration")));
        accessPoint.serveCredentials(rest);
        accessPoint.start();
    }
    void TearDown() override {
        // Any worker has to end before the server is stopped and the folder removed, since it uses
        // both.
        BackgroundWorker::waitAll();
        accessPoint.stop();
        test::RestFolderTest::TearDown();
    }
    test::AccessPointServer accessPoint;
};

TEST_F(ImportWorkerTest, AWorkerRunImportsAndTheWindowSeesTheNewReceiveDate) {
    for (const std::string id : {"w-1", "w-2"}) {
        Ubl ubl;
        ubl.reference = "REF-" + id;
        accessPoint.addInbound("sup-1", id, id == "w-1" ? "2026-02-01T08:00:01.000Z" : "2026-02-01T08:00:02.000Z",
                               ubl.text());
    }
    // Held by this thread before the run writes a later one.
    setSetting(SettingsCompany::keyPeppolReceiveLastDate(), DynValue(DateTime::utc(2026, 1, 15)));
    // The returned process is the state at the start. Its id is what counts: after the wait the
    // result is read from the store under that id.
    const ProcessBL started = ProcessImportFromPeppol::definition().run({}, true);
    BackgroundWorker::waitAll();
    const std::optional<ProcessBL> p = must(ProcessLDAO::getSync(started.id));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->status, 2) << p->resultSummary << p->errorMessage;
    EXPECT_NE(p->resultSummary.find("\n2 documents imported from Peppol\n"), std::string::npos) << p->resultSummary;
    EXPECT_GE(accessPoint.credentialRequests(), 1);
    EXPECT_EQ(accessPoint.downloads(), (std::vector<std::string>{"w-1", "w-2"}));
    // Read on the thread that set 15 January itself. It has to see the later date written by the
    // worker, not the value it held before.
    const DynValue date = settingOf(SettingsCompany::keyPeppolReceiveLastDate());
    ASSERT_TRUE(date.isDateTime());
    EXPECT_EQ(date.asDateTime().format("yyyy-MM-dd'T'HH:mm:ss.SSS"), "2026-02-01T08:00:02.000");
}

TEST(ImportFromPeppolReceiveDate, ItAdvancesOnlyPastTheLeadingStoredDocuments) {
    const auto listed = [](const std::vector<std::optional<int>>& seconds) {
        std::vector<ZaviviInboundDocument> out;
        for (const std::optional<int>& s : seconds) {
            ZaviviInboundDocument doc;
            doc.id = "d" + std::to_string(out.size());
            // Without a value the attributes stay unset, which makes a listed document with no
            // creation time.
            if (s) doc.attributes = ZaviviInboundDocumentAttribute{DateTime::utc(2026, 2, 1, 8, 0, *s), ""};
            out.push_back(doc);
        }
        return out;
    };
    struct Case {
        std::string what;
        std::vector<std::optional<int>> seconds;
        std::vector<bool> stored;
        std::optional<int> expected;
    };
    // The date advances over the stored documents at the head of the list, but not past one that
    // is not stored. In the list 5, 9, 7 with 7 not stored, 9 would skip it, so 7 is the result
    // and the next listing includes it. A document not stored and without a date might belong
    // anywhere, so the date does not advance at all.
    const std::vector<Case> cases = {
        {"all stored", {1, 2, 3}, {true, true, true}, 3},
        {"the second failed", {1, 2, 3}, {true, false, true}, 1},
        {"the first failed", {1, 2, 3}, {false, true, true}, std::nullopt},
        {"the rest left for later", {1, 2, 3}, {true, false, false}, 1},
        {"nothing listed", {}, {}, std::nullopt},
        {"out of order: one not stored is earlier", {5, 9, 7}, {true, true, false}, 7},
        {"a stored one without date", {1, std::nullopt, 3}, {true, true, false}, 1},
        {"one not stored without date", {1, std::nullopt}, {true, false}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The two lists go together by position: stored[i] tells whether the i-th listed document
        // is in the store.
        const std::optional<DateTime> next = ProcessImportFromPeppol::_nextReceiveDate(listed(c.seconds), c.stored);
        if (!c.expected) {
            EXPECT_FALSE(next);
            continue;
        }
        ASSERT_TRUE(next);
        EXPECT_EQ(*next, DateTime::utc(2026, 2, 1, 8, 0, *c.expected));
    }
}

}  // namespace
}  // namespace neska
