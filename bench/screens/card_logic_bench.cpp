// What a list pays to lay out a page of cards: the column widths and the colours of the 20 cards a
// page holds, worked out again as on every redraw (target under 0.1 ms). Run by hand:
//   build-<name>/bench/card_logic_bench
//
// Each card has two fixed columns and two percentage columns and two slide actions; every third
// card is the selected one, every fifth has the focus, and developer mode puts the record id in
// each card's tooltip.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "screens/simple_form_generator/card_logic.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

constexpr int kCards = 20;

std::vector<CardLogic> pageOfCards() {
    std::vector<CardLogic> cards(kCards);
    for (int i = 0; i < kCards; ++i) {
        CardLogic& c = cards[i];
        const GenControls text{GenControl::text("Card " + std::to_string(i))};
        c.card = GenCard::make({GenCardColumn::fixedWidth(text, 50), GenCardColumn::fixedWidth(text, 70),
                                GenCardColumn::variableWidth(text, 60), GenCardColumn::variableWidth(text, 40)},
                               1000 + i,
                               {.actions = {GenCardAction(0xFFFF0000, GenIcon{"delete", std::nullopt}, "Delete", {}),
                                            GenCardAction(0xFF1967D2, GenIcon{"copy", std::nullopt}, "Copy", {})}});
        c.screen = ScreenMetrics{1600, 900};
        c.padding = AppPadding{.isDisabled = false, .keepOnPhone = true, .rightOnPhone = false, .maxWidth = 1000};
        c.isSelected = i % 3 == 0;
        c.isFocused = i % 5 == 0;
        c.isLast = i == kCards - 1;
        c.developerMode = true;
    }
    return cards;
}

void BM_CardWidthsAndColours(benchmark::State& state) {
    const std::vector<CardLogic> cards = pageOfCards();
    if (cards.front().widths().columns.size() != 4) state.SkipWithError("a card is not four columns");
    for (auto _ : state) {
        for (const CardLogic& c : cards) {
            CardWidths widths = c.widths();
            CardLook look = c.look();
            benchmark::DoNotOptimize(widths.columns.data());
            benchmark::DoNotOptimize(look.background);
            benchmark::DoNotOptimize(look.tooltip);
        }
    }
    state.counters["cards"] = kCards;
}

// The same with the slide band of each card, as a list with actions draws it.
void BM_CardWidthsColoursAndSlideBand(benchmark::State& state) {
    const std::vector<CardLogic> cards = pageOfCards();
    for (auto _ : state) {
        for (const CardLogic& c : cards) {
            CardWidths widths = c.widths();
            CardLook look = c.look();
            std::optional<CardSlideLook> band = c.slideLook();
            benchmark::DoNotOptimize(widths.columns.data());
            benchmark::DoNotOptimize(look.tooltip);
            benchmark::DoNotOptimize(band);
        }
    }
    state.counters["cards"] = kCards;
}

}  // namespace

BENCHMARK(BM_CardWidthsAndColours)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<2>);
BENCHMARK(BM_CardWidthsColoursAndSlideBand)->Unit(benchmark::kMicrosecond)->Apply(bench::minSeconds<2>);

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
