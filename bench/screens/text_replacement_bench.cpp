// What a text field pays for its text replacements at each key: the trigger check over 10,000
// codes (target under 1 ms a key). Run by hand:
//   build-<name>/bench/text_replacement_bench
//
// The codes are "c00000".."c09999", each with a memo and a description, made as a folder's load
// makes them; the texts are a line of a letter as it is typed, ending in a trigger that matches
// the last code, one that matches none, and plain words. Beside them, the one load a session makes
// at its first key: the same codes read from a real folder. And the screen over that folder: a
// page of 20 cards at the start, the middle and the end of the keys and for a text that one code
// holds (target under 20 ms), and the form and the card of the last key by its id (under 5 ms).

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "base/tools/string_tools.h"
#include "model/om_api/lookup_code.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/text_replacement.h"
#include "screens/ui_gen/master_data/ui_gen_text_replacement.h"
#include "store/dao_client/text_replacement_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "support/bench_answer.h"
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

// The codes stored once in a real folder, which stays open.
void storeCodes() {
    static bool stored = false;
    if (stored) return;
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

// The first key of a session reads every code of the folder (once; later keys use what it read).
void BM_LoadRulesFromTheFolder(benchmark::State& state) {
    storeCodes();
    for (auto _ : state) {
        TextReplacementConfig::instance().clear();
        TextReplacementConfig::instance().ensureLoaded();
        benchmark::DoNotOptimize(TextReplacementConfig::instance().rules().data());
    }
    // The folder's start data may hold a few codes of its own.
    if (int(TextReplacementConfig::instance().rules().size()) < codeCount()) state.SkipWithError("not every code was read");
    state.counters["codes"] = codeCount();
}

// A page of 20 cards as the list page asks for it: range(0) the offset in percent of the codes,
// range(1) 1 for the text of one code instead of no search.
void BM_ScreenListPage(benchmark::State& state) {
    storeCodes();
    auto screen = std::make_shared<UiGenTextReplacement>();
    GenRequest r;
    r.count = 20;
    r.offset = int(std::int64_t(codeCount()) * state.range(0) / 100);
    if (r.offset + r.count > codeCount()) r.offset = codeCount() - r.count;
    if (state.range(1) == 1) {
        r.offset = 0;
        r.filter = "Shortcut " + std::to_string(codeCount() - 1);
    }
    const std::size_t expected = state.range(1) == 1 ? 1u : 20u;
    if (bench::answerOf(screen->genListGetCards(r)).size() != expected) state.SkipWithError("not the page it should be");
    for (auto _ : state) {
        GenCards cards = bench::answerOf(screen->genListGetCards(r));
        benchmark::DoNotOptimize(cards.data());
    }
    state.counters["codes"] = codeCount();
}

// The form and the card of the last key, by its local id.
void BM_ScreenFormAndCardById(benchmark::State& state) {
    storeCodes();
    auto screen = std::make_shared<UiGenTextReplacement>();
    Result<std::optional<LookupCode>> last = TextReplacementLDAO::get(bench::code("c", codeCount() - 1, 5));
    if (!last.ok() || !last.value()) {
        state.SkipWithError("the last code is not there");
        return;
    }
    GenRequest r;
    r.objectId = last.value()->id;
    const bool card = state.range(0) == 1;
    for (auto _ : state) {
        if (card) {
            GenCardPtr shown = bench::answerOf(screen->genListGetCard(r));
            benchmark::DoNotOptimize(shown.get());
        } else {
            GenControls shown = bench::answerOf(screen->genFormGetControls(r));
            benchmark::DoNotOptimize(shown.data());
        }
    }
    if (!card && bench::answerOf(screen->genFormGetControls(r)).size() < 3) state.SkipWithError("no form");
    state.counters["codes"] = codeCount();
}

}  // namespace

BENCHMARK(BM_ScreenListPage)
    ->Args({0, 0})
    ->Args({50, 0})
    ->Args({100, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::minSeconds<1>);
BENCHMARK(BM_ScreenFormAndCardById)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_LoadRulesFromTheFolder)->Unit(benchmark::kMillisecond)->Apply(bench::iterations<10>);
BENCHMARK(BM_TriggerCheckMatchingTheLastCode)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<2>);
BENCHMARK(BM_TriggerCheckMatchingNone)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<2>);
BENCHMARK(BM_TriggerCheckPlainWords)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<2>);

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
