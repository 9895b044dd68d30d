/*
 * Breaks a sound plug-in at random, thousands of times, and feeds the result to checkLibrary and
 * to MethodParser::extractMethods. No particular answer is expected, only a well-formed one:
 * positions from 1 up, and messages that are not empty and are valid UTF-8. The random numbers
 * start from a fixed seed, so a failing round comes back on the next run.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/tools/method_parser.h"
#include "base/tools/plugin_lang/plugin_checker.h"
#include "base/tools/plugin_lang/plugin_lexer.h"

namespace neska::plugin_lang {
namespace {

// A plug-in that touches most of the language, to be broken in many ways.
const char* const kCorpus = R"(import 'package:neska_plugin/functions.dart';
import 'dart:convert';

/// Checks the unit.
Future<String> validate(List<dynamic> controls, String context) async {
  final ctx = jsonDecode(context) as Map<String, dynamic>;
  for (final c in controls) {
    if (c['fieldName'] == '@unit' && (c['value'] ?? '').toString().isEmpty) {
      return 'Unit is required for ${ctx['tableName']}';
    }
  }
  return '';
}

class Tools {
  static int count = 0;
  static String label(String s, [int width = 10]) => s.padLeft(width, ' ');
  static Future<List<dynamic>> rows(int id) async {
    var out = <Map<String, dynamic>>[];
    try {
      final text = await getDocRowsByItemId(id.toString());
      out.addAll((jsonDecode(text) as List).map((e) => e as Map<String, dynamic>));
    } on FormatException catch (e, st) {
      pluginPrint('bad rows: $e', st.toString());
    } finally {
      count++;
    }
    switch (out.length) {
      case 0:
        return [];
      default:
        break;
    }
    int i = 0;
    while (i < out.length) {
      if (out[i]['qty'] is! int) out.removeAt(i); else i += 1;
    }
    do {
      i--;
    } while (i > 0);
    return out.where((r) => r['qty'] ~/ 2 > 1 || r['qty'] % 3 == 0).toList();
  }
}

List<dynamic> afterBuild(List<dynamic> controls) {
  int index(String name) => controls.indexWhere((c) => c['fieldName'] == name);
  final at = index('@itemId');
  if (at >= 0) controls.insert(at + 1, {'controlType': 'text', 'label': r'C:\raw', 'fieldName': 'x'});
  return [...controls, if0()];
}

dynamic if0() => null;
)";

// Pieces that open, close or cut short a token, along with stray bytes that are not UTF-8. The
// size must follow the list: too small does not compile, and too large adds empty pieces that
// insert nothing.
constexpr std::array<std::string_view, 42> kPieces = {
    "{", "}", "(", ")", "[", "]", "'", "\"", "'''", "${", "$", "\\", "/*", "*/", "//", "\n", "<", ">", ">>", "?",
    "..", "...", "=>", "async", "class", "static", "\xFF", "\xC3", "0x", "1e", ";", ",", ":", "=", "!", "@", "r'",
    "enum", "import 'dart:io';", "x", "\xC3\xA9", "\xE2\x82\xAC"};

// Works on its own copy, so each round starts from the untouched corpus, and makes one to three
// edits. An edit may change nothing, such as a cut at the very end.
std::string mutate(std::string s, std::mt19937& rng) {
    // Answers an index below n, or 0 when n is 0, since an earlier edit may have emptied the text
    // and a remainder by zero is undefined.
    auto pick = [&](size_t n) { return n == 0 ? size_t{0} : static_cast<size_t>(rng() % n); };
    const int edits = 1 + static_cast<int>(rng() % 3);
    for (int e = 0; e < edits; ++e) {
        // The end of the text is a possible place too; erase, insert and substr accept a position
        // equal to the size.
        const size_t at = pick(s.size() + 1);
        switch (rng() % 5) {
        case 0: s.erase(at, 1 + pick(8)); break;
        case 1: s.insert(at, kPieces[pick(kPieces.size())]); break;
        case 2: {
            const size_t from = pick(s.size());
            // Repeats a stretch of up to 40 bytes elsewhere, which gives doubled declarations and
            // unbalanced brackets made of otherwise good code.
            s.insert(at, s.substr(from, 1 + pick(40)));
            break;
        }
        case 3:
            if (!s.empty()) s[pick(s.size())] = static_cast<char>(rng() % 256);
            break;
        default:
            if (at < s.size()) s.resize(at);  // cut short
            break;
        }
    }
    return s;
}

// Broken source always gives an answer, a list or its diagnostics, and never crashes or hangs.
TEST(PluginMutationTest, MutatedSourceGivesAnswersNeverACrash) {
    const std::vector<HostFunction> hosts = {
        {"getDocRowsByItemId", {{"itemId", HostValueKind::Text}}},
        {"pluginPrint", {{"message", HostValueKind::Text}, {"stackTrace", HostValueKind::Text, true}}}};
    // The unbroken corpus must pass first, or the diagnostics below would say nothing about the
    // mutations. The hosts are just the two functions that the corpus calls.
    ASSERT_EQ(diagnosticsText(checkLibrary({{"main", kCorpus}}, hosts)), "");
    std::mt19937 rng(20261218);
    int refused = 0;
    for (int i = 0; i < 10000; ++i) {
        const std::string text = mutate(kCorpus, rng);
        // The broken text is the second source, so its positions also go through the step that
        // tells the sources apart.
        const std::vector<Diagnostic> d = checkLibrary({{"a", "void first() {}"}, {"b", text}}, hosts);
        for (const Diagnostic& x : d) {
            ASSERT_FALSE(x.message.empty());
            ASSERT_EQ(invalidUtf8At(x.message), -1) << x.message;  // the messages are shown as text
            ASSERT_GE(x.line, 1);
            ASSERT_GE(x.column, 1);
        }
        auto methods = MethodParser::extractMethods(text);
        if (!methods.ok()) {
            ASSERT_FALSE(methods.error().empty());
            ASSERT_EQ(invalidUtf8At(methods.error()), -1) << methods.error();
            // Counts the refusals of the method parser only; the diagnostics of checkLibrary don't
            // enter into it.
            ++refused;
        }
    }
    // Most mutations break the text; the test means something only when they do.
    EXPECT_GT(refused, 3000);
}

}  // namespace
}  // namespace neska::plugin_lang
