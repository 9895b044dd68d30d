/*
 * Checks the C++ screen source that a generator writes from a table dictionary. Two real tables
 * are compared as complete texts with stored files, and the separate parts are then tested with
 * small hand-made field lists. In the generated text the table name supplies class, file and label
 * names, the field orders decide the card columns and the drop-down text, and the families decide
 * the headings of the form. Helpers reduce the generated lines to the field names they mention, so
 * that a case can state its result as a short list.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/tools/string_tools.h"
#include "model/dictionary/dic_field.h"
#include "model/dictionary/dic_table.h"
#include "model/dictionary/dic_table_gen_code_list_form.h"
#include "model/dictionary/tables/dic_discount.h"
#include "model/dictionary/tables/dic_item_price.h"
#include "sample_table.h"

namespace neska::test {
namespace {

using CodeGen = DicTableGenCodeListForm;

// The expected texts lie beside this file, in gen_code/.
std::string genExpectedText(const std::string& fileName) {
    // The path starts from this source file as the compiler saw it, so the source tree must still
    // be in place when the test runs. Binary mode keeps line ends unconverted, which makes the
    // comparison exact to the byte.
    const std::filesystem::path path = std::filesystem::path(__FILE__).parent_path() / "gen_code" / fileName;
    std::ifstream in(path, std::ios::binary);
    // An unreadable file is reported with its path, and the empty text returned afterwards makes
    // the comparison fail too.
    EXPECT_TRUE(in) << "cannot read " << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Only the slots that the generator reads.
DicField genField(std::string name, int order = 0, std::string family = {}, std::string subFamily = {},
               std::string repeatCountKey = {}, bool isKey = false) {
    // These fields go straight to the generator and never through DicFieldMap::add, so they need
    // no type, length or matching record property.
    DicField f;
    f.name = std::move(name);
    f.order = order;
    f.family = std::move(family);
    f.subFamily = std::move(subFamily);
    f.repeatCountKey = std::move(repeatCountKey);
    f.isKey = isKey;
    return f;
}

std::vector<std::string> genLines(const std::string& text) {
    std::vector<std::string> lines = StringTools::split(text, "\n");
    // A text ending in a line break splits into one empty piece too many. Just that piece is
    // dropped, so real empty lines at the end remain: "a", break, break gives "a" and one empty
    // line.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// The card columns of the list part as the names of their fields, the bold one marked "*".
std::vector<std::string> genCardColumns(const std::string& listPart) {
    // The raw string needs its own delimiter because the pattern contains a closing parenthesis
    // followed by a quote, which would end a plain one. Being static, the expression is compiled
    // once.
    static const std::regex name(R"re(field\("([A-Za-z0-9_]+)"\))re");
    std::vector<std::string> out;
    for (const std::string& line : genLines(listPart)) {
        // This call marks a card column and fits on one generated line together with its field
        // name and font weight. If the generator broke that line in two, this helper would no
        // longer find the parts together.
        if (!StringTools::contains(line, "controls.push_back(GenControl::text(")) continue;
        std::smatch m;
        EXPECT_TRUE(std::regex_search(line, m, name)) << line;
        out.push_back(m[1].str() + (StringTools::contains(line, ".fontWeight = 700") ? "*" : ""));
    }
    return out;
}

// What the drop-down text shows: the field name, or "toString" for the record's own text.
std::string genDropdownShows(const std::string& listPart) {
    static const std::regex name(R"re(field\("([A-Za-z0-9_]+)"\))re");
    // The search starts at the drop-down function, because the card columns before it name fields
    // in the same way.
    const std::string::size_type start = listPart.find("genGetDropdownDisplay");
    EXPECT_NE(start, std::string::npos);
    std::vector<std::string> lines = genLines(listPart.substr(start));
    // Relies on the drop-down function being the last one in the list part: the final line is its
    // brace, and the line before it gives the text.
    const std::string& last = lines.at(lines.size() - 2);  // before the closing brace
    if (StringTools::contains(last, "->toString()")) return "toString";
    std::smatch m;
    EXPECT_TRUE(std::regex_search(last, m, name)) << last;
    return m[1].str();
}

class GenCodeTest : public DictionaryTest {};

// --- The generated screens of two real tables ---

TEST_F(GenCodeTest, TheDiscountAndItemPriceScreensAreTheExpectedTexts) {
    struct Case {
        std::string table;
        std::string expectedFile;
        std::string generated;
    };
    const std::vector<Case> cases{
        // Orders 1, 2 and 3 (3 a repeating field), a key, no family.
        {"Discount", "ui_gen_discount.expected", CodeGen::genCode(DicDiscount())},
        // Orders 1 to 6 with 5 twice, the families of the form, a field without family among them.
        {"ItemPrice", "ui_gen_item_price.expected", CodeGen::genCode(DicItemPrice())},
    };
    for (const Case& c : cases) {
        // Adds the table name to failures inside the loop, including one raised while the expected
        // file is read.
        SCOPED_TRACE(c.table);
        EXPECT_EQ(c.generated, genExpectedText(c.expectedFile));
    }
}

TEST_F(GenCodeTest, TheTextIsThePartsInOrderEndedByTheClosingBrace) {
    const DicDiscount dic;
    // The part generators take a vector of fields, while genCode takes the dictionary; the copy
    // lets both work from the same fields.
    const std::vector<DicField> fields(dic.fields().begin(), dic.fields().end());
    const std::string text = CodeGen::genCode(dic);
    // The parts join without separators, so each brings its own empty lines. The braces that close
    // the class and the namespace belong to none of them and are added by genCode.
    EXPECT_EQ(text, CodeGen::_genHeader("Discount") + CodeGen::_genList("Discount", fields) + CodeGen::_genForm("Discount", fields) +
                        CodeGen::_genFormSave("Discount") + CodeGen::_genFormDelete("Discount") +
                        "};\n\n}  // namespace neska\n");
    // Every part after the header opens with an empty line and its banner, then an empty line.
    const std::string stars(35, '*');
    for (const std::string& part : {CodeGen::_genList("Discount", fields), CodeGen::_genForm("Discount", fields),
                                    CodeGen::_genFormSave("Discount"), CodeGen::_genFormDelete("Discount")}) {
        const std::vector<std::string> lines = genLines(part);
        // A fatal check, because the lines below index up to 4 and a shorter part would be read
        // past its end.
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ(lines[0], "");
        EXPECT_EQ(lines[1], "    //" + stars);
        EXPECT_EQ(lines[3], "    //" + stars);
        EXPECT_EQ(lines[4], "");
    }
    EXPECT_EQ(genLines(CodeGen::_genList("Discount", fields))[2], "    // GenList");
    EXPECT_EQ(genLines(CodeGen::_genFormDelete("Discount"))[2], "    // GenFormDelete");
}

// --- Names ---

TEST_F(GenCodeTest, NamesDerivedFromTheTableName) {
    struct Case {
        std::string table;
        std::string lowerFirst;
        std::string fileName;
    };
    // In the file name a character equal to its own upper case gets an underscore in front, except
    // at the start, and is then lowered. So in "DocRow_X" the sign becomes two underscores and the
    // X adds a third, giving "doc_row___x". A run of capitals is split letter by letter.
    const std::vector<Case> cases{
        {"Discount", "discount", "discount"},
        {"ItemPrice", "itemPrice", "item_price"},
        {"Item2Price", "item2Price", "item_2_price"},  // a digit equals its upper case
        {"DocRow_X", "docRow_X", "doc_row___x"},       // so does a sign, and it stays
        {"ABC", "aBC", "a_b_c"},
        {"X", "x", "x"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(CodeGen::_lowerFirst(c.table), c.lowerFirst);
        EXPECT_EQ(CodeGen::_fileName(c.table), c.fileName);
    }
    // The file stem names the three files the screen includes, the table name its classes.
    const std::string header = CodeGen::_genHeader("Item2Price");
    EXPECT_TRUE(StringTools::contains(header, "#include \"store/dao_client/item_2_price_ldao.h\"\n"));
    EXPECT_TRUE(StringTools::contains(header, "#include \"model/dictionary/tables/dic_item_2_price.h\"\n"));
    EXPECT_TRUE(StringTools::contains(header, "#include \"model/om_api/item_2_price.h\"\n"));
    EXPECT_TRUE(StringTools::contains(header, "class UiGenItem2Price : public GenListForm {\n"));
    EXPECT_TRUE(StringTools::contains(header, "static constexpr const char* genTableName = \"Item2Price\";\n"));
    // The label keys use the name with a small first letter, and the plural key is that name with
    // an "s" added.
    EXPECT_TRUE(StringTools::contains(header, "TS::l(\"item2Price\")"));
    EXPECT_TRUE(StringTools::contains(header, "TS::l(\"item2Prices\")"));
}

TEST_F(GenCodeTest, TheOneWordFormOfALabel) {
    struct Case {
        std::string label;
        std::string word;
    };
    // The word becomes the tail of a function name such as familyPointOfSales(), so no blank may
    // survive. Blanks are dropped and the letter after them is raised. The accented first letter
    // takes more than one byte in UTF-8, so raising single bytes would not do.
    const std::vector<Case> cases{
        {"Point of sales", "PointOfSales"},
        {"  Point of sales  ", "PointOfSales"},  // outer blanks change nothing
        {"Third party", "ThirdParty"},
        {"Id", "Id"},
        {"a  b", "AB"},      // a run of blanks
        {"VAT rates", "VATRates"},  // other characters keep their case
        {"élan vital", "ÉlanVital"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(CodeGen::_upperFirstLetterOfWord(c.label), c.word);
    }
}

TEST_F(GenCodeTest, TheFieldOfAnOrderIsTheFirstInDeclarationOrder) {
    // Order 2 occurs twice, and the later "c" must never be returned.
    const std::vector<DicField> fields{genField("a", 2), genField("b", 1), genField("c", 2), genField("d", 0)};
    struct Case {
        int order;
        std::string name;
    };
    // An order that no field has gives the empty name. Order 0 gets no special treatment here and
    // finds "d", although the list part does not show fields of that order.
    for (const Case& c : std::vector<Case>{{1, "b"}, {2, "a"}, {3, ""}, {0, "d"}, {9, ""}}) {
        SCOPED_TRACE(c.order);
        EXPECT_EQ(CodeGen::_getFieldView(fields, c.order), c.name);
    }
}

// --- The list part ---

TEST_F(GenCodeTest, CardsAndDropDownFollowTheOrders) {
    struct Case {
        std::string what;
        std::vector<DicField> fields;
        std::vector<std::string> columns;
        std::string dropdown;
    };
    std::vector<DicField> tenOrders;
    // Declared from 10 down to 1, so the expected f1 to f9 can only come from following the
    // orders, not the declaration.
    for (int order = 10; order >= 1; --order) tenOrders.push_back(genField("f" + std::to_string(order), order));
    // Its order 2 counts as missing, so the columns stop there and the field of order 3 is not
    // reached either.
    DicField computed = genField("total", 2, DicField::kComputedFamily);
    // Order 1 gives the bold title. Further columns run from order 2 up to the first missing
    // order, or to 9 at most, and start at 2 even when there is no title. The drop-down takes
    // order 1, then order 2, and falls back to the record's own text.
    const std::vector<Case> cases{
        {"orders 1, 2, 3 and 5: the gap at 4 ends the columns",
         {genField("a", 1), genField("b", 2), genField("c", 3), genField("e", 5)}, {"a*", "b", "c"}, "a"},
        {"one order twice: the first in declaration order",
         {genField("a", 1), genField("x", 2), genField("y", 2), genField("c", 3)}, {"a*", "x", "c"}, "a"},
        {"order 1 twice", {genField("x", 1), genField("y", 1)}, {"x*"}, "x"},
        {"no order 1: no bold title, the drop-down shows order 2",
         {genField("n", 0), genField("b", 2), genField("c", 3)}, {"b", "c"}, "b"},
        {"no ordered field: an empty column, the record's own text", {genField("a"), genField("b")}, {}, "toString"},
        {"orders 1 and 3: only the title", {genField("a", 1), genField("c", 3)}, {"a*"}, "a"},
        {"orders up to 10: at most order 9", tenOrders, {"f1*", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9"}, "f1"},
        {"a computed field is not shown", {genField("a", 1), computed, genField("c", 3)}, {"a*"}, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string list = CodeGen::_genList("Sample", c.fields);
        EXPECT_EQ(genCardColumns(list), c.columns);
        EXPECT_EQ(genDropdownShows(list), c.dropdown);
        // The dictionary is made only when a column reads it.
        EXPECT_EQ(StringTools::contains(list, "DicSample dic;"), !c.columns.empty());
    }
}

// --- The form fields ---

TEST_F(GenCodeTest, FormFieldsUnderTheirFamilyAndSubFamilyHeadings) {
    struct Case {
        std::string what;
        std::vector<DicField> fields;
        std::vector<std::string> lines;  // without their indentation; "" an empty line
    };
    // The prefixes stop just before the label's one-word form, so a case adds "General()));" and
    // the like. An empty line goes before a family heading, but not before a sub-family heading.
    const std::string fam = "controls.push_back(FieldDictionary::family(DicSample::family";
    const std::string sub = "controls.push_back(FieldDictionary::subFamily(DicSample::subFamily";
    auto control = [](const std::string& name) { return "controls.push_back(fieldDic.control(\"" + name + "\"));"; };
    // A heading appears when the value differs from that of the field before it. In the second
    // case "Buy" is repeated at d because the family changed, and again at f because e had no
    // sub-family. Labels are compared with their outer blanks, so the fourth case gets two
    // headings that call the same function. A computed field is passed over and does not interrupt
    // a run of "General".
    const std::vector<Case> cases{
        {"a run of one family gives one heading; an empty family ends it without one; an earlier family comes back",
         {genField("a", 0, "General"), genField("b", 0, "General"), genField("c"), genField("d", 0, "Prices"),
          genField("e", 0, "General")},
         {"", fam + "General()));", control("a"), control("b"), control("c"), "", fam + "Prices()));", control("d"), "",
          fam + "General()));", control("e")}},
        {"sub-families: one heading per run, and again under a new family",
         {genField("a", 0, "Prices", "Sale"), genField("b", 0, "Prices", "Sale"), genField("c", 0, "Prices", "Buy"),
          genField("d", 0, "Stock", "Buy"), genField("e", 0, "Stock"), genField("f", 0, "Stock", "Buy")},
         {"", fam + "Prices()));", sub + "Sale()));", control("a"), control("b"), sub + "Buy()));", control("c"), "",
          fam + "Stock()));", sub + "Buy()));", control("d"), control("e"), sub + "Buy()));", control("f")}},
        {"a sub-family without family", {genField("a", 0, "", "Sale"), genField("b")}, {sub + "Sale()));", control("a"), control("b")}},
        {"a label with outer blanks names the same reference",
         {genField("a", 0, " Point of sales "), genField("b", 0, "Point of sales")},
         {"", fam + "PointOfSales()));", control("a"), "", fam + "PointOfSales()));", control("b")}},
        {"a key is read-only once stored; a repeating field loops over its count",
         {genField("sampleId", 1, "", "", "", true), genField("tags", 0, "", "", "CUST_ANA")},
         {"GenControlPtr sampleIdControl = fieldDic.control(\"sampleId\");",
          "sampleIdControl->isReadOnly = r.objectId != 0;", "controls.push_back(sampleIdControl);",
          "for (std::int64_t i = 0; i < Count::get(\"CUST_ANA\"); ++i)",
          "controls.push_back(fieldDic.control(\"tags\", {.index = i}));"}},
        {"a computed field has no control and its family no heading",
         {genField("a", 0, "General"), genField("total", 0, DicField::kComputedFamily), genField("b", 0, "General")},
         {"", fam + "General()));", control("a"), control("b")}},
        {"no field", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines;
        // Indentation is removed so that the cases stay readable; an empty line remains an empty
        // text and is still compared.
        for (const std::string& line : genLines(CodeGen::_genFields("Sample", c.fields))) lines.push_back(StringTools::trim(line));
        EXPECT_EQ(lines, c.lines);
        // The field lines sit in genFormGetControls, between the record's controls list and its answer.
        const std::string form = CodeGen::_genForm("Sample", c.fields);
        const std::string fieldsText = CodeGen::_genFields("Sample", c.fields);
        // Here the untrimmed text is matched, which covers the indentation as well. Without fields
        // the list of controls must be followed directly by its return.
        EXPECT_TRUE(StringTools::contains(form, "GenControls controls;\n" + fieldsText + "        co_return controls;\n"));
    }
}

}  // namespace
}  // namespace neska::test
