// What the plug-in hooks cost: a validate hook on 100 controls, the whole call with its hop to a
// worker and back (target under 5 ms); the window thread's part of that call at 500 controls (the
// controls made into the values the plug-in receives; target under 16 ms); a plug-in list page of
// 20 cards through the screen routing (target under 20 ms); and the loading of 20 plug-ins with
// 200 registrations and their 20 runtimes, as after a login (target under 100 ms). Run by hand:
//   build-<name>/bench/plugin_hooks_bench

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/folder_hooks.h"
#include "base/tools/dyn_value.h"
#include "logic/plugin/plugin_examples.h"
#include "logic/plugin/plugin_register.h"
#include "logic/plugin/runtime/compile_and_save_plugin_code.h"
#include "model/om_client/neska_plugin.h"
#include "model/om_client/neska_plugin_source.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/gen_value.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/plugin/hooks/plugin_hooks.h"
#include "screens/ui_gen/plugin/runtime/plugin_loader.h"
#include "screens/ui_gen/register/register_gen_list_form.h"
#include "screens/ui_gen/ui_gen.h"
#include "store/dao_client/lookup_codes/neska_plugin_ldao.h"
#include "store/dao_client/lookup_codes/neska_plugin_source_ldao.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

// The list screen's class: the cards the page asks for, each of two text lines.
const char* const kBenchList = R"(class BenchList {
  static Future<List<dynamic>> genListGetCards(String filter, int offset, int count, int parentId, String parentTableName, List<dynamic> controls, String args) async {
    final cards = [];
    for (var i = 0; i < count; i++) {
      final id = offset + i + 1;
      cards.add({
        'objectId': id,
        'columns': [
          {'controls': [{'controlType': 'text', 'fieldName': 'title', 'label': 'Card ' + id.toString()}, {'controlType': 'text', 'fieldName': 'line', 'label': 'the second line'}], 'width': 100, 'widthType': 'variablePercentage'}
        ]
      });
    }
    return cards;
  }
}
)";

std::string hookEntry(const std::string& event, const std::string& table, const std::string& field,
                      const std::string& method, const std::string& extra = "") {
    return R"({"event":")" + event + R"(","tableName":")" + table + R"(","description":"","parentId":1,"uiType":"form","fieldName":")" +
           field + R"(","methodName":")" + method + R"(","isActive":true)" + extra + "}";
}

// Plug-in P00 holds the validate example and the list class; P01..P19 the validate example. Each
// has ten registrations: nine validate hooks of their own fields and, for P00, the validate hook
// of "Item.@unit" and the list screen; for the others an afterBuildUI hook of a table of theirs.
void prepare() {
    static const bool done = [] {
        bench::openFolder("pluginhooks");
        bench::check(FolderHooks::saveSettingIsolate("synchronize_export_automatic", DynValue(std::int64_t{1})),
                     "no export");
        for (int p = 0; p < 20; ++p) {
            const std::string code = bench::code("P", p, 2);
            std::vector<std::string> sources{pluginExample("validate")->source};
            if (p == 0) sources.push_back(kBenchList);
            std::string memo = "[";
            for (int j = 0; j < 9; ++j)
                memo += hookEntry("validate", "Bench" + code, "f" + std::to_string(j), "validBeforeSave",
                                  R"(,"isBefore":true)") +
                        ",";
            if (p == 0)
                memo += hookEntry("validate", "Item", "@unit", "validBeforeSave", R"(,"isBefore":true)") + "," +
                        R"({"event":"ListForm","tableName":"BenchList","description":"","parentId":1,"className":"BenchList",)"
                        R"("listSearch":true,"listPreview":false,"listAdd":true,"listForm":true,"listMaxWidth":1000.0,)"
                        R"("formDelete":true,"formSave":true,"formMaxWidth":800.0,"backgroundColors":["#ffffff"],"isActive":true})";
            else
                memo += hookEntry("afterBuildUI", "Bench" + code, "", "validBeforeSave");
            memo += "]";
            Result<NeskaPlugin> made = NeskaPluginLDAO::create();
            if (!made.ok()) bench::check(made.error(), "a plug-in");
            NeskaPlugin plugin = made.value();
            plugin.code = code;
            plugin.type = 2;
            plugin.isActive = true;
            plugin.memo = memo;
            bench::check(NeskaPluginLDAO::save(plugin, false), "a plug-in");
            for (std::size_t s = 0; s < sources.size(); ++s) {
                Result<NeskaPluginSource> src = NeskaPluginSourceLDAO::create();
                if (!src.ok()) bench::check(src.error(), "a source");
                NeskaPluginSource source = src.value();
                source.code = code;
                source.name = "src" + std::to_string(s);
                source.memo = sources[s];
                source.isActive = true;
                bench::check(NeskaPluginSourceLDAO::save(source), "a source");
            }
            const std::string compiled = PluginCompilation::compileAndSaveSourceCodes(code, sources);
            bench::check(compiled == "OK" ? std::string() : compiled, "a compiled plug-in");
        }
        GenListForm::clearRegisteredAll();
        RegisterGenListForm::common();
        RegisterGenListForm::folder();
        std::string problems;
        for (const std::string& p : PluginLoader::load()) problems += p + "\n";
        bench::check(problems, "the plug-ins loaded");
        return true;
    }();
    (void)done;
}

template <typename T>
Task<void> keepAndQuit(Task<T> task, std::optional<T>* out, QEventLoop* loop) {
    out->emplace(co_await std::move(task));
    loop->quit();
}

// The answer of a flow that waits on a worker: the event loop runs until it ends.
template <typename T>
T awaited(Task<T> task) {
    std::optional<T> out;
    QEventLoop loop;
    spawn(keepAndQuit(std::move(task), &out, &loop), [](const std::string& e) {
        std::fprintf(stderr, "flow failed: %s\n", e.c_str());
        std::exit(1);
    });
    if (!out) loop.exec();
    return std::move(*out);
}

// That many text fields with values, the unit last (the example looks at every one).
GenControls formOf(int count) {
    GenControls controls;
    for (int i = 0; i + 1 < count; ++i) {
        GenControlPtr c = GenControl::textField("field" + std::to_string(i), "Field " + std::to_string(i));
        c->value = GenValue("value " + std::to_string(i));
        controls.push_back(std::move(c));
    }
    GenControlPtr unit = GenControl::textField("@unit", "Unit");
    unit->value = GenValue(std::string("kg"));
    controls.push_back(std::move(unit));
    return controls;
}

void BM_ValidateHook(benchmark::State& state) {
    prepare();
    const GenControls controls = formOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string answer = awaited(PluginHooks::callValidate("Item", "@unit", controls, 1, true));
        if (!answer.empty()) state.SkipWithError(answer.c_str());
        benchmark::DoNotOptimize(answer.data());
    }
}

// What the window thread does of a validate call: the controls made into the plug-in's values.
void BM_ValidateWindowPart(benchmark::State& state) {
    prepare();
    const GenControls controls = formOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        plugin_vm::HostValue value = PluginHooks::controlsValue(controls);
        benchmark::DoNotOptimize(value.list.data());
    }
}

void BM_PluginListPage(benchmark::State& state) {
    prepare();
    for (auto _ : state) {
        GenRequest r;
        r.count = 20;
        GenCards cards = awaited(UiGen::genListGetCards("BenchList", std::move(r)));
        if (cards.size() != 20u) state.SkipWithError("not 20 cards");
        benchmark::DoNotOptimize(cards.data());
    }
}

void BM_LoadTwentyPlugins(benchmark::State& state) {
    prepare();
    std::size_t hooks = 0;
    for (auto _ : state) {
        std::vector<std::string> problems = PluginLoader::load();
        if (!problems.empty()) state.SkipWithError(problems.front().c_str());
        hooks = PluginRegister::count(PluginEvent::validate) + PluginRegister::count(PluginEvent::afterBuildUI);
        benchmark::DoNotOptimize(hooks);
    }
    // 180 plug-in validate hooks, Item's before hook, the compiled-in sample, 19 afterBuildUI.
    state.counters["hooks"] = static_cast<double>(hooks);
}

}  // namespace

BENCHMARK(BM_ValidateHook)->Arg(100)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_ValidateWindowPart)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_PluginListPage)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_LoadTwentyPlugins)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
