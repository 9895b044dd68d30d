// The plug-in interpreter: compiling 2,000 lines, loading their compiled file, a loop of 10 million
// steps, firstWhere over 500 control maps, and wrapping and unwrapping those maps. Run by hand:
//   build-<name>/bench/plugin_vm_bench

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "logic/plugin/interpreter/plugin_compiler.h"
#include "logic/plugin/interpreter/plugin_program.h"
#include "logic/plugin/interpreter/plugin_vm.h"
#include "logic/plugin/runtime/bridge_functions/bridge_declarations.h"
#include "logic/plugin/runtime/value_wrapping.h"
#include "support/bench_folder.h"

using namespace neska;
using plugin_vm::HostValue;

namespace {

// 200 functions of 10 lines each.
std::string source2000() {
    std::string s;
    for (int f = 0; f < 200; ++f) {
        // The number goes into the function's name and into the field it looks for, so the 200
        // functions, check0 to check199, have distinct names and can stand in one source.
        const std::string n = std::to_string(f);
        s += "Future<Map<String, dynamic>> check" + n + "(List<dynamic> controls, Map<String, dynamic> record) async {\n";
        s += "  var total = 0;\n";
        s += "  for (final c in controls) {\n";
        s += "    if (c['fieldName'] == '@unit" + n + "' && c['value'] != null) {\n";
        s += "      total += (c['value'] as String).length;\n";
        s += "    }\n";
        s += "  }\n";
        s += "  final text = 'total ${total} of ' + record.keys.join(',');\n";
        s += "  return {'code': total > 0 ? 1 : -1, 'message': text};\n";
        s += "}\n";
    }
    return s;
}

const std::string& source() {
    // Built on the first call and kept, so later passes of a timed loop do not pay for putting the
    // text together.
    static const std::string s = source2000();
    return s;
}

plugin_vm::Program compiled(const std::string& text) {
    // The text is compiled against the bridge function declarations, the same list that
    // BM_LoadCompiledFile hands to readEvc. A compile error is thrown, and as no benchmark here
    // catches it, it ends the program.
    auto p = plugin_vm::compilePlugin("bench", {{"bench", text}}, addBridgeFunctions());
    if (!p.ok()) throw std::runtime_error(p.error());
    return std::move(p.value());
}

std::vector<HostMap> controls(int n) {
    std::vector<HostMap> out;
    for (int k = 0; k < n; ++k) {
        // Each map has 8 entries that mix strings, a boolean, an integer, a real and a list, so a
        // conversion meets several kinds of value. The field names run from @f0 to @f(n-1).
        out.push_back({{"controlType", HostValue::of("textField")},
                       {"fieldName", HostValue::of("@f" + std::to_string(k))},
                       {"label", HostValue::of("Field " + std::to_string(k))},
                       {"value", HostValue::of("value " + std::to_string(k))},
                       {"isReadOnly", HostValue::boolean(false)},
                       {"maxLength", HostValue::integer(40)},
                       {"width", HostValue::real(120.5)},
                       {"items", HostValue::ofList({HostValue::of("a"), HostValue::of("b")})}});
    }
    return out;
}

void BM_Compile2000Lines(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(compiled(source()));
}
BENCHMARK(BM_Compile2000Lines)->Unit(benchmark::kMillisecond);

void BM_LoadCompiledFile(benchmark::State& state) {
    // Compiling and writing happen once, before the loop. The bytes stay in memory, so no disk
    // access is measured.
    const std::string bytes = plugin_vm::writeEvc(compiled(source()));
    state.counters["bytes"] = static_cast<double>(bytes.size());
    for (auto _ : state) {
        auto p = plugin_vm::readEvc(bytes, addBridgeFunctions());
        if (!p.ok()) state.SkipWithError(p.error().c_str());
        // The runtime takes the program over by move, so every pass has to read the bytes again;
        // the measured time covers both the reading and the building of the runtime.
        plugin_vm::Runtime rt(std::move(p.value()));
        benchmark::DoNotOptimize(rt.has("check1"));
    }
}
BENCHMARK(BM_LoadCompiledFile)->Unit(benchmark::kMillisecond);

void BM_LoopSteps(benchmark::State& state) {
    const int64_t n = bench::sized<int64_t>(10'000'000, 10'000);
    plugin_vm::Limits limits;
    // Leaves ample room for the loop: 2,000,000,000 steps over 10,000,000 passes are 200 for each
    // pass of one call.
    limits.steps = 2'000'000'000;
    plugin_vm::Runtime rt(compiled("loop(int n) { var s = 0; for (var i = 0; i < n; i++) { s += i; } return s; }"), limits);
    for (auto _ : state) {
        // The sum of 0 to n - 1 is n * (n - 1) / 2, for 10,000,000 passes 49,999,995,000,000,
        // which is beyond 32 bits.
        auto r = rt.call("loop", {plugin_vm::Value::integer(n)});
        if (!r.ok()) state.SkipWithError(r.error().c_str());
    }
    state.counters["loop steps"] = static_cast<double>(n);
}
BENCHMARK(BM_LoopSteps)->Unit(benchmark::kMillisecond);

void BM_FirstWhere500(benchmark::State& state) {
    // @f499 is the last of the 500 controls, so the search tests all of them, 499 without a match.
    // The script gives no orElse, so the list must contain that field.
    plugin_vm::Runtime rt(compiled("find(List<dynamic> c) => c.firstWhere((x) => x['fieldName'] == '@f499')['label'];"));
    // Converted once, outside the loop, so that only the call is timed; BM_WrapAndUnwrap500
    // measures the conversion.
    const plugin_vm::Value list = toPlugin(controls(500));
    for (auto _ : state) {
        auto r = rt.call("find", {list});
        if (!r.ok()) state.SkipWithError(r.error().c_str());
    }
}
BENCHMARK(BM_FirstWhere500)->Unit(benchmark::kMicrosecond);

void BM_WrapAndUnwrap500(benchmark::State& state) {
    const std::vector<HostMap> maps = controls(500);
    for (auto _ : state) {
        // Goes to plug-in values and back in one pass, 500 maps of 8 entries each way. Only the
        // success of the way back is used; the maps are not compared with the originals.
        auto back = fromPlugin(toPlugin(maps));
        benchmark::DoNotOptimize(back.ok());
    }
}
BENCHMARK(BM_WrapAndUnwrap500)->Unit(benchmark::kMillisecond);

}  // namespace
int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
