/*
 * Stores a small set of master data, turns row specifications into stored documents, runs the UBL
 * writer on them and checks the XML against a list of rules. The usual path is sold() to
 * document(), then write(), then rootOf(), whose root node is handed to each rule of
 * businessRules() with a flag telling an invoice from a credit note. The rules compare figures
 * within the XML with one another, not with the stored document, so a test must check separately
 * that the right values went in.
 */
#pragma once

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <QByteArray>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/services/translation_service.h"
#include "base/tools/date_time.h"
#include "base/tools/numeric_tools.h"
#include "logic/invoice/ubl/ubl3.h"
#include "logic/services/settings_service.h"
#include "model/om_api/journal.h"
#include "model/om_client/vat.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_codes/currency_ldao.h"
#include "store/dao_client/lookup_codes/vat_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "support/folder_test.h"
#include "support/pdf_readback.h"

// The folder of the UBL writer's tests: a company, its VAT codes, journals and customers, stored
// documents made as the document rules make them, the writer's run, and the business rules that
// what it wrote must keep.
namespace neska::ubl3_test {

// A row of a test document: what the document editor or a DBF import would have stored.
struct RowSpec {
    std::string name;
    double qty = 1;
    double unitPrice = 0;
    // Stored as given: document() does not derive it from quantity and price. A specification
    // filled by hand must set it, while sold() works it out.
    double amount = 0;
    // Code and percentage are copied to the row separately and not checked against the VAT table,
    // so change both together.
    std::string vatCode = "21";
    double vatPc = 21;
    double discountPc = 0;
    std::string itemId;
    std::string comment;
    std::string docRowId2;
    // Where prices include VAT the row's amount is reckoned from this one; else from the amount.
    std::optional<double> amountVatIncluded;
};

inline RowSpec sold(const std::string& name, double qty, double unitPrice, const std::string& vatCode = "21", double vatPc = 21,
             double discountPc = 0) {
    RowSpec r;
    r.name = name;
    r.qty = qty;
    r.unitPrice = unitPrice;
    r.discountPc = discountPc;
    // Rounded once, after the discount: 3 at 9.99 less 10% is 26.973, stored as 26.97. The result
    // excludes VAT.
    r.amount = NumericTools::round2(qty * unitPrice * (1 - discountPc / 100));
    r.vatCode = vatCode;
    r.vatPc = vatPc;
    return r;
}

// The 13-digit GLN with its GS1 check digit.
inline std::string gln(const std::string& twelveDigits) {
    // Expects exactly twelve digits and does not check them. Weights alternate 1 and 3 from the
    // left: 541234500001 sums to 47, so the check digit is 3 and the result 5412345000013.
    int sum = 0;
    for (size_t i = 0; i < twelveDigits.size(); ++i) sum += (twelveDigits[i] - '0') * (i % 2 == 0 ? 1 : 3);
    // The outer modulo matters when the sum is a multiple of ten: 10 - 0 would otherwise append
    // two digits.
    return twelveDigits + std::to_string((10 - sum % 10) % 10);
}

// An element that is not there counts as 0.
inline double number(const pugi::xml_node& node) {
    if (!node) return 0.0;
    // Text that is no number becomes NaN. Comparisons with NaN are false, so near() fails and the
    // rule reports it, where a 0 might have passed unnoticed.
    return NumericTools::parseDouble(node.text().get()).value_or(std::nan(""));
}
// Takes the first match of the path; no match counts as 0 here too.
inline double number(const pugi::xml_node& parent, const char* path) {
    pugi::xpath_node n = parent.select_node(path);
    return n ? number(n.node()) : 0.0;
}
inline std::string textOf(const pugi::xml_node& parent, const char* path) {
    pugi::xpath_node n = parent.select_node(path);
    return n ? n.node().text().get() : "";
}
// The default slack is half a cent: it absorbs the error of adding doubles, yet still tells apart
// two amounts that differ by 0.01.
inline bool near(double a, double b, double slack = 0.005) { return std::fabs(a - b) <= slack; }

// The XML to show in a failure, without the embedded files.
inline std::string shown(const std::string& xml) {
    std::string out;
    size_t at = 0;
    for (;;) {
        const size_t open = xml.find("<cbc:EmbeddedDocumentBinaryObject", at);
        if (open == std::string::npos) break;
        const size_t content = xml.find('>', open);
        const size_t close = xml.find("</cbc:EmbeddedDocumentBinaryObject>", content);
        if (content == std::string::npos || close == std::string::npos) break;
        // Copies up to the end of the opening tag and puts dots for the content. The search
        // resumes at the closing tag, which goes out with the next piece; since that tag starts
        // with a slash it is not matched again, and the loop moves on. An element left unclosed
        // ends the loop and is shown in full.
        out += xml.substr(at, content + 1 - at) + "...";
        at = close;
    }
    return out + xml.substr(at);
}

class Ubl3Test : public test::FolderTest {
protected:
    void SetUp() override {
        test::startGuiApplication();
        test::FolderTest::SetUp();
        company("");
        // Several codes share the rate 0 and differ by category alone, so a writer that grouped by
        // percentage would mix them up. R55 brings in a rate with a decimal.
        for (const auto& [code, pc, category] : std::vector<std::tuple<std::string, double, std::string>>{
                 {"21", 21, "S"}, {"6", 6, "S"}, {"R55", 5.5, "S"}, {"EX", 0, "E"}, {"AE", 0, "AE"},
                 {"IC", 0, "K"}, {"EXP", 0, "G"}, {"OUT", 0, "O"}, {"NOCAT", 0, ""}}) {
            Vat v;
            v.code = code;
            v.names = {code};
            v.vatPcToPay = pc;
            v.peppolVatCategory = category;
            ASSERT_EQ(VatLDAO::save(v), "");
        }
        Currency yen;
        yen.code = "JPY";
        yen.rate = 160;
        // A currency without decimals, for amounts that must not be given cents.
        yen.decimalsAmount = 0;
        ASSERT_EQ(CurrencyLDAO::save(yen), "");
        // Has to follow the save, so that the map loaded includes the yen.
        ASSERT_EQ(CurrencyLDAO::loadMap(), "");
        journal("FAC", "CI", "");
        journal("NC", "CC", "");
        // SetUp stores no settings under the prefix B2; a test that uses this journal calls
        // company("B2") itself.
        journal("FB2", "CI", "B2");
        // The customers differ in how they can be identified: by VAT numbers of two countries, by
        // a plain GLN, or by a value with a prefix before a slash. The ampersand in the first name
        // has to be escaped in the XML.
        customer("BE1", "Client & Co", "BE", "BE0876543270");
        customer("NL1", "Klant BV", "NL", "NL123456789B01");
        customer("US1", "Export Inc", "US", "", gln("541234500001"));
        customer("GLN1", "Magasin Gln", "BE", "BE0202239951", "0208/0202239951");
    }

    static void company(const std::string& prefix, bool withIban = true) {
        // A booking company's settings live under prefixed keys: B2 gives B2_COMPANY_NAME.
        const std::string p = prefix.empty() ? "" : prefix + "_";
        // The VAT number and IBAN are stored with blanks, dots and dashes, so the writer receives
        // them unnormalised. Without an IBAN the key is still saved, which replaces the value of
        // an earlier call.
        for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
                 {"COMPANY_NAME", "A & B Atelier"}, {"COMPANY_ADDRESS", "Rue Haute 4"}, {"COMPANY_ZIP", "4000"},
                 {"COMPANY_CITY", "Liège"}, {"COMPANY_VAT", "BE 0403.170.701"}, {"COMPANY_EMAIL", "info@ab.test"},
                 {"COMPANY_TEL", "+32 4 123 45 67"}, {"COMPANY_IBAN", withIban ? "BE68 5390-0754.7034" : ""},
                 {"COMPANY_CURRID", "EUR"}})
            ASSERT_EQ(SettingsService::saveSettingIsolateSync(p + key, DynValue(value)), "") << key;
    }
    static void journal(const std::string& id, const std::string& type, const std::string& bookingCompany) {
        Journal j;
        j.journalId = id;
        j.type = type;
        j.warehouseCode = "W1";
        j.bookingCompany = bookingCompany;
        j.sysUId = "uid-jnl-" + id;
        // A fatal assertion is allowed in void functions only, which is why customer() and
        // document() use EXPECT. It leaves this helper, not the test that called it.
        ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
    }
    static ThirdParty customer(const std::string& id, const std::string& name, const std::string& country,
                               const std::string& vatNumber, const std::string& peppolGln = "") {
        ThirdParty t;
        t.thirdPartyId = id;
        t.thirdPartyCode = id;
        t.name = name;
        t.addrStreet = "Main street 1";
        t.addrZip = "1000";
        t.addrCity = "City";
        t.addrCountryCode = country;
        t.vatNumber = vatNumber;
        // The country is read off the number itself, BE0876543270 giving BE, and not taken from
        // the address. Without a number it keeps its default.
        if (!vatNumber.empty()) t.vatCountryCode = vatNumber.substr(0, 2);
        t.peppolGln = peppolGln;
        t.email = "buyer@" + id + ".test";
        t.sysUId = "uid-tp-" + id;
        EXPECT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
        return t;
    }

    // A stored document with its rows and the totals the document rules give it.
    static Doc document(const std::string& journalId, const std::string& type, const std::string& customerId,
                        const std::vector<RowSpec>& rows, const std::string& currency = "EUR",
                        const std::function<void(Doc&)>& adjust = nullptr) {
        // Shared by the tests of one process, so a document's number depends on what ran before,
        // the first being 101. Tests should read doc.number and doc.docId instead of spelling them
        // out.
        static int64_t count = 100;
        Doc doc;
        doc.number = ++count;
        doc.docId = "U" + std::to_string(count);
        doc.journalId = journalId;
        doc.journalType = type;
        doc.thirdPartyId = customerId;
        doc.currencyCode = currency;
        doc.date = DateTime::local(2025, 3, 4, 10, 0);
        doc.sysUId = "uid-doc-" + doc.docId;
        // Saved a first time before the rows, because they take doc.id.
        EXPECT_EQ(DocLDAO::justSaveSync(doc), "");
        int order = 0;
        for (const RowSpec& s : rows) {
            DocRow row;
            row.doc_id = doc.id;
            row.journalId = doc.journalId;
            row.number = doc.number;
            row.rowOrder = ++order;
            row.name = s.name;
            row.itemId = s.itemId;
            if (!s.comment.empty()) row.comment = s.comment;
            row.qty = s.qty;
            row.unitPrice = s.unitPrice;
            row.discountPc = s.discountPc;
            row.amount = s.amount;
            row.vatCode = s.vatCode;
            row.vatPc = s.vatPc;
            row.docRowId2 = s.docRowId2;
            // At 21%, 26.97 becomes 32.6337, stored as 32.63. An amount given in the specification
            // is stored untouched, even when it differs from this reckoning.
            row.amountVatIncluded =
                s.amountVatIncluded ? *s.amountVatIncluded : NumericTools::round2(s.amount * (1 + s.vatPc / 100));
            row.docRowId = doc.docId + "-r" + std::to_string(order);
            row.sysUId = "uid-" + row.docRowId;
            EXPECT_EQ(DocRowLDAO::justSaveSync(row), "");
        }
        // Receives just the document, so the rows must already be in the store.
        EXPECT_EQ(DocLDAO::computeTotals(doc), "");
        // Runs after the totals, so it can overwrite them; they are not computed again, and
        // whatever it changes is saved as it stands by the next line.
        if (adjust) adjust(doc);
        EXPECT_EQ(DocLDAO::justSaveSync(doc), "");
        return doc;
    }

    struct Written {
        std::string xml;
        std::string error;
        // Taken from the writer after its run, as the writer itself does not outlive write().
        std::vector<double> workingBases;
    };
    // Leaving files out passes nullopt, which the writer can tell from an empty list.
    static Written write(const Doc& doc, const std::optional<std::vector<Attachment>>& files = std::nullopt) {
        Ubl3 writer;
        writer.doc = doc;
        writer.attachments = files;
        auto [xml, error] = writer.getVersion30();
        return {xml, error, writer.workingBases};
    }
    static std::string refusal(const std::string& literal, const std::vector<DynValue>& args = {}) {
        // The inner message gets its own arguments first and then takes the place of {0} in the
        // outer one, so a test can compare the whole error text.
        return TS::lArgs("2810^Error generating UBL3:\n{0}", {DynValue(TS::lArgs(literal, args))});
    }
};

// The business rules of the standard and of the network that the writer is meant to keep, checked
// on what it wrote (the validator checks them too; these say which rule broke, and in which case).
using Rule = std::function<std::string(const pugi::xml_node& root, bool invoice)>;

// Pairs a name with a check that returns an empty string when the rule holds and a short hint when
// it does not. The checks capture the helpers below by value: they are called after this function
// has returned, when references to its locals would dangle.
inline std::vector<std::pair<std::string, Rule>> businessRules() {
    // The flag must fit the root element. With the wrong one no lines are found and their sum is
    // 0.
    auto lineName = [](bool invoice) { return invoice ? "cac:InvoiceLine" : "cac:CreditNoteLine"; };
    auto lines = [lineName](const pugi::xml_node& root, bool invoice) { return root.select_nodes(lineName(invoice)); };
    auto sumLines = [lines](const pugi::xml_node& root, bool invoice, const std::string& category,
                            std::optional<double> percent) {
        double sum = 0;
        for (const pugi::xpath_node& l : lines(root, invoice)) {
            pugi::xml_node tax = l.node().child("cac:Item").child("cac:ClassifiedTaxCategory");
            if (tax.child_value("cbc:ID") != category) continue;
            // Without a percent, lines of the category count at any rate. With one, a line that
            // has no Percent element is treated as rate 0.
            if (percent && !near(number(tax.child("cbc:Percent")), *percent)) continue;
            sum += number(l.node().child("cbc:LineExtensionAmount"));
        }
        return sum;
    };
    auto total = [](const pugi::xml_node& root, const char* name) {
        // A missing total gives 0, which BR-CO-16 relies on for the optional prepaid and rounding
        // amounts.
        return number(root.child("cac:LegalMonetaryTotal").child(name));
    };
    auto subtotals = [](const pugi::xml_node& root) { return root.select_nodes("cac:TaxTotal/cac:TaxSubtotal"); };
    std::vector<std::pair<std::string, Rule>> rules;
    rules.emplace_back("BR-CO-10", [=](const pugi::xml_node& root, bool invoice) -> std::string {
        double sum = 0;
        for (const pugi::xpath_node& l : lines(root, invoice)) sum += number(l.node().child("cbc:LineExtensionAmount"));
        return near(total(root, "cbc:LineExtensionAmount"), sum) ? "" : "line sum " + std::to_string(sum);
    });
    rules.emplace_back("BR-CO-11/12", [=](const pugi::xml_node& root, bool) -> std::string {
        // Demands that there be none at all, which is narrower than checking their sums. Only
        // direct children of the root are looked at, so an allowance inside a line's price is no
        // offence.
        const bool none = !root.child("cac:AllowanceCharge") &&
                          !root.child("cac:LegalMonetaryTotal").child("cbc:AllowanceTotalAmount") &&
                          !root.child("cac:LegalMonetaryTotal").child("cbc:ChargeTotalAmount");
        return none ? "" : "document allowances or charges";
    });
    rules.emplace_back("BR-CO-13", [=](const pugi::xml_node& root, bool) -> std::string {
        // A plain equality is enough because the previous rule excludes document allowances and
        // charges; if those were ever written, they would have to enter here.
        return near(total(root, "cbc:TaxExclusiveAmount"), total(root, "cbc:LineExtensionAmount")) ? "" : "tax-exclusive";
    });
    rules.emplace_back("BR-CO-14", [=](const pugi::xml_node& root, bool) -> std::string {
        double sum = 0;
        for (const pugi::xpath_node& s : subtotals(root)) sum += number(s.node().child("cbc:TaxAmount"));
        return near(number(root, "cac:TaxTotal/cbc:TaxAmount"), sum) ? "" : "VAT sum";
    });
    rules.emplace_back("BR-CO-15", [=](const pugi::xml_node& root, bool) -> std::string {
        return near(total(root, "cbc:TaxInclusiveAmount"),
                    total(root, "cbc:TaxExclusiveAmount") + number(root, "cac:TaxTotal/cbc:TaxAmount"))
                   ? ""
                   : "tax-inclusive";
    });
    rules.emplace_back("BR-CO-16", [=](const pugi::xml_node& root, bool) -> std::string {
        // The prepaid amount is subtracted and the rounding added: 121.00 with 21.00 prepaid and
        // no rounding leaves 100.00 to pay.
        return near(total(root, "cbc:PayableAmount"), total(root, "cbc:TaxInclusiveAmount") -
                                                          total(root, "cbc:PrepaidAmount") +
                                                          total(root, "cbc:PayableRoundingAmount"))
                   ? ""
                   : "payable";
    });
    rules.emplace_back("BR-CO-17", [=](const pugi::xml_node& root, bool) -> std::string {
        for (const pugi::xpath_node& s : subtotals(root)) {
            const double pc = number(s.node().child("cac:TaxCategory").child("cbc:Percent"));
            const double expected = NumericTools::round2(number(s.node().child("cbc:TaxableAmount")) * pc / 100);
            // The slack is a whole currency unit, leaving room for VAT added up from rounded rows.
            // A base of 26.97 at 21% expects 5.66, and 5.67 passes too.
            if (!near(number(s.node().child("cbc:TaxAmount")), expected, 1.0)) return "VAT of rate " + std::to_string(pc);
        }
        return "";
    });
    rules.emplace_back("BR-S-08", [=](const pugi::xml_node& root, bool invoice) -> std::string {
        std::vector<double> seen;
        for (const pugi::xpath_node& s : subtotals(root)) {
            pugi::xml_node category = s.node().child("cac:TaxCategory");
            if (std::string(category.child_value("cbc:ID")) != "S") continue;
            const double pc = number(category.child("cbc:Percent"));
            // Rates are doubles, so duplicates are sought with near() and not by equality. Two
            // breakdowns at one rate would each be compared with the sum of all its lines.
            for (double p : seen)
                if (near(p, pc)) return "two breakdowns at " + std::to_string(pc);
            seen.push_back(pc);
            if (!near(number(s.node().child("cbc:TaxableAmount")), sumLines(root, invoice, "S", pc), 1.0))
                return "S base at " + std::to_string(pc);
        }
        return "";
    });
    rules.emplace_back("E/AE/K/G/O", [=](const pugi::xml_node& root, bool invoice) -> std::string {
        for (const pugi::xpath_node& s : subtotals(root)) {
            pugi::xml_node category = s.node().child("cac:TaxCategory");
            const std::string id = category.child_value("cbc:ID");
            // Whatever is neither S nor Z goes through the checks below, an unknown category
            // included.
            if (id == "S" || id == "Z") continue;
            if (std::string(category.child_value("cbc:TaxExemptionReason")).empty()) return id + " without reason";
            // Category O may not have a Percent element, not even one of 0. The others need 0, and
            // a missing element passes because it reads as 0.
            if (id == "O" ? bool(category.child("cbc:Percent")) : !near(number(category.child("cbc:Percent")), 0))
                return id + " percent";
            // Sums the category's lines whatever their percent, with the half-cent slack instead
            // of the whole unit allowed for S.
            if (!near(number(s.node().child("cbc:TaxableAmount")), sumLines(root, invoice, id, std::nullopt)))
                return id + " base";
            if (id == "K" && (std::string(root.child("cac:Delivery").child_value("cbc:ActualDeliveryDate")).empty() ||
                              !root.select_node("cac:Delivery/cac:DeliveryLocation/cac:Address/cac:Country/cbc:IdentificationCode")))
                return "K without delivery";
            // Searches the entire document, so a tax scheme on either party breaks the rule.
            if (id == "O" && root.select_node("//cac:PartyTaxScheme")) return "O with a VAT id";
        }
        for (const pugi::xpath_node& l : lines(root, invoice)) {
            pugi::xml_node tax = l.node().child("cac:Item").child("cac:ClassifiedTaxCategory");
            if (std::string(tax.child_value("cbc:ID")) == "O" && tax.child("cbc:Percent")) return "O line percent";
        }
        const bool k = root.select_node("cac:TaxTotal/cac:TaxSubtotal/cac:TaxCategory[cbc:ID='K']");
        // The converse of the K check: a delivery block is accepted only when some breakdown has
        // category K.
        if (!k && root.child("cac:Delivery")) return "delivery without K";
        return "";
    });
    rules.emplace_back("PEPPOL-EN16931-R120/R121/R046", [=](const pugi::xml_node& root, bool invoice) -> std::string {
        for (const pugi::xpath_node& l : lines(root, invoice)) {
            pugi::xml_node line = l.node();
            const double qty = number(line.child(invoice ? "cbc:InvoicedQuantity" : "cbc:CreditedQuantity"));
            pugi::xml_node price = line.child("cac:Price");
            // An absent BaseQuantity means 1, while number() would give 0 and lead to a division
            // by zero. One that is present but not positive is rejected before the division.
            const double base = price.child("cbc:BaseQuantity") ? number(price.child("cbc:BaseQuantity")) : 1.0;
            if (base <= 0) return "base quantity";
            const double net = number(price.child("cbc:PriceAmount"));
            // A quantity of 3 at a price of 26.97 per 3 must give a line of 26.97, within two
            // cents.
            if (!near(number(line.child("cbc:LineExtensionAmount")), qty * net / base, 0.02))
                return std::string("line ") + line.child_value("cbc:ID");
            // Applies only when the price shows a discount: 29.97 less 3.00 must be 26.97,
            // practically without slack since nothing is rounded in between.
            if (pugi::xml_node a = price.child("cac:AllowanceCharge"))
                if (!near(net, number(a.child("cbc:BaseAmount")) - number(a.child("cbc:Amount")), 1e-9)) return "R046";
        }
        return "";
    });
    rules.emplace_back("amounts of 2 decimals at most", [](const pugi::xml_node& root, bool) -> std::string {
        // Goes by the currencyID attribute, so prices carrying it are held to two decimals as
        // well. In 12.345 three characters follow the dot and the text is returned; 12 and 12.3
        // pass, and a comma is refused anywhere.
        for (const pugi::xpath_node& n : root.select_nodes("//*[@currencyID]")) {
            const std::string text = n.node().text().get();
            const size_t dot = text.find('.');
            if (text.find(',') != std::string::npos || (dot != std::string::npos && text.size() - dot - 1 > 2))
                return text;
        }
        return "";
    });
    rules.emplace_back("no empty element", [](const pugi::xml_node& root, bool) -> std::string {
        // An element that has attributes but no content counts as empty too.
        for (const pugi::xpath_node& n : root.select_nodes("//*"))
            if (!n.node().first_child()) return n.node().name();
        return "";
    });
    return rules;
}

inline pugi::xml_node rootOf(pugi::xml_document& parsed, const std::string& xml) {
    // A parse error is reported without stopping the test. The node returned points into the
    // caller's document, which must therefore outlive it.
    EXPECT_TRUE(parsed.load_string(xml.c_str())) << shown(xml);
    return parsed.document_element();
}
inline std::string textAt(const pugi::xml_node& root, const char* path) {
    pugi::xpath_node n = root.select_node(path);
    // The marker tells a missing element from one with empty text, which textOf() does not.
    return n ? n.node().text().get() : "<none>";
}
inline size_t countAt(const pugi::xml_node& root, const char* path) { return root.select_nodes(path).size(); }
inline std::string fromBase64(const char* text) {
    const QByteArray bytes = QByteArray::fromBase64(QByteArray(text));
    // The length is passed explicitly, as decoded files may contain zero bytes that would cut the
    // string short.
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace neska::ubl3_test
