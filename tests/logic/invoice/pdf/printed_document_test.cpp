#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "logic/layout/invoice_templates/classic_code_description_qty_price_amount.h"
#include "logic/layout/invoice_templates/classic_description_amount.h"
#include "logic/layout/invoice_templates/classic_description_qty_price_amount.h"
#include "logic/layout/invoice_templates/invoice_templates.h"
#include "logic/layout/invoice_templates/invoice_with_address_background_image.h"
#include "logic/layout/invoice_templates/invoice_with_address_on_blue_background.h"
#include "logic/layout/invoice_templates/template_receipt.h"
#include "logic/layout/invoice_text.h"
#include "logic/services/settings_service.h"
#include "model/dictionary/language_table.h"
#include "model/om_api/journal.h"
#include "model/om_api/color.h"
#include "model/om_api/item.h"
#include "model/om_api/lookup_code.h"
#include "screens/ui_gen/layout_forms/default_layout_template.h"
#include "store/dao_client/color_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_codes/currency_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "support/doc_fixture.h"
#include "support/folder_test.h"
#include "support/pdf_readback.h"

namespace neska {
namespace {

namespace fs = std::filesystem;

// One row of a printed document.
struct Line {
    std::string name;
    double qty = 1;
    double price = 0;
    double vatPc = 21;
    double discount = 0;
    std::string unit;
    std::string comment;
};

std::string amountText(double value) { return NumericTools::formatFixed(value, 2); }

std::vector<std::unique_ptr<InvoiceTemplate>> builtInLayouts() {
    std::vector<std::unique_ptr<InvoiceTemplate>> all;
    all.push_back(std::make_unique<TemplateClassicDescriptionQtyPriceAmount>());
    all.push_back(std::make_unique<TemplateClassicCodeDescriptionQtyPriceAmount>());
    all.push_back(std::make_unique<TemplateClassicDescriptionAmount>());
    all.push_back(std::make_unique<TemplateInvoiceWithAddressOnBlueBackground>());
    all.push_back(std::make_unique<TemplateInvoiceWithAddressBackgroundImage>());
    all.push_back(std::make_unique<TemplateReceipt>());
    return all;
}

// A word as printed, less the currency sign that the receipt writes against its amounts.
std::string bare(const std::string& word) {
    for (const std::string sign : {"\xE2\x82\xAC", "$"})
        if (word.size() > sign.size() && word.ends_with(sign)) return word.substr(0, word.size() - sign.size());
    return word;
}

bool sameLine(const test::PdfWord& a, const test::PdfWord& b) {
    return a.page == b.page && std::fabs((a.y + a.y2) / 2 - (b.y + b.y2) / 2) < 2.0;
}

// The first two words whose boxes overlap ("" when none do); boxes that only touch are apart.
std::string overlapping(const std::vector<test::PdfWord>& words) {
    constexpr double kTouch = 0.3;
    for (size_t i = 0; i < words.size(); ++i)
        for (size_t j = i + 1; j < words.size(); ++j) {
            const test::PdfWord& a = words[i];
            const test::PdfWord& b = words[j];
            if (a.page != b.page) continue;
            if (a.x + kTouch < b.x2 && b.x + kTouch < a.x2 && a.y + kTouch < b.y2 && b.y + kTouch < a.y2)
                return "'" + a.text + "' and '" + b.text + "' on page " + std::to_string(a.page + 1);
        }
    return "";
}

// Whether a line starts with wanted[0] and holds the other words after it, in order.
bool hasLine(const std::vector<test::PdfWord>& words, const std::vector<std::string>& wanted) {
    for (const test::PdfWord& head : words) {
        if (bare(head.text) != wanted[0]) continue;
        size_t next = 1;
        double x = head.x2;
        std::vector<const test::PdfWord*> line;
        for (const test::PdfWord& w : words)
            if (sameLine(head, w) && w.x >= head.x2) line.push_back(&w);
        std::sort(line.begin(), line.end(), [](auto* a, auto* b) { return a->x < b->x; });
        for (const test::PdfWord* w : line) {
            if (next < wanted.size() && bare(w->text) == wanted[next] && w->x >= x) {
                ++next;
                x = w->x2;
            }
        }
        if (next == wanted.size()) return true;
    }
    return false;
}

class PrintedDocumentTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::startGuiApplication();
        test::FolderTest::SetUp();
        for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
                 {"COMPANY_NAME", "Atelier Neska"}, {"COMPANY_CITY", "Liège"}})
            ASSERT_EQ(SettingsService::saveSettingIsolateSync(key, DynValue(value)), "");
    }

    static void storeCustomer(const std::string& id, const std::string& name, const std::string& vatCountry = "",
                              const std::string& vatNumber = "", const std::string& street = "Rue Haute 12",
                              const std::string& zip = "4000", const std::string& city = "Liège",
                              const std::string& language = "") {
        ThirdParty t;
        t.thirdPartyId = id;
        t.thirdPartyCode = id;
        t.name = name;
        t.addrStreet = street;
        t.addrZip = zip;
        t.addrCity = city;
        t.vatCountryCode = vatCountry;
        t.vatNumber = vatNumber;
        t.languageCode = language;
        t.sysUId = "uid-print-tp-" + id;
        ASSERT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
    }

    static void storeCode(const std::string& table, const std::string& code, const std::string& name,
                          double number = 0) {
        LookupCode c = LookupCodeLDAO::create();
        c.code = code;
        c.valueAlphas[0] = code;
        c.valueAlphas[1] = name;
        c.valueNumerics[0] = number;
        ASSERT_EQ(LookupCodeLDAO(table).save(c), "");
    }

    // A stored document of the journal with those rows, its totals computed as a save does.
    static Doc storeDocument(const std::string& journalId, const std::string& customer, const std::vector<Line>& lines,
                             bool vatIncluded = false, const std::function<void(DocRow&)>& more = {}) {
        Journal journal;
        journal.journalId = journalId;
        journal.type = journalId == "NC" ? "CC" : "CI";
        journal.names = {journalId == "NC" ? "Credit note" : "Invoice"};
        journal.isVatIncluded = vatIncluded;
        journal.sysUId = "uid-print-jnl-" + journalId;
        if (!JournalLDAO::getByJournalIdSync(journalId).value()) EXPECT_EQ(JournalLDAO::justSaveSync(journal), "");
        Doc doc = test::storeDoc(journalId, journal.type, customer, "", "P");
        int order = 0;
        std::vector<DocRow> rows;
        for (const Line& l : lines) {
            DocRow row;
            row.doc_id = doc.id;
            row.journalId = doc.journalId;
            row.number = doc.number;
            row.rowOrder = ++order;
            row.name = l.name;
            if (!l.comment.empty()) row.comment = l.comment;
            row.qty = l.qty;
            row.unit = l.unit;
            row.unitPrice = l.price;
            row.discountPc = l.discount;
            const double gross = l.qty * l.price * (1 - l.discount / 100);
            row.vatCode = NumericTools::removeZeroDecimals(l.vatPc, 2);
            row.vatPc = l.vatPc;
            if (vatIncluded) {
                row.amountVatIncluded = NumericTools::round2(gross);
                row.amount = NumericTools::round2(gross / (1 + l.vatPc / 100));
            } else {
                row.amount = NumericTools::round2(gross);
                row.amountVatIncluded = NumericTools::round2(gross * (1 + l.vatPc / 100));
            }
            row.docRowId = "print-row-" + std::to_string(doc.id) + "-" + std::to_string(order);
            row.sysUId = "uid-" + row.docRowId;
            if (more) more(row);
            rows.push_back(row);
        }
        EXPECT_EQ(DocRowLDAO::justSaveAllSync(rows), "");
        EXPECT_EQ(DocLDAO::computeTotals(doc), "");
        EXPECT_EQ(DocLDAO::justSaveSync(doc), "");
        return doc;
    }

    // The document printed with the layout into a file of its own; "" or why not.
    static std::string print(const Doc& doc, const InvoiceTemplate& layout, std::string& pdf) {
        return print(doc, layout.name, std::string(layout.templateText()), pdf);
    }
    static std::string print(const Doc& doc, const std::string& name, const std::string& layout, std::string& pdf) {
        Result<std::string> filled = InvoiceTemplates::fillTemplate(doc, layout);
        if (!filled.ok()) return "fill: " + filled.error();
        pdf = (fs::path(FileTools::getDocumentsDir()) / (name + "-" + std::to_string(doc.id) + ".pdf")).string();
        return InvoiceTemplates::createPdfFromTemplate(filled.value(), pdf);
    }

    static std::string text(const std::string& pdf) { return test::commandOutput("pdftotext -layout '" + pdf + "' -"); }
};

// What a printed document takes from the folder beyond its own record: the unit's decimals and
// name, the currency sign, the payment mode's and the agent's names, the colour's name and the
// total quantity.
TEST_F(PrintedDocumentTest, ComputedValuesComeFromTheFolder) {
    storeCustomer("C1", "Name C1");
    storeCode("UNIT", "KG", "kg", 1);
    storeCode("PAYMODE", "BC", "Bancontact card", 1);
    storeCode("AGENT", "ANNA", "Anna Peeters");
    Color red;
    red.colorGridId = "CG";
    red.colorId = "R";
    red.names = {"Crimson red"};
    red.sysUId = "uid-print-red";
    ASSERT_EQ(ColorLDAO::justSaveSync(red), "");
    Item shirt;
    shirt.itemId = "SHIRT";
    shirt.colorGridId = "CG";
    shirt.sysUId = "uid-print-shirt";
    ASSERT_EQ(ItemLDAO::justSaveSync(shirt), "");

    Doc doc = storeDocument("FAC", "C1", {{.name = "Flour", .qty = 1.5, .price = 2, .unit = "KG"},
                                          {.name = "Shirt", .qty = 2, .price = 10}},
                            false, [](DocRow& row) {
                                if (row.name != "Shirt") return;
                                row.itemId = "SHIRT";
                                row.colorId = "R";
                                row.size = "XL";
                            });
    doc.agentCode = "ANNA";
    ASSERT_EQ(DocLDAO::justSaveSync(doc), "");
    test::storePayment(doc, "BC", 27.83);

    // The program's own way: the folder's default layout.
    ASSERT_EQ(DocLDAO::createPdf(doc), "");
    const std::string invoice = text(DocLDAO::getFileNamePdf(doc).value());
    EXPECT_NE(invoice.find("1.5 kg"), std::string::npos) << invoice;
    EXPECT_NE(invoice.find("Amount \xE2\x82\xAC"), std::string::npos) << invoice;

    std::string pdf;
    ASSERT_EQ(print(doc, TemplateReceipt(), pdf), "");
    const std::string receipt = text(pdf);
    for (const char* shown : {"1.5 kg", "Bancontact card 27.83", "Anna Peeters", "Shirt XL R", "2.00\xE2\x82\xAC"})
        EXPECT_NE(receipt.find(shown), std::string::npos) << shown << "\n" << receipt;

    // No built-in layout prints these two: a layout of the user's own does.
    const std::string own = R"([{"type": "text", "text": "Total {{D.totalQty}} {{R.colorName}} end", "width": 510,
        "height": 20, "textStyle": {"size": 10, "color": "#000000"}},
        {"type": "datagrid", "columnWidths": [510], "autoHeights": true, "rows": [
          {"header": true, "columns": [{"type": "text", "text": "Colours"}]},
          {"data": "R", "columns": [{"type": "text", "text": "{{R.name}}: {{R.colorName}}"}]}]}])";
    Result<std::string> filled = InvoiceTemplates::fillTemplate(doc, own);
    ASSERT_TRUE(filled.ok()) << filled.error();
    ASSERT_EQ(InvoiceTemplates::createPdfFromTemplate(filled.value(), pdf), "");
    const std::string mine = text(pdf);
    EXPECT_NE(mine.find("Total 3.50"), std::string::npos) << mine;
    EXPECT_NE(mine.find("Shirt: Crimson red"), std::string::npos) << mine;
}

// An agent whose name is blank in the agents' table is named by its code on the receipt, never
// left out of its closing text.
TEST_F(PrintedDocumentTest, TheReceiptNamesAnAgentWithoutANameByItsCode) {
    storeCustomer("C1", "Name C1");
    storeCode("AGENT", "BOB", "");
    storeCode("AGENT", "CAT", "   ");
    for (const char* agent : {"BOB", "CAT"}) {
        SCOPED_TRACE(agent);
        Doc doc = storeDocument("FAC", "C1", {{.name = "Flour", .qty = 1, .price = 2}});
        doc.agentCode = agent;
        ASSERT_EQ(DocLDAO::justSaveSync(doc), "");
        test::storePayment(doc, "CASH", 2.42);
        std::string pdf;
        ASSERT_EQ(print(doc, TemplateReceipt(), pdf), "");
        const std::string receipt = text(pdf);
        EXPECT_NE(receipt.find(std::string("You was served by ") + agent), std::string::npos) << receipt;
    }
}

// Each built-in layout prints every VAT rate of the document on its own line: the rate, its
// base, its VAT and its total including VAT, whatever the number of rates.
TEST_F(PrintedDocumentTest, EveryLayoutShowsEveryRateWithItsBaseVatAndTotal) {
    storeCustomer("C1", "Name C1");
    struct Rate {
        double pc;
        double base;
    };
    const std::vector<Rate> all = {{21, 300}, {12, 200}, {6, 100}, {0, 10}};
    for (size_t count = 1; count <= all.size(); ++count) {
        std::vector<Line> lines;
        for (size_t i = 0; i < count; ++i)
            lines.push_back({.name = "Goods at " + amountText(all[i].pc), .qty = 1, .price = all[i].base, .vatPc = all[i].pc});
        const Doc doc = storeDocument("FAC", "C1", lines);
        for (const auto& layout : builtInLayouts()) {
            SCOPED_TRACE(layout->name + " with " + std::to_string(count) + " rates");
            std::string pdf;
            ASSERT_EQ(print(doc, *layout, pdf), "");
            const std::vector<test::PdfWord> words = test::pdfWords(pdf, 0);
            for (size_t i = 0; i < count; ++i) {
                const double vat = NumericTools::round2(all[i].base * all[i].pc / 100);
                const std::vector<std::string> wanted = {amountText(all[i].pc), amountText(all[i].base), amountText(vat),
                                                         amountText(all[i].base + vat)};
                EXPECT_TRUE(hasLine(words, wanted)) << "rate " << wanted[0] << ": " << wanted[1] << " " << wanted[2] << " " << wanted[3]
                                   << "\n" << text(pdf);
            }
        }
    }
}

// Every built-in layout, in a company that counts in dollars and in one that counts in euros:
// each quantity with every decimal it holds (2.5 of a whole unit, 1.125 of a unit of three
// decimals, 1.25 of a unit of one), the company's currency sign and no other, one line per VAT
// rate and the document's own totals.
TEST_F(PrintedDocumentTest, EveryLayoutPrintsHeldQuantitiesAndTheCompanysCurrency) {
    storeCustomer("C1", "Name C1");
    storeCode("UNIT", "PCS", "pcs", 0);
    storeCode("UNIT", "KG", "kg", 3);
    storeCode("UNIT", "L", "l", 1);
    const std::string euro = "\xE2\x82\xAC";
    struct Currency {
        std::string code;
        std::string sign;
        std::vector<std::string> others;
    };
    const std::vector<Currency> currencies = {{"USD", "$", {euro, "EUR"}}, {"EUR", euro, {"$", "USD"}}};
    const std::vector<std::string> quantities = {"2.5 pcs", "1.125 kg", "1.25 l"};
    // rate, base, VAT, total with VAT
    const std::vector<std::vector<std::string>> vatLines = {
        {"21.00", "10.00", "2.10", "12.10"}, {"6.00", "9.00", "0.54", "9.54"}, {"0.00", "2.50", "0.00", "2.50"}};
    for (const Currency& currency : currencies) {
        SCOPED_TRACE(currency.code);
        ASSERT_EQ(SettingsService::saveSettingIsolateSync("COMPANY_CURRID", DynValue(currency.code)), "");
        CurrencyLDAO::clearCache();
        const Doc doc = storeDocument("FAC", "C1",
                                      {{.name = "Bolts", .qty = 2.5, .price = 4, .vatPc = 21, .unit = "PCS"},
                                       {.name = "Flour", .qty = 1.125, .price = 8, .vatPc = 6, .unit = "KG"},
                                       {.name = "Milk", .qty = 1.25, .price = 2, .vatPc = 0, .unit = "L"}});
        double base = 0, vat = 0;
        for (const double b : doc.totalBaseAmounts) base += b;
        for (const double v : doc.totalVatAmounts) vat += v;
        ASSERT_DOUBLE_EQ(NumericTools::round2(base), 21.5);
        ASSERT_DOUBLE_EQ(doc.amountToPay, 24.14);
        for (const auto& layout : builtInLayouts()) {
            SCOPED_TRACE(layout->name);
            std::string pdf;
            ASSERT_EQ(print(doc, *layout, pdf), "");
            const std::string all = text(pdf);
            const std::vector<test::PdfWord> words = test::pdfWords(pdf, 0);
            // The description-and-amount layout has no quantity column.
            if (layout->name != "classic_description_amount")
                for (const std::string& qty : quantities) EXPECT_NE(all.find(qty), std::string::npos) << qty << "\n" << all;
            EXPECT_NE(all.find(currency.sign), std::string::npos) << all;
            for (const std::string& other : currency.others) EXPECT_EQ(all.find(other), std::string::npos) << other << "\n" << all;
            for (const std::vector<std::string>& line : vatLines) EXPECT_TRUE(hasLine(words, line)) << line[0] << "\n" << all;
            EXPECT_NE(all.find(amountText(doc.amountToPay)), std::string::npos) << all;
            if (layout->name != "receipt")  // the receipt shows the amount to pay alone
                for (const double total : {base, vat})
                    EXPECT_NE(all.find(amountText(total)), std::string::npos) << amountText(total) << "\n" << all;
            EXPECT_EQ(overlapping(words), "");
        }
    }
}

// Long texts stay in their cells: a customer name of two lines beside the labels, amounts of
// ten characters and a million to pay overlap no other text in any built-in layout.
TEST_F(PrintedDocumentTest, NoTextIsDrawnOverAnother) {
    storeCustomer("C1", "Etablissements Vandenbroucke-Lefebvre et Associes Import Export", "BE", "0876543210",
                  "Chaussee de Louvain 1234, batiment B, troisieme etage");
    const Doc doc = storeDocument("FAC", "C1", {{.name = "Machine", .qty = 1, .price = 1234567.89},
                                                {.name = "Service contract for the whole installation and its parts",
                                                 .qty = 12.5,
                                                 .price = 9876.54,
                                                 .vatPc = 6}});
    ASSERT_GE(doc.amountToPay, 1000000.0);
    for (const auto& layout : builtInLayouts()) {
        SCOPED_TRACE(layout->name);
        std::string pdf;
        ASSERT_EQ(print(doc, *layout, pdf), "");
        const std::vector<test::PdfWord> words = test::pdfWords(pdf, 0);
        ASSERT_FALSE(words.empty());
        EXPECT_EQ(overlapping(words), "") << text(pdf);
        const std::string all = text(pdf);
        EXPECT_NE(all.find(amountText(doc.amountToPay)), std::string::npos) << all;
    }
}

// Every built-in layout, and the designer's starter layout, prints the whole of a 60-character
// customer name (in small letters and in capitals, which are wider), in the address and beside its
// label, and every line of a three-line address, where it prints them; the whole of a 60-character
// company name with the details under it; the five payments of a ticket paid five ways; and the
// totals. No box cuts a line off, and nothing is drawn over another.
TEST_F(PrintedDocumentTest, EveryLayoutPrintsWholeNamesAndAddresses) {
    const std::string company = "Atelier de Menuiserie Vandersmissen et Fils Construction SRL";
    const std::string iban = "BE71096123456769";
    ASSERT_EQ(company.size(), 60u);
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"COMPANY_NAME", company},
             {"COMPANY_ADDRESS", "Rue de la Station 118"},
             {"COMPANY_ZIP", "4020"},
             {"COMPANY_VAT", "BE0123456749"},
             {"COMPANY_IBAN", iban},
             {"COMPANY_WEB", "www.menuiserie-vandersmissen.be"}})
        ASSERT_EQ(SettingsService::saveSettingIsolateSync(key, DynValue(value)), "");
    const struct {
        std::string code;
        std::string name;
        double amount;
    } payments[] = {{"CASH", "Cash", 100},
                    {"BC", "Bancontact card", 150},
                    {"CC", "Credit card", 80},
                    {"MEAL", "Meal voucher", 50.4},
                    {"GIFT", "Gift voucher", 25}};
    // The agent who served, named at length: the receipt's closing text takes the lines it needs.
    const std::string agent = "Marie-Christine Vandenbroucke-Lefebvre";
    storeCode("AGENT", "AG1", agent, 0);
    // The journal is named in the three languages, each name in the place its setting gives it.
    const std::vector<std::string> languages = {"E", "F", "N"};
    const std::vector<std::string> titles = {"Invoice", "Facture", "Factuur"};
    for (size_t i = 0; i < languages.size(); ++i)
        ASSERT_EQ(SettingsService::saveSettingIsolateSync("JNL_LANG" + std::to_string(i + 1), DynValue(languages[i])), "");
    std::string paid;
    for (const auto& p : payments) {
        storeCode("PAYMODE", p.code, p.name, 1);
        paid += (paid.empty() ? "" : ", ") + p.name + " " + amountText(p.amount);
    }
    const struct {
        std::string layout;
        size_t customerNames;  // how many times the layout prints the customer's name
        bool address;          // the customer's address
        bool baseAndVat;       // the totals of base and VAT
        bool iban;             // the company's bank account, the last of its details under its name
        bool payments;         // the payments, and the closing text with the agent's name
    } cases[] = {{"ticket", 2, true, true, true, false},
                 {"classic_code_description_qty_price_amount", 2, true, true, true, false},
                 {"classic_description_amount", 2, true, true, true, false},
                 {"invoice_with_address_on_blue_background", 2, true, true, false, false},
                 {"invoice_with_address_background_image", 2, true, true, false, false},
                 {"receipt", 0, false, false, false, true},
                 {"starter", 1, true, false, true, false}};
    const std::vector<std::unique_ptr<InvoiceTemplate>> layouts = builtInLayouts();
    ASSERT_EQ(layouts.size() + 1, std::size(cases));
    auto textOf = [&](const std::string& name) -> std::string {
        if (name == "starter") return std::string(DefaultLayoutTemplate::text());
        auto layout = std::find_if(layouts.begin(), layouts.end(), [&](const auto& l) { return l->name == name; });
        return layout == layouts.end() ? std::string() : std::string((*layout)->templateText());
    };
    auto wordsOf = [](const std::string& text) {
        std::istringstream split(text);
        std::vector<std::string> out;
        for (std::string w; split >> w;) out.push_back(w);
        return out;
    };
    // A word as the test compares it: without the stop, colon or exclamation mark after it.
    auto plain = [](std::string w) {
        while (!w.empty() && (w.back() == '.' || w.back() == ':' || w.back() == '!')) w.pop_back();
        return w;
    };
    // Every invoice word that the layout prints, in the customer's language, from the translation.
    auto labelsOf = [&](const std::string& layout, size_t language) {
        std::vector<std::string> out;
        static const std::regex word(R"(\{\{L\.(\w+)\}\})");
        for (std::sregex_iterator it(layout.begin(), layout.end(), word), stop; it != stop; ++it) {
            const std::string key = (*it)[1].str();
            const std::string shown =
                key == "journalName" ? titles[language] : LanguageTable::word(languages[language], key);
            EXPECT_FALSE(shown.empty()) << key;
            out.push_back(shown);
        }
        return out;
    };
    // The receipt's closing text is translated: it is not the English one in French or Dutch.
    ASSERT_NE(TS::lIn("F", "1150^Thank you for your visit"), "Thank you for your visit");
    ASSERT_NE(TS::lIn("N", "1149^You was served by"), "You was served by");
    int n = 0;
    for (size_t language = 0; language < languages.size(); ++language) {
        for (const std::string customer : {"Etablissements Wauters Vandenbroucke et Lefebvre Import SPRL",
                                           "ETABLISSEMENTS WAUTERS VANDENBROUCKE ET LEFEBVRE IMPORT SPRL"}) {
            const std::string& lang = languages[language];
            SCOPED_TRACE(lang + " " + customer);
            ASSERT_EQ(customer.size(), 60u);
            const std::string id = "A" + std::to_string(++n);
            storeCustomer(id, customer, "BE", "0876543210", "Avenue Louise 54", "1050", "Ixelles", lang);
            Doc doc = storeDocument(
                "FAC", id, {{.name = "Desk", .qty = 2, .price = 150}, {.name = "Lamp", .price = 40, .vatPc = 6}});
            if (language == 0) {
                Journal journal = JournalLDAO::getByJournalIdSync("FAC").value().value();
                journal.names = titles;
                ASSERT_EQ(JournalLDAO::justSaveSync(journal), "");
            }
            const std::string closing = TS::lIn(lang, "1149^You was served by") + " " + agent + " " +
                                        TS::lIn(lang, "1150^Thank you for your visit") + "!";
            ASSERT_DOUBLE_EQ(doc.amountToPay, 405.4);
            doc.agentCode = "AG1";
            ASSERT_EQ(DocLDAO::justSaveSync(doc), "");
            for (const auto& p : payments) test::storePayment(doc, p.code, p.amount);
            for (const auto& c : cases) {
                SCOPED_TRACE(c.layout);
                const std::string layout = textOf(c.layout);
                ASSERT_FALSE(layout.empty());
                std::string pdf;
                ASSERT_EQ(print(doc, c.layout, layout, pdf), "");
                const std::vector<test::PdfWord> words = test::pdfWords(pdf, 0);
                const std::string all = text(pdf);
                // Each word of the names and payments as many times as the layout prints them: a line
                // cut off its box is missing.
                std::map<std::string, size_t> wanted;
                for (const auto& [shown, times] : {std::pair{customer, c.customerNames}, std::pair{company, size_t{1}},
                                                   std::pair{paid, c.payments ? size_t{1} : size_t{0}},
                                                   std::pair{closing, c.payments ? size_t{1} : size_t{0}}})
                    for (const std::string& w : wordsOf(shown)) wanted[w] += times;
                std::string missing;
                for (const auto& [w, times] : wanted) {
                    const auto shown =
                        std::count_if(words.begin(), words.end(), [&](const test::PdfWord& p) { return p.text == w; });
                    if (static_cast<size_t>(shown) < times) missing += " " + w + " (" + std::to_string(shown) + ")";
                }
                EXPECT_EQ(missing, "") << all;
                // Each heading and label word stands apart: one run into its neighbour is missing.
                std::map<std::string, size_t> labelWords;
                for (const std::string& label : labelsOf(layout, language))
                    for (const std::string& w : wordsOf(label)) ++labelWords[plain(w)];
                std::string runTogether;
                for (const auto& [w, times] : labelWords) {
                    const auto shown = std::count_if(words.begin(), words.end(),
                                                     [&](const test::PdfWord& p) { return plain(p.text) == w; });
                    if (static_cast<size_t>(shown) < times) runTogether += " " + w + " (" + std::to_string(shown) + ")";
                }
                EXPECT_EQ(runTogether, "") << all;
                if (c.address) {
                    EXPECT_TRUE(hasLine(words, {"Avenue", "Louise", "54"})) << all;
                    EXPECT_TRUE(hasLine(words, {"1050", "Ixelles"})) << all;
                }
                if (c.iban) EXPECT_NE(all.find(iban), std::string::npos) << all;
                std::vector<std::string> totals = {amountText(doc.amountToPay)};
                if (c.baseAndVat) totals.insert(totals.end(), {"340.00", "65.40"});
                for (const std::string& total : totals)
                    EXPECT_NE(all.find(total), std::string::npos) << total << "\n" << all;
                EXPECT_EQ(overlapping(words), "");
            }
        }
    }
}

// A VAT number stored with its country prefix shows the prefix once, like one stored without.
TEST_F(PrintedDocumentTest, TheVatCountryIsPrintedOnce) {
    const struct {
        const char* id;
        const char* stored;
        const char* printed;
    } cases[] = {{"V1", "BE0876543210", "BE 0876543210"},
                 {"V2", "be 0876.543.210", "BE 0876.543.210"},
                 {"V3", "0876543210", "BE 0876543210"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        storeCustomer(c.id, std::string("Name ") + c.id, "BE", c.stored);
        const Doc doc = storeDocument("FAC", c.id, {{.name = "Bolt", .price = 5}});
        ASSERT_EQ(DocLDAO::createPdf(doc), "");
        const std::string all = text(DocLDAO::getFileNamePdf(doc).value());
        const size_t label = all.find("VAT Nr.");
        ASSERT_NE(label, std::string::npos) << all;
        const std::string line = all.substr(label, all.find('\n', label) - label);
        EXPECT_NE(line.find(c.printed), std::string::npos) << line;
        EXPECT_EQ(line.find("BE BE"), std::string::npos) << line;
    }
}

// Chinese and Japanese come from the fallback font, embedded like DejaVu, and read back.
TEST_F(PrintedDocumentTest, GlyphsDejaVuLacksComeFromTheFallbackFont) {
    storeCustomer("C1", "北京贸易有限公司");
    const Doc doc = storeDocument("FAC", "C1", {{.name = "東京カメラ", .price = 5}});
    ASSERT_EQ(DocLDAO::createPdf(doc), "");
    const std::string pdf = DocLDAO::getFileNamePdf(doc).value();
    const std::string all = text(pdf);
    EXPECT_NE(all.find("北京贸易有限公司"), std::string::npos) << all;
    EXPECT_NE(all.find("東京カメラ"), std::string::npos) << all;
    const std::string fonts = test::commandOutput("pdffonts '" + pdf + "'");
    const size_t droid = fonts.find("DroidSansFallback");
    ASSERT_NE(droid, std::string::npos) << fonts;
    const std::string line = fonts.substr(droid, fonts.find('\n', droid) - droid);
    EXPECT_NE(line.find(" yes "), std::string::npos) << line;
}

// Documents that must print: each through every built-in layout, its texts read back and no
// text over another.
TEST_F(PrintedDocumentTest, HardDocumentsPrintInEveryLayout) {
    const std::string controls = std::string("Tab\tBell\x07" "Esc\x1B" "Del\x7F" "Nul") + '\0' + "End";
    const std::string broken = "Bolt\xFF\xFE" "Nut\xC3" "Washer\xE2\x82";
    struct Case {
        std::string name;
        std::string customer;
        std::string street;
        std::vector<Line> lines;
        bool vatIncluded = false;
        std::string journal = "FAC";
        std::vector<std::string> expected;
        int minPages = 1;
    };
    std::vector<Case> cases;
    cases.push_back({"four rates and a line discount", "Four Rates", "Rue 1",
                     {{.name = "Full", .price = 100, .vatPc = 21},
                      {.name = "Discounted", .qty = 2, .price = 50, .vatPc = 12, .discount = 10},
                      {.name = "Food", .price = 10, .vatPc = 6},
                      {.name = "Export", .price = 5, .vatPc = 0}},
                     false, "FAC", {"Discounted", "90.00", "121.00", "100.80", "10.60", "5.00", "237.40"}});
    cases.push_back({"credit note", "Credit Customer", "Rue 2", {{.name = "Returned", .qty = 2, .price = 15}}, false, "NC",
                     {"Returned", "30.00", "36.30"}});
    cases.push_back({"quotes, accents, Greek, Chinese and emoji", "Café & Co <Ελλάδα> \"Q\" 'x' 北京 😀",
                     "Straße <5> & 'more'", {{.name = "Crème brûlée & \"ouzo\" <Ελλάδα> 'x' 北京 😀", .price = 7}}, false,
                     "FAC", {"Crème", "brûlée", "&", "\"ouzo\"", "<Ελλάδα>", "'x'", "北京"}});
    cases.push_back({"control characters and invalid bytes in every text", "Name " + controls, "Street " + broken,
                     {{.name = broken + controls, .price = 3, .comment = controls}}, false, "FAC",
                     {"Bolt\xEF\xBF\xBD\xEF\xBF\xBDNut", "Washer", "End"}});
    std::vector<Line> many;
    for (int i = 1; i <= 1000; ++i) many.push_back({.name = "Row" + std::to_string(i), .price = 1});
    cases.push_back({"1,000 rows", "Many Rows", "Rue 3", many, false, "FAC", {"Row1", "Row1000", "1210.00"}, 10});
    cases.push_back({"a zero line and a negative line", "Zero Negative", "Rue 4",
                     {{.name = "Free", .qty = 0, .price = 9}, {.name = "Refund", .qty = -2, .price = 10},
                      {.name = "Sold", .qty = 3, .price = 10}},
                     false, "FAC", {"Free", "Refund", "Sold", "10.00", "12.10"}});
    cases.push_back({"prices with 4 and 5 decimals", "Fine Prices", "Rue 5",
                     {{.name = "Screw", .qty = 10, .price = 1.2345}, {.name = "Pin", .qty = 100, .price = 0.12345}},
                     false, "FAC", {"Screw", "Pin", amountText(NumericTools::round2(10 * 1.2345) +
                                                                NumericTools::round2(100 * 0.12345))}});
    cases.push_back({"a VAT-included journal", "Shop Customer", "Rue 6",
                     {{.name = "Tea", .qty = 3, .price = 2.5, .vatPc = 6}, {.name = "Mug", .price = 12.1}}, true, "TIC",
                     {"Tea", "Mug", "19.60"}});

    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "H" + std::to_string(++n);
        storeCustomer(id, c.customer, "BE", "0876543210", c.street);
        const Doc doc = storeDocument(c.journal, id, c.lines, c.vatIncluded);
        for (const auto& layout : builtInLayouts()) {
            SCOPED_TRACE(layout->name);
            std::string pdf;
            ASSERT_EQ(print(doc, *layout, pdf), "");
            const std::string all = text(pdf);
            for (const std::string& shown : c.expected)
                EXPECT_NE(all.find(shown), std::string::npos) << shown << "\n" << all.substr(0, 3000);
            const std::vector<test::PdfWord> words = test::pdfWords(pdf, 0);
            EXPECT_GE(words.empty() ? 0 : words.back().page + 1, c.minPages);
            EXPECT_EQ(overlapping(words), "");
        }
    }
}

}  // namespace
}  // namespace neska

namespace neska {
namespace {

// A printed text reaches the filled layout as a JSON string: every control character escaped,
// every byte that starts no UTF-8 character replaced, so that the layout still decodes.
// A long invoice over many pages, printed with the default layout: its text and its count of pages
// are those kept beside this test (what the layout printed for it when they were taken), so that
// a faster filling or drawing prints the same document.
TEST_F(PrintedDocumentTest, AThousandRowInvoicePrintsTheKeptTextOnTheKeptPages) {
    storeCustomer("C1000", "Garage Dupont", "BE", "0876543270");
    std::vector<Line> lines;
    for (int i = 1; i <= 1000; ++i) {
        lines.push_back({.name = "Article number " + std::to_string(i) + " of the sale",
                         .qty = static_cast<double>(1 + i % 3),
                         .price = 10.25 + i % 7,
                         .vatPc = i % 4 == 0 ? 6.0 : 21.0,
                         .discount = i % 5 == 0 ? 10.0 : 0.0,
                         .comment = i % 50 == 0 ? "A comment on\ntwo lines" : ""});
    }
    Doc doc = storeDocument("FAC", "C1000", lines);
    // The number the kept text shows, whatever the order the tests ran in.
    doc.number = 1000;
    ASSERT_EQ(DocLDAO::justSaveSync(doc), "");
    std::string pdf;
    ASSERT_EQ(print(doc, TemplateClassicDescriptionQtyPriceAmount(), pdf), "");

    EXPECT_EQ(test::commandOutput("pdfinfo '" + pdf + "' | awk '/^Pages:/ {print $2}'"), "26\n");
    const fs::path keptPath = fs::path(__FILE__).parent_path() / "data" / "thousand_rows.txt";
    const std::string printed = text(pdf);
    // Where the layout is changed on purpose, NESKA_KEEP_PRINTED=1 takes the text anew.
    if (std::getenv("NESKA_KEEP_PRINTED")) ASSERT_EQ(FileTools::stringToFile(printed, keptPath.string()), "");
    auto [kept, error] = FileTools::fileToString(keptPath.string());
    ASSERT_EQ(error, "");
    if (printed == kept) return;
    // The first line that differs, rather than a hundred kilobytes.
    std::istringstream a(printed), b(kept);
    std::string lineA, lineB;
    for (int n = 1;; ++n) {
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreB = static_cast<bool>(std::getline(b, lineB));
        if (!moreA && !moreB) break;
        if (lineA != lineB || moreA != moreB) {
            ADD_FAILURE() << "line " << n << " printed:\n" << lineA << "\nkept:\n" << lineB;
            break;
        }
    }
}

TEST(PrintedTextEscaping, ControlsAreEscapedAndBrokenBytesReplaced) {
    const std::string replacement = "\xEF\xBF\xBD";
    const struct {
        std::string text;
        std::string escaped;
    } cases[] = {
        {"a\"b\\c", "a\\\"b\\\\c"},
        {"l1\nl2\r\tx\b\f", "l1\\nl2\\r\\tx\\b\\f"},
        {std::string("nul") + '\0' + "\x01\x1B\x1F\x7F", "nul\\u0000\\u0001\\u001b\\u001f\\u007f"},
        {"c1\xC2\x80\xC2\x9F", "c1\\u0080\\u009f"},
        {"é Ελλάδα 北京 😀 \xC2\xA0", "é Ελλάδα 北京 😀 \xC2\xA0"},
        {"bad\xFF\xFE", "bad" + replacement + replacement},
        {"cut\xE2\x82", "cut" + replacement + replacement},
        {"overlong\xC0\xAF", "overlong" + replacement + replacement},
        {"surrogate\xED\xA0\x80", "surrogate" + replacement + replacement + replacement},
        {"lone\x80", "lone" + replacement},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.escaped);
        const std::string escaped = InvoiceText::escapeJsonString(c.text);
        EXPECT_EQ(escaped, c.escaped);
        EXPECT_NO_THROW(static_cast<void>(nlohmann::json::parse("\"" + escaped + "\"")));
    }
}

}  // namespace
}  // namespace neska
