/*
 * Builds a range of sales invoices and one credit note as stored documents, has the fixture's
 * writer turn each into UBL text, and holds that text against the stored figures, the shared
 * business rules and the Peppol validator. The fixture's folder is the shared state: the set-up
 * adds a VAT code, a journal and customers, and the cases refer to them by code. One loop does the
 * per-document checks and drops each text into a temporary folder, which the validator then reads
 * in a single run. The last two tests leave documents aside and feed raw strings to the writer's
 * character cleaning and its well-formedness check, which must agree with each other.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/services/file_tools.h"
#include "base/tools/numeric_tools.h"
#include "logic/invoice/ubl/ubl3.h"
#include "model/om_api/journal.h"
#include "model/om_client/vat.h"
#include "base/tools/result.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_codes/vat_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "support/pdf_readback.h"
#include "support/temp_dir.h"
#include "ubl3_fixture.h"

namespace neska {
namespace {

using namespace ubl3_test;

// Documents a shop makes every day, of every kind and text, each written from the folder and sent
// through the Peppol validator.
class Ubl3SendableTest : public Ubl3Test {
protected:
    // The base set-up has to run first, because the saves below go into the folder it prepares.
    // What is stored here is looked up by code when a case makes its document, so a code renamed
    // here must be renamed in the cases too.
    void SetUp() override {
        Ubl3Test::SetUp();
        Vat twelve;
        twelve.code = "12";
        twelve.names = {"12"};
        twelve.vatPcToPay = 12;
        twelve.peppolVatCategory = "S";
        ASSERT_EQ(VatLDAO::save(twelve), "");
        // Prices in this journal contain the VAT, so the net amount of a row is derived by
        // division and can round differently from the base of its rate.
        Journal included;
        included.journalId = "TIC";
        included.type = "CI";
        included.warehouseCode = "W1";
        included.isVatIncluded = true;
        included.sysUId = "uid-jnl-TIC";
        ASSERT_EQ(JournalLDAO::justSaveSync(included), "");
        customer("DE1", "Kunde GmbH", "DE", "DE123456789");
        ThirdParty greek = customer("GR1", "Πελάτης Α.Ε.", "GR", "EL094014201");
        // Greece has two codes: GR as a country and EL in front of its VAT numbers. The
        // gr-customer case needs both, so the set-up stops here if the stored customer does not
        // carry EL.
        ASSERT_EQ(greek.vatCountryCode, "EL");
        customer("BEL", "Client en minuscules", "be", "be0876543270");
        customer("NLL", "Klant kleine letters", "nl", "nl123456789B01");
        // The name holds all five characters that XML reserves. The street is set on the returned
        // copy, which is why the customer is saved a second time.
        ThirdParty texts = customer("TXT", "Smith & \"Sons\" <Ltd> 'O'", "BE", "BE0202239951");
        texts.addrStreet = "Rue d'Été & Cie <3>";
        ASSERT_EQ(ThirdPartyLDAO::justSaveSync(texts), "");
        // Control bytes such as 01 and 1F are expected to vanish, while E9, FF, C3 and E8 are not
        // valid UTF-8 where they stand and are expected to become replacement characters. The byte
        // 7F in the city is allowed in XML and has to survive.
        ThirdParty damaged = customer("BAD", "Client\x01\x1F \xE9t\xE9 \xFF", "BE", "BE0403170701");
        damaged.addrStreet = "Rue\x0B haute \xC3";
        damaged.addrCity = "Li\xE8ge\x7F";
        ASSERT_EQ(ThirdPartyLDAO::justSaveSync(damaged), "");
    }

    // A row of a journal whose prices include VAT, as the row rules reckon it.
    static RowSpec soldIncluded(const std::string& name, double qty, double unitPriceIncluded,
                                const std::string& vatCode = "21", double vatPc = 21) {
        RowSpec r = sold(name, qty, unitPriceIncluded, vatCode, vatPc);
        // The amount with VAT is rounded first and the net amount is taken from that rounded
        // value. One unit at 9.99 with 21 % gives 9.99 / 1.21 = 8.2562, so 8.26.
        r.amountVatIncluded = NumericTools::round2(qty * unitPriceIncluded);
        r.amount = NumericTools::round2(*r.amountVatIncluded / (1 + vatPc / 100));
        return r;
    }
};

// A missing element or attribute yields an empty string here, since pugixml answers lookups on
// absent nodes with null objects, so a comparison fails instead of crashing.
std::string schemeOf(const pugi::xml_node& party) { return party.child("cbc:EndpointID").attribute("schemeID").value(); }
pugi::xml_node customerOf(const pugi::xml_node& root) {
    return root.select_node("cac:AccountingCustomerParty/cac:Party").node();
}

// The UBL states the document's own figures: the base and VAT of every rate, the sums of the lines
// of a rate, the totals and the amount to pay, all to the cent.
std::string agreesWithTheDocument(const pugi::xml_node& root, const Doc& doc, bool invoice) {
    // The two lists are parallel: entry i of both belongs to the same rate, and the VAT list must
    // be at least as long as the list of bases. The function returns an empty string on agreement
    // and otherwise describes the first difference it meets.
    double bases = 0;
    double vat = 0;
    for (size_t i = 0; i < doc.totalBaseAmounts.size(); ++i) {
        bases += doc.totalBaseAmounts[i];
        vat += doc.totalVatAmounts[i];
    }
    // Amounts are compared as text with two decimals, so binary noise in a sum of doubles cannot
    // cause a difference. This suits currencies with cents only.
    auto cents = [](double value) { return NumericTools::formatFixed(value, 2); };
    const pugi::xml_node totals = root.child("cac:LegalMonetaryTotal");
    if (cents(number(totals.child("cbc:LineExtensionAmount"))) != cents(bases)) return "line total against base " + cents(bases);
    if (cents(number(root, "cac:TaxTotal/cbc:TaxAmount")) != cents(vat)) return "VAT against " + cents(vat);
    if (cents(number(totals.child("cbc:TaxInclusiveAmount"))) != cents(doc.amountToPay)) return "total against " + cents(doc.amountToPay);
    // A rounding amount would mean that the written sums miss the amount to pay and the gap was
    // declared instead of closed, so its mere presence counts as a difference.
    if (totals.child("cbc:PayableRoundingAmount")) return "a rounding amount";
    // For each subtotal the lines with the same category and rate are added up again. This catches
    // a cent that is right in the grand total but sits in the wrong rate.
    for (const pugi::xpath_node& s : root.select_nodes("cac:TaxTotal/cac:TaxSubtotal")) {
        const pugi::xml_node category = s.node().child("cac:TaxCategory");
        const std::string id = category.child_value("cbc:ID");
        const std::string percent = category.child_value("cbc:Percent");
        double lines = 0;
        for (const pugi::xpath_node& l : root.select_nodes(invoice ? "cac:InvoiceLine" : "cac:CreditNoteLine")) {
            const pugi::xml_node tax = l.node().child("cac:Item").child("cac:ClassifiedTaxCategory");
            // Rates are matched as written text, so a line saying 21 would not count towards a
            // subtotal saying 21.00. Both places have to use the same format.
            if (tax.child_value("cbc:ID") == id && tax.child_value("cbc:Percent") == percent)
                lines += number(l.node().child("cbc:LineExtensionAmount"));
        }
        if (cents(lines) != cents(number(s.node().child("cbc:TaxableAmount")))) return "lines of " + id + percent;
    }
    return "";
}

// Every case is written whole and passes the validator; none is written broken. Each is a stored
// document of the folder.
TEST_F(Ubl3SendableTest, EveryKindOfDocumentIsWrittenWholeAndPassesThePeppolValidator) {
    using Check = std::function<void(const pugi::xml_node& root, const Doc& doc)>;
    // The check is optional. A case without one still goes through the checks that the loop
    // applies to each document.
    struct Case {
        std::string name;
        Doc doc;
        Check check = nullptr;
    };
    std::vector<Case> cases;
    {
        // The last argument is a discount of 15 %: 2 x 89.95 is 179.90, of which 152.915 remains
        // before rounding.
        const RowSpec discounted = sold("Drill", 2, 89.95, "21", 21, 15);
        cases.push_back({"four-rates-line-discount",
                         document("FAC", "CI", "BE1",
                                  {discounted, sold("Book", 3, 12.5, "6", 6), sold("Meal", 2, 18.4, "12", 12),
                                   sold("Hotel", 1, 80, "R55", 5.5)}),
                         [](const pugi::xml_node& root, const Doc&) {
                             // Four different rates must give four subtotals, and the discount of
                             // the first row must appear as an allowance inside its price.
                             EXPECT_EQ(countAt(root, "cac:TaxTotal/cac:TaxSubtotal"), 4u);
                             EXPECT_EQ(countAt(root, "cac:InvoiceLine[1]/cac:Price/cac:AllowanceCharge"), 1u);
                         }});
    }
    cases.push_back({"credit-note", document("NC", "CC", "BE1", {sold("Returned drill", 1, 89.95), sold("Book", 1, 12.5, "6", 6)})});
    {
        RowSpec row = sold("Bolt <M6> & \"nut\" 'x'", 4, 0.5);
        row.comment = "a < b & c > d";
        cases.push_back({"markup-characters",
                         document("FAC", "CI", "TXT", {row}, "EUR", [](Doc& d) { d.comment = "Tom & Jerry's \"<note>\""; }),
                         [](const pugi::xml_node& root, const Doc&) {
                             // The parser undoes one level of escaping. Equality with the raw name
                             // therefore shows that the text was escaped exactly once; escaped
                             // twice it would still contain an entity here.
                             EXPECT_EQ(textAt(root, "cac:AccountingCustomerParty/cac:Party/cac:PartyName/cbc:Name"),
                                       "Smith & \"Sons\" <Ltd> 'O'");
                             EXPECT_EQ(textAt(root, "cbc:Note"), "Tom & Jerry's \"<note>\"");
                         }});
    }
    cases.push_back({"accents-greek-chinese-emoji",
                     document("FAC", "CI", "GR1",
                              {sold("Crème brûlée", 2, 6.5), sold("Ελληνικό λάδι", 1, 14), sold("中文商品", 3, 9.9),
                               sold("Gift 🎁😀", 1, 5)},
                              "EUR", [](Doc& d) { d.comment = "Merci, ευχαριστώ, 谢谢 👍"; }),
                     [](const pugi::xml_node& root, const Doc&) {
                         // Positions in XPath count from 1, so this is the third row of the
                         // document.
                         EXPECT_EQ(textAt(root, "cac:InvoiceLine[3]/cac:Item/cbc:Name"), "中文商品");
                         EXPECT_EQ(textAt(root, "cac:InvoiceLine[4]/cac:Item/cbc:Name"), "Gift 🎁😀");
                     }});
    // The note is not printed: only the writer stands between its bytes and the receiver.
    cases.push_back({"damaged-note",
                     document("FAC", "CI", "BE1", {sold("Part", 1, 10)}, "EUR",
                              [](Doc& d) { d.comment = "Note\x01\x0B with \xE9t\xE9 and \xED\xA0\x80 a surrogate \xF0\x9F"; }),
                     [](const pugi::xml_node& root, const Doc&) {
                         // Control bytes 01 and 0B disappear without a trace. Each undecodable
                         // byte becomes its own U+FFFD (EF BF BD): one for each E9, three for the
                         // encoded surrogate ED A0 80 and two for the cut sequence F0 9F.
                         EXPECT_EQ(textAt(root, "cbc:Note"),
                                   "Note with \xEF\xBF\xBDt\xEF\xBF\xBD and \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD a "
                                   "surrogate \xEF\xBF\xBD\xEF\xBF\xBD");
                     }});
    {
        // Bytes that are no UTF-8 (Latin-1 accents, a cut sequence, a stray byte) and control
        // characters in every printed text too.
        RowSpec row = sold("Bolt\x07 \xFF\xFE", 1, 10);
        // C3 opens a two-byte character whose second byte never comes, the typical result of
        // cutting a text by bytes.
        row.comment = "Line\x02 comment \xC3";
        cases.push_back({"control-characters-and-invalid-bytes",
                         document("FAC", "CI", "BAD", {row}, "EUR",
                                  [](Doc& d) {
                                      // C0 AF is an overlong encoding, which UTF-8 forbids, so
                                      // both bytes are replaced. In the next field, 80 is a
                                      // continuation byte with nothing in front of it.
                                      d.comment = "Note\x1F \xC0\xAF";
                                      d.yourReference = "Ref\x1B-\x80";
                                  }),
                         [](const pugi::xml_node& root, const Doc&) {
                             EXPECT_EQ(textAt(root, "cbc:Note"), "Note \xEF\xBF\xBD\xEF\xBF\xBD");
                             EXPECT_EQ(textAt(root, "cbc:BuyerReference"), "Ref-\xEF\xBF\xBD");
                             // The row's name ends up as the item name and its comment as the item
                             // description, so both paths through the cleaning are covered.
                             EXPECT_EQ(textAt(root, "cac:InvoiceLine/cac:Item/cbc:Name"), "Bolt \xEF\xBF\xBD\xEF\xBF\xBD");
                             EXPECT_EQ(textAt(root, "cac:InvoiceLine/cac:Item/cbc:Description"), "Line comment \xEF\xBF\xBD");
                             const pugi::xml_node party = customerOf(root);
                             EXPECT_EQ(textAt(party, "cac:PartyName/cbc:Name"), "Client \xEF\xBF\xBDt\xEF\xBF\xBD \xEF\xBF\xBD");
                             EXPECT_EQ(textAt(party, "cac:PostalAddress/cbc:StreetName"), "Rue haute \xEF\xBF\xBD");
                             // E8 is replaced, yet 7F stays, because XML 1.0 permits that
                             // character. A cleaning that removed each control character of ASCII
                             // would fail here.
                             EXPECT_EQ(textAt(party, "cac:PostalAddress/cbc:CityName"), "Li\xEF\xBF\xBDge\x7F");
                         }});
    }
    {
        std::vector<RowSpec> rows;
        // Quantities run through 1 to 7, prices through 0.99 to 12.99, and every third row is at 6
        // %. Row 8, for example, is 2 x 8.99 at 21 %. Many uneven amounts show whether rounding
        // drifts over a long document.
        for (int i = 0; i < 1000; ++i)
            rows.push_back(sold("Article " + std::to_string(i), 1 + i % 7, 0.99 + i % 13, i % 3 == 0 ? "6" : "21",
                                i % 3 == 0 ? 6 : 21));
        cases.push_back({"1000-rows", document("FAC", "CI", "BE1", rows),
                         [](const pugi::xml_node& root, const Doc&) { EXPECT_EQ(countAt(root, "cac:InvoiceLine"), 1000u); }});
    }
    // The base at 21 % is 200 - 20 = 180, while the free sample is the only row at 6 %, so that
    // rate has a base of zero.
    cases.push_back({"zero-and-negative-lines",
                     document("FAC", "CI", "BE1",
                              {sold("Service", 2, 100), sold("Free sample", 1, 0, "6", 6), sold("Refund", 1, -20)})});
    // With nothing but a free row, one subtotal of 0.00 at the row's rate must still be written;
    // dropping empty rates may not leave the tax total without a breakdown.
    cases.push_back({"only-free-line", document("FAC", "CI", "BE1", {sold("Free sample", 1, 0)}),
                     [](const pugi::xml_node& root, const Doc&) {
                         EXPECT_EQ(countAt(root, "cac:TaxTotal/cac:TaxSubtotal"), 1u);
                         EXPECT_EQ(textAt(root, "cac:TaxTotal/cac:TaxSubtotal/cbc:TaxableAmount"), "0.00");
                         EXPECT_EQ(textAt(root, "cac:TaxTotal/cac:TaxSubtotal/cac:TaxCategory/cbc:Percent"), "21");
                     }});
    cases.push_back({"nl-customer", document("FAC", "CI", "NL1", {sold("Pump", 2, 450, "IC", 0)})});
    cases.push_back({"de-customer", document("FAC", "CI", "DE1", {sold("Pump", 1, 450)}),
                     [](const pugi::xml_node& root, const Doc&) {
                         EXPECT_EQ(schemeOf(customerOf(root)), "9930");
                     }});
    cases.push_back({"gr-customer", document("FAC", "CI", "GR1", {sold("Pump", 1, 450)}),
                     [](const pugi::xml_node& root, const Doc&) {
                         const pugi::xml_node party = customerOf(root);
                         // The scheme comes with this customer's Greek VAT number. The address has
                         // to say GR while the tax number keeps its EL prefix, so neither code may
                         // be copied over the other.
                         EXPECT_EQ(schemeOf(party), "9933");
                         EXPECT_EQ(textAt(party, "cac:PostalAddress/cac:Country/cbc:IdentificationCode"), "GR");
                         EXPECT_EQ(textAt(party, "cac:PartyTaxScheme/cbc:CompanyID"), "EL094014201");
                     }});
    // The unit prices are finer than a cent: 7 x 0.1234 is 0.8638. Lines, subtotals and totals
    // must still agree once they are written in cents.
    cases.push_back({"prices-of-4-and-5-decimals",
                     document("FAC", "CI", "BE1", {sold("Screw", 7, 0.1234), sold("Washer", 13, 0.12345), sold("Rivet", 3, 1.00005)})});
    cases.push_back({"vat-included-journal",
                     document("TIC", "CI", "BE1",
                              {soldIncluded("Coffee", 1, 9.99), soldIncluded("Tea", 1, 9.99), soldIncluded("Cake", 1, 9.99),
                               soldIncluded("Paper", 1, 1.99, "6", 6), soldIncluded("Pen", 1, 1.99, "6", 6)}),
                     [](const pugi::xml_node& root, const Doc& doc) {
                         // The folder's figures: the rows of each rate add up to a cent more than its base.
                         ASSERT_GE(doc.totalBaseAmounts.size(), 2u);
                         // Three rows at 9.99 make 29.97, and 29.97 / 1.21 = 24.7686 gives 24.77.
                         // The rows taken one by one are 8.26 each and add up to 24.78.
                         EXPECT_DOUBLE_EQ(doc.totalBaseAmounts[0], 24.77);
                         // In the same way 3.98 / 1.06 = 3.7547 gives 3.75, while two rows of 1.88
                         // add up to 3.76. The shared figure check therefore wants a line total of
                         // 28.52, not the 28.54 of the separate rows.
                         EXPECT_DOUBLE_EQ(doc.totalBaseAmounts[1], 3.75);
                         // This is the plain sum of the prices with VAT, 29.97 + 3.98, which a
                         // customer of such a journal expects to pay to the cent.
                         EXPECT_DOUBLE_EQ(doc.amountToPay, 33.95);
                         EXPECT_EQ(textAt(root, "cac:LegalMonetaryTotal/cbc:PayableAmount"), "33.95");
                     }});
    cases.push_back({"lower-case-be", document("FAC", "CI", "BEL", {sold("Part", 1, 40)}),
                     [](const pugi::xml_node& root, const Doc&) {
                         const pugi::xml_node party = customerOf(root);
                         EXPECT_EQ(textAt(party, "cac:PostalAddress/cac:Country/cbc:IdentificationCode"), "BE");
                         EXPECT_EQ(schemeOf(party), "0208");
                         // For this Belgian number the address is the digits without the country
                         // prefix, whereas the tax scheme below keeps the prefix and shows it in
                         // capitals.
                         EXPECT_EQ(textAt(party, "cbc:EndpointID"), "0876543270");
                         EXPECT_EQ(textAt(party, "cac:PartyTaxScheme/cbc:CompanyID"), "BE0876543270");
                     }});
    cases.push_back({"lower-case-nl", document("FAC", "CI", "NLL", {sold("Pump", 1, 450, "IC", 0)}),
                     [](const pugi::xml_node& root, const Doc&) {
                         EXPECT_EQ(textAt(root, "cac:Delivery/cac:DeliveryLocation/cac:Address/cac:Country/cbc:IdentificationCode"),
                                   "NL");
                         // Unlike the Belgian case, the Dutch address keeps its country prefix, so
                         // the capitals matter in the address itself.
                         EXPECT_EQ(textAt(root, "cac:AccountingCustomerParty/cac:Party/cbc:EndpointID"), "NL123456789B01");
                     }});
    cases.push_back({"lower-case-currency", document("FAC", "CI", "BE1", {sold("Part", 1, 40)}, "eur"),
                     [](const pugi::xml_node& root, const Doc&) {
                         EXPECT_EQ(textAt(root, "cbc:DocumentCurrencyCode"), "EUR");
                         // The currency is also repeated as an attribute on amounts, so correcting
                         // the code only in the document header would not be enough.
                         EXPECT_EQ(std::string(root.child("cac:LegalMonetaryTotal").child("cbc:PayableAmount").attribute("currencyID").value()),
                                   "EUR");
                     }});

    const auto rules = businessRules();
    // Collects one file per case and has to stay alive until the validator has read it, after the
    // loop.
    test::TempDir out;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Written w = write(c.doc);
        EXPECT_EQ(w.error, "") << shown(w.xml);
        // A refused document has already failed the expectation above. Going on with the next case
        // keeps one refusal from hiding the results of the others.
        if (!w.error.empty()) continue;
        // What a receiver's parser reads, not only what ours forgives.
        EXPECT_EQ(Ubl3::wellFormedError(w.xml), "");
        // The case name becomes the file name, so two cases with the same name would overwrite
        // each other and only one would be validated.
        ASSERT_EQ(FileTools::stringToFile(w.xml, (out.path() / (c.name + ".xml")).string()), "");
        // The nodes are only handles into this object, so it must outlive the root and whatever is
        // read from it.
        pugi::xml_document parsed;
        const pugi::xml_node root = rootOf(parsed, w.xml);
        const bool invoice = c.doc.journalType == "CI";
        for (const auto& [rule, check] : rules) EXPECT_EQ(check(root, invoice), "") << rule;
        // The document is read back from the folder, so the text is compared with the figures as
        // stored, not with the copy held by the case.
        const Doc stored = test::must(DocLDAO::getSync(c.doc.id)).value();
        EXPECT_EQ(agreesWithTheDocument(root, stored, invoice), "") << shown(w.xml);
        if (c.check) c.check(root, stored);
    }
    // Exit status 2 is kept apart from other failures: it means that the validator could not run,
    // which says nothing about the documents.
    int status = 0;
    const std::string report = test::commandOutput(std::string(NESKA_PEPPOL_VALIDATE) + " " + out.str() + " 2>&1", &status);
    ASSERT_NE(status, 2) << "the Peppol validator cannot run (Java or Saxon missing?):\n" << report;
    EXPECT_EQ(status, 0) << report;
}

// The last guard before a text leaves: whatever slipped past the cleaning, a text that a parser
// cannot read is named, with where it breaks.
TEST_F(Ubl3SendableTest, ATextThatDoesNotParseIsNamed) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Invoice>";
    EXPECT_EQ(Ubl3::wellFormedError(head + "Liège 中文 😀 &amp; &lt;</Invoice>"), "");
    // The bodies break the text in different ways: bytes that are not UTF-8, an encoded surrogate,
    // a control character, a bare ampersand and an element closed by the wrong tag.
    for (const std::string& body : {std::string("x\xFFy"), std::string("cut \xC3"), std::string("\xED\xA0\x80"),
                                    std::string("bell\x07"), std::string("a & b"), std::string("<cbc:ID>1</Invoice>")}) {
        SCOPED_TRACE(body);
        const std::string error = Ubl3::wellFormedError(head + body + "</Invoice>");
        // Only the opening of the message is compared, since the line and position that follow
        // differ from body to body.
        EXPECT_NE(error.find("The UBL text is not well-formed XML (line "), std::string::npos) << error;
    }
}

// The whole text is looked through for what a parser refuses, eight bytes at a time where they are
// plain: a damaged byte or a forbidden character is found wherever it stands among them, and a
// text the cleaning leaves as it is is one the look-through passes.
TEST_F(Ubl3SendableTest, TheLookThroughFindsWhatTheCleaningRemoves) {
    // The NUL needs the counted constructor, as a string made from a literal would end before it.
    // EF BF BE is U+FFFE, C0 80 an overlong NUL, and F4 90 80 80 lies just above the highest code
    // point, 10FFFF.
    const std::vector<std::string> faults = {"\xFF", "\xC3", "\xED\xA0\x80", "\x07", std::string(1, '\0'), "\xEF\xBF\xBE",
                                             "\xC0\x80", "\xF4\x90\x80\x80"};
    const std::vector<std::string> fine = {"", "a", "Li\xC3\xA8ge", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\t", "\n", "\r", "\x7F"};
    const std::string plain = "<cbc:Name>Article number 12 of the invoice</cbc:Name>\n";
    // Offsets 0 to 17 put the inserted bytes at each place within two steps of eight and just past
    // them, so a fault that straddles a step is tried as well.
    for (size_t at = 0; at <= 17; ++at) {
        for (const std::string& fault : faults) {
            const std::string text = plain.substr(0, at) + fault + plain.substr(at);
            SCOPED_TRACE("fault at " + std::to_string(at));
            EXPECT_FALSE(Ubl3::isXmlText(text));
            // Both functions must judge alike: what the look-through refuses the cleaning has to
            // change, and what it accepts must come back untouched. If they drifted apart, a text
            // could skip the cleaning and still be refused by a parser.
            EXPECT_NE(Ubl3::xmlCharacters(text), text);
        }
        for (const std::string& good : fine) {
            const std::string text = plain.substr(0, at) + good + plain.substr(at);
            EXPECT_TRUE(Ubl3::isXmlText(text)) << at;
            EXPECT_EQ(Ubl3::xmlCharacters(text), text);
        }
    }
    // A text cut inside a character at its very end.
    EXPECT_FALSE(Ubl3::isXmlText(plain + "\xE4\xB8"));
}

}  // namespace
}  // namespace neska
