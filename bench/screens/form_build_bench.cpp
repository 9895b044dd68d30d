// What a screen pays to describe a large form: 200 controls made through the builders, as a
// screen class hands them to the form page. Run by hand:
//   build-<name>/bench/form_build_bench
//
// The mix is that of a long record form: framed groups and rows, captions, text fields,
// drop-downs with their entries, dates, switches, a card control per group (with its ids), and
// the page buttons at the end. Every control, card and column that takes an id gets a new one.

#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "base/tools/date_time.h"
#include "screens/simple_form_generator/gen_control.h"
#include "support/bench_folder.h"
#include "support/long_form.h"

using namespace neska;

namespace {

void BM_BuildForm(benchmark::State& state) {
    const std::map<std::string, std::string> units = {
        {"PCS", "Pieces"}, {"KG", "Kilogram"}, {"L", "Litre"}, {"M", "Metre"}, {"BOX", "Box"}};
    const DateTime date = DateTime::local(2026, 3, 1, 10, 30);
    if (bench::longForm(units, date).size() != bench::kLongFormControls)
        state.SkipWithError("the form is not 200 controls");
    for (auto _ : state) {
        GenControls form = bench::longForm(units, date);
        benchmark::DoNotOptimize(form.data());
    }
    state.counters["controls"] = bench::kLongFormControls;
}

}  // namespace

BENCHMARK(BM_BuildForm)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<2>);

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
