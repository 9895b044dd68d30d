// What the window pays to lay out a long form: a 200-control list of framed rows, captions, text
// fields, check boxes, buttons and cards built into widgets (the placeholder renderers), and the
// same list with new values taken in place after UPDATE_CONTROLS. Run by hand, pinned to a core:
//   taskset -c 2 build/bench/form_layout_bench
// Targets: built under 30 ms, taken in place under 8 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <memory>
#include <string>

#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "support/bench_folder.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"

using namespace neska;

namespace {

// 200 controls: groups of a frame with two rows of two fields, a caption, a check box, a card
// and a button; the values carry round.
GenControls twoHundredControls(int round) {
    GenControls out;
    int n = 0;
    const auto field = [&](const std::string& name) {
        GenControl::TextFieldArgs args;
        args.initialValue = GenValue("value " + std::to_string(round) + " of " + name);
        args.widthPercentage = 50;
        return GenControl::textField(name, name, args);
    };
    while (out.size() < 200) {
        const std::string g = std::to_string(n++);
        out.push_back(GenControl::text("Group " + g + " (" + std::to_string(round) + ")", {.fieldName = "t" + g}));
        out.push_back(GenControl::stick());
        out.push_back(GenControl::startRow());
        out.push_back(field("a" + g));
        out.push_back(field("b" + g));
        out.push_back(GenControl::startRow());
        out.push_back(GenControl::endRow());
        out.push_back(field("c" + g));
        out.push_back(field("d" + g));
        out.push_back(GenControl::endRow());
        out.push_back(GenControl::stick());
        out.push_back(GenControl::checkBox("k" + g, round % 2 == 0, "Active"));
        GenCardPtr card = GenCard::make(
            {GenCardColumn::variableWidth({GenControl::text("Card " + g + " " + std::to_string(round))}, 100)},
            n);
        out.push_back(GenControl::genCardControl(card, "card" + g));
        out.push_back(GenControl::buttonFunction("Run " + g, {}, {.fieldName = "btn" + g}));
    }
    out.resize(200);
    return out;
}

LayoutOptions options() {
    LayoutOptions o;
    o.screen = {1280, 800};
    o.maxWidth = 1000;
    o.embedded = true;
    return o;
}

void BM_LayOutTwoHundredControls(benchmark::State& state) {
    const GenControls controls = twoHundredControls(0);
    for (auto _ : state) {
        FormLayoutWidget form(FormLayoutContext{}, options());
        form.resize(1000, 800);
        form.setControls(controls);
        form.layout()->activate();
        benchmark::DoNotOptimize(form.renderers().size());
    }
}

void BM_UpdateTwoHundredControlsInPlace(benchmark::State& state) {
    FormLayoutWidget form(FormLayoutContext{}, options());
    form.resize(1000, 800);
    form.setControls(twoHundredControls(0));
    form.layout()->activate();
    const int builds = form.buildCount();
    int round = 1;
    for (auto _ : state) {
        state.PauseTiming();
        GenControls next = twoHundredControls(round++);
        state.ResumeTiming();
        form.setControls(std::move(next));
        form.layout()->activate();
    }
    if (form.buildCount() != builds) state.SkipWithError("the form was built again instead of taken in place");
}

BENCHMARK(BM_LayOutTwoHundredControls)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);
BENCHMARK(BM_UpdateTwoHundredControlsInPlace)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<2>);

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
