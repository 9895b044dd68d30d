/*
 * Tests the parser through the printer: a construct is understood when its tree prints back as the
 * same text. Only syntax matters here, so names need no declaration, and class forms that the
 * checker refuses still parse. Faulty texts must give an error with an offset, which LineMap turns
 * into the line and column to compare. Very deep texts must end in such an error too, before the
 * recursion uses up the stack.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tools/plugin_lang/plugin_lexer.h"
#include "base/tools/plugin_lang/plugin_parser.h"
#include "base/tools/plugin_lang/plugin_printer.h"

namespace neska::plugin_lang {
namespace {

// Gives a syntax error back as text, so a test that compares the result fails with the place and
// the reason in its output, and the missing tree is not touched.
std::string reprint(const std::string& source) {
    ParsedUnit p = parseUnit(source);
    if (!p.ok()) return "ERROR at " + std::to_string(p.errorOffset) + ": " + p.error;
    return printNode(*p.unit);
}

// Each construct of the language, in the printer's layout: it parses and prints back unchanged.
TEST(PluginParserTest, EachConstructParsesAndPrintsBack) {
    const std::vector<std::string> units = {
        "import 'package:neska_plugin/functions.dart';\nimport 'dart:convert';\n",
        "int f() => 1;\n",
        "f(a, b) {\n  return a + b;\n}\n",
        "Future<void> main() async {\n  await g();\n}\n",
        "void f(int a, [int b = 2, String? c]) {}\n",
        "void f({int a = 1, required String b}) {}\n",
        "List<Map<String, dynamic>> rows = [];\n",
        "final x = 1, y = 2;\n",
        "const int limit = 10;\n",
        "var m = <String, int>{'a': 1, ...other};\n",
        "var s = <int>{1, 2};\n",
        "var l = const [1, 2, ...?more];\n",
        "class A {\n  static int n = 0;\n  static String f(String s) => s.trim();\n}\n",
        "class B extends A with M implements I {\n  B(this.x) : y = 1;\n  int m() => 0;\n}\n",
        "mixin M on A {\n  void m() {}\n}\n",
        "extension E on String {\n  bool get blank => trim().isEmpty;\n}\n",
        "enum Color { red, green }\n",
        "@pragma('x')\nvoid f() {}\n",
        "void f() {\n  var i = 0;\n  i++;\n  --i;\n  i += 2;\n  i ~/= 2;\n  i ?\?= 3;\n}\n",
        "void f() {\n  if (a) {\n    b();\n  } else if (c) {\n    d();\n  } else {\n    e();\n  }\n}\n",
        "void f() {\n  for (var i = 0; i < 10; i++) {\n    continue;\n  }\n  for (final x in xs) print(x);\n  for (x in xs) {}\n}\n",
        "void f() {\n  while (a) {\n    break;\n  }\n  do {\n    a = !a;\n  } while (a);\n}\n",
        "void f() {\n  switch (x) {\n    case 1:\n      g();\n      break;\n    case 'a':\n      return;\n    default:\n      h();\n  }\n}\n",
        "void f() {\n  try {\n    g();\n  } on FormatException catch (e) {\n    print(e);\n  } catch (e, st) {\n    rethrow;\n  } finally {\n    h();\n  }\n}\n",
        "void f() {\n  throw Exception('no');\n}\n",
        "void f() {\n  int g(int x) => x * 2;\n  h() {\n    return g(1);\n  }\n}\n",
        "var c = (a, b) => a + b;\n",
        "var d = (x) async {\n  return await x;\n};\n",
        "var e = a ?? b ?? c;\n",
        "var t = a > b ? a : b;\n",
        "var u = a >= b && c <= d || !(e == f) && g != h;\n",
        "var v = x is int && y is! String;\n",
        "var w = (jsonDecode(s) as Map<String, dynamic>)['k'];\n",
        "var z = a?.b.c[0]?.d(1, name: 2);\n",
        "var q = -a % 3 ~/ 2 * 4 / 5 - 6 + 7;\n",
        "var r = a << 2 | b >> 1 & c ^ d;\n",
        "var k = x!.length;\n",
        "var n = 1.5e3 + 0xFF + .5;\n",
        "var g = list.map<String>((e) => e.toString()).toList();\n",
        "var h = f(a < b, c > d.e);\n",
        "var i = Map.from(m);\n",
        "var o = new DateTime.now();\n",
        "var p = 'a ${b} c ${d.e(1)}';\n",
        "var j = 'a' 'b';\n",
    };
    for (const std::string& u : units) {
        SCOPED_TRACE(u);
        EXPECT_EQ(reprint(u), u);
    }
}

// Strings are read to their value and printed in one form.
TEST(PluginParserTest, StringsPrintInOneForm) {
    struct Case {
        std::string source;
        std::string printed;
    };
    const std::vector<Case> cases = {
        {"var a = \"x'y\";", "var a = 'x\\'y';\n"},
        {"var a = r'C:\\dir\\$x';", "var a = 'C:\\\\dir\\\\\\$x';\n"},
        {"var a = '''one\ntwo''';", "var a = 'one\\ntwo';\n"},
        {"var a = '''\nskipped first break''';", "var a = 'skipped first break';\n"},
        {"var a = 'tab\\t\\u0041\\u{1F600}\\x41\\$';", "var a = 'tab\\tA\xF0\x9F\x98\x80" "A\\$';\n"},
        {"var a = 'hi $name!';", "var a = 'hi ${name}!';\n"},
        {"var a = \"${'${x}'}\";", "var a = '${'${x}'}';\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(reprint(c.source), c.printed);
    }
}

TEST(PluginParserTest, NestedTypeArgumentsAndShiftsStayApart) {
    // The three closing marks touch, and each must close its own list of type arguments instead of
    // being read as a shift.
    EXPECT_EQ(reprint("Map<String, List<List<int>>> m = {};"), "Map<String, List<List<int>>> m = {};\n");
    // Here the same marks are operators: a shift, and a comparison that takes the shift as its
    // left side.
    EXPECT_EQ(reprint("var a = b >> 2 >= c;"), "var a = b >> 2 >= c;\n");
    EXPECT_EQ(reprint("void f() { a >>= 1; }"), "void f() {\n  a >>= 1;\n}\n");
}

// A syntax error answers its place and a text that names what is wrong.
TEST(PluginParserTest, SyntaxErrorsNameTheirPlace) {
    struct Case {
        std::string source;
        int line;
        int column;
        std::string message;
    };
    // The place is that of the token that could not be accepted. A missing ';' after g() is
    // therefore reported at the '}' on the next line, and a text of 10 characters that ends too
    // early at column 11. The last case gives its length of 11, because a std::string made from
    // the bare literal would stop at the zero character.
    const std::vector<Case> cases = {
        {"void f() {\n  var s = 'open;\n}", 2, 11, "unclosed string"},
        {"void f() {\n  g()\n}", 3, 1, "expected ';' before '}'"},
        {"void f() {", 1, 11, "expected '}' before the end of text"},
        {"int f() => a..b();", 1, 13, "cascades ('..') are not supported"},
        {"var l = [if (a) 1];", 1, 10, "collection 'if' is not supported"},
        {"void f() {\n  x: while (true) {}\n}", 2, 3, "labels are not supported"},
        {"export 'a.dart';", 1, 1, "'export' is not supported"},
        {"var a = 1 < 2 < 3;", 1, 15, "'<' cannot follow '<'"},
        {"/* never closed", 1, 1, "unclosed comment"},
        {"var a = 'x $ y';", 1, 12, "'$' in a string"},
        {"x = 1;", 1, 1, "expected 'var', 'final', 'const' or a type before 'x'"},
        {"Stream<int> f() async* {}", 1, 24, "generator functions (async*) are not supported"},
        // Named constructors with type arguments, which a comparison would otherwise read.
        {"var m = Map<String, dynamic>.from(j);", 1, 9,
         "named constructors with type arguments ('Map<…>.from') are not supported; a literal copies: "
         "<String, dynamic>{...x}"},
        {"void f() {\n  g(List<dynamic>.from(x), 1);\n}", 2, 5, "('List<…>.from') are not supported; a literal copies: <dynamic>[...x]"},
        {"void f() {\n  List<int>.filled(3, 0).forEach(print);\n}", 2, 3, "('List<…>.filled') are not supported"},
        {"var s = new Set<int>.of(t);", 1, 13, "('Set<…>.of') are not supported; a literal copies: <int>{...x}"},
        // A character outside the language is quoted whole, so that the message stays UTF-8.
        {"void f() {\n  var \xC3\xA9 = 1;\n}", 2, 7, "unexpected character '\xC3\xA9' (U+00E9)"},
        {"var a = 1 \xE2\x82\xAC 2;", 1, 11, "unexpected character '\xE2\x82\xAC' (U+20AC)"},
        {"var a = \xF0\x9F\x98\x80;", 1, 9, "unexpected character '\xF0\x9F\x98\x80' (U+1F600)"},
        {"var a = \xC3;", 1, 9, "unexpected character byte 0xC3 (not UTF-8)"},
        {"var a = \xFF;", 1, 9, "unexpected character byte 0xFF (not UTF-8)"},
        {std::string("var a\0 = 1;", 11), 1, 6, "unexpected character U+0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        ParsedUnit p = parseUnit(c.source);
        // Stops this test at the first text that parses, since the offset and message below mean
        // something only after an error.
        ASSERT_FALSE(p.ok());
        // Lines and columns count from 1, while the error itself carries only an offset into the
        // source.
        const LineMap map(c.source);
        EXPECT_EQ(map.lineOf(p.errorOffset), c.line);
        EXPECT_EQ(map.columnOf(p.errorOffset), c.column);
        EXPECT_NE(p.error.find(c.message), std::string::npos) << p.error;
        // A message may quote the source, and some cases hold broken bytes; these must appear as a
        // number such as 0xC3, not be copied.
        EXPECT_EQ(invalidUtf8At(p.error), -1) << p.error;
    }
}

// Deep nesting and long chains are refused before they can exhaust the stack.
TEST(PluginParserTest, DeepNestingIsAnErrorNotACrash) {
    // Each text nests another construct: parentheses, lists, prefix operators, blocks and type
    // arguments. A depth guard on expressions alone would not stop the last two.
    const std::vector<std::string> deep = {
        "var a = " + std::string(5000, '(') + "1" + std::string(5000, ')') + ";",
        "var a = " + std::string(5000, '[') + std::string(5000, ']') + ";",
        "var a = " + std::string(5000, '!') + "b;",
        "void f() " + std::string(5000, '{') + std::string(5000, '}'),
        [] {
            // Wraps int 3000 times, giving List<List<int>> after two rounds, and so on.
            std::string t = "int";
            for (int i = 0; i < 3000; ++i) t = "List<" + t + ">";
            return t + " x;";
        }(),
    };
    for (const std::string& s : deep) {
        ParsedUnit p = parseUnit(s);
        EXPECT_FALSE(p.ok());
    }
    EXPECT_NE(parseUnit(deep[0]).error.find("nesting too deep"), std::string::npos);
    // Nothing is bracketed here, but + groups to the left: 1 + 1 + 1 is (1 + 1) + 1. The tree
    // grows one level deeper with each term, and whatever walks it recursively goes as deep.
    std::string chain = "var a = 1";
    for (int i = 0; i < 20000; ++i) chain += " + 1";
    EXPECT_NE(parseUnit(chain + ";").error.find("nesting too deep"), std::string::npos);
    // The same with calls: each .c() is applied to the result of everything before it.
    std::string calls = "var a = b";
    for (int i = 0; i < 20000; ++i) calls += ".c()";
    EXPECT_NE(parseUnit(calls + ";").error.find("nesting too deep"), std::string::npos);
    // Strings in interpolations in strings.
    std::string nested = "x";
    // Two rounds give '${'${x}'}', a form that is accepted at small depth; a hundred rounds must
    // be refused.
    for (int i = 0; i < 100; ++i) nested = "'${" + nested + "}'";
    EXPECT_FALSE(parseUnit("var a = " + nested + ";").ok());
}

// The answer is -1 for valid text, otherwise the offset of the first byte of the bad sequence. A
// sequence that is cut short counts from its lead byte, not from where the text ends.
TEST(PluginParserTest, InvalidUtf8IsFound) {
    EXPECT_EQ(invalidUtf8At("plain"), -1);
    EXPECT_EQ(invalidUtf8At("caf\xC3\xA9 \xF0\x9F\x98\x80"), -1);
    EXPECT_EQ(invalidUtf8At("ab\xFF"), 2);
    EXPECT_EQ(invalidUtf8At("ab\xC3"), 2);         // cut short
    // These two bytes would spell U+0000, which UTF-8 writes in one byte; the longer spelling is
    // invalid.
    EXPECT_EQ(invalidUtf8At("\xC0\x80"), 0);        // overlong
    // The three bytes after the a would spell U+D800, half of a surrogate pair, which is no
    // character by itself.
    EXPECT_EQ(invalidUtf8At("a\xED\xA0\x80"), 1);   // surrogate
}

}  // namespace
}  // namespace neska::plugin_lang
