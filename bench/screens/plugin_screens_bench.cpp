// What the plug-in screens cost: the source form of a 100,000-character source (target under
// 30 ms), the method lookup over 5,000 lines of active sources (under 200 ms; its parse runs off
// the window thread), and the screen list filtered (under 5 ms). Run by hand:
//   build-<name>/bench/plugin_screens_bench

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/services/folder_hooks.h"
#include "base/tools/dyn_value.h"
#include "base/tools/method_parser.h"
#include "model/om_client/neska_plugin.h"
#include "model/om_client/neska_plugin_source.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/plugin/ui_gen_gen_list_forms.h"
#include "screens/ui_gen/plugin/ui_gen_method_lookup.h"
#include "screens/ui_gen/plugin/ui_gen_neska_plugin_source.h"
#include "screens/ui_gen/register/register_gen_list_form.h"
#include "store/dao_client/lookup_codes/neska_plugin_ldao.h"
#include "store/dao_client/lookup_codes/neska_plugin_source_ldao.h"
#include "support/bench_answer.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

// Fills one folder with a plug-in and two sources, then times the source form, the method parse,
// the method lookup and the filtered screen list on it. The first benchmark to call prepare does
// the filling, which leaves the stored ids in two variables of this namespace; a request may be
// filled from them only after that call. The form, lookup and list benchmarks go through the
// screen classes and take their answers with bench::answerOf. The parse benchmark calls the parser
// directly on text it generates itself.
std::int64_t pluginId = 0;
// Zero until prepare has stored the long source; the id of the 5,000-line source is not kept, as
// no request names it.
std::int64_t bigSourceId = 0;

// 5,000 lines: 1,000 functions of five lines each.
std::string fiveThousandLines(const std::string& tag) {
    std::string text;
    for (int i = 0; i < 1000; ++i) {
        const std::string n = std::to_string(i);
        // For i = 7 this gives the comment with the tag, then int f7(int a) with "final b = a +
        // 7;", the return and the closing brace. The tag stands only in the comment line, so
        // another tag changes the text but not the functions found.
        text += "// " + tag + " " + n + "\nint f" + n + "(int a) {\n  final b = a + " + n + ";\n  return b * 2;\n}\n";
    }
    return text;
}

void prepare() {
    // A local static is initialised once, on the first call. The benchmark library may call a
    // function several times while it settles the iteration count, and the later calls find the
    // folder ready.
    static const bool done = [] {
        bench::openFolder("pluginscreens");
        bench::check(FolderHooks::saveSettingIsolate("synchronize_export_automatic", DynValue(std::int64_t{1})),
                     "no export");
        Result<NeskaPlugin> made = NeskaPluginLDAO::create();
        if (!made.ok()) bench::check(made.error(), "a plug-in");
        NeskaPlugin plugin = made.value();
        plugin.code = "BENCH";
        plugin.type = 2;
        bench::check(NeskaPluginLDAO::save(plugin, false), "a plug-in");
        pluginId = plugin.id;
        // Both sources get the code of the plug-in above, which ties them to it. The helper stores
        // a source as active and hands back its id.
        const auto source = [](const std::string& name, const std::string& text) {
            Result<NeskaPluginSource> s = NeskaPluginSourceLDAO::create();
            if (!s.ok()) bench::check(s.error(), "a source");
            NeskaPluginSource src = s.value();
            src.code = "BENCH";
            src.name = name;
            src.memo = text;
            src.isActive = true;
            bench::check(NeskaPluginSourceLDAO::save(src), "a source");
            return src.id;
        };
        source("lines", fiveThousandLines("first"));
        std::string big;
        while (big.size() < 100000) big += "// a line of a long source, to fill the field\n";
        // The loop stops at the first whole line past the limit: 2,174 lines of 46 characters are
        // 100,004, and this cuts the last four.
        big.resize(100000);
        // Inactive: the method lookup reads only the 5,000 lines.
        bigSourceId = source("big", big);
        // The helper returned only the id, so the source is read back before it is stored again as
        // inactive.
        NeskaPluginSource off = NeskaPluginSourceLDAO::get(bigSourceId).value();
        off.isActive = false;
        bench::check(NeskaPluginSourceLDAO::save(off), "a source");
        // The clearing has to come first, or it would drop what the two calls after it register.
        GenListForm::clearRegisteredAll();
        RegisterGenListForm::common();
        RegisterGenListForm::folder();
        return true;
    }();
    (void)done;
}

void BM_SourceForm100k(benchmark::State& state) {
    prepare();
    UiGenNeskaPluginSource screen;
    GenRequest r;
    r.objectId = bigSourceId;
    r.parentId = pluginId;
    for (auto _ : state) {
        GenControls controls = bench::answerOf(screen.genFormGetControls(r));
        benchmark::DoNotOptimize(controls.data());
    }
}

// A parse of text not met before: the lookup's first opening after a change of a source.
void BM_MethodParseFiveThousandLines(benchmark::State& state) {
    prepare();
    // Numbers the texts, so that no two passes of this loop parse the same one and a kept result
    // cannot answer.
    std::int64_t round = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string text = fiveThousandLines("round " + std::to_string(round++));
        state.ResumeTiming();
        auto methods = PluginMethodParser::extractMethods(text);
        // A failed parse counts as 0 methods and shows up in the counter; it does not stop the
        // run.
        found = methods.ok() ? methods.value().size() : 0;
        benchmark::DoNotOptimize(found);
    }
    state.counters["methods"] = static_cast<double>(found);
}

// The lookup's first page as the list asks it: the sources read and joined, the parse (kept
// from the previous ask), the cards.
void BM_MethodLookupCards(benchmark::State& state) {
    prepare();
    UiGenMethodLookup lookup;
    GenRequest r;
    r.parentId = pluginId;
    // One page out of the 1,000 functions stored, so a full page of 30 is expected at every ask.
    r.count = 30;
    for (auto _ : state) {
        GenCards cards = bench::answerOf(lookup.genListGetCards(r));
        if (cards.size() != 30u) state.SkipWithError("not 30 cards");
        benchmark::DoNotOptimize(cards.data());
    }
}

void BM_ScreenListFiltered(benchmark::State& state) {
    prepare();
    UiGenGenListForms screens;
    GenRequest r;
    // Narrows the list by this word. The number of cards is not checked, so the time stands for
    // however many screens match.
    r.filter = "plugin";
    r.count = 50;
    for (auto _ : state) {
        GenCards cards = bench::answerOf(screens.genListGetCards(r));
        benchmark::DoNotOptimize(cards.data());
    }
}

}  // namespace

BENCHMARK(BM_SourceForm100k)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_MethodParseFiveThousandLines)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_MethodLookupCards)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_ScreenListFiltered)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
