/*
 * Tests the UBL writer against documents stored in a test folder, from the whole text down to
 * single formatting functions. Most tests make a document through the fixture, adjust its fields
 * where the case needs it, write it, and read elements back with XPath; a few call the writer's
 * own methods directly. The first test sends many kinds of document through the business rules and
 * one run of the Peppol validator, while the later ones each pin down one rule. The last test
 * closes the circle by importing the written text as the receiving company and comparing rows and
 * totals. VAT codes, settings, faults and the printer hook are shared state, so they are set
 * before a write, and what would disturb later work is put back right after it.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "logic/business_logic/menu_process/import_from_peppol.h"
#include "logic/invoice/ubl/ubl3.h"
#include "logic/layout/receipt_print.h"
#include "logic/services/settings_service.h"
#include "model/dictionary/tables/dic_doc_row.h"
#include "model/dictionary/tables/dic_third_party.h"
#include "model/om_api/journal.h"
#include "model/om_client/vat.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_list_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_codes/currency_ldao.h"
#include "store/dao_client/lookup_codes/vat_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/services/store_faults.h"
#include "support/comma_locale.h"
#include "support/doc_fixture.h"
#include "support/folder_test.h"
#include "support/pdf_readback.h"
#include "support/temp_dir.h"
#include "ubl3_fixture.h"

namespace neska {
namespace {

using namespace ubl3_test;

// Every written case, each a real document of the folder, passes the business rules and
// then, all together, the Peppol validator.
TEST_F(Ubl3Test, WrittenCasesPassTheBusinessRulesAndThePeppolValidator) {
    // An attachment holds only a path, so this folder has to live until the last document has been
    // written.
    test::TempDir files;
    // The checks inside are expectations and not assertions, because a fatal assertion cannot be
    // used in a function that returns a value.
    auto file = [&](const std::string& name, const std::string& bytes) {
        const std::string path = (files.path() / name).string();
        EXPECT_EQ(FileTools::stringToFile(bytes, path), "");
        return path;
    };
    // The contents are plain words under various extensions, so these files can only pass if the
    // type is taken from the extension and not from the bytes.
    std::vector<Attachment> everyType;
    for (const char* name : {"scan.pdf", "list.csv", "photo.jpg", "photo2.jpeg", "plan.png", "sheet.xlsx", "sheet.ods"}) {
        Attachment a;
        a.path = file(name, std::string("content of ") + name);
        a.name = std::string("Ref ") + name;
        everyType.push_back(a);
    }

    struct Case {
        std::string name;
        Doc doc;
        std::optional<std::vector<Attachment>> attachments = std::nullopt;
        // Set to false where the stored totals deliberately differ from the rows; the comparison
        // of the line total with the working bases is then skipped.
        bool consistent = true;  // the document's lists agree with its rows
    };
    std::vector<Case> cases;
    auto add = [&cases](Case c) { cases.push_back(std::move(c)); };
    add({"invoice", document("FAC", "CI", "BE1", {sold("Oil gasket", 2, 12.5), sold("Labour", 1.5, 55)})});
    {
        // The credit note is made first because the two invoices need its journal and number to
        // point at it. Their return values are not needed: being stored is enough for the writer
        // to find them.
        Doc credit = document("NC", "CC", "BE1", {sold("Returned gasket", 1, 12.5)});
        for (int i = 0; i < 2; ++i)
            document("FAC", "CI", "BE1", {sold("Gasket", 1, 12.5)}, "EUR", [&](Doc& d) {
                d.journalId2 = credit.journalId;
                d.number2 = credit.number;
            });
        add({"credit-note", credit});
    }
    // The first and last rows share 21 %, 59.97 and 1.00, and so belong in one subtotal of 60.97,
    // beside those at 6 % and 5.5 %.
    add({"s-21-6-5.5", document("FAC", "CI", "BE1",
                                            {sold("Tool", 3, 19.99), sold("Book", 2, 14.95, "6", 6),
                                             sold("Hotel", 1, 80, "R55", 5.5), sold("Cable", 0.125, 8, "21", 21)})});
    // This case and the four after it each use a VAT code at 0 %. The rate alone cannot tell them
    // apart, so the category stored with the code has to decide what is written.
    add({"exempt", document("FAC", "CI", "BE1", {sold("Course", 1, 300, "EX", 0)})});
    add({"reverse-charge", document("FAC", "CI", "BE1", {sold("Works", 1, 1000, "AE", 0)})});
    add({"intra-community", document("FAC", "CI", "NL1", {sold("Pump", 2, 450, "IC", 0)})});
    add({"export", document("FAC", "CI", "US1", {sold("Machine", 1, 5000, "EXP", 0)})});
    add({"outside-scope", document("FAC", "CI", "BE1", {sold("Indemnity", 1, 250, "OUT", 0)})});
    // As a DBF import leaves it: the rows at full price, the VAT on the discounted base, and the
    // discount added back as an exempt amount.
    add({"early-payment-discount",
                     document("FAC", "CI", "BE1", {sold("Desk", 1, 600), sold("Chair", 2, 200)}, "EUR", [](Doc& d) {
                         // The rows add up to 1000. Two percent off is 20, which leaves a base of
                         // 980 with 205.80 of VAT, and 980 + 205.80 + 20 gives the 1205.80 to pay.
                         d.earlyPaymentDiscountPc = 2;
                         d.earlyPaymentDiscountAmount = 20;
                         d.totalBaseAmounts = {980};
                         d.totalVatCodes = {"21"};
                         d.totalVatPcs = {21};
                         d.totalVatAmounts = {205.8};
                         d.amountToPay = 1205.8;
                     })});
    {
        // The minus sign comes once from the price and once from the quantity, as both occur in
        // practice and both have to end as a negative line.
        RowSpec refund = sold("Refund", 1, -50);
        RowSpec returned = sold("Returned", -2, 10);
        RowSpec discounted = sold("Discounted", 3, 33.33333, "21", 21, 10);
        // 3 x 33.33333 less 10 % is 89.999991. The amount is fixed at 90 so that the line states a
        // round figure which quantity, price and discount only approach.
        discounted.amount = 90;
        add({"negative-lines", document("FAC", "CI", "BE1", {sold("Service", 2, 100), refund, returned, discounted})});
    }
    {
        // With a quantity of 0 the amount cannot be worked out from the price, so it is set by
        // hand, once positive and once negative.
        RowSpec fee = sold("Flat fee", 0, 0);
        fee.amount = 30;
        RowSpec credit = sold("Flat credit", 0, 0);
        credit.amount = -5;
        add({"quantity-0-with-amount", document("FAC", "CI", "BE1", {sold("Part", 1, 40), fee, credit})});
    }
    {
        // A row with neither VAT code nor amount, which carries just a comment and still has to
        // become a valid line.
        RowSpec note;
        note.qty = 0;
        note.vatCode = "";
        note.vatPc = 0;
        note.comment = "Delivered on Monday";
        add({"comment-only-row", document("FAC", "CI", "BE1", {note, sold("Part", 1, 40)})});
    }
    {
        // A row amount finer than the currency: the allowance is reckoned on the amount as written.
        RowSpec fine = sold("Set", 1, 1111.5555, "21", 21, 10);
        // The yen has no decimals, so 1000.4 is written as 1000. An allowance worked out from the
        // unrounded amount would no longer fit the written line.
        fine.amount = 1000.4;
        add({"zero-decimal-currency",
             document("FAC", "CI", "BE1", {sold("Kit", 3, 1000), sold("Tea", 1, 200, "6", 6), fine}, "JPY")});
    }
    add({"attachments", document("FAC", "CI", "BE1", {sold("Part", 1, 40)}), everyType});
    add({"gln-0208", document("FAC", "CI", "GLN1", {sold("Part", 1, 40)})});
    add({"gln-0088", document("FAC", "CI", "US1", {sold("Part", 1, 40, "EXP", 0)})});
    {
        // The comment row stands first on purpose: the search for rows without VAT must go on past
        // it and find the 15 for transport.
        RowSpec note;
        note.qty = 0;
        note.vatCode = "";
        note.vatPc = 0;
        note.comment = "Terms on the back";
        RowSpec transport = note;
        transport.comment.clear();
        transport.name = "Transport";
        transport.amount = 15;
        add({"comment-before-discount",
             document("FAC", "CI", "BE1", {note, sold("Desk", 1, 500), transport}, "EUR", [](Doc& d) {
                 d.earlyPaymentDiscountPc = 2;
                 d.earlyPaymentDiscountAmount = 10;
                 // 500 less the discount of 2 % is 490, and 21 % of that is 102.90. The transport
                 // row has no VAT code and so appears in none of these lists.
                 d.totalBaseAmounts = {490};
                 d.totalVatCodes = {"21"};
                 d.totalVatPcs = {21};
                 d.totalVatAmounts = {102.9};
                 d.amountToPay = 490 + 102.9 + 14.7;
             })});
    }
    // The second argument leaves the company without an IBAN. The company must exist before the
    // document of its journal FB2 is made in the next line.
    company("B2", false);
    add({"no-iban", document("FB2", "CI", "BE1", {sold("Part", 1, 40)})});
    add({"cent-off",
                     document("FAC", "CI", "BE1", {sold("Part", 3, 33.33), sold("Bolt", 1, 0.1)}, "EUR", [](Doc& d) {
                         // The rows add up to 99.99 + 0.10 = 100.09, but the list says 100.01. The
                         // code and rate lists are left as the fixture made them.
                         d.totalBaseAmounts = {100.01};
                         d.totalVatAmounts = {21.0};
                         d.amountToPay = 121.01;
                         d.amountPaid = 50;
                     }),
                     std::nullopt, false});

    const auto rules = businessRules();
    test::TempDir out;
    // UBL3_TEST_KEEP names a folder that keeps the written files for a look by hand.
    const std::filesystem::path kept = std::getenv("UBL3_TEST_KEEP") ? std::getenv("UBL3_TEST_KEEP") : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken from the folder just before the write. The writer reckons with its own working
        // bases, and the comparison below shows that none of this leaks into the stored totals.
        const Doc before = test::must(DocLDAO::getSync(c.doc.id)).value();
        Written w = write(c.doc, c.attachments);
        // A refusal ends the whole test, unlike the rule checks further down, because nothing
        // after this line makes sense without a text.
        ASSERT_EQ(w.error, "") << shown(w.xml);
        const Doc after = test::must(DocLDAO::getSync(c.doc.id)).value();
        EXPECT_EQ(after.totalBaseAmounts, before.totalBaseAmounts);
        EXPECT_EQ(after.totalVatCodes, before.totalVatCodes);
        EXPECT_EQ(after.totalVatPcs, before.totalVatPcs);
        EXPECT_EQ(after.totalVatAmounts, before.totalVatAmounts);
        ASSERT_EQ(FileTools::stringToFile(w.xml, (out.path() / (c.name + ".xml")).string()), "");
        if (!kept.empty()) ASSERT_EQ(FileTools::stringToFile(w.xml, (kept / (c.name + ".xml")).string()), "");

        pugi::xml_document parsed;
        ASSERT_TRUE(parsed.load_string(w.xml.c_str())) << shown(w.xml);
        const pugi::xml_node root = parsed.document_element();
        // The name of the root element decides which variant of the rules applies, since line and
        // quantity elements are named differently in a credit note.
        const bool invoice = std::string(root.name()) == "Invoice";
        for (const auto& [rule, check] : rules) EXPECT_EQ(check(root, invoice), "") << rule << "\n" << shown(w.xml);
        if (c.consistent) {
            double bases = 0;
            for (double b : w.workingBases) bases += b;
            // At the currency's decimals, as the text shows them.
            const std::string written = textOf(root, "cac:LegalMonetaryTotal/cbc:LineExtensionAmount");
            // The number of decimals is read from the text itself: 100.09 has two digits after the
            // point, while a yen amount has no point and so none. The expected value is then
            // formatted the same way.
            const size_t dot = written.find('.');
            const int decimals = dot == std::string::npos ? 0 : static_cast<int>(written.size() - dot - 1);
            EXPECT_EQ(written, NumericTools::formatFixed(bases, decimals));
        }
    }
    int status = 0;
    const std::string report = test::commandOutput(std::string(NESKA_PEPPOL_VALIDATE) + " " + out.str() + " 2>&1", &status);
    ASSERT_NE(status, 2) << "the Peppol validator cannot run (Java or Saxon missing?):\n" << report;
    EXPECT_EQ(status, 0) << report;
}

// --- The writer's own rules, case by case ---


TEST_F(Ubl3Test, TextsAreEscapedOnceAndForbiddenCharactersRemoved) {
    // Some literals are split in two because a hex escape swallows each hex digit that follows it:
    // 1F directly followed by the letter b would be read as one number. U+FFFE and U+FFFF are
    // removed, while tab, line feed, carriage return and U+FFFD stay.
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"A & B", "A & B"},
        {"x\x01y\x08z", "xyz"},
        {"a\x0B\x0C\x0E\x1F" "b", "ab"},
        {"tab\tline\ncr\r", "tab\tline\ncr\r"},
        {"a\xEF\xBF\xBE" "b\xEF\xBF\xBF" "c", "abc"},
        {"Liège \xE2\x82\xAC \xEF\xBF\xBD", "Liège \xE2\x82\xAC \xEF\xBF\xBD"},
    };
    for (const auto& [in, out] : texts) EXPECT_EQ(Ubl3::xmlCharacters(in), out) << in;

    const Doc doc = document("FAC", "CI", "BE1", {sold("Bolt <M6> & nut", 1, 10)}, "EUR",
                             [](Doc& d) { d.comment = "Note\x01 with \x07" "bell & <tag>"; });
    Written w = write(doc);
    ASSERT_EQ(w.error, "");
    // The raw text is searched, not a parsed tree, because parsing would undo the escaping that is
    // being tested. The ampersand comes from the supplier's name, which is written in two
    // elements.
    EXPECT_NE(w.xml.find("<cbc:Name>A &amp; B Atelier</cbc:Name>"), std::string::npos);
    EXPECT_NE(w.xml.find("<cbc:RegistrationName>A &amp; B Atelier</cbc:RegistrationName>"), std::string::npos);
    EXPECT_NE(w.xml.find("<cbc:Note>Note with bell &amp; &lt;tag&gt;</cbc:Note>"), std::string::npos) << shown(w.xml);
    EXPECT_NE(w.xml.find("Bolt &lt;M6&gt; &amp; nut"), std::string::npos);
    // This sequence would appear if a text that had already been escaped were escaped again.
    EXPECT_EQ(w.xml.find("&amp;amp;"), std::string::npos);
    // The document keeps its own text.
    EXPECT_EQ(test::must(DocLDAO::getSync(doc.id))->comment, doc.comment);
}

// Without a due date an invoice falls due seven days after its date: 28 March gives 4 April.
// Credit notes get no due date even if one is stored, and neither do invoices with zero or less to
// pay.
TEST_F(Ubl3Test, DueDateOnlyForInvoicesWithSomethingToPay) {
    struct Case {
        std::string journal, type;
        std::optional<DateTime> dueDate;
        double toPay;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"FAC", "CI", std::nullopt, 121, "2024-04-04"},
        {"FAC", "CI", DateTime::local(2024, 5, 1), 121, "2024-05-01"},
        {"FAC", "CI", std::nullopt, 0, "<none>"},
        {"FAC", "CI", std::nullopt, -12, "<none>"},
        {"NC", "CC", DateTime::local(2024, 5, 1), 121, "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type + " " + c.expected);
        const Doc doc = document(c.journal, c.type, "BE1", {sold("Part", 1, 100)}, "EUR", [&](Doc& d) {
            d.date = DateTime::local(2024, 3, 28, 9, 0);
            d.dueDate = c.dueDate;
            // Only the amount to pay is overridden; the row still stands for 100 plus VAT. The due
            // date must therefore follow this field and not the sum of the lines.
            d.amountToPay = c.toPay;
        });
        Written w = write(doc);
        ASSERT_EQ(w.error, "");
        pugi::xml_document parsed;
        EXPECT_EQ(textAt(rootOf(parsed, w.xml), "cbc:DueDate"), c.expected);
    }
}

// The order number is found by following links: the invoice has a delivery document pointing at
// it, whose rows point at order rows, which carry the number. Orders 12 and 15 are both reachable,
// but only 12 is expected, as one reference may be written.
TEST_F(Ubl3Test, OrderReferenceBuyerReferenceAndTheSetting) {
    for (int64_t order : {12, 15}) {
        DocRow row;
        // Only the order rows are stored, without a document around them, so the number must be
        // readable from the row itself.
        row.journalId = "CMD";
        row.number = order;
        row.name = "Ordered";
        row.docRowId = "O" + std::to_string(order);
        row.sysUId = "uid-O" + std::to_string(order);
        ASSERT_EQ(DocRowLDAO::justSaveSync(row), "");
    }
    journal("LIV", "CD", "");
    struct Case {
        std::string yourReference;
        bool withOrders;
        bool settingOn;
        std::string buyerReference, orderReference;
    };
    // With neither a reference nor orders, the order reference is filled with NA. The setting
    // drops the order number only when the customer gave a reference; without one, as in the last
    // case, the number is written all the same.
    const std::vector<Case> cases = {
        {"", false, false, "<none>", "NA"},
        {"PO-77", false, false, "PO-77", "<none>"},
        {"PO-77", true, false, "PO-77", "12"},
        {"PO-77", true, true, "PO-77", "<none>"},
        {"", true, true, "<none>", "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yourReference + (c.withOrders ? " orders" : "") + (c.settingOn ? " setting" : ""));
        // Saved for each case, also when it is false, so that the value from the previous case
        // cannot carry over.
        ASSERT_EQ(SettingsService::saveSettingIsolateSync("UBL_USEALWAYS_REFDOCHEAD", DynValue(c.settingOn)), "");
        const Doc invoice = document("FAC", "CI", "BE1", {sold("Part", 1, 100)}, "EUR",
                                     [&](Doc& d) { d.yourReference = c.yourReference; });
        if (c.withOrders) {
            RowSpec a = sold("From 12", 1, 50);
            // This ID matches the order row stored above and is the link from the delivered row to
            // order 12.
            a.docRowId2 = "O12";
            RowSpec b = sold("From 15", 1, 50);
            b.docRowId2 = "O15";
            document("LIV", "CD", "BE1", {a, b}, "EUR", [&](Doc& d) {
                // These two fields tie the delivery document to the invoice. They need the
                // invoice's number, so the invoice has to be made first.
                d.journalId2 = invoice.journalId;
                d.number2 = invoice.number;
            });
        }
        Written w = write(invoice);
        ASSERT_EQ(w.error, "");
        pugi::xml_document parsed;
        pugi::xml_node root = rootOf(parsed, w.xml);
        EXPECT_EQ(textAt(root, "cbc:BuyerReference"), c.buyerReference);
        EXPECT_EQ(textAt(root, "cac:OrderReference/cbc:ID"), c.orderReference);
        EXPECT_LE(countAt(root, "cac:OrderReference"), 1u);
    }
}

// A credit note names each credited invoice by the ID it was sent with; one never numbered is left out.
TEST_F(Ubl3Test, CreditNoteReferencesTheCreditedInvoicesByTheirId) {
    const Doc credit = document("NC", "CC", "BE1", {sold("Returned", 1, 10)});
    std::vector<std::string> ids;
    // The value serves two purposes: it sets the day, 11, 12 and 10 January, and 0 marks the
    // invoice that loses its number.
    for (int64_t n : {1, 2, 0}) {
        Doc invoice = document("FAC", "CI", "BE1", {sold("Sold", 1, 10)}, "EUR", [&](Doc& d) {
            d.journalId2 = credit.journalId;
            d.number2 = credit.number;
            d.date = DateTime::local(2025, 1, 10 + static_cast<int>(n));
            if (n == 0) d.number = 0;
        });
        // The expected ID is the journal and the number joined by a hyphen, the same form under
        // which the invoice itself was sent.
        if (n != 0) ids.push_back("FAC-" + std::to_string(invoice.number));
    }
    Written w = write(credit);
    ASSERT_EQ(w.error, "");
    pugi::xml_document parsed;
    pugi::xml_node root = rootOf(parsed, w.xml);
    std::vector<std::string> written;
    for (const pugi::xpath_node& n : root.select_nodes("cac:BillingReference/cac:InvoiceDocumentReference"))
        written.push_back(n.node().child_value("cbc:ID"));
    // The order of the references is not part of the rule, so both lists are sorted before they
    // are compared.
    std::sort(written.begin(), written.end());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(written, ids);
    for (const pugi::xpath_node& n : root.select_nodes("cac:BillingReference/cac:InvoiceDocumentReference"))
        EXPECT_EQ(std::string(n.node().child_value("cbc:IssueDate")).substr(0, 8), "2025-01-");
    EXPECT_EQ(textAt(root, "cbc:CreditNoteTypeCode"), "381");
    EXPECT_EQ(countAt(root, "cac:CreditNoteLine"), 1u);
}

// A GLN is split at the slash only if it looks like a scheme and an address: 0208/123456
// qualifies. Five characters after the slash, three digits before it, a letter O among the digits
// or a second slash do not, and then the whole text goes out under 0088.
TEST_F(Ubl3Test, CustomerAddressFromTheGlnTheEndpointOrTheVatNumber) {
    struct Case {
        std::string gln, endpointId, vatNumber, scheme, address;
    };
    // The Belgian VAT number loses its prefix, points and space, from BE 0876.543.270 to
    // 0876543270, while the Dutch one is kept whole under its own scheme. The last row gives an
    // endpoint without any scheme.
    const std::vector<Case> cases = {
        {"0208/123456", "", "", "0208", "123456"},
        {"0208/12345", "", "", "0088", "0208/12345"},
        {"208/123456", "", "", "0088", "208/123456"},
        {"02O8/123456", "", "", "0088", "02O8/123456"},
        {"0208/123/456", "", "", "0088", "0208/123/456"},
        {"5412345000013", "", "", "0088", "5412345000013"},
        {"", "", "BE 0876.543.270", "0208", "0876543270"},
        {"", "", "NL123456789B01", "9944", "NL123456789B01"},
        {"", "0876543270", "", "0208", "0876543270"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gln + c.endpointId + c.vatNumber);
        ThirdParty t;
        t.name = "Buyer";
        // This asks whether the number starts with NL. The country has to fit the number, while
        // the cases without a VAT number are Belgian.
        t.addrCountryCode = c.vatNumber.rfind("NL", 0) == 0 ? "NL" : "BE";
        t.peppolGln = c.gln;
        t.peppolEndpointID = c.endpointId;
        t.vatNumber = c.vatNumber;
        Ubl3 writer;
        // Neither a stored customer nor a document is involved here: the method gets its answer
        // from the fields of the object passed in.
        Party p = test::must(writer.getCustomerParty(t));
        EXPECT_EQ(p.schemeId, c.scheme);
        EXPECT_EQ(p.endpointId, c.address);
    }
}

// Seven attachments go in and three come out. The text file, the missing file, the empty file and
// the entry without a path are left out quietly, without failing the invoice.
TEST_F(Ubl3Test, AttachmentsByExtensionWithPlainFileNames) {
    test::TempDir files;
    auto file = [&](const std::string& name, const std::string& bytes) {
        const std::string path = (files.path() / name).string();
        EXPECT_EQ(FileTools::stringToFile(bytes, path), "");
        return path;
    };
    auto attachment = [](const std::string& path, const std::string& name) {
        Attachment a;
        a.path = path;
        a.name = name;
        return a;
    };
    // The length is given explicitly because the bytes contain a NUL, at which a plain literal
    // would be cut. Coming back complete shows that the encoding does not stop at it either.
    const std::string pictureBytes("\x89PNG\r\n\x1a\n\0\x01", 10);
    const std::vector<Attachment> list = {
        attachment(file("SCAN.PDF", "%PDF-1.4 scan"), "Scan"),
        attachment(file("notes.txt", "plain text"), "Notes"),
        attachment((files.path() / "gone.pdf").string(), "Gone"),
        attachment(file("empty.csv", ""), "Empty"),
        attachment(file("R&D.csv", "a;b\n1;2\n"), ""),
        attachment(file("scans\\y.png", pictureBytes), "Picture"),
        attachment("", "No path"),
    };
    // The list holds the extra files only; the writer puts a PDF of the invoice itself in front of
    // them.
    Written w = write(document("FAC", "CI", "BE1", {sold("Part", 1, 40)}), list);
    ASSERT_EQ(w.error, "");
    pugi::xml_document parsed;
    pugi::xml_node root = rootOf(parsed, w.xml);
    // Gathers what a receiver would see of one attachment. The defaulted comparison lets a whole
    // entry be checked at once.
    struct Seen {
        std::string id, mime, fileName, bytes;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    for (const pugi::xpath_node& n : root.select_nodes("cac:AdditionalDocumentReference")) {
        pugi::xml_node object = n.node().child("cac:Attachment").child("cbc:EmbeddedDocumentBinaryObject");
        seen.push_back({n.node().child_value("cbc:ID"), object.attribute("mimeCode").value(),
                        object.attribute("filename").value(), fromBase64(object.text().get())});
    }
    // Four are one PDF of the invoice plus three accepted files. The assertion also protects the
    // indexed access below.
    ASSERT_EQ(seen.size(), 4u) << shown(w.xml);
    EXPECT_EQ(seen[0].mime, "application/pdf");
    EXPECT_EQ(seen[0].bytes.substr(0, 5), "%PDF-");
    // The extension is recognised in capitals, and the file name keeps its case.
    EXPECT_EQ(seen[1], (Seen{"Scan", "application/pdf", "SCAN.PDF", "%PDF-1.4 scan"}));
    // An attachment without a name takes its file name as its ID.
    EXPECT_EQ(seen[2], (Seen{"R&D.csv", "text/csv", "R&D.csv", "a;b\n1;2\n"}));
    // The stored name contains a backslash, but only the part after it may be sent as the file
    // name.
    EXPECT_EQ(seen[3], (Seen{"Picture", "image/png", "y.png", pictureBytes}));
    EXPECT_NE(w.xml.find("filename=\"R&amp;D.csv\""), std::string::npos);
}

// Missing details must leave out just their own element. Without an IBAN the payment means remain
// but have no account, and a contact without a name still gives its mail address.
TEST_F(Ubl3Test, SupplierWithoutIbanAndContactsWithoutName) {
    company("B2", false);
    ThirdParty buyer = customer("CT1", "Contact Corp", "BE", "BE0876543270");
    buyer.contactName = "Ann Buyer";
    ASSERT_EQ(ThirdPartyLDAO::justSaveSync(buyer), "");
    struct Case {
        std::string journal, customer;
        bool iban;
        std::string customerContact;
    };
    // The first case has a company without IBAN and a customer without contact name; the second
    // has both, so each element is seen absent and present.
    for (const Case& c : std::vector<Case>{{"FB2", "BE1", false, "<none>"}, {"FAC", "CT1", true, "Ann Buyer"}}) {
        SCOPED_TRACE(c.journal);
        Written w = write(document(c.journal, "CI", c.customer, {sold("Part", 1, 40)}));
        ASSERT_EQ(w.error, "");
        pugi::xml_document parsed;
        pugi::xml_node root = rootOf(parsed, w.xml);
        EXPECT_EQ(countAt(root, "cac:PaymentMeans/cac:PayeeFinancialAccount"), c.iban ? 1u : 0u);
        EXPECT_EQ(textAt(root, "cac:PaymentMeans/cbc:PaymentMeansCode"), "1");
        // The supplier has no contact name in either case, so the missing name and the mail
        // address in the next check are tested on the same contact.
        EXPECT_EQ(textAt(root, "cac:AccountingSupplierParty/cac:Party/cac:Contact/cbc:Name"), "<none>");
        EXPECT_EQ(textAt(root, "cac:AccountingSupplierParty/cac:Party/cac:Contact/cbc:ElectronicMail"), "info@ab.test");
        EXPECT_EQ(textAt(root, "cac:AccountingCustomerParty/cac:Party/cac:Contact/cbc:Name"), c.customerContact);
    }
}

// What cannot be written is refused with what is missing, never written with an empty or made-up value.
TEST_F(Ubl3Test, RefusalsNameWhatIsMissing) {
    // The name of B3 is a single space, which has to count as empty. The VAT number of B4 consists
    // of digits only, so no country can be read from it.
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"B3_COMPANY_NAME", " "}, {"B3_COMPANY_VAT", "BE0403170701"}, {"B4_COMPANY_NAME", "Four"},
             {"B4_COMPANY_VAT", "0403170701"}})
        ASSERT_EQ(SettingsService::saveSettingIsolateSync(key, DynValue(value)), "");
    journal("FB3", "CI", "B3");
    journal("FB4", "CI", "B4");
    journal("TIC", "CD", "");
    customer("NONAME", "", "BE", "BE0876543270");
    customer("NOADDR", "No Address", "BE", "");
    customer("NOCTRY", "No Country", "", "BE0876543270");
    struct Case {
        std::string name;
        // A function instead of a finished document, so that each document is made only when its
        // case runs and a failure while making it shows up under the name of that case.
        std::function<Doc()> make;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"company without name", [] { return document("FB3", "CI", "BE1", {sold("Part", 1, 40)}); },
         refusal("2811^The company name is empty in the 'settings / company data'")},
        {"company VAT without country", [] { return document("FB4", "CI", "BE1", {sold("Part", 1, 40)}); },
         refusal("2360^The VAT number in the 'settings / company data' does not start with the country code (2 chars).")},
        {"customer without name", [] { return document("FAC", "CI", "NONAME", {sold("Part", 1, 40)}); },
         refusal("2814^The customer of the document has no name")},
        {"customer without address", [] { return document("FAC", "CI", "NOADDR", {sold("Part", 1, 40)}); },
         refusal("2880^'{0}' has no Peppol address: complete its Peppol ID or its VAT number", {"No Address"})},
        {"customer without country", [] { return document("FAC", "CI", "NOCTRY", {sold("Part", 1, 40)}); },
         refusal("2812^The country/VAT country is empty for '{0}'", {"No Country"})},
        {"no number yet",
         [] { return document("FAC", "CI", "BE1", {sold("Part", 1, 40)}, "EUR", [](Doc& d) { d.number = 0; }); },
         ""},
        {"unknown VAT code", [] { return document("FAC", "CI", "BE1", {sold("Part", 1, 40, "ZZ", 7)}); },
         refusal("2815^The VAT code '{0}' is not found in the VAT table", {"ZZ"})},
        {"VAT code without category", [] { return document("FAC", "CI", "BE1", {sold("Part", 1, 40, "NOCAT", 0)}); },
         refusal("2816^The VAT code '{0}' has no PEPPOL VAT ID", {"NOCAT"})},
        {"not an invoice or credit note", [] { return document("TIC", "CD", "BE1", {sold("Part", 1, 40)}); },
         TS::lArgs("2810^Error generating UBL3:\n{0}", {"Unsupported document type 'CD'"})},
        {"no journal",
         [] {
             Doc d = document("FAC", "CI", "BE1", {sold("Part", 1, 40)});
             // Only the returned copy is changed; the stored document keeps its valid journal. The
             // document could not have been made in a journal that does not exist.
             d.journalId = "GONE";
             return d;
         },
         TS::lArgs("2810^Error generating UBL3:\n{0}", {"The journal 'GONE' of the document is not found"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Doc doc = c.make();
        const std::string expected =
            c.expected.empty()
                ? refusal("2808^The document {0} has no number yet: it cannot be sent to Peppol", {DocLDAO::getJnlNumber(doc)})
                : c.expected;
        Written w = write(doc);
        EXPECT_EQ(w.error, expected);
        // Even beside a refusal, no text may carry an ID built from the number 0.
        EXPECT_EQ(w.xml.find("FAC-0<"), std::string::npos);
    }
}

// A read that fails stops the writer; it never reads as "no rows" or "no customer".
TEST_F(Ubl3Test, ReadsThatFailAreFailures) {
    // Made before the faults are set, so that the failing reads are those of the writer and not
    // those needed to make the document.
    const Doc doc = document("FAC", "CI", "BE1", {sold("Part", 1, 40)});
    for (const std::string& table : {DicDocRow().name, DicThirdParty().name}) {
        SCOPED_TRACE(table);
        StoreFaults::failReads(table, "no such table: " + table);
        Written w = write(doc);
        // Cleared before anything is checked; a fault left in place would also hit the next table
        // and the final write.
        StoreFaults::clear();
        // Only the start of the message is fixed, because the cause that follows names the table.
        // A failed customer read must not turn into the message about a customer without a name.
        EXPECT_EQ(w.error.rfind(TS::l("2810^Error generating UBL3:\n"), 0), 0u) << w.error;
        EXPECT_NE(w.error, refusal("2814^The customer of the document has no name"));
    }
    // The same document is written without error once the faults are gone, so the failures above
    // came from the reads and not from the document.
    EXPECT_EQ(write(doc).error, "");
}

TEST_F(Ubl3Test, BreakdownSlotsByCategoryAndRate) {
    struct Case {
        std::string name;
        std::vector<RowSpec> rows;
        std::function<void(Doc&)> lists;
        std::vector<std::pair<std::string, double>> expected;  // key and taxable amount
    };
    RowSpec note;
    note.qty = 0;
    note.vatCode = "";
    note.vatPc = 0;
    note.comment = "Comment only";
    // A copy of the comment row with a name and an amount in place of the comment: it has no VAT
    // code either, but does have money to account for.
    RowSpec freeRow = note;
    freeRow.comment.clear();
    freeRow.name = "Transport";
    freeRow.amount = 15;
    const std::vector<Case> cases = {
        {"zero base dropped, order kept", {sold("A", 1, 100), sold("B", 1, 50, "6", 6)},
         [](Doc& d) {
             // The middle entry has a base of 0 and must not become a slot. The other two keep the
             // order of the lists.
             d.totalBaseAmounts = {100, 0, 50};
             d.totalVatCodes = {"21", "EX", "6"};
             d.totalVatPcs = {21, 0, 6};
             d.totalVatAmounts = {21, 0, 3};
         },
         {{"S21.00", 100}, {"S6.00", 50}}},
        {"two codes of one category and rate", {sold("A", 1, 100)},
         [](Doc& d) {
             // The 40 exists only in these lists, for the document's one row is 100. A result of
             // 140 shows that the slots are filled from the lists and joined by category and rate,
             // whatever the code.
             d.totalBaseAmounts = {100, 40};
             d.totalVatCodes = {"21", "R21"};
             d.totalVatPcs = {21, 21};
             d.totalVatAmounts = {21, 8.4};
         },
         {{"S21.00", 140}}},
        // Every row without VAT counts, not only the first: a comment row first does not hide the others.
        {"rows without VAT summed", {note, sold("A", 1, 500), freeRow},
         [](Doc& d) {
             // The expected 24.70 without VAT equals the discount of 10 plus the transport of 15
             // less 2 %, which is 14.70.
             d.earlyPaymentDiscountPc = 2;
             d.earlyPaymentDiscountAmount = 10;
             d.totalBaseAmounts = {490};
             d.totalVatCodes = {"21"};
             d.totalVatPcs = {21};
             d.totalVatAmounts = {102.9};
         },
         {{"S21.00", 490}, {"E0.00", 24.7}}},
        {"no row without VAT, no slot", {sold("A", 1, 100)}, nullptr, {{"S21.00", 100}}},
    };
    // A second code with the same category and rate as code 21, needed to show that two codes can
    // end in one slot.
    Vat r21;
    r21.code = "R21";
    r21.vatPcToPay = 21;
    r21.peppolVatCategory = "S";
    ASSERT_EQ(VatLDAO::save(r21), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Doc doc = document("FAC", "CI", "BE1", c.rows, "EUR", c.lists);
        Ubl3 writer;
        // The method is called directly instead of through a complete write, so the writer is
        // given its document by hand.
        writer.doc = doc;
        const Ubl3::TaxSubTotals subtotals = test::must(writer._getTaxSubTotals(doc));
        std::vector<std::pair<std::string, double>> got;
        // Rounding to cents removes binary noise, so the pairs can be compared exactly. The order
        // counts as well: S21.00 is expected before E0.00, which a container sorted by key would
        // turn around.
        for (const auto& [key, sub] : subtotals) got.emplace_back(key, NumericTools::round2(sub.taxableAmount));
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(Ubl3Test, QuantitiesAndRatesKeepTheirPrecisionAmountsTheCurrencyDecimals) {
    // Quantities keep up to six decimals and lose trailing zeros. A tiny negative value that
    // rounds to nothing has to read 0, without a minus sign.
    for (const auto& [value, text] : std::vector<std::pair<double, std::string>>{
             {5.5, "5.5"}, {0.125, "0.125"}, {21, "21"}, {3, "3"}, {-2.5, "-2.5"}, {1.23456789, "1.234568"},
             {-0.0000001, "0"}, {0, "0"}})
        EXPECT_EQ(Ubl3::formatQuantity(value), text) << value;
    Ubl3 writer;
    // Halves go away from zero, so 0.125 becomes 0.13; 2.675 gives 2.67 because the nearest double
    // lies just below it. A currency with three decimals is still written with two, as 1.2345
    // shows.
    for (const auto& [decimals, value, text] : std::vector<std::tuple<int64_t, double, std::string>>{
             {2, 0.125, "0.13"}, {2, -0.125, "-0.13"}, {2, 2.675, "2.67"}, {2, -0.001, "0.00"}, {0, 1234.5, "1235"},
             {0, -0.4, "0"}, {3, 1.2345, "1.23"}}) {
        // Formatting looks at the writer's currency, which is set by hand here because no document
        // is being written.
        writer.currency.decimalsAmount = decimals;
        EXPECT_EQ(writer.formatAmount(value), text) << decimals << " " << value;
    }

    // In a currency without decimals the amounts have none, the quantities and rates keep theirs.
    Written w = write(document("FAC", "CI", "BE1", {sold("Kit", 1.5, 1000), sold("Hotel", 2, 100, "R55", 5.5)}, "JPY"));
    ASSERT_EQ(w.error, "");
    pugi::xml_document parsed;
    pugi::xml_node root = rootOf(parsed, w.xml);
    EXPECT_EQ(textAt(root, "cbc:DocumentCurrencyCode"), "JPY");
    EXPECT_EQ(textAt(root, "cac:InvoiceLine[1]/cbc:InvoicedQuantity"), "1.5");
    EXPECT_EQ(textAt(root, "cac:InvoiceLine[1]/cbc:LineExtensionAmount"), "1500");
    EXPECT_EQ(textAt(root, "cac:InvoiceLine[2]/cac:Item/cac:ClassifiedTaxCategory/cbc:Percent"), "5.5");
    // 21 % of 1500 is 315, written without decimals, while the quantity 1.5 and the rate 5.5 in
    // the same document keep theirs.
    EXPECT_EQ(textAt(root, "cac:TaxTotal/cac:TaxSubtotal[1]/cbc:TaxAmount"), "315");
    EXPECT_EQ(root.select_node("cac:LegalMonetaryTotal/cbc:PayableAmount").node().attribute("currencyID").value(),
              std::string("JPY"));
}

// Formatting functions that follow the locale would print 0,125 here, which is not a decimal
// number in XML.
TEST_F(Ubl3Test, UnderACommaLocaleDecimalsStayPoints) {
    // Made before the locale is switched, so only the writing itself runs under it.
    const Doc doc = document("FAC", "CI", "BE1", {sold("Cable", 0.125, 8), sold("Hotel", 1, 80.5, "R55", 5.5)});
    test::CommaDecimalLocale comma;
    // If the locale cannot be set, the test fails at once; otherwise it would pass without having
    // tested a comma at all.
    ASSERT_EQ(comma.error(), "");
    Written w = write(doc);
    ASSERT_EQ(w.error, "");
    pugi::xml_document parsed;
    pugi::xml_node root = rootOf(parsed, w.xml);
    EXPECT_EQ(textAt(root, "cac:InvoiceLine[1]/cbc:InvoicedQuantity"), "0.125");
    EXPECT_EQ(textAt(root, "cac:InvoiceLine[1]/cbc:LineExtensionAmount"), "1.00");
    EXPECT_EQ(textAt(root, "cac:InvoiceLine[2]/cac:Item/cac:ClassifiedTaxCategory/cbc:Percent"), "5.5");
    // The sum of 0.125 x 8 = 1.00 and 80.50.
    EXPECT_EQ(textAt(root, "cac:LegalMonetaryTotal/cbc:LineExtensionAmount"), "81.50");
}

// Rows of every kind: the quantity follows the amount's sign, a row without quantity is one unit
// of its amount, a comment row stays a zero line, a row without name takes its item.
TEST_F(Ubl3Test, LinesOfEveryKind) {
    RowSpec refund = sold("Refund", 1, -50);
    RowSpec returned = sold("Returned", -2, 10);
    // Quantity and price would give -30, but the amount says 30. The amount decides, so the line
    // is expected with a quantity of 3.
    RowSpec inconsistent = sold("Odd sign", -3, 10);
    inconsistent.amount = 30;
    RowSpec fee = sold("Fee", 0, 0);
    fee.amount = 30;
    RowSpec credit = sold("Credit", 0, 0);
    credit.amount = -5;
    RowSpec note;
    note.qty = 0;
    note.vatCode = "";
    note.vatPc = 0;
    note.comment = "See attached plan";
    // 3 x 30 is 90, less 10 % is 81. The row has no name of its own, so the line has to take one
    // from the item set below.
    RowSpec item = sold("", 3, 30, "21", 21, 10);
    item.itemId = "ABC-12";
    RowSpec blank;  // no item, name, comment or amount: not a line
    blank.qty = 2;
    const Doc doc = document("FAC", "CI", "BE1", {refund, returned, inconsistent, fee, credit, note, item, blank});
    Written w = write(doc);
    ASSERT_EQ(w.error, "");
    pugi::xml_document parsed;
    pugi::xml_node root = rootOf(parsed, w.xml);
    struct Expected {
        std::string name, quantity, amount, price, base, allowance;
    };
    // The price belongs to the whole base quantity and not to one unit: 81.00 for 3. It is never
    // negative here; for a refund the quantity carries the sign, so -1 at 50.00 gives -50.00.
    const std::vector<Expected> expected = {
        {"Refund", "-1", "-50.00", "50.00", "1", "<none>"},
        {"Returned", "-2", "-20.00", "20.00", "2", "<none>"},
        {"Odd sign", "3", "30.00", "30.00", "3", "<none>"},
        {"Fee", "1", "30.00", "30.00", "1", "<none>"},
        {"Credit", "-1", "-5.00", "5.00", "1", "<none>"},
        {"See attached plan", "0", "0.00", "0.00", "<none>", "<none>"},
        {"abc-12", "3", "81.00", "81.00", "3", "9.00"},
    };
    const pugi::xpath_node_set lines = root.select_nodes("cac:InvoiceLine");
    // Eight rows go in and seven lines are expected, as the blank one is left out. The assertion
    // also keeps the indexes below within the set.
    ASSERT_EQ(lines.size(), expected.size()) << shown(w.xml);
    for (size_t i = 0; i < expected.size(); ++i) {
        const pugi::xml_node line = lines[i].node();
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(textAt(line, "cbc:ID"), std::to_string(i + 1));
        EXPECT_EQ(textAt(line, "cac:Item/cbc:Name"), e.name);
        EXPECT_EQ(textAt(line, "cbc:InvoicedQuantity"), e.quantity);
        EXPECT_EQ(textAt(line, "cbc:LineExtensionAmount"), e.amount);
        EXPECT_EQ(textAt(line, "cac:Price/cbc:PriceAmount"), e.price);
        EXPECT_EQ(textAt(line, "cac:Price/cbc:BaseQuantity"), e.base);
        EXPECT_EQ(textAt(line, "cac:Price/cac:AllowanceCharge/cbc:Amount"), e.allowance);
    }
    EXPECT_EQ(textAt(lines[5].node(), "cbc:Note"), "See attached plan");
    EXPECT_EQ(textAt(lines[5].node(), "cac:Item/cbc:Description"), "See attached plan");
    // The comment row has no VAT code to take a category from, yet its line must state one, and
    // the exempt category is expected.
    EXPECT_EQ(textAt(lines[5].node(), "cac:Item/cac:ClassifiedTaxCategory/cbc:ID"), "E");
    EXPECT_EQ(textAt(lines[6].node(), "cac:Item/cac:SellersItemIdentification/cbc:ID"), "ABC-12");
    // The allowance is stated against the price before discount: 90.00 less 9.00 gives the 81.00
    // seen in the table.
    EXPECT_EQ(textAt(lines[6].node(), "cac:Price/cac:AllowanceCharge/cbc:BaseAmount"), "90.00");
}

// The totals are the sums of what is written: a document whose lists are a cent off its rows
// states the difference as rounding, and what was paid is deducted.
TEST_F(Ubl3Test, TotalsFollowTheWrittenAmounts) {
    struct Case {
        std::string name;
        std::function<void(Doc&)> adjust;
        std::string lines, taxInclusive, prepaid, rounding, payable;
    };
    // In the consistent case the VAT on 100.09 is 21.0189, so 21.02, which makes 121.11 with
    // nothing left to round.
    const std::vector<Case> cases = {
        {"consistent", nullptr, "100.09", "121.11", "0.00", "<none>", "121.11"},
        {"cent off and paid in part",
         [](Doc& d) {
             // The lines still say 100.09, and with the stored VAT of 21.00 that makes 121.09. The
             // document wants 121.01, so -0.08 is stated as rounding, and after the 50 already
             // paid 71.01 remains.
             d.totalBaseAmounts = {100.01};
             d.totalVatAmounts = {21.0};
             d.amountToPay = 121.01;
             d.amountPaid = 50;
         },
         "100.09", "121.09", "50.00", "-0.08", "71.01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Written w = write(document("FAC", "CI", "BE1", {sold("Part", 3, 33.33), sold("Bolt", 1, 0.1)}, "EUR", c.adjust));
        ASSERT_EQ(w.error, "");
        pugi::xml_document parsed;
        pugi::xml_node root = rootOf(parsed, w.xml);
        EXPECT_EQ(textAt(root, "cac:LegalMonetaryTotal/cbc:LineExtensionAmount"), c.lines);
        EXPECT_EQ(textAt(root, "cac:LegalMonetaryTotal/cbc:TaxExclusiveAmount"), c.lines);
        EXPECT_EQ(textAt(root, "cac:LegalMonetaryTotal/cbc:TaxInclusiveAmount"), c.taxInclusive);
        EXPECT_EQ(textAt(root, "cac:LegalMonetaryTotal/cbc:PrepaidAmount"), c.prepaid);
        EXPECT_EQ(textAt(root, "cac:LegalMonetaryTotal/cbc:PayableRoundingAmount"), c.rounding);
        EXPECT_EQ(textAt(root, "cac:LegalMonetaryTotal/cbc:PayableAmount"), c.payable);
    }
}

// Where the journal's layout prints on a receipt printer of the network, the attached PDF is drawn
// with the default layout and nothing is printed.
TEST_F(Ubl3Test, AJournalPrintingOnANetworkPrinterStillAttachesAPdf) {
    LookupCodeLDAO layouts("INVOICE_LAYOUT");
    // The code has to exist before it can be read back and filled in, since the result of the
    // lookup is dereferenced directly.
    ASSERT_EQ(layouts.createIfNotExist("RECEIPT", "Receipt"), "");
    LookupCode code = *test::must(layouts.getByCode("RECEIPT"));
    code.valueAlphas = {"RECEIPT", "Receipt", "", "", "ESC/POS", "127.0.0.1"};
    code.valueComment = "h:HEAD\nr:ROW\nf:FOOT";
    ASSERT_EQ(layouts.save(code), "");
    Journal j;
    j.journalId = "FTK";
    j.type = "CI";
    j.warehouseCode = "W1";
    j.layouts = {"RECEIPT"};
    j.sysUId = "uid-jnl-FTK";
    ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
    const Doc doc = document("FTK", "CI", "BE1", {sold("Part", 1, 40)});
    setFolderKind("logistics");
    std::vector<std::string> printed;
    // Replaces the real network printer with one that only records the call and reports success,
    // so an unwanted print shows up in the list instead of going to a device.
    DocLDAO::setNetworkReceiptPrinter([&](const Doc& d, const std::string& host, const std::string&, int, int,
                                          int) -> std::string {
        printed.push_back(d.journalId + "@" + host);
        return "";
    });
    Written w = write(doc);
    // The hook holds a reference to a local list, so it is put back before the first assertion; an
    // early return would otherwise leave it pointing at a destroyed object. The folder kind is
    // restored here for the same reason.
    DocLDAO::setNetworkReceiptPrinter(ReceiptPrint::printOnNetworkPrinter);
    setFolderKind("local-only");
    ASSERT_EQ(w.error, "");
    EXPECT_TRUE(printed.empty());
    pugi::xml_document parsed;
    pugi::xml_node root = rootOf(parsed, w.xml);
    pugi::xml_node pdf = root.select_node("cac:AdditionalDocumentReference/cac:Attachment/cbc:EmbeddedDocumentBinaryObject").node();
    EXPECT_EQ(std::string(pdf.attribute("mimeCode").value()), "application/pdf");
    EXPECT_EQ(fromBase64(pdf.text().get()).substr(0, 5), "%PDF-");
    const std::string path = test::must(DocLDAO::getFileNamePdf(doc));
    // Finding the row's name in the extracted text shows that the PDF was really drawn from the
    // document and is more than a valid header.
    EXPECT_NE(test::commandOutput("pdftotext '" + path + "' -").find("Part"), std::string::npos);
}


// Our own output, read by the receiving company's import, gives back the same lines and totals.
TEST_F(Ubl3Test, OurOwnDocumentsReadBackGiveTheSameRowsAndTotals) {
    test::storeJournal("PURINV", "SI");
    test::storeJournal("PURCN", "SC");
    // Catches what is neither an invoice nor a credit note. Both cases expect one of the other two
    // journals, so a document landing here would fail the test.
    test::storeJournal("UNKNOWN", "SP");
    // 3 x 33.33 is 99.99, less 10 % about 89.99. Divided by three this is no whole number of
    // cents, which is what the tolerance in the last check is for.
    RowSpec discounted = sold("Cable", 3, 33.33, "21", 21, 10);
    RowSpec returned = sold("Deposit back", 1, -50);
    RowSpec weighed = sold("Saffron (kg)", 0.125, 800, "6", 6);
    struct Case {
        const char* name;
        std::string journal;
        std::string type;
        std::vector<RowSpec> rows;
        std::string expectedJournal;
    };
    const std::vector<Case> cases = {
        {"invoice at three rates", "FAC", "CI",
         {sold("Widget", 2, 10), discounted, returned, weighed, sold("Book", 1, 19.99, "R55", 5.5)}, "PURINV"},
        {"credit note", "NC", "CC", {sold("Widget", 1, 10), sold("Service", 2, 45, "6", 6)}, "PURCN"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Doc sent = document(c.journal, c.type, "BE1", c.rows);
        const Written w = write(sent);
        ASSERT_EQ(w.error, "");

        ProcessImportFromPeppol receiver;
        receiver.journalIdInvoice = "PURINV";
        receiver.journalIdCreditNote = "PURCN";
        receiver.journalIdUnknown = "UNKNOWN";
        receiver.ublDir = FileTools::getDbUblDir("acme");
        // Each document needs an ID of its own, because the imported one is looked up by it
        // afterwards.
        const std::string id = "round-trip-" + std::to_string(++n);
        const std::string xml = w.xml;
        // The function passed in stands for the download and hands back the text just written, so
        // writer and import meet without a network.
        Result<PeppolDocResult> answer =
            receiver._processDocument(id, [xml](const std::string&) -> Result<std::string> { return xml; });
        ASSERT_TRUE(answer.ok()) << answer.error();
        EXPECT_EQ(answer->imported, 1);
        EXPECT_EQ(answer->error, "");  // no totals note: the amounts agree

        // Exactly one document may carry the ID: none would mean that the import stored nothing,
        // and two that it stored the document twice.
        std::vector<Doc> found = test::must(DocListLDAO::getListFilter(1, {{"deleted", false}, {"sysUId", id}}));
        ASSERT_EQ(found.size(), 1u);
        const Doc received = test::must(DocLDAO::getSync(found.front().id)).value();
        EXPECT_EQ(received.journalId, c.expectedJournal);
        // The sender's journal and number come back as the reference, which is how the receiver
        // can tell which invoice this was.
        EXPECT_EQ(received.yourReference, sent.journalId + "-" + std::to_string(sent.number));
        EXPECT_NEAR(received.amountToPay, sent.amountToPay, 0.001);
        EXPECT_NEAR(DocLDAO::getTotalBaseAmount(received), DocLDAO::getTotalBaseAmount(sent), 0.001);
        EXPECT_NEAR(DocLDAO::getTotalVatAmount(received), DocLDAO::getTotalVatAmount(sent), 0.001);

        const std::vector<DocRow> rows = test::must(DocRowLDAO::getListOfDoc(received));
        // The rows are compared by position, so their number is checked first; the import has to
        // keep the order of the lines.
        ASSERT_EQ(rows.size(), c.rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(c.rows[i].name);
            EXPECT_EQ(rows[i].name, c.rows[i].name);
            EXPECT_NEAR(rows[i].amount, c.rows[i].amount, 0.001);
            EXPECT_NEAR(rows[i].vatPc, c.rows[i].vatPc, 1e-9);
            // The quantity keeps its precision; its sign follows the amount (a price is never
            // negative on the network), and quantity x price gives the amount back, to the half
            // cent per unit that a price stored with two decimals keeps.
            EXPECT_NEAR(std::abs(rows[i].qty), std::abs(c.rows[i].qty), 1e-9);
            // For the discounted cable the unit price 29.9967 is stored as 30.00, and three of
            // them make 90.00 against 89.99. The difference of 0.01 lies within the 0.015 allowed
            // for a quantity of 3.
            EXPECT_NEAR(rows[i].qty * rows[i].unitPrice, c.rows[i].amount, 0.005 * std::abs(rows[i].qty) + 1e-9);
        }
    }
}

}  // namespace
}  // namespace neska
