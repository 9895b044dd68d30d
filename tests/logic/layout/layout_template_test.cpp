/*
 * Checks both directions of InvoiceCanvasBuilder: a template text of define lines and a JSON list
 * of elements is parsed into elements and variables, and these are written back to text. Most
 * cases sit in tables, and results are compared as compact JSON, so member order and number form
 * count as well as values. Separate tests take reference substitution alone, the written form of
 * numbers and strings, a full round trip, and the picking of style entries out of variables.
 * Parsing that may report an error runs through a helper that captures stderr, because errors are
 * printed rather than returned.
 */
#include "logic/layout/layout_template.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/services/log_service.h"
#include "support/comma_locale.h"

namespace neska {
namespace {

// name -> value as compact JSON, for comparing variables in one line.
std::string varsText(const TemplateVariables& vars) {
    // The text follows the list's own order, so a variable that moved or appears twice shows as a
    // difference. Strings keep their quotes in the dump: the number 12 gives h=12; and the string
    // "12" gives h="12"; instead.
    std::string out;
    for (const auto& [name, value] : vars) out += name + "=" + value.dump() + ";";
    return out;
}

// Gathers the elements into one array, so an empty list gives "[]" and a single string comparison
// covers count, order and content.
std::string elementsText(const std::vector<Json>& elements) {
    Json list = Json::array();
    for (const auto& e : elements) list.push_back(e);
    return list.dump();
}

// The kind of a value, integers of either sign being one kind.
std::string kindOf(const Json& value) {
    // The JSON library stores a parsed 12 as unsigned but a C++ int 12 as signed, and
    // is_number_integer accepts both. type_name says "number" for integers and reals alike, so it
    // serves only for the other kinds.
    if (value.is_number_integer()) return "integer";
    return value.is_number_float() ? "real" : value.type_name();
}

// Parses with the debug console shown, and gives back what it printed.
TemplateParseResult parseCapturing(const std::string& text, std::string& console) {
    // The log level is shared by the whole process, so it is kept here and put back after the
    // parse for the tests that follow.
    const int before = LogService::terminalLevel();
    LogService::setTerminalLevel(0);
    ::testing::internal::CaptureStderr();
    // The parse has to stand between starting and ending the capture: what is printed outside that
    // span does not reach console.
    TemplateParseResult result = InvoiceCanvasBuilder::parseInvoiceTemplateWithVariables(text);
    console = ::testing::internal::GetCapturedStderr();
    LogService::setTerminalLevel(before);
    return result;
}

// These two values are pieces of an object, not JSON by themselves, so they are kept as text and
// become valid only once pasted between braces. The name pad5 is also the beginning of pad5left,
// which is what the whole-name cases need.
const char* const kPad5 = R"(define pad5 = "padding": {"right": 5})";
const char* const kPad5Left = R"(define pad5left = "padding": {"left": 5})";

// Runs one table through both parse functions. A failed parse is expected to give an empty element
// list and a console message, while definitions already read survive: "define a = 1" followed by
// an undefined @b outside a string still yields a=1.
TEST(LayoutTemplate, ParsesDefineLinesAndElements) {
    struct Case {
        const char* what;
        std::string text;
        std::string elements;
        std::string variables;
        bool error;
    };
    // An unresolved reference stays in the text as it is. Inside a string that does no harm: with
    // "define e =" dropped for want of a value, "@e" is an ordinary string. Outside a string, as
    // in {"w": @b}, the list is no longer JSON and the parse fails. The columns are description,
    // input, expected elements, expected variables, and whether an error is printed.
    const std::vector<Case> cases = {
        {"only an element list", R"([{"type":"text","text":"a"}])", R"([{"type":"text","text":"a"}])", "", false},
        {"a number as a member's value", "define h = 12\n[{\"type\":\"emptySpace\",\"height\": @h}]",
         R"([{"type":"emptySpace","height":12}])", "h=12;", false},
        {"bare text inside a string", "define t = abc\n[{\"text\": \"x @t y\"}]", R"([{"text":"x abc y"}])",
         R"(t="abc";)", false},
        {"a JSON string goes in without its quotes", "define s = \"abc\"\n[{\"text\": \"@s\"}]",
         R"([{"text":"abc"}])", R"(s="abc";)", false},
        {"nothing after '=' is no definition", "define e =   \n[{\"text\": \"@e\"}]", R"([{"text":"@e"}])", "",
         false},
        {"no name is no definition", "define  = 5\n[{\"text\": \"@\"}]", R"([{"text":"@"}])", "", false},
        {"a later definition replaces the value in place",
         "define a = 1\ndefine b = true\ndefine a = 3.5\n[{\"w\": @a, \"b\": @b}]", R"([{"w":3.5,"b":true}])",
         "a=3.5;b=true;", false},
        {"a tab after define makes an element line", "define\ta = 1\n[]", "[]", "", true},
        {"the longer name is whole, shorter defined first",
         std::string(kPad5) + "\n" + kPad5Left + "\n[{\"type\":\"text\", @pad5left}, {\"type\":\"text\", @pad5, \"text\":\"\"}]",
         R"([{"type":"text","padding":{"left":5}},{"type":"text","padding":{"right":5},"text":""}])",
         R"(pad5="\"padding\": {\"right\": 5}";pad5left="\"padding\": {\"left\": 5}";)", false},
        {"the longer name is whole, longer defined first",
         std::string(kPad5Left) + "\n" + kPad5 + "\n[{\"type\":\"text\", @pad5left}, {\"type\":\"text\", @pad5, \"text\":\"\"}]",
         R"([{"type":"text","padding":{"left":5}},{"type":"text","padding":{"right":5},"text":""}])",
         R"(pad5left="\"padding\": {\"left\": 5}";pad5="\"padding\": {\"right\": 5}";)", false},
        {"define lines anywhere, indented, with carriage returns",
         "[\r\n  {\"type\": \"row\",\r\n   define c = \"#015B99\"\r\n  \"color\": \"@c\", \"children\": []}\r\n]\r\n",
         R"([{"type":"row","color":"#015B99","children":[]}])", R"(c="#015B99";)", false},
        {"'=' inside the value", R"(define f = "a=b")" "\n[{\"text\":\"@f\"}]", R"([{"text":"a=b"}])",
         R"(f="a=b";)", false},
        {"an object value", "define st = {\"font\": \"courier\", \"size\": 8}\n[{\"type\":\"text\",\"textStyle\":@st}]",
         R"([{"type":"text","textStyle":{"font":"courier","size":8}}])", R"(st={"font":"courier","size":8};)", false},
        {"an empty text", "", "[]", "", true},
        {"only define lines", "define a = 1\n", "[]", "a=1;", true},
        {"not a list", R"({"type":"text"})", "[]", "", true},
        {"an entry that is no element", R"([{"type":"text"}, 3])", "[]", "", true},
        {"an undefined reference outside a string", "define a = 1\n[{\"w\": @b}]", "[]", "a=1;", true},
    };
    for (const Case& c : cases) {
        std::string console;
        const TemplateParseResult r = parseCapturing(c.text, console);
        EXPECT_EQ(elementsText(r.invoiceData), c.elements) << c.what;
        EXPECT_EQ(varsText(r.variables), c.variables) << c.what;
        // Compares two booleans, so a message that is missing fails the case just as an unexpected
        // one does.
        EXPECT_EQ(console.find("Error parsing JSON: ") != std::string::npos, c.error) << c.what << ": " << console;
        // The function that returns elements alone must agree with the one that also returns
        // variables, in the failing cases too.
        EXPECT_EQ(elementsText(InvoiceCanvasBuilder::parseInvoiceTemplate(c.text)), c.elements) << c.what;
    }
}

// Calls the substitution step directly, so that its inputs need not be valid JSON and the exact
// output text can be checked.
TEST(LayoutTemplate, ResolvesReferencesByWholeName) {
    // pad5 stands before pad5left on purpose: replacing names one after another as plain text
    // would turn @pad5left into the value of pad5 followed by "left". The value of other looks
    // like a reference, to show that inserted text is not resolved again.
    const TemplateVariables vars = {
        {"pad5", R"("padding": {"right": 5})"},
        {"pad5left", R"("padding": {"left": 5})"},
        {"h", 12},
        {"half", 0.5},
        {"wide", 100.0},
        {"on", true},
        {"none", nullptr},
        {"list", Json::array({1, "a"})},
        {"obj", Json::parse(R"({"z": 1, "a": [2.0]})")},
        {"s", "abc"},
        {"other", "@h"},
    };
    struct Case {
        std::string text;
        std::string expected;
    };
    // A name runs on through letters, digits and underscores, so @pad5_x is not pad5, while in
    // @h@h the second sign ends the first name and the result is 1212. A sign without a name
    // stays, which makes @@h into @12. Strings go in without quotes, other values as compact JSON,
    // and 100.0 keeps its fraction.
    const std::vector<Case> cases = {
        {"{@pad5left}", R"({"padding": {"left": 5}})"},
        {"{@pad5, x}", R"({"padding": {"right": 5}, x})"},
        {"@pad5_x @pad5x", "@pad5_x @pad5x"},
        {"end @h", "end 12"},
        {"@h@h", "1212"},
        {"@", "@"},
        {"a @ b @@h", "a @ b @12"},
        {"@never and @Never", "@never and @Never"},
        {"@other", "@h"},
        {"@half @wide @on @none", "0.5 100.0 true null"},
        {"@list @obj", R"([1,"a"] {"z":1,"a":[2.0]})"},
        {"\"@s\" @sx", "\"abc\" @sx"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(InvoiceCanvasBuilder::_resolveVariables(c.text, vars), c.expected) << c.text;
    EXPECT_EQ(InvoiceCanvasBuilder::_resolveVariables("@h", {}), "@h");
}

TEST(LayoutTemplate, WritesCompactJsonAfterTheDefineLines) {
    // The members are deliberately out of alphabetical order, z before a and y before b, so a
    // writer that sorted them would fail.
    const std::vector<Json> elements = {
        Json::parse(R"({"type":"text","z":1,"a":2,"m":{"y":true,"b":null}})"),
    };
    // With no variables there is neither a define line nor the blank line that otherwise separates
    // the two parts.
    EXPECT_EQ(InvoiceCanvasBuilder::convertInvoiceDataToTemplateWithVariables(elements, {}),
              R"([{"type":"text","z":1,"a":2,"m":{"y":true,"b":null}}])");
    EXPECT_EQ(InvoiceCanvasBuilder::convertInvoiceDataToTemplateWithVariables({}, {}), "[]");

    // Read and written again: a list alone has no blank line before it, a JSON string loses its quotes.
    for (const auto& [text, written] : std::vector<std::pair<std::string, std::string>>{
             {"[\n  {\"type\": \"text\",\n   \"width\": 100.0}\n]", R"([{"type":"text","width":100.0}])"},
             {"define s = \"abc\"\n[{\"text\": \"@s\"}]", "define s = abc\n\n[{\"text\":\"abc\"}]"},
         }) {
        // The references themselves are not restored: @s was replaced while reading, so the
        // element is written with "abc" although the definition of s is written too.
        const TemplateParseResult r = InvoiceCanvasBuilder::parseInvoiceTemplateWithVariables(text);
        EXPECT_EQ(InvoiceCanvasBuilder::convertInvoiceDataToTemplateWithVariables(r.invoiceData, r.variables), written);
    }

    const TemplateVariables vars = {
        {"h", 12},
        {"pad", R"("padding": {"left": 5})"},
        {"st", Json::parse(R"({"size": 8.0, "font": "helvetica"})")},
    };
    // Text values go out as they stand and objects as compact JSON, one line for each variable in
    // list order, then one blank line before the elements.
    EXPECT_EQ(InvoiceCanvasBuilder::convertInvoiceDataToTemplateWithVariables(elements, vars),
              "define h = 12\n"
              "define pad = \"padding\": {\"left\": 5}\n"
              "define st = {\"size\":8.0,\"font\":\"helvetica\"}\n"
              "\n"
              R"([{"type":"text","z":1,"a":2,"m":{"y":true,"b":null}}])");
}

TEST(LayoutTemplate, WritesNumbersAndTextsAsJsonNeedsThem) {
    // Lives until the test ends, so both writing and reading below happen during its lifetime.
    // Numbers need a point whatever the locale says: {"v":0,5} would not be JSON.
    test::CommaDecimalLocale comma;
    // Stops here if the locale could not be set up, since the cases would then prove nothing about
    // decimal commas.
    ASSERT_EQ(comma.error(), "");
    struct Case {
        Json value;
        std::string written;
    };
    // A real with no fraction keeps ".0", or it would be read back as an integer. Of the
    // characters, quotes, backslashes and control characters below a space are escaped, while the
    // slash, \x7f and non-ASCII text go out unchanged.
    const std::vector<Case> cases = {
        {100, "100"},
        {-3, "-3"},
        {100.0, "100.0"},
        {0.5, "0.5"},
        {-2.25, "-2.25"},
        {510.0, "510.0"},
        {0.1, "0.1"},
        {1e21, "1e+21"},
        {1.5e-7, "1.5e-07"},
        {"quote \" backslash \\ slash / line\nbreak tab\t", R"("quote \" backslash \\ slash / line\nbreak tab\t")"},
        {"ctl \x01 del \x7f", "\"ctl \\u0001 del \x7f\""},
        {"Café € ✓", "\"Café € ✓\""},
    };
    for (const Case& c : cases) {
        const std::vector<Json> elements = {Json{{"v", c.value}}};
        const std::string text = InvoiceCanvasBuilder::convertInvoiceDataToTemplateWithVariables(elements, {});
        EXPECT_EQ(text, "[{\"v\":" + c.written + "}]") << c.written;
        const std::vector<Json> back = InvoiceCanvasBuilder::parseInvoiceTemplate(text);
        // An assertion rather than an expectation, because back[0] below must exist.
        ASSERT_EQ(back.size(), 1u) << c.written;
        EXPECT_EQ(back[0]["v"], c.value) << c.written;
        // The library holds 100 equal to 100.0, so the equality check above would miss a real that
        // came back as an integer.
        EXPECT_EQ(kindOf(back[0]["v"]), kindOf(c.value)) << c.written;
    }
}

TEST(LayoutTemplate, WrittenTextParsesBackToTheSameLayout) {
    // Holds things a writer might be tempted to tidy: an unknown element type, a null column, a
    // negative zero, and a string with both an escaped line break and a literal backslash before
    // n. No text contains an @, so substitution leaves the elements as they are.
    const std::vector<Json> elements = Json::parse(R"([
        {"type": "row", "documentHeader": true, "width": 510.0, "height": 40, "children": [
            {"type": "text", "text": "{{D.number}}\nline two\\n", "width": 255.5,
             "textStyle": {"font": "helvetica", "size": 8, "bold": true, "color": "#000000",
                           "textAlign": "left", "verticalAlign": "center"},
             "padding": {"left": 5}, "variable": "text8"},
            {"type": "image", "isLogo": true, "child": {"path": "{{R.image}}", "width": 100.0}}]},
        {"type": "datagrid", "columnWidths": [255, 255], "rowHeights": [20], "autoHeights": false,
         "rows": [{"header": true, "columns": [{"text": "Qty"}, null]},
                  {"data": "R", "rowGroup": "item", "columns": [{"text": "{{R.qty}}", "colspan": 2}]}]},
        {"type": "unknownKind", "extra": [1, 2.5, "x", null, {"k": -0.0}]}
    ])").get<std::vector<Json>>();
    // Covers the kinds of value a variable can hold, plus strings that are hard to write on one
    // define line: empty, with a line break, or readable as JSON.
    const TemplateVariables vars = {
        {"obj", Json::parse(R"({"textStyle": {"font": "courier", "size": 10.0}})")},
        {"int", 12},
        {"real", 0.75},
        {"yes", false},
        {"list", Json::array({1, 2.0, "three"})},
        {"nothing", nullptr},
        {"fragment", R"("borders": {"top": {"color": "#000000", "width": 1}})"},
        {"words", "two words, not JSON"},
        {"empty", ""},
        {"lines", "one\ntwo"},
        {"digits", "12"},
        {"truth", "true"},
        {"braced", R"({"color": "#ffffff"})"},
    };
    const std::string text = InvoiceCanvasBuilder::convertInvoiceDataToTemplateWithVariables(elements, vars);
    std::string console;
    const TemplateParseResult back = parseCapturing(text, console);
    // Asks for no output whatever, which is stricter than the search for the error message in the
    // first test.
    EXPECT_EQ(console, "");
    EXPECT_EQ(elementsText(back.invoiceData), elementsText(elements));
    // The loop indexes both lists by the same i, so their sizes must agree before it starts.
    ASSERT_EQ(back.variables.size(), vars.size()) << text;
    for (size_t i = 0; i < vars.size(); ++i) {
        const auto& [name, value] = vars[i];
        EXPECT_EQ(back.variables[i].first, name);
        // A text that is JSON by itself comes back decoded.
        Json expected = value;
        // The define line carries 12 without quotes, which reads the same as the number 12. The
        // next two go the same way: the text true becomes a boolean and the braced text an object.
        if (name == "digits") expected = 12;
        if (name == "truth") expected = true;
        if (name == "braced") expected = Json::parse(R"({"color": "#ffffff"})");
        EXPECT_EQ(back.variables[i].second, expected) << name << " in\n" << text;
        EXPECT_EQ(kindOf(back.variables[i].second), kindOf(expected)) << name;
    }
    // Texts that would not read back as they stand go out as JSON strings.
    EXPECT_NE(text.find("\ndefine empty = \"\"\n"), std::string::npos) << text;
    // Unquoted, the break would end the definition after "one" and leave "two" among the element
    // lines. An empty value unquoted would be lost altogether, as nothing after '=' is no
    // definition.
    EXPECT_NE(text.find("\ndefine lines = \"one\\ntwo\"\n"), std::string::npos) << text;
}

// A variable yields at most one style entry, and those with no usable style member, such as
// numbers, lists and bare words, yield none. Text fragments count like objects once read as
// members, with spaces around them ignored.
TEST(LayoutTemplate, ExtractsStyleVariables) {
    const TemplateVariables vars = {
        {"twoMembers", Json::parse(R"({"color": "#000000", "padding": {"left": 2}})")},
        {"bordersFragment", R"("borders": {"top": {"color": "#000000"}})"},
        {"text8", Json::parse(R"({"textStyle": {"font": "helvetica", "size": 8}, "color": "#ff0000"})")},
        {"textFragment", R"(  "textStyle": {"size": 10, "bold": true}  )"},
        {"itemText", Json::parse(R"({"font": "helvetica", "size": 8, "bold": true})")},
        {"nullStyle", Json::parse(R"({"textStyle": null, "color": "#000000"})")},
        {"numberStyle", Json::parse(R"({"textStyle": 3})")},
        {"typeText", R"("type": "text")"},
        {"listOrder", Json::parse(R"({"borders": {}, "padding": {"top": 1}})")},
        {"number", 12},
        {"list", Json::array({Json::object()})},
        {"bare", "abc"},
        {"emptyText", ""},
    };
    struct Expected {
        std::string name;
        StyleVariableType type;
        std::string value;
    };
    // Which member wins depends on its kind, not its place: listOrder has borders first, yet
    // padding is taken, and text8 gives its textStyle rather than its color. A textStyle is
    // returned as the bare inner object, while the other kinds keep their member name around the
    // value. nullStyle is absent although it has a color: a textStyle that is no object is not
    // passed over in favour of the next kind.
    const std::vector<Expected> expected = {
        {"twoMembers", StyleVariableType::color, R"({"color":"#000000"})"},
        {"bordersFragment", StyleVariableType::borders, R"({"borders":{"top":{"color":"#000000"}}})"},
        {"text8", StyleVariableType::textStyle, R"({"font":"helvetica","size":8})"},
        {"textFragment", StyleVariableType::textStyle, R"({"size":10,"bold":true})"},
        {"typeText", StyleVariableType::type, R"({"type":"text"})"},
        {"listOrder", StyleVariableType::padding, R"({"padding":{"top":1}})"},
    };
    const std::vector<StyleVariable> got = InvoiceCanvasBuilder::extractStyleVariables(vars);
    // Checked first, since the loop runs over got and reads expected at the same index. The
    // entries come in the order of the variables, with the skipped ones leaving no gap.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].name, expected[i].name);
        EXPECT_EQ(got[i].type, expected[i].type) << got[i].name;
        EXPECT_EQ(got[i].value->dump(), expected[i].value) << got[i].name;
    }
    EXPECT_EQ(styleVariableTypeText(StyleVariableType::textStyle), "StyleVariableType.textStyle");
    EXPECT_EQ(styleVariableTypeText(StyleVariableType::color), "StyleVariableType.color");
    EXPECT_EQ(styleVariableTypeText(StyleVariableType::padding), "StyleVariableType.padding");
    EXPECT_EQ(styleVariableTypeText(StyleVariableType::borders), "StyleVariableType.borders");
    EXPECT_EQ(styleVariableTypeText(StyleVariableType::type), "StyleVariableType.type");
}

}  // namespace
}  // namespace neska
