/*
 * Checks which invoice layouts a folder offers, how they are looked up by name and by legacy name,
 * in which language their labels come, and that every layout text is well formed. The lookup tests
 * compare the returned text with constants taken directly from the template classes. The layout
 * tests resolve the defines of a text, parse the rest as JSON and walk through the elements to
 * check widths, marks, texts and the grid of document rows against the table kLayouts.
 */
#include "logic/layout/invoice_templates/invoice_templates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/translation_service.h"
#include "logic/layout/invoice_templates/classic_code_description_qty_price_amount.h"
#include "logic/layout/invoice_templates/classic_description_amount.h"
#include "logic/layout/invoice_templates/classic_description_qty_price_amount.h"
#include "logic/layout/invoice_templates/invoice_with_address_background_image.h"
#include "logic/layout/invoice_templates/invoice_with_address_on_blue_background.h"
#include "logic/layout/invoice_templates/template_receipt.h"
#include "logic/layout/layout_variables.h"
#include "support/cloud_folder_test.h"
#include "support/folder_test.h"
#include "support/temp_dir.h"

namespace neska::test {
namespace {

using Json = nlohmann::ordered_json;

// Makes a copy of the text. The constants below are taken from temporary templates that are gone
// at the end of each statement, so they need strings of their own.
std::string textOf(const InvoiceTemplate& t) { return std::string(t.templateText()); }
const std::string kDefault = textOf(TemplateClassicDescriptionQtyPriceAmount());
const std::string kCode = textOf(TemplateClassicCodeDescriptionQtyPriceAmount());
const std::string kDescAmount = textOf(TemplateClassicDescriptionAmount());
const std::string kBlue = textOf(TemplateInvoiceWithAddressOnBlueBackground());
const std::string kImage = textOf(TemplateInvoiceWithAddressBackgroundImage());
const std::string kReceipt = textOf(TemplateReceipt());

// Keeps the order of the list, so comparing the names also checks the order in which the layouts
// are offered.
std::vector<std::string> namesOf(const std::vector<std::unique_ptr<InvoiceTemplate>>& list) {
    std::vector<std::string> names;
    for (const auto& t : list) names.push_back(t->name);
    return names;
}

// The call is stored and runs only when the table is walked. The expected text is held by
// reference, so it must be one of the constants at namespace scope; a temporary would be gone by
// the time it is compared.
struct Lookup {
    const char* what;
    std::function<std::string()> call;
    const std::string& expected;
};
// What a lookup gives for a name that is unknown or not offered in the folder: an empty text, not
// an error and not the default layout.
const std::string kNone;

// The lookups that hold in a folder that may use only the three classic layouts.
void expectClassicOnly() {
    // Also used on the DBF folder, so the list and all the lookups have to be the same for both
    // kinds.
    EXPECT_EQ(namesOf(InvoiceTemplates::templates()),
              (std::vector<std::string>{"ticket", "classic_code_description_qty_price_amount", "classic_description_amount"}));
    EXPECT_EQ(InvoiceTemplates::getTemplateName(), "ticket");
    // Names and legacy names are two separate sets, and both are matched with exact case. No name
    // or an empty one gives the default, but an empty legacy name gives nothing. The legacy name
    // "ticket" belongs to the receipt, which is not offered here, so it finds nothing even though
    // "ticket" is also the name of the default layout.
    const std::vector<Lookup> cases = {
        {"no name", [] { return InvoiceTemplates::getTemplate(); }, kDefault},
        {"empty name", [] { return InvoiceTemplates::getTemplate(""); }, kDefault},
        {"ticket", [] { return InvoiceTemplates::getTemplate("ticket"); }, kDefault},
        {"code", [] { return InvoiceTemplates::getTemplate("classic_code_description_qty_price_amount"); }, kCode},
        {"receipt", [] { return InvoiceTemplates::getTemplate("receipt"); }, kNone},
        {"blue", [] { return InvoiceTemplates::getTemplate("invoice_with_address_on_blue_background"); }, kNone},
        {"other case", [] { return InvoiceTemplates::getTemplate("Ticket"); }, kNone},
        {"legacy ticket", [] { return InvoiceTemplates::getTemplateByLogisticsName("ticket"); }, kNone},
        {"legacy 1", [] { return InvoiceTemplates::getTemplateByLogisticsName("invoice modern 1"); }, kDefault},
        {"legacy 3", [] { return InvoiceTemplates::getTemplateByLogisticsName("invoice modern 3"); }, kDescAmount},
        {"legacy blue",
         [] { return InvoiceTemplates::getTemplateByLogisticsName("invoice_with_address_on_blue_background"); }, kNone},
        {"legacy empty", [] { return InvoiceTemplates::getTemplateByLogisticsName(""); }, kNone},
    };
    // Compared inside EXPECT_TRUE so that a failure prints the name of the case and not two
    // complete layout texts.
    for (const Lookup& c : cases) EXPECT_TRUE(c.call() == c.expected) << c.what;
}

using InvoiceTemplatesLocal = FolderTest;

// Runs the same expectations twice in one folder, before and after its kind is changed.
TEST_F(InvoiceTemplatesLocal, LocalOnlyAndDbfFoldersOfferTheClassicLayoutsOnly) {
    expectClassicOnly();
    setFolderKind("peppol");  // the DBF bridge
    // Confirms that the change took effect; otherwise the second round would merely repeat the
    // first.
    ASSERT_TRUE(SessionService::isDbDbf());
    expectClassicOnly();
}

using InvoiceTemplatesCloud = CloudFolderTest;

// A cloud folder offers all six layouts, the three classic ones first. "ticket" gives the default
// layout as a name and the receipt as a legacy name, so exchanging the two lookup functions would
// print the wrong layout without any error.
TEST_F(InvoiceTemplatesCloud, TheNameAndTheLegacyNameTicketAreTwoLayouts) {
    EXPECT_EQ(namesOf(InvoiceTemplates::templates()),
              (std::vector<std::string>{"ticket", "classic_code_description_qty_price_amount", "classic_description_amount",
                                        "invoice_with_address_on_blue_background", "invoice_with_address_background_image",
                                        "receipt"}));
    EXPECT_EQ(InvoiceTemplates::getTemplateName(), "ticket");
    // "receipt" works as a name but not as a legacy name, while the blue layout uses the same word
    // for both. "classic" is the beginning of two names and finds nothing, so part of a name is
    // not enough.
    const std::vector<Lookup> cases = {
        {"empty name", [] { return InvoiceTemplates::getTemplate(""); }, kDefault},
        {"ticket", [] { return InvoiceTemplates::getTemplate("ticket"); }, kDefault},
        {"legacy ticket", [] { return InvoiceTemplates::getTemplateByLogisticsName("ticket"); }, kReceipt},
        {"receipt", [] { return InvoiceTemplates::getTemplate("receipt"); }, kReceipt},
        {"legacy receipt", [] { return InvoiceTemplates::getTemplateByLogisticsName("receipt"); }, kNone},
        {"other case", [] { return InvoiceTemplates::getTemplate("RECEIPT"); }, kNone},
        {"image", [] { return InvoiceTemplates::getTemplate("invoice_with_address_background_image"); }, kImage},
        {"legacy blue",
         [] { return InvoiceTemplates::getTemplateByLogisticsName("invoice_with_address_on_blue_background"); }, kBlue},
        {"legacy 2", [] { return InvoiceTemplates::getTemplateByLogisticsName("invoice modern 2"); }, kCode},
        {"legacy other case", [] { return InvoiceTemplates::getTemplateByLogisticsName("Invoice Modern 2"); }, kNone},
        {"unknown", [] { return InvoiceTemplates::getTemplate("classic"); }, kNone},
    };
    for (const Lookup& c : cases) EXPECT_TRUE(c.call() == c.expected) << c.what;
}

// Holds an English and a French list at the same time, to show that the labels are set when a list
// is made and do not follow a later change of language.
TEST_F(InvoiceTemplatesCloud, EachListIsMadeAnewInTheCurrentLanguage) {
    struct Expected {
        const char* name;
        std::vector<std::string> legacy;
        const char* english;
        const char* french;
    };
    // In the order of the list, since the rows are compared with it by index.
    const std::vector<Expected> table = {
        {"ticket", {"invoice modern 1"}, "Classic with description, qty, price, amount", "Classique 1"},
        {"classic_code_description_qty_price_amount", {"invoice modern 2"},
         "Classic with code, description, qty, price, amount", "Classique 2"},
        {"classic_description_amount", {"invoice modern 3"}, "Classic with description and amount", "Classique 3"},
        {"invoice_with_address_on_blue_background", {"invoice_with_address_on_blue_background"},
         "Invoice with address on blue background", "Bleue"},
        {"invoice_with_address_background_image", {"invoice_with_address_background_image"},
         "Invoice with address on background image", "Image"},
        {"receipt", {"ticket"}, "Receipt", "Ticket"},
    };
    // Holds a small French language file for this test, so the expected labels do not depend on
    // the real translations.
    TempDir assets;
    setenv("NESKA_ASSETS_DIR", assets.str().c_str(), 1);
    // Each line has a number, a comma and the text up to the separator: "1007,Ticket<separator>x"
    // makes the receipt's label "Ticket". stringToFile returns an error text, which is empty on
    // success.
    ASSERT_EQ(FileTools::stringToFile("3042,Classique 1<separator>x\n3045,Classique 2<separator>x\n"
                                      "3043,Classique 3<separator>x\n3044,Bleue<separator>x\n"
                                      "3041,Image<separator>x\n1007,Ticket<separator>x\n",
                                      (assets.path() / "F.txt").string()),
              "");

    // Made before the language changes and kept until the comparison, so both lists exist side by
    // side.
    const auto english = InvoiceTemplates::templates();
    TS::setLanguage("F");
    const auto french = InvoiceTemplates::templates();
    // The language and the environment variable belong to the whole process. They are put back
    // before the assertions below, which may leave the test early and would otherwise pass the
    // French setting on to later tests.
    TS::setLanguage("E");
    unsetenv("NESKA_ASSETS_DIR");

    // Both sizes are checked first, because the loop uses the table's index on both lists.
    ASSERT_EQ(english.size(), table.size());
    ASSERT_EQ(french.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(english[i]->name, table[i].name);
        EXPECT_EQ(english[i]->logisticsNames, table[i].legacy) << table[i].name;
        EXPECT_EQ(english[i]->label, table[i].english);
        // The language is English again at this point, so a French label here was fixed when its
        // list was made.
        EXPECT_EQ(french[i]->label, table[i].french);
        // Different objects for the same layout: the second call did not hand out the templates of
        // the first.
        EXPECT_NE(english[i].get(), french[i].get());
    }
}

// ---- the layout texts, read as the document output reads them

Json readAsDocumentOutput(const std::string& text) {
    // Takes one define per line: "define w = 120" gives the name w and the value 120. The
    // multiline flag lets $ match at each line end, and since the dot does not match a line break,
    // a value cannot run on into the next line.
    static const std::regex define(R"(define\s+(\w+)\s*=\s*(.*?)$)", std::regex::ECMAScript | std::regex::multiline);
    LayoutDefines defines;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), define); it != std::sregex_iterator(); ++it)
        defineLayoutVariable(defines, (*it)[1].str(), (*it)[2].str());
    const std::string resolved = resolveLayoutVariables(text, defines);
    // The list starts at the first bracket and the define lines before it are cut off. No bracket
    // may therefore stand in the text ahead of the list.
    const size_t open = resolved.find('[');
    if (open == std::string::npos) return Json();
    return Json::parse(resolved.substr(open), nullptr, false);
}

// A grid is as wide as its columns together: columnWidths of 300, 150 and 60 count as 510. Other
// elements state their width, and one without a width counts as 0, which leaves a gap in the sum
// of a row.
int widthOf(const Json& e) {
    if (e.value("type", "") == "datagrid") {
        int sum = 0;
        for (const Json& w : e.at("columnWidths")) sum += w.get<int>();
        return sum;
    }
    return e.value("width", 0);
}

// Rows fill their width with their children; a grid in a column fills the column; nothing is wider
// than what holds it.
void checkWidths(const Json& e, int room, const std::string& where) {
    const std::string type = e.value("type", "");
    EXPECT_LE(widthOf(e), room) << where;
    if (type == "row") {
        int sum = 0;
        for (const Json& c : e.at("children")) sum += widthOf(c);
        EXPECT_EQ(sum, e.at("width").get<int>()) << where;
        // A child gets its own width as room, because the sum above has already dealt with its
        // place in the row. The call is there for the rows and columns inside it.
        for (const Json& c : e.at("children")) checkWidths(c, widthOf(c), where + "/row");
    } else if (type == "column") {
        for (const Json& c : e.at("children")) {
            // A grid must match the column exactly, while other children may be narrower.
            if (c.value("type", "") == "datagrid") EXPECT_EQ(widthOf(c), widthOf(e)) << where;
            checkWidths(c, widthOf(e), where + "/column");
        }
    }
}

// A row without a "data" member counts as plain, and a header row is never a data row, whatever
// its "data" says.
bool isDataRow(const Json& row) { return !row.contains("header") && row.value("data", "plain") != "plain"; }

// A cell without a type is a text cell. The path of a picture is not in the cell itself but in its
// child.
std::string cellText(const Json& cell) {
    if (cell.value("type", "text") == "image") return cell.at("child").value("path", "");
    return cell.value("text", "");
}

// Every text and picture path of the element and of all it holds; text styles checked on the way.
void collect(const Json& e, const std::string& font, std::vector<std::string>& texts, int& nestedDataRows, bool top) {
    if (!e.is_object()) return;
    if (e.contains("text")) {
        texts.push_back(e.at("text").get<std::string>());
        // Once the defines are resolved the size has to be a number; one left as a string fails
        // here. A text without a textStyle makes at() throw.
        EXPECT_TRUE(e.at("textStyle").at("size").is_number()) << texts.back();
        EXPECT_EQ(e.at("textStyle").at("font"), font) << texts.back();
    }
    if (e.contains("child")) texts.push_back(e.at("child").value("path", ""));
    for (const char* key : {"children", "rows", "columns"})
        if (e.contains(key))
            for (const Json& c : e.at(key)) {
                // Wrapping one side in std::string compares the characters; two plain char
                // pointers would compare addresses.
                if (!top && key == std::string("rows") && isDataRow(c)) ++nestedDataRows;
                collect(c, font, texts, nestedDataRows, top && key == std::string("rows"));
            }
}

// What one layout must contain. The text is a reference to a constant above, and the two sets hold
// positions in the top-level list, counted from 0.
struct LayoutCase {
    const char* name;
    const std::string& text;
    const char* font;
    std::vector<std::string> header;  // cell texts of the header row of the document rows' grid
    std::vector<std::string> data;    // and of its data row
    std::vector<std::string> texts;   // texts that stand somewhere in the layout
    std::set<size_t> documentHeader;  // top-level elements so marked
    std::set<size_t> pageFooter;
};

// The placeholders are compared as they stand, since these tests resolve the defines but put no
// document into the layout.
const std::string kAddress = "{{T.name}}\n{{T.addrStreet}}\n{{T.addrZip}} {{T.addrCity}}";
const std::string kLogo = "images/png/color/logo_invoice.png";
// One summary line per VAT line of the document (the row marked "vatLine"), then the totals.
const std::vector<std::string> kBlueTexts = {
    "{{L.invoice}}", kAddress, kLogo, "{{D.dueDate}}", "{{D.totalVatPcs#vat}}", "{{D.totalBaseAmounts#vat}} {{D.€}}",
    "{{D.totalVatAmounts#vat}} {{D.€}}", "@{{ {{D.totalBaseAmounts#vat}} + {{D.totalVatAmounts#vat}} }} {{D.€}}",
    "{{D.totalBaseAmount}} {{D.€}}", "{{D.totalVatAmount}} {{D.€}}", "{{L.total}} {{L.amount}} {{D.€}}", "{{D.amountToPay}} {{D.€}}",
    "{{D.amountToPay}}",
    "{{SET.COMPANY_ADDRESS}} - {{SET.COMPANY_ZIP}} {{SET.COMPANY_CITY}} - {{L.phone}} {{SET.COMPANY_TEL}} - {{L.fax}} "
    "{{SET.COMPANY_FAX}}",
    "{{L.vat}}: {{SET.COMPANY_VAT}} - {{L.email}}: {{SET.COMPANY_EMAIL}}"};

// The blue and the image layout share their list of texts and mark no element as document header.
// The receipt has no header row in its grid and no page footer. Adding or moving a top-level
// element shifts the positions given here.
const std::vector<LayoutCase> kLayouts = {
    {"default", kDefault, "helvetica",
     {"{{L.description}}", "{{L.quantity}}", "{{L.unitPrice}}", "", "{{L.amount}} {{D.€}}"},
     {"{{R.description}}", "{{R.qtyUnit}}", "{{R.unitPrice}}", "{{R.discount%#o=-%}}", "{{R.amount}}"},
     {"{{L.journalName}}", kLogo, kAddress, ": {{D.number}}", ": {{T.vatCountryCode}} {{T.vatNumber}}", ": {{D.yourReference}}",
      "{{D.totalBaseAmount}}", "{{D.totalVatPcs#vat}}", "{{D.totalBaseAmounts#vat}}", "{{D.totalVatAmounts#vat}}",
      "@{{ {{D.totalBaseAmounts#vat}} + {{D.totalVatAmounts#vat}} }}", "{{L.toPay}}", "{{D.amountToPay}}",
      "{{SET.COMPANY_NAME}}", "{{L.vat}}: {{SET.COMPANY_VAT}} - {{L.bank}} {{SET.COMPANY_BANK}}: {{SET.COMPANY_IBAN}}",
      "{{SET.COMPANY_WEB}}"},
     {0, 1}, {6, 7}},
    {"code", kCode, "helvetica",
     {"{{L.reference}}", "{{L.description}}", "{{L.quantity}}", "{{L.unitPrice}}", "", "{{L.amount}} {{D.€}}"},
     {"{{R.itemId}}", "{{R.description}}", "{{R.qtyUnit}}", "{{R.unitPrice}}", "{{R.discount%#o=-%}}", "{{R.amount}}"},
     {"{{L.journalName}}", kLogo, kAddress, ": {{D.dueDate}}", "{{D.totalVatAmounts#vat}}", "{{D.amountToPay}}"},
     {0, 1}, {6, 7}},
    {"description and amount", kDescAmount, "helvetica", {"{{L.description}}", "{{L.amount}} {{L.vatExcl}} {{D.€}}"},
     {"{{R.description}}", "{{R.amount}}"},
     {"{{L.journalName}}", kLogo, kAddress, "{{D.number}}", "{{T.vatCountryCode}} {{T.vatNumber}}", "{{D.amountToPay}}",
      "{{SET.COMPANY_NAME}}"},
     {0}, {9, 10}},
    {"blue", kBlue, "helvetica",
     {"{{L.reference}}", "{{L.item}}", "{{L.quantity}}", "{{L.unitPrice}}", "%", "{{L.amount}} {{D.€}}"},
     {"{{R.name}}", "{{R.comment}}", "{{R.qtyUnit}}", "{{R.unitPrice}}", "{{R.vatPc}}", "{{R.amount}}"}, kBlueTexts, {},
     {5, 6}},
    {"image", kImage, "helvetica",
     {"{{L.reference}}", "{{L.item}}", "{{L.image}}", "{{L.quantity}}", "{{L.unitPrice}}", "%", "{{L.amount}} {{D.€}}"},
     {"{{R.name}}", "{{R.comment}}", "{{R.image}}", "{{R.qtyUnit}}", "{{R.unitPrice}}", "{{R.vatPc}}", "{{R.amount}}"},
     kBlueTexts, {}, {5, 6}},
    {"receipt", kReceipt, "arial", {},
     {"{{R.name}} {{R.size}} {{R.colorId}}\n  {{R.qtyUnit}} {{R.unitPrice}}{{D.€}}  {{R.discount%#o=-%}}",
      "{{R.amountVatIncluded}}{{D.€}}"},
     {"{{SET.COMPANY_NAME}}", "{{SET.COMPANY_ADDRESS}}\n{{SET.COMPANY_ZIP}} {{SET.COMPANY_CITY}}\n{{SET.COMPANY_TEL}}\n{{SET.COMPANY_WEB}}",
      "{{L.receipt}} - {{D.date}} {{D.date#f=HH:mm}}", "{{L.total}}", "{{D.amountToPay}}{{D.€}}", "{{D.totalVatPcs#vat}}",
      "{{D.totalBaseAmounts#vat}}{{D.€}}", "{{D.payments}}",
      "{{L.servedBy}} {{D.agentName}}\n{{L.thankYou}}!\n\n."},
     {0}, {}},
};

TEST(InvoiceTemplateTexts, EachLayoutReadsAsAListOfFullWidthElements) {
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        const Json elements = readAsDocumentOutput(c.text);
        ASSERT_TRUE(elements.is_array());
        // An @ followed by a word character is a reference that no define has replaced. A formula
        // such as "@{{ ... }}" may stay, because a brace follows its @.
        EXPECT_FALSE(std::regex_search(elements.dump(), std::regex(R"(@\w)"))) << "a reference is left";

        std::vector<std::string> texts;
        std::set<size_t> documentHeader, pageFooter;
        // Points into elements, which is const and lives until the end of the round, so the
        // pointers stay valid.
        std::vector<const Json*> repeating;
        int nestedDataRows = 0;
        for (size_t i = 0; i < elements.size(); ++i) {
            const Json& e = elements[i];
            ASSERT_TRUE(e.is_object());
            const std::string where = std::to_string(i) + ":" + e.value("type", "");
            // A column at the top level may be narrower than the page; every other element must
            // fill the 510 exactly. The next line still keeps the column from being wider.
            if (e.value("type", "") != "column") EXPECT_EQ(widthOf(e), 510) << where;
            checkWidths(e, 510, where);
            if (e.value("documentHeader", false)) documentHeader.insert(i);
            if (e.value("pageFooter", false)) pageFooter.insert(i);
            if (e.value("type", "") == "datagrid")
                for (const Json& r : e.at("rows"))
                    if (isDataRow(r)) {
                        // A grid is entered once, however many data rows it has, so the count
                        // below is a number of grids and not of rows.
                        repeating.push_back(&e);
                        break;
                    }
            // Only a grid in the top-level list may hold data rows, so the flag is set for grids
            // and not for rows or columns.
            collect(e, c.font, texts, nestedDataRows, e.value("type", "") == "datagrid");
        }
        EXPECT_EQ(documentHeader, c.documentHeader);
        EXPECT_EQ(pageFooter, c.pageFooter);
        // Data rows inside a row or column element would be counted here, and none are allowed.
        EXPECT_EQ(nestedDataRows, 0);
        // Each listed text must match one complete text of the layout; its place and any further
        // texts do not matter.
        for (const std::string& t : c.texts)
            EXPECT_TRUE(std::find(texts.begin(), texts.end(), t) != texts.end()) << t;

        // Exactly one grid may repeat over the document rows. The test stops here otherwise,
        // because front() needs an element.
        ASSERT_EQ(repeating.size(), 1u);
        std::vector<std::vector<std::string>> headers, datas;
        // Sorts the rows of that grid into header and data rows. A row that is neither, for
        // instance a plain one, is reported as a failure.
        for (const Json& r : repeating.front()->at("rows")) {
            std::vector<std::string> cells;
            for (const Json& cell : r.at("columns")) cells.push_back(cellText(cell));
            if (r.value("header", false)) headers.push_back(cells);
            else if (r.value("data", "") == "R") datas.push_back(cells);
            else ADD_FAILURE() << "another row in the grid of document rows";
        }
        // An empty header in the table means no header row at all. Without the distinction it
        // would be wrapped as one row with no cells, which is a different list.
        EXPECT_EQ(headers, c.header.empty() ? decltype(headers){} : decltype(headers){c.header});
        // Wrapping the cells in a list also demands that there is exactly one data row.
        EXPECT_EQ(datas, decltype(datas){c.data});
    }
}

}  // namespace
}  // namespace neska::test
