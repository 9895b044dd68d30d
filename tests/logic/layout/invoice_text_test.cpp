/*
 * Fills page layouts and plain texts with a stored sale and compares the outcome with the expected
 * JSON, text or failure reason. The fixture saves the journal, the customer and the sale before
 * the rows, because the rows copy the id, journal and number of the saved sale. Most checks pass a
 * layout through the fixture's fill helper and read its Result; the printing tests go through
 * DocLDAO and read the reason from the returned text. The last test takes the built-in layouts
 * through both readers of define lines, then counts the grid rows before and after filling.
 */
#include "logic/layout/invoice_text.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>
#include <memory>
#include <string>
#include <vector>

#include "store/dao_client/doc_ldao.h"
#include "logic/layout/invoice_templates/classic_code_description_qty_price_amount.h"
#include "logic/layout/invoice_templates/classic_description_amount.h"
#include "logic/layout/invoice_templates/classic_description_qty_price_amount.h"
#include "logic/layout/invoice_templates/invoice_with_address_background_image.h"
#include "logic/layout/invoice_templates/invoice_with_address_on_blue_background.h"
#include "logic/layout/invoice_templates/template_receipt.h"
#include "logic/layout/layout_template.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "support/comma_locale.h"
#include "support/doc_fixture.h"
#include "support/folder_test.h"

namespace neska {
namespace {

using json = nlohmann::ordered_json;

// A sale of three rows to a customer whose name holds a quote and a line break, and a sale of
// the same customer without rows; both stored in the folder.
class InvoiceTextTest : public test::FolderTest {
protected:
    // The quote and the line break must be escaped inside a JSON string, so a value pasted in raw
    // would spoil the layout. The \xa8 escape ends where it does only because g is no hex digit; a
    // letter from a to f there would be taken into it.
    static constexpr const char* kCustomerName = "Dupont \"& Fils\"\nLi\xc3\xa8ge";

    void SetUp() override {
        test::FolderTest::SetUp();
        test::storeJournal("VF", "CI");
        ThirdParty customer;
        customer.thirdPartyId = "C1";
        customer.thirdPartyCode = "C1";
        customer.name = kCustomerName;
        customer.sysUId = "uid-tp-C1";
        // The save returns its error as text, empty on success. A fatal failure in SetUp keeps the
        // test body from running on half-stored data.
        ASSERT_EQ(ThirdPartyLDAO::justSaveSync(customer), "");

        doc = test::storeDoc("VF", "CI", "C1");
        // The arithmetic cases rest on these values: their sum is 4.25, and 1.0 / 8 is exactly
        // 0.125, a tie for rounding to two decimals. Having three nonzero entries also makes the
        // sale count as three VAT lines in the test of the built-in layouts.
        doc.totalBaseAmounts = {1.0, 2.5, 0.75};
        ASSERT_EQ(DocLDAO::justSaveSync(doc), "");
        // The first row's name holds an expression, which must be printed as it is.
        const std::vector<std::string> names = {"Bolt {{T.thirdPartyId}}", "Nut", "Screw"};
        for (size_t i = 0; i < names.size(); ++i) {
            // A row is tied to the sale by doc_id, journalId and number. rowOrder starts at 1
            // while the ids start at 0, so "row-0" is the row with order 1.
            DocRow row;
            row.doc_id = doc.id;
            row.journalId = doc.journalId;
            row.number = doc.number;
            row.rowOrder = static_cast<int64_t>(i + 1);
            row.name = names[i];
            row.docRowId = "row-" + std::to_string(i);
            row.sysUId = "uid-row-" + std::to_string(i);
            ASSERT_EQ(DocRowLDAO::justSaveSync(row), "");
        }
        empty = test::storeDoc("VF", "CI", "C1");
    }

    // A new InvoiceText for each call keeps anything one layout defines or remembers out of the
    // next case.
    static Result<std::string> fill(const Doc& d, const std::string& layout) {
        InvoiceText text{ExpressionSolver(true)};
        return text.replace(d, layout);
    }

    Doc doc;
    Doc empty;
};

// A layout filled with the sale (or with the sale without rows), and the filled JSON it gives or
// a part of the reason why it cannot be filled.
struct FillCase {
    const char* what;
    std::string layout;
    std::string expected;  // a JSON text, or the reason's part
    // The cases are filled by position, so one that sets withoutRows has to spell out fails first,
    // as in "false, true".
    bool fails = false;
    bool withoutRows = false;
};

// Must stay equal to the first row name stored in SetUp: expected values are built from it, and
// the last test cuts it out of the filled text.
const std::string kB1 = "Bolt {{T.thirdPartyId}}";
// One data grid of those rows, as a layout element.
std::string grid(const std::string& rows) { return R"({"type":"datagrid","rows":[)" + rows + "]}"; }

// Rows that share a rowGroup repeat together, giving A B A B A B for three document rows, while
// rows without one repeat one after the other, A A A B B B. Header rows are not repeated, and an
// expression outside the repeated rows sees the first document row until a grid has run through
// them; after that it sees the last, "Screw".
TEST_F(InvoiceTextTest, FillsALayoutWithTheDocument) {
    // A reference is matched by its whole name, so @padBig gives padding 9 and not the value of
    // pad followed by "Big". The value [1] fails because the JSON is read from the first [, which
    // leaves two lists one after the other. Results of arithmetic have two decimals: 0.125 gives
    // 0.13, -0.125 gives -0.13 and 0.0025 gives 0.00.
    const FillCase cases[] = {
        {"definitions: whole names, the last value, text before the list dropped",
         "A layout\ndefine pad = {\"padding\":5}\ndefine padBig = {\"padding\":9}  \nx define k = \"one\"\n"
         "define k = \"two\"\n[{\"type\":\"text\",\"style\":@padBig,\"s\":@pad,\"k\":@k,\"t\":\"@padding\"}]",
         R"([{"type":"text","style":{"padding":9},"s":{"padding":5},"k":"two","t":"@padding"}])"},
        {"a layout that starts with its list is not read for references",
         R"([{"t":"@pad"}])", R"([{"t":"@pad"}])"},
        {"a definition value that holds [ starts the JSON inside its line",
         "define list = [1]\n[{\"type\":\"text\",\"v\":@list}]", "not valid JSON", true},
        {"arithmetic: a sum of values, then text",
         R"([{"t":"@{{ {{D.totalBaseAmounts#0}} + {{D.totalBaseAmounts#1}} + {{D.totalBaseAmounts#2}} }} EUR"}])",
         R"([{"t":"4.25 EUR"}])"},
        {"arithmetic: two decimals, half away from zero, two parts in one text",
         R"([{"a":"@{{ {{D.totalBaseAmounts#0}} / 8 }}","b":"@{{ -{{D.totalBaseAmounts#0}} / 8 }}","c":"@{{ 1 + (2 * 3) }} / @{{0.0025}}"}])",
         R"([{"a":"0.13","b":"-0.13","c":"7.00 / 0.00"}])"},
        {"arithmetic that does not parse", R"([{"t":"@{{ {{D.totalBaseAmounts#0}} + }}"}])", "cannot be computed", true},
        {"a decimal comma is no number", R"([{"t":"@{{ 1,5 + 1 }}"}])", "cannot be computed", true},
        {"a word is no number", R"([{"t":"@{{ {{T.thirdPartyId}} + 1 }}"}])", "\"C1 + 1\" cannot be computed", true},
        {"an unclosed arithmetic part stays as it is, and is no failure",
         R"([{"u":"{{T.thirdPartyId}}","t":"@{{ 1 + 2"}])", R"([{"u":"C1","t":"@{{ 1 + 2"}])"},
        {"a value with a quote and a line break, and one holding an expression",
         R"([{"type":"text","name":"{{T.name}}","row":"{{R.name}}"}])",
         json::array({{{"type", "text"}, {"name", kCustomerName}, {"row", kB1}}}).dump()},
        {"[header, data] over three rows, the other elements in their places",
         R"([{"t":"a"},)" + grid(R"({"header":true,"c":"H {{R.name}}"},{"data":"R","c":"{{R.name}}"})") +
             R"(,{"t":"b"}])",
         R"([{"t":"a"},)" +
             grid(R"({"header":true,"c":"H Bolt {{T.thirdPartyId}}"},{"data":"R","c":"Bolt {{T.thirdPartyId}}"},)"
                  R"({"data":"R","c":"Nut"},{"data":"R","c":"Screw"})") +
             R"(,{"t":"b"}])"},
        {"[header, A in g, B in g]: the rows of a group stand together per document row",
         "[" + grid(R"({"header":true,"c":"H"},{"data":"R","rowGroup":"g","a":"{{R.name}}"},)"
                    R"({"data":"R","rowGroup":"g","b":"{{R.name}}"})") + "]",
         "[" + grid(R"({"header":true,"c":"H"},{"data":"R","rowGroup":"g","a":"Bolt {{T.thirdPartyId}}"},)"
                    R"({"data":"R","rowGroup":"g","b":"Bolt {{T.thirdPartyId}}"},{"data":"R","rowGroup":"g","a":"Nut"},)"
                    R"({"data":"R","rowGroup":"g","b":"Nut"},{"data":"R","rowGroup":"g","a":"Screw"},)"
                    R"({"data":"R","rowGroup":"g","b":"Screw"})") + "]"},
        {"[header, A, B] without groups; a second grid's header sees the last row",
         "[" + grid(R"({"header":true,"c":"H"},{"data":"R","a":"{{R.name}}"},{"data":"plain","b":"{{R.name}}"})") +
             "," + grid(R"({"header":true,"c":"{{R.name}}"},{"data":"R","c":"-"})") + "]",
         "[" + grid(R"({"header":true,"c":"H"},{"data":"R","a":"Bolt {{T.thirdPartyId}}"},{"data":"R","a":"Nut"},)"
                    R"({"data":"R","a":"Screw"},{"data":"plain","b":"Bolt {{T.thirdPartyId}}"},)"
                    R"({"data":"plain","b":"Nut"},{"data":"plain","b":"Screw"})") +
             "," + grid(R"({"header":true,"c":"Screw"},{"data":"R","c":"-"},{"data":"R","c":"-"},{"data":"R","c":"-"})") +
             "]"},
        {"data rows whose values need escaping, whose keys hold an expression, and that compute",
         "[" + grid(R"({"data":"R","n":"{{T.name}}"})") + "," + grid(R"({"data":"R","{{R.name}}":"k"})") + "," +
             grid(R"({"data":"R","s":"@{{ 1 + 2 }} {{R.name}}"})") + "]",
         [] {
             // Built in code so that dump() does the escaping of the customer's name. The three
             // lists must be added in the order of the grids in the layout above, since the texts
             // are compared whole.
             json grids = json::array();
             json escaped = json::array(), keyed = json::array(), computed = json::array();
             for (const std::string& name : {kB1, std::string("Nut"), std::string("Screw")}) {
                 escaped.push_back({{"data", "R"}, {"n", kCustomerName}});
                 keyed.push_back({{"data", "R"}, {name, "k"}});
                 computed.push_back({{"data", "R"}, {"s", "3.00 " + name}});
             }
             for (json* rows : {&escaped, &keyed, &computed}) grids.push_back({{"type", "datagrid"}, {"rows", *rows}});
             return grids.dump();
         }()},
        {"a grid nested in a column is filled once with the first row",
         R"([{"type":"columns","columns":[)" + grid(R"({"header":true,"c":"H"},{"data":"R","c":"{{R.name}}"})") + "]}]",
         R"([{"type":"columns","columns":[)" + grid(R"({"header":true,"c":"H"},{"data":"R","c":"Bolt {{T.thirdPartyId}}"})") +
             "]}]"},
        {"a grid of plain and header rows only is filled once",
         "[" + grid(R"({"header":true,"c":"{{R.name}}"},{"data":"plain","c":"{{R.name}}"},{"c":"x"})") + "]",
         "[" + grid(R"({"header":true,"c":"Bolt {{T.thirdPartyId}}"},{"data":"plain","c":"Bolt {{T.thirdPartyId}}"},{"c":"x"})") +
             "]"},
        {"a document without rows: grids keep their headers, the document shows empty values",
         R"([{"t":"[{{D.docId}}]"},)" + grid(R"({"header":true,"c":"H"},{"data":"R","c":"{{R.name}}"})") + "]",
         R"([{"t":"[]"},)" + grid(R"({"header":true,"c":"H"})") + "]", false, true},
        {"a rowGroup that is not a text", "[" + grid(R"({"header":true},{"data":"R","rowGroup":5})") + "]",
         "\"rowGroup\" of a data grid row must be a text", true},
        {"a data grid without rows", R"([{"t":"a"},{"type":"datagrid"}])", "element 2 of the layout has no \"rows\"",
         true},
        {"an element that is not an object", R"([{"t":"a"},1])", "element 2 of the layout is not a JSON object", true},
        {"a layout that is not a list", R"({"t":"a"})", "not a JSON list", true},
        {"no layout at all", "define a = 1", "not valid JSON", true},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.what);
        Result<std::string> filled = fill(c.withoutRows ? empty : doc, c.layout);
        if (c.fails) {
            ASSERT_FALSE(filled.ok()) << filled.value();
            // The reason may say more than the part listed in the case, so it is searched and not
            // compared. The ASSERT lines end the whole table at the first wrong outcome.
            EXPECT_NE(filled.error().find(c.expected), std::string::npos) << filled.error();
            continue;
        }
        ASSERT_TRUE(filled.ok()) << filled.error();
        // Parsing and dumping the expected text drops its blanks but keeps its key order, because
        // json is ordered_json. A filled layout with the same keys in another order therefore
        // fails.
        EXPECT_EQ(filled.value(), json::parse(c.expected).dump());
    }
}

TEST_F(InvoiceTextTest, NumbersDoNotDependOnTheLocale) {
    // Has to live until the layout is filled. Its error is checked first, because without a
    // decimal comma in force the test would pass and prove nothing. The sum is 1.0 + 2.5 + 0.125 =
    // 3.625, printed as 3.63 with a point.
    test::CommaDecimalLocale comma;
    ASSERT_EQ(comma.error(), "");
    Result<std::string> filled =
        fill(doc, R"([{"t":"@{{ {{D.totalBaseAmounts#0}} + {{D.totalBaseAmounts#1}} + 0.125 }} EUR"}])");
    ASSERT_TRUE(filled.ok()) << filled.error();
    EXPECT_EQ(filled.value(), R"([{"t":"3.63 EUR"}])");
}

// A plain text gets a line break at its end, and an empty one becomes just that break. A text
// whose first character after blanks is { or [ comes back without an added break.
TEST_F(InvoiceTextTest, FillsAPlainText) {
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"Invoice for {{T.thirdPartyId}}", "Invoice for C1\n"},
        {"  { \"to\": \"{{T.thirdPartyId}}\" }", "  { \"to\": \"C1\" }"},
        {"[{{T.thirdPartyId}}]", "[C1]"},
        {"", "\n"},
    };
    for (const auto& c : cases) {
        InvoiceText text{ExpressionSolver(true)};
        Result<std::string> filled = text.replaceDocString(doc, c.text);
        ASSERT_TRUE(filled.ok()) << filled.error();
        EXPECT_EQ(filled.value(), c.expected) << c.text;
    }
    InvoiceText text{ExpressionSolver(true)};
    EXPECT_EQ(text.replaceExpression(" \n", false).value(), "");
}

// The printing of a document gets the reason of a layout that cannot be filled, with its name.
TEST_F(InvoiceTextTest, PrintingReportsALayoutThatCannotBeFilled) {
    // Printing returns its reason as text, headed by the template name given as the last argument.
    // rfind with position 0 tests for a prefix, so more text may follow. The arithmetic is quoted
    // without its outer blanks: "{{ 1 + }}" is reported as "1 +".
    const std::string answer = DocLDAO::createPdfWithTemplateFile(doc, R"([{"t":"@{{ 1 + }}"}])", "mine");
    EXPECT_EQ(answer.rfind("Error in the PDF template 'mine':\nThe arithmetic \"1 +\" cannot be computed", 0), 0u)
        << answer;
}

// A layout nested far past what a page shows is refused with its reason, never walked.
TEST_F(InvoiceTextTest, PrintingRefusesALayoutNestedPastWhatAPageShows) {
    std::string deep;
    // Each turn opens one object and one list, so the 20000 turns nest 40000 JSON levels; the
    // second loop closes them in reverse order. A walk that calls itself per level could run out
    // of stack here.
    for (int k = 0; k < 20000; ++k) deep += R"({"type":"column","children":[)";
    deep += R"({"type":"text","text":"x"})";
    for (int k = 0; k < 20000; ++k) deep += "]}";
    const std::string answer = DocLDAO::createPdfWithTemplateFile(doc, "[" + deep + "]", "deep");
    // The layout is huge, so a failure shows only the first 300 characters of the answer.
    EXPECT_EQ(answer, "Error in the PDF template 'deep':\n" + layoutTooDeepText()) << answer.substr(0, 300);
}

}  // namespace
}  // namespace neska

namespace neska {
namespace {

// Each built-in layout filled for the sale of three rows: both readings of its define lines give
// the same elements, and its grid of document rows has its header (none in the receipt) and one
// copy of its data row per document row.
TEST_F(InvoiceTextTest, EachBuiltInLayoutFillsItsRowsGridOncePerDocumentRow) {
    std::vector<std::unique_ptr<InvoiceTemplate>> layouts;
    layouts.push_back(std::make_unique<TemplateClassicDescriptionQtyPriceAmount>());
    layouts.push_back(std::make_unique<TemplateClassicCodeDescriptionQtyPriceAmount>());
    layouts.push_back(std::make_unique<TemplateClassicDescriptionAmount>());
    layouts.push_back(std::make_unique<TemplateInvoiceWithAddressOnBlueBackground>());
    layouts.push_back(std::make_unique<TemplateInvoiceWithAddressBackgroundImage>());
    layouts.push_back(std::make_unique<TemplateReceipt>());
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout->name);
        const std::string text(layout->templateText());
        // One reading comes from InvoiceCanvasBuilder, the other from replaceDefinedVars, whose
        // text is parsed below. The rest of the test works on the second one.
        const json designer = json(InvoiceCanvasBuilder::parseInvoiceTemplate(text));
        const json output = json::parse(InvoiceText::replaceDefinedVars(text));
        EXPECT_EQ(designer, output);

        // The grid whose rows follow the document's rows, found in the layout before filling.
        size_t position = output.size();
        size_t headers = 0;
        for (size_t i = 0; i < output.size(); ++i) {
            // value() gives the default for an element without a type, so such an element is
            // passed over like one of another kind.
            if (output[i].value("type", "") != "datagrid") continue;
            for (const json& row : output[i]["rows"])
                if (row.contains("data") && row["data"] == "R") position = i;
        }
        // position starts as the number of elements and keeps that value when no grid has an "R"
        // row. Stopping here prevents an index past the end.
        ASSERT_LT(position, output.size());
        for (const json& row : output[position]["rows"])
            if (row.value("header", false)) ++headers;
        EXPECT_EQ(headers, layout->name == "receipt" ? 0u : 1u);

        Result<std::string> filled = fill(doc, text);
        ASSERT_TRUE(filled.ok()) << filled.error();
        const json elements = json::parse(filled.value());
        // Filling may change the rows inside a grid but not the number of elements, which is what
        // lets position point at the same grid in the filled list.
        ASSERT_EQ(elements.size(), output.size());
        const json& rows = elements[position]["rows"];
        size_t filledHeaders = 0, copies = 0;
        // The conditional picks one of the two counters itself, so a row adds to exactly one of
        // them.
        for (const json& row : rows) (row.value("header", false) ? filledHeaders : copies) += 1;
        EXPECT_EQ(filledHeaders, headers);
        EXPECT_EQ(copies, 3u);
        // Every other grid keeps its rows, but for the one that stands for each VAT line.
        size_t vatLines = 0;
        // The count reaches to the last line in use, not over the used lines only: a nonempty code
        // or a nonzero figure at index i makes it at least i + 1. Here the base amount 0.75 at
        // index 2 gives 3, and a zero in between would not lower it.
        for (size_t i = 0; i < doc.totalVatCodes.size(); ++i)
            if (!doc.totalVatCodes[i].empty()) vatLines = std::max(vatLines, i + 1);
        for (const std::vector<double>* list : {&doc.totalVatPcs, &doc.totalBaseAmounts, &doc.totalVatAmounts})
            for (size_t i = 0; i < list->size(); ++i)
                if ((*list)[i] != 0) vatLines = std::max(vatLines, i + 1);
        ASSERT_EQ(vatLines, 3u);
        for (size_t i = 0; i < output.size(); ++i)
            if (i != position && output[i].value("type", "") == "datagrid") {
                size_t expected = 0;
                // A vatLine row stands for three rows after filling and any other for itself, so a
                // grid of one header and one vatLine row is expected to have 1 + 3 = 4.
                for (const json& row : output[i]["rows"]) expected += row.value("vatLine", false) ? vatLines : 1;
                EXPECT_EQ(elements[i]["rows"].size(), expected) << i;
            }
        // No expression is left but the one the first row's name holds as its text.
        std::string rest = filled.value();
        // Braces need no escape in JSON, so the name stands in the filled text just as kB1 spells
        // it. Its own "{{" would otherwise fail the search below.
        for (size_t at = rest.find(kB1); at != std::string::npos; at = rest.find(kB1)) rest.erase(at, kB1.size());
        EXPECT_EQ(rest.find("{{"), std::string::npos) << rest.substr(rest.find("{{") == std::string::npos ? 0 : rest.find("{{"), 80);
    }
}

}  // namespace
}  // namespace neska
