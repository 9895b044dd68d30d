// The plug-in language front end on a plug-in of 5,000 lines in four sources. Run by hand:
//   build-<name>/bench/plugin_front_end_bench
//
// Checking the whole library (parse, names, calls); the method list of a text seen for the first
// time (a changed comment line each round, so that the kept answer never serves); the method list
// of the same text again, which costs the SHA-256 of the text and the copy of the list.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/tools/method_parser.h"
#include "base/tools/plugin_lang/plugin_checker.h"
#include "support/bench_folder.h"

using namespace neska;
using namespace neska::plugin_lang;

namespace {

// One block of 25 lines, numbered so that every name is declared once.
std::string block(int n) {
    const std::string k = std::to_string(n);
    return "/// Checks the unit of form " + k + ".\n"
           "Future<String> validate" + k + "(List<dynamic> controls, String context) async {\n"
           "  final ctx = jsonDecode(context) as Map<String, dynamic>;\n"
           "  for (final c in controls) {\n"
           "    if (c['fieldName'] == '@unit' && (c['value'] ?? '').toString().isEmpty) {\n"
           "      return 'Unit is required for ${ctx['tableName']}';\n"
           "    }\n"
           "  }\n"
           "  return '';\n"
           "}\n"
           "\n"
           "class Tools" + k + " {\n"
           "  static int count = 0;\n"
           "  static String label(String s, [int width = 10]) => s.padLeft(width, ' ');\n"
           "  static Future<List<dynamic>> rows(int id) async {\n"
           "    var out = <Map<String, dynamic>>[];\n"
           "    try {\n"
           "      final text = await getDocRowsByItemId(id.toString());\n"
           "      out.addAll((jsonDecode(text) as List).map((e) => e as Map<String, dynamic>));\n"
           "    } on FormatException catch (e, st) {\n"
           "      pluginPrint('bad rows: $e', st.toString());\n"
           "    }\n"
           "    return out.where((r) => r['qty'] ~/ 2 > 1 || r['qty'] % 3 == 0).toList();\n"
           "  }\n"
           "}\n";
}

// Four sources of 1,250 lines (a source holds at most 100,000 characters), the first with the imports.
const std::vector<SourceText>& sources() {
    static const std::vector<SourceText> list = [] {
        std::vector<SourceText> out;
        const int blocks = bench::sized(50, 1);
        for (int s = 0; s < 4; ++s) {
            std::string t = s == 0 ? "import 'package:neska_plugin/functions.dart';\nimport 'dart:convert';\n" : "";
            for (int i = 0; i < blocks; ++i) t += block(s * blocks + i);
            out.push_back({"source" + std::to_string(s + 1), t});
        }
        return out;
    }();
    return list;
}

// The first n sources joined as the method lookup joins them.
const std::string& source(int n = 4) {
    static std::vector<std::string> texts;
    if (texts.empty()) {
        std::string t;
        for (const SourceText& s : sources()) {
            t += (t.empty() ? "" : "\n\n") + s.text;
            texts.push_back(t);
        }
    }
    return texts[static_cast<size_t>(n - 1)];
}

const std::vector<HostFunction> kHosts = {
    {"getDocRowsByItemId", {{"itemId", HostValueKind::Text}}},
    {"pluginPrint", {{"message", HostValueKind::Text}, {"stackTrace", HostValueKind::Text, true}}}};

void BM_CheckLibrary(benchmark::State& state) {
    for (auto _ : state) {
        auto d = checkLibrary(sources(), kHosts);
        if (!d.empty()) state.SkipWithError(diagnosticsText(d).c_str());
        benchmark::DoNotOptimize(d);
    }
    state.counters["lines"] = static_cast<double>(std::count(source().begin(), source().end(), '\n') - 2);
}
BENCHMARK(BM_CheckLibrary)->Unit(benchmark::kMillisecond);

void BM_ExtractMethodsNewText(benchmark::State& state) {
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string text = source(static_cast<int>(state.range(0))) + "// round " + std::to_string(round++) + "\n";
        state.ResumeTiming();
        auto methods = MethodParser::extractMethods(text);
        if (!methods.ok()) state.SkipWithError(methods.error().c_str());
        benchmark::DoNotOptimize(methods);
    }
}
// 1,250 lines (one source) and 5,000 lines (four).
BENCHMARK(BM_ExtractMethodsNewText)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_ExtractMethodsSameText(benchmark::State& state) {
    const std::string& text = source(static_cast<int>(state.range(0)));
    auto first = MethodParser::extractMethods(text);
    if (!first.ok()) state.SkipWithError(first.error().c_str());
    for (auto _ : state) {
        auto methods = MethodParser::extractMethods(text);
        benchmark::DoNotOptimize(methods);
    }
    state.counters["methods"] = first.ok() ? static_cast<double>(first->size()) : 0;
}
BENCHMARK(BM_ExtractMethodsSameText)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
