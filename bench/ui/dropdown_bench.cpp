// What a drop-down of many choices (a ZIP map of 10,000 codes) pays: its widget built on a form and
// redrawn in place, and in its rules the entries of
// its list built once, a redraw of the same record (the "???" rule and the check that the choices
// did not change), and one type-to-select key. Run by hand:
//   build-<name>/bench/dropdown_bench
// Targets: the widget built under 30 ms and a redraw taken in place, a key under 1 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLayout>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "screens/simple_form_generator/dropdown_rules.h"
#include "support/bench_folder.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/control_renderers.h"

using namespace neska;

namespace {

// Codes 10000.. with the names of their places; every tenth place starts with a letter of its own.
std::map<std::string, std::string> zipMap(int count) {
    static const char* const kPlaces[] = {"Antwerpen", "Brugge", "Charleroi", "Dinant", "Eupen",
                                          "Gent", "Hasselt", "Ieper", "Leuven", "Namur"};
    std::map<std::string, std::string> out;
    for (int i = 0; i < count; ++i)
        out.emplace(std::to_string(10000 + i), std::string(kPlaces[i % 10]) + " " + std::to_string(i));
    return out;
}

GenControlPtr zipControl(int count) {
    GenControlArgs::Dropdown args;
    args.dropdownItems = zipMap(count);
    args.dropdownDisplayList = GenDropdownDisplay::name;
    args.initialValue = GenValue(std::to_string(10000 + count / 2));
    return GenControl::dropdown("zip", "ZIP", args);
}

void BM_DropdownEntriesOfZipMap(benchmark::State& state) {
    const GenControlPtr c = zipControl(bench::sized(10000, 100));
    for (auto _ : state) {
        auto entries = DropdownRules::entriesOf(*c, c->dropdownDisplayList);
        benchmark::DoNotOptimize(entries.data());
    }
}

// A redraw of the same record: the unknown-code rule and the comparison with the built choices.
void BM_DropdownRedrawSameRecord(benchmark::State& state) {
    const GenControlPtr c = zipControl(bench::sized(10000, 100));
    const GenControlPtr again = zipControl(bench::sized(10000, 100));
    const auto built = *c->dropdownItems;
    for (auto _ : state) {
        DropdownRules::addUnknownValue(*again);
        const bool same = *again->dropdownItems == built;
        benchmark::DoNotOptimize(same);
        if (!same) state.SkipWithError("the choices differ");
    }
}

// One key that cycles to the next place of its letter; the worst case wraps over the whole map.
void BM_DropdownTypeToSelectKey(benchmark::State& state) {
    const GenControlPtr c = zipControl(bench::sized(10000, 100));
    std::int64_t now = 0;
    DropdownRules::TypeToSelect typing([&now] { return now; });
    std::optional<std::string> selected;
    for (auto _ : state) {
        now += 10;
        selected = typing.select(*c->dropdownItems, c->dropdownDisplayList, 'n', selected);
        benchmark::DoNotOptimize(selected);
    }
    if (!selected) state.SkipWithError("nothing starts with N");
}

// A letter nothing starts with: the whole map is looked through.
void BM_DropdownTypeToSelectMiss(benchmark::State& state) {
    const GenControlPtr c = zipControl(bench::sized(10000, 100));
    DropdownRules::TypeToSelect typing([] { return std::int64_t{0}; });
    for (auto _ : state) {
        auto found = typing.select(*c->dropdownItems, c->dropdownDisplayList, 'z', std::nullopt);
        benchmark::DoNotOptimize(found);
    }
}

LayoutOptions dropdownBenchOptions() {
    LayoutOptions o;
    o.screen = {1280, 800};
    o.maxWidth = 1000;
    o.embedded = true;
    return o;
}

// The drop-down widget of the ZIP map laid out on a form, from nothing.
void BM_DropdownWidgetBuild(benchmark::State& state) {
    installControlRenderers();
    const GenControlPtr c = zipControl(bench::sized(10000, 100));
    for (auto _ : state) {
        FormLayoutWidget form(FormLayoutContext{}, dropdownBenchOptions());
        form.resize(1000, 800);
        form.setControls({c});
        form.layout()->activate();
        benchmark::DoNotOptimize(form.renderers().size());
    }
}

// A redraw of the page with a newer record of the same drop-down (the same choices, another
// value): taken in place, its list never built again.
void BM_DropdownWidgetRedrawInPlace(benchmark::State& state) {
    installControlRenderers();
    FormLayoutWidget form(FormLayoutContext{}, dropdownBenchOptions());
    form.resize(1000, 800);
    form.setControls({zipControl(bench::sized(10000, 100))});
    form.layout()->activate();
    const int builds = form.buildCount();
    for (auto _ : state) {
        state.PauseTiming();
        GenControlPtr next = zipControl(bench::sized(10000, 100));
        next->value = GenValue(std::to_string(10000 + int(state.iterations() % 100)));
        state.ResumeTiming();
        form.setControls({next});
        form.layout()->activate();
    }
    if (form.buildCount() != builds) state.SkipWithError("the form was built again instead of taken in place");
}

}  // namespace

BENCHMARK(BM_DropdownWidgetBuild)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_DropdownWidgetRedrawInPlace)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_DropdownEntriesOfZipMap)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_DropdownRedrawSameRecord)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_DropdownTypeToSelectKey)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_DropdownTypeToSelectMiss)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<1>);

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
