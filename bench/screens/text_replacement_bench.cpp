// What a text field pays for its text replacements at each key: the trigger check over 10,000
// codes (target under 1 ms a key). Run by hand:
//   build-<name>/bench/text_replacement_bench
//
// The codes are "c00000".."c09999", each with a memo and a description, made as a folder's load
// makes them; the texts are a line of a letter as it is typed, ending in a trigger that matches
// the last code, one that matches none, and plain words. Beside them, the one load a session makes
// at its first key: the same codes read from a real folder.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/tools/string_tools.h"
#include "screens/simple_form_generator/text_replacement.h"
#include "store/dao_client/text_replacement_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

int codeCount() { return bench::sized(10000, 500); }

void loadCodes() {
    std::vector<LookupCode> codes;
    const int n = codeCount();
    codes.reserve(n);
    for (int i = 0; i < n; ++i) {
        LookupCode c;
        c.id = i + 1;
        c.code = bench::code("c", i, 5);
        c.valueAlphas = {c.code, "Shortcut " + std::to_string(i)};
        c.valueComment = "The text of shortcut number " + std::to_string(i);
        codes.push_back(std::move(c));
    }
    TextReplacementConfig::instance().setTriggerChar(":");
    TextReplacementConfig::instance().setRules(codes);
}

void checkEveryKey(benchmark::State& state, const std::string& line, bool expectShown) {
    loadCodes();
    const std::u16string text = StringTools::toUtf16(line);
    TextReplacementEngine engine;
    engine.check(text, int(text.size()));
    if (engine.popupShown() != expectShown) state.SkipWithError("the check did not find what it should");
    for (auto _ : state) {
        // One check per key, at the caret after it.
        for (int caret = 1; caret <= int(text.size()); ++caret) {
            engine.check(text, caret);
            benchmark::DoNotOptimize(engine.triggerStart());
        }
    }
    state.counters["keys"] = double(text.size());
    state.counters["perKey_us"] = benchmark::Counter(double(text.size()) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["codes"] = codeCount();
}

void BM_TriggerCheckMatchingTheLastCode(benchmark::State& state) {
    checkEveryKey(state, "Dear customer, please find enclosed :" + bench::code("c", codeCount() - 1, 5), true);
}

void BM_TriggerCheckMatchingNone(benchmark::State& state) {
    checkEveryKey(state, "Dear customer, please find enclosed :zz999", false);
}

void BM_TriggerCheckPlainWords(benchmark::State& state) {
    checkEveryKey(state, "Dear customer, please find enclosed our invoice", false);
}

// The first key of a session reads every code of the folder (once; later keys use what it read).
void BM_LoadRulesFromTheFolder(benchmark::State& state) {
    static bool stored = false;
    if (!stored) {
        bench::openFolder("replacements");
        bench::check(UnitOfWork::run([] {
                         for (int i = 0; i < codeCount(); ++i) {
                             const std::string code = bench::code("c", i, 5);
                             if (std::string e = TextReplacementLDAO::save(0, code, "Shortcut " + std::to_string(i),
                                                                           "The text of shortcut number " +
                                                                               std::to_string(i));
                                 !e.empty())
                                 return e;
                         }
                         return std::string();
                     }),
                     "the text replacements");
        stored = true;
    }
    for (auto _ : state) {
        TextReplacementConfig::instance().clear();
        TextReplacementConfig::instance().ensureLoaded();
        benchmark::DoNotOptimize(TextReplacementConfig::instance().rules().data());
    }
    // The folder's start data may hold a few codes of its own.
    if (int(TextReplacementConfig::instance().rules().size()) < codeCount()) state.SkipWithError("not every code was read");
    state.counters["codes"] = codeCount();
}

}  // namespace

BENCHMARK(BM_LoadRulesFromTheFolder)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<10>);
BENCHMARK(BM_TriggerCheckMatchingTheLastCode)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<2>);
BENCHMARK(BM_TriggerCheckMatchingNone)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<2>);
BENCHMARK(BM_TriggerCheckPlainWords)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<2>);

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
