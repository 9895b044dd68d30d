/*
 * Runs checkLibrary over small plug-in libraries and compares its diagnostics with what the author
 * of the plug-in should read. The check helpers pass the same table of host functions each time,
 * so a case differs only in its sources. Sound libraries must give no diagnostics, and faulty ones
 * exactly one, with the name of the source and the line counted inside that source. The last tests
 * cover what holds for the library as a whole: a name shared by two sources, and the length limit
 * of a source.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tools/plugin_lang/plugin_checker.h"

namespace neska::plugin_lang {
namespace {

using K = HostValueKind;

// The host library as the runtime declares it.
const std::vector<HostFunction>& hostFunctions() {
    // Built once, at the first call, so the returned reference stays valid for the whole run. A
    // third value of true marks a parameter that may be left out or given as null: navigateToList
    // passes with 3 values and with all 7. Names and kinds are quoted in the expected messages
    // below, so a change here must be made there too.
    static const std::vector<HostFunction> hosts = {
        {"httpRequest", {{"function", K::Text}, {"url", K::Text}, {"body", K::Text}, {"header", K::Map}}},
        {"testBridgeLDAO", {}},
        {"getDocRowsByItemId", {{"itemId", K::Text}}},
        {"getItemIdById", {{"Id", K::Text}}},
        {"navigateToList",
         {{"tableName", K::Text}, {"parentTableName", K::Text}, {"parentId", K::Integer}, {"isSelect", K::Boolean, true},
          {"hideMenu", K::Boolean, true}, {"control", K::Text, true}, {"getArgs", K::Text, true}}},
        {"navigateToMenu", {{"title", K::Text}, {"childTableName", K::Text}}},
        {"pluginPrint", {{"message", K::Text}, {"stackTrace", K::Text, true}}},
    };
    return hosts;
}

const std::string kImport = "import 'package:neska_plugin/functions.dart';\n";

// Takes several sources as one library, for the cases where a position must be told per source.
std::vector<Diagnostic> check(const std::vector<SourceText>& sources) { return checkLibrary(sources, hostFunctions()); }
// Wraps one text as a library with the single source "main", for tests that don't look at the
// source name.
std::vector<Diagnostic> check(const std::string& text) { return check({{"main", text}}); }

// Sound plug-ins give no diagnostics.
TEST(PluginCheckerTest, SoundLibrariesPass) {
    // Each text is a library of its own. Between them they cover the forms that a strict count or
    // lookup could wrongly refuse: optional values left out or null, a trailing comma in a
    // parameter list, named values in another order, a static method called bare inside its class
    // and through the class name outside, and local functions and closures.
    const std::vector<std::string> sound = {
        kImport + "Future<String> f() async {\n  final r = await httpRequest('GET', 'https://x', '', {});\n  return r;\n}\n",
        kImport + "void f(String code) {\n  navigateToList('Item', '', 0);\n  navigateToList('Item', '', 0, false, true, '', '');\n"
                  "  pluginPrint('x', null);\n  pluginPrint(code);\n}\n",
        "import 'dart:convert';\nimport 'dart:math';\nString f(Map<String, dynamic> m) => jsonEncode(m) + max(1, 2).toString();\n",
        "class Tools {\n  static int count = 0;\n  static int twice(int x) => x * 2;\n  static int run() => twice(count) + Tools.twice(1);\n}\n"
        "int g() => Tools.run();\n",
        "int f(int a, [int b = 1], ) => a + b;\nint g() => f(1) + f(1, 2);\n",
        "int f({required int a, int b = 0}) => a + b;\nint g() => f(a: 1) + f(b: 2, a: 1);\n",
        "void f(List<int> xs) {\n  for (final x in xs) {\n    print(x);\n  }\n  try {\n    g(xs);\n  } on FormatException catch (e, st) {\n"
        "    print('$e $st');\n  }\n  int local(int y) => y;\n  local(1);\n  var h = (int z) => z + 1;\n  h(2);\n}\nvoid g(List<int> xs) {}\n",
        "dynamic f(dynamic v) {\n  switch (v) {\n    case 1:\n      return DateTime.now().toIso8601String();\n    default:\n"
        "      throw Exception('bad');\n  }\n}\n",
        // The core library as plug-ins use it: members are not looked up, but none of these names
        // may become undeclared.
        "import 'dart:convert';\n"
        "String f(String s, List<dynamic> xs, Map<String, dynamic> m) {\n"
        "  if (identical(xs, m) || s == xs.toString()) return '';\n"
        "  final n = int.parse(s) + (int.tryParse('7') ?? 0);\n"
        "  final d = double.parse('1.5') + (double.tryParse(s) ?? 0.0);\n"
        "  final when = DateTime.parse('2024-01-31').toIso8601String();\n"
        "  final now = DateTime.now();\n"
        "  var t = s.trim().toUpperCase().toLowerCase().padLeft(6, '0').replaceAll('a', 'b');\n"
        "  if (t.contains('x') && t.startsWith('a') && t.endsWith('z') && t.indexOf('q') > 0) t = t.substring(1, 2);\n"
        "  final parts = t.split(',');\n"
        "  final first = xs.firstWhere((x) => x == 1, orElse: () => null);\n"
        "  xs.removeWhere((x) => x == null);\n"
        "  xs.sort((a, b) => a.compareTo(b));\n"
        "  final some = xs.sublist(0, 1).where((x) => x is int).map((x) => x.abs()).toList();\n"
        "  if (xs.any((x) => x > 1) && xs.every((x) => x != null) && xs.isNotEmpty && !xs.isEmpty) xs.forEach(print);\n"
        "  m.putIfAbsent('k', () => 1);\n"
        "  m.addAll({'a': m['k']});\n"
        "  if (m.containsKey('a')) m.remove('a');\n"
        "  m.forEach((k, v) => print('$k=$v'));\n"
        "  try {\n"
        "    return jsonEncode({'n': n, 'd': d.round(), 'w': when, 'at': now, 'p': parts.length, 'f': first, 's': some,\n"
        "      'k': m.keys.toList(), 'v': m.values.toList(), 'j': xs.join(';'), 'i': xs.indexOf(1), 'c': s[0]});\n"
        "  } on FormatException catch (e, st) {\n"
        "    final StackTrace trace = st;\n"
        "    throw Exception('$e ${trace.toString()} ${(jsonDecode(s) as Map)['x']}');\n"
        "  }\n"
        "}\n",
    };
    for (const std::string& s : sound) {
        SCOPED_TRACE(s);
        // Comparing the text instead of a count makes a failure print the unwanted diagnostics
        // themselves.
        EXPECT_EQ(diagnosticsText(check(s)), "");
    }
}

// Each kind of fault gives a diagnostic in the source and line the user wrote.
TEST(PluginCheckerTest, FaultsGiveDiagnosticsWithSourceAndLine) {
    struct Case {
        std::vector<SourceText> sources;
        std::string source;
        int line;
        std::string message;
    };
    // 300 nested parentheses make only about 600 characters, far below the length limit, so
    // nothing but the nesting can be refused.
    const std::string deep = "var a = " + std::string(300, '(') + "1" + std::string(300, ')') + ";";
    const std::vector<Case> cases = {
        {{{"a", "void f() {}"}, {"b", "void g() {\n  print('open);\n}"}}, "b", 2, "unclosed string"},
        {{{"a", "void f() {\n  print(missing);\n}"}}, "a", 2, "undeclared name 'missing'"},
        {{{"a", "List<Row> rows = [];"}}, "a", 1, "undeclared type 'Row'"},
        {{{"a", kImport + "void f() {\n  httpRequest('GET', 'u', '');\n}"}}, "a", 3, "'httpRequest' takes 4 values, 3 given"},
        {{{"a", kImport + "void f() {\n  getItemIdById(12);\n}"}}, "a", 3,
         "value 1 (Id) of 'getItemIdById' must be a text, not an integer"},
        {{{"a", kImport + "void f() {\n  navigateToList('Item', '', 'x');\n}"}}, "a", 3,
         "value 3 (parentId) of 'navigateToList' must be an integer, not a text"},
        {{{"a", kImport + "void f() {\n  navigateToMenu('t', null);\n}"}}, "a", 3,
         "value 2 (childTableName) of 'navigateToMenu' must be a text, not null"},
        {{{"a", "void f() {\n  getItemIdById('1');\n}"}}, "a", 2, "undeclared name 'getItemIdById'"},
        {{{"a", "int f(int a, int b) => a;\nint g() => f(1);"}}, "a", 2, "'f' takes 2 values, 1 given"},
        {{{"a", "int f(int a, [int b = 0]) => a;\nint g() => f(1, 2, 3);"}}, "a", 2, "'f' takes 1 to 2 values, 3 given"},
        {{{"a", "int f({required int a}) => a;\nint g() => f();"}}, "a", 2, "'f' needs the named value 'a'"},
        {{{"a", "int f({int a = 0}) => a;\nint g() => f(b: 1);"}}, "a", 2, "'f' has no parameter named 'b'"},
        {{{"a", "class T {\n  static int m(int x) => x;\n}\nint g() => T.m();"}}, "a", 4, "'T.m' takes 1 value, 0 given"},
        {{{"a", "class T {}\nint g() => T.nothing();"}}, "a", 2, "class 'T' has no static member 'nothing'"},
        {{{"a", "import 'dart:io';\nvoid f() {}"}}, "a", 1, "import of 'dart:io' is not allowed"},
        {{{"a", "class A {\n  A();\n}"}}, "a", 2, "constructors are not supported: 'A'"},
        {{{"a", "class A {\n  int m() => 1;\n}"}}, "a", 2, "instance methods are not supported: 'A.m' must be static"},
        {{{"a", "class A {\n  int n = 0;\n}"}}, "a", 2, "instance fields are not supported: 'A.n'"},
        {{{"a", "class A {}\nclass B extends A {}"}}, "a", 2, "'extends' is not supported"},
        {{{"a", "class A {}\nclass B with A {}"}}, "a", 2, "'with' is not supported"},
        {{{"a", "mixin M {}"}}, "a", 1, "mixins are not supported: 'M'"},
        {{{"a", "extension E on String {}"}}, "a", 1, "extensions are not supported: 'E'"},
        {{{"a", "enum E { a }"}}, "a", 1, "enums are not supported: 'E'"},
        {{{"a", "int get g => 1;"}}, "a", 1, "getters and setters are not supported: 'g'"},
        {{{"a", "void f() {}"}, {"b", "\n" + deep}}, "b", 2, "nesting too deep"},
        {{{"a", "void f() {}"}, {"b", "// long\n" + std::string(100001, 'x')}}, "b", 2, "longer than 100000 characters"},
        {{{"a", "void f() {}"}, {"b", "void g() {}\n// caf\xE9\n"}}, "b", 2, "not valid UTF-8"},
    };
    for (const Case& c : cases) {
        // The fault is in the last source of each case. Cutting the text to 200 characters keeps
        // the overlong source from filling the output of a failed test.
        SCOPED_TRACE(c.sources.back().text.substr(0, 200));
        const std::vector<Diagnostic> d = check(c.sources);
        // One fault must give one diagnostic, with no follow-up complaints. This has to be an
        // ASSERT, because d[0] is read next and does not exist in an empty list.
        ASSERT_EQ(d.size(), 1u) << diagnosticsText(d);
        EXPECT_EQ(d[0].source, c.source);
        EXPECT_EQ(d[0].line, c.line);
        // Looks for a part of the message only, so a case need not repeat the wording around it.
        EXPECT_NE(d[0].message.find(c.message), std::string::npos) << d[0].message;
    }
}

// The sources of a plug-in make one library: a name declared in two of them is refused, naming
// both places; lines count in each source.
TEST(PluginCheckerTest, NameDeclaredInTwoSourcesNamesBoth) {
    const std::vector<Diagnostic> d =
        check({{"first", "// one\nclass source2 {\n  static String canSave() => '';\n}"},
               {"second", "\n\nclass source2 {\n  static String beforeSave() => '';\n}"}});
    ASSERT_EQ(d.size(), 1u) << diagnosticsText(d);
    // The pair gives a single diagnostic, placed at the later declaration, and the message leads
    // back to the earlier one.
    EXPECT_EQ(d[0].toString(),
              "source 'second', line 3, column 1: 'source2' is declared twice: in source 'first' line 2 and in source "
              "'second' line 3 (the sources of a plug-in make one library)");
}

// Exactly at the limit is still a source; the limit counts characters, not bytes.
TEST(PluginCheckerTest, SourceLimitCountsCharacters) {
    // A comment can hold any character and declares nothing, so the length is the only thing that
    // can be refused here.
    const std::string comment = "//";
    // Two slashes and kMaxSourceLength - 2 letters come to exactly the limit.
    EXPECT_TRUE(check(comment + std::string(kMaxSourceLength - 2, 'x')).empty());
    std::string accents = comment;
    // Each é is two bytes, so this text is at the limit in characters but almost twice as long in
    // bytes; a limit on bytes would refuse it.
    for (int i = 0; i < kMaxSourceLength - 2; ++i) accents += "\xC3\xA9";
    EXPECT_TRUE(check(accents).empty());
    // One character more is over the limit.
    EXPECT_FALSE(check(accents + "x").empty());
}

}  // namespace
}  // namespace neska::plugin_lang
