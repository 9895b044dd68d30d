/*
 * Feeds short sources in Dart syntax to the method parser and checks the functions and methods it
 * lists, with their return type, kind, line and flags. The listing cases go through a helper that
 * turns either outcome into strings, so one comparison covers the entries and their order. Other
 * tests look at a single entry's text and registered name, at errors with their place, and at
 * repeated calls with the same source.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tools/method_parser.h"

namespace neska {
namespace {

std::vector<std::string> listed(const std::string& source) {
    auto r = MethodParser::extractMethods(source);
    // A parse error becomes the only entry, so a case that fails to parse shows the message in the
    // mismatch, and the value of a failed result is not read.
    if (!r.ok()) return {"ERROR " + r.error()};
    std::vector<std::string> out;
    for (const MethodInfo& m : r.value()) out.push_back(m.toString());
    return out;
}

TEST(MethodParserTest, ListsFunctionsAndMethodsAsTheWalkMeetsThem) {
    struct Case {
        std::string source;
        std::vector<std::string> methods;
    };
    const std::vector<Case> cases = {
        {"int f() => 1;",
         {"MethodInfo(name: f, returnType: int, type: MethodType.topLevelFunction, line: 1, static: false, async: false)"}},
        {"\ng() async {\n  return 1;\n}",
         {"MethodInfo(name: g, returnType: dynamic, type: MethodType.topLevelFunction, line: 2, static: false, async: true)"}},
        {"class A {\n  static int s() => 1;\n  Future<void> i() async {}\n}",
         {"MethodInfo(name: s, returnType: int, type: MethodType.classMethod, line: 2, static: true, async: false)",
          "MethodInfo(name: i, returnType: Future<void>, type: MethodType.classMethod, line: 3, static: false, async: true)"}},
        {"class A {\n  /// Does it.\n  /// Twice.\n  static void m() {}\n}",
         {"MethodInfo(name: m, returnType: void, type: MethodType.classMethod, line: 2, static: true, async: false)"}},
        {"class A {\n  static void m() {\n    int local(int x) => x;\n    local(1);\n  }\n}\nvoid after() {}",
         {"MethodInfo(name: m, returnType: void, type: MethodType.classMethod, line: 2, static: true, async: false)",
          "MethodInfo(name: local, returnType: int, type: MethodType.topLevelFunction, line: 3, static: false, async: false)",
          "MethodInfo(name: after, returnType: void, type: MethodType.topLevelFunction, line: 7, static: false, async: false)"}},
        // An annotation starts the declaration; a plain comment does not; function values are not listed.
        {"// note\n\n@pragma('x')\nList<int>? f() {\n  var g = () => 1;\n  return null;\n}",
         {"MethodInfo(name: f, returnType: List<int>?, type: MethodType.topLevelFunction, line: 3, static: false, async: false)"}},
        {"mixin M {\n  void m() {}\n}\nextension E on String {\n  static String e() => '';\n}",
         {"MethodInfo(name: m, returnType: void, type: MethodType.classMethod, line: 2, static: false, async: false)",
          "MethodInfo(name: e, returnType: String, type: MethodType.classMethod, line: 5, static: true, async: false)"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(listed(c.source), c.methods);
    }
}

TEST(MethodParserTest, KeepsTheDeclarationsTextAndClass) {
    auto r = MethodParser::extractMethods("class source2 {\n  static   Future<String> canSave(String t) async {return '';}\n}\n");
    ASSERT_TRUE(r.ok()) << r.error();
    ASSERT_EQ(r->size(), 1u);
    const MethodInfo& m = r->front();
    // The text is a normalized form and not a slice of the source: the run of spaces after static
    // shrinks to one, and the body is spread over lines with an indent of two.
    EXPECT_EQ(m.sourceText, "static Future<String> canSave(String t) async {\n  return '';\n}");
    EXPECT_EQ(m.className, "source2");
    // A static method is registered under its class: a bare name never matches it.
    EXPECT_EQ(m.registeredName(), "source2.canSave");
    auto f = MethodParser::extractMethods("String canSave() => '';");
    ASSERT_TRUE(f.ok());
    // Outside a class there is no prefix, so this function and the static method above register
    // under different names.
    EXPECT_EQ(f->front().registeredName(), "canSave");
}

// Source that does not parse fails, with the place of the fault, rather than answering a part.
TEST(MethodParserTest, SyntaxErrorFailsWithItsPlace) {
    // Columns count from 1 too: in "  x = ;" the semicolon is the seventh character. The byte FF
    // occurs nowhere in valid UTF-8, so it is refused even inside a comment.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"void a() {}\nvoid b() {\n  x = ;\n}\nvoid c() {}", "line 3, column 7: unexpected ';'"},
        {"void a() {}\n// \xFF\n", "line 2, column 4: the text is not valid UTF-8"},
    };
    for (const auto& [source, error] : cases) {
        auto r = MethodParser::extractMethods(source);
        ASSERT_FALSE(r.ok());
        // Only the start is compared, so a message may go on after the place and the cause.
        EXPECT_EQ(r.error().substr(0, error.size()), error) << r.error();
    }
}

// The same text again answers the same list, kept from the first time; a changed text is parsed anew.
TEST(MethodParserTest, SameTextAgainAnswersTheSame) {
    const std::string source = "int f() => 1;\nint g() => 2;\n";
    auto first = MethodParser::extractMethods(source);
    auto again = MethodParser::extractMethods(source);
    ASSERT_TRUE(first.ok() && again.ok());
    EXPECT_EQ(first.value(), again.value());
    // The new text begins with the whole old one, so an answer matched on a prefix, or simply left
    // from the call before, would hold two methods instead of three.
    auto changed = MethodParser::extractMethods(source + "int h() => 3;\n");
    ASSERT_TRUE(changed.ok());
    EXPECT_EQ(changed->size(), 3u);
    auto bad = MethodParser::extractMethods("int f( => 1;");
    EXPECT_FALSE(bad.ok());
    // A failure repeats as well: the second call with the same faulty text must give the same
    // message.
    EXPECT_EQ(MethodParser::extractMethods("int f( => 1;").error(), bad.error());
}

}  // namespace
}  // namespace neska
