// What the follow-up action list pays for a page of cards over 100,000 actions (target under
// 20 ms). Run by hand:
//   build-<name>/bench/action_page_bench
//
// The actions "A0000000".. are calls, visits and (one in ten) Peppol sendings with a body each, of
// the four statuses, one in a hundred deleted; a document number on every tenth. A page is 20
// cards as the list page asks for them (after the key of the card before it): at the start, the
// middle and the end of the list (and beside them by offset alone), and for each kind of search
// (a document number, a status, a text of one body, the deleted ones, a common text). Beside them
// the card, the preview and the form of the last Peppol action by its id.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "base/tools/result.h"
#include "model/om_api/action.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_action/ui_gen_action.h"
#include "store/dao_client/action_ldao.h"
#include "support/bench_answer.h"
#include "support/bench_folder.h"

using namespace neska;

namespace {

int actionCount() { return bench::sized(100000, 500); }

const char* const kStatuses[] = {"TODO", "WAIT", "OK", "KO"};

// The actions stored once in a real folder, which stays open.
void storeActions() {
    static bool stored = false;
    if (stored) return;
    bench::openFolder("actions");
    const int n = actionCount();
    const int chunk = 5000;
    for (int from = 0; from < n; from += chunk) {
        std::vector<Action> actions;
        for (int i = from; i < n && i < from + chunk; ++i) {
            Result<Action> made = ActionLDAO::create();
            bench::check(made.ok() ? std::string() : made.error(), "a new action");
            Action a = made.value();
            a.actionId = bench::code("A", i);
            const bool peppol = i % 10 == 0;
            a.actionTypeId = peppol ? "PEPPOL" : (i % 2 ? "CALL" : "VISIT");
            a.subject = peppol ? "delivered" : "Follow-up of customer " + std::to_string(i % 997);
            a.status = kStatuses[i % 4];
            a.body = "Note " + std::to_string(i) + ": called about the order of week " + std::to_string(i % 52);
            if (peppol) {
                a.docJournalId = "FAC";
                a.docNumber = i / 10 + 1;
                a.startDate = DateTime::local(2024, 1 + i % 12, 1 + i % 28, 9, 0);
                a.bodyInRawText = "status: delivered\nid: " + std::to_string(i);
            }
            a.deleted = i % 100 == 99;
            actions.push_back(std::move(a));
        }
        bench::check(ActionLDAO::justSaveAllSync(actions), "the actions");
    }
    stored = true;
}

std::size_t liveCount() { return std::size_t(actionCount() - actionCount() / 100); }

// range(0): the page's place in percent of the live actions; range(1) 1 to ask for it as the list
// page does, after the key of the card before it, 0 by its offset alone.
void BM_ActionListPage(benchmark::State& state) {
    storeActions();
    auto screen = std::make_shared<UiGenAction>();
    GenRequest r;
    r.count = 20;
    r.offset = int(std::int64_t(liveCount()) * state.range(0) / 100);
    if (r.offset + r.count > int(liveCount())) r.offset = int(liveCount()) - r.count;
    if (state.range(1) == 1 && r.offset > 0) {
        GenRequest before;
        before.count = 1;
        before.offset = r.offset - 1;
        const GenCards card = bench::answerOf(screen->genListGetCards(before));
        if (card.size() != 1u || !card.front()->pageKey) {
            state.SkipWithError("no key before the page");
            return;
        }
        r.after = card.front()->pageKey;
    }
    if (bench::answerOf(screen->genListGetCards(r)).size() != 20u) state.SkipWithError("not a full page");
    for (auto _ : state) {
        GenCards cards = bench::answerOf(screen->genListGetCards(r));
        benchmark::DoNotOptimize(cards.data());
    }
    state.counters["actions"] = actionCount();
}

// range(0): 0 a document number, 1 a status, 2 the text of one body (read through the text
// index), 3 the deleted ones, 4 a text thousands of bodies hold (read in the list's order).
void BM_ActionSearchPage(benchmark::State& state) {
    storeActions();
    auto screen = std::make_shared<UiGenAction>();
    const int last = actionCount() - 2;  // not deleted (99 in a hundred is)
    const std::string searches[] = {std::to_string((actionCount() - 10) / 10 + 1), "ok",
                                    "Note " + std::to_string(last) + ":", ":d", "order of week 1"};
    const std::size_t deleted = std::min<std::size_t>(20u, std::size_t(actionCount() / 100));
    const std::size_t expected[] = {1u, 20u, 1u, deleted, 20u};
    GenRequest r;
    r.count = 20;
    r.filter = searches[state.range(0)];
    if (bench::answerOf(screen->genListGetCards(r)).size() != expected[state.range(0)])
        state.SkipWithError("not the page it should be");
    for (auto _ : state) {
        GenCards cards = bench::answerOf(screen->genListGetCards(r));
        benchmark::DoNotOptimize(cards.data());
    }
    state.counters["actions"] = actionCount();
}

// range(0): 0 the card, 1 the preview, 2 the form of the last Peppol action, by its local id.
void BM_ActionById(benchmark::State& state) {
    storeActions();
    auto screen = std::make_shared<UiGenAction>();
    Result<std::vector<Action>> page = ActionLDAO::getList(1, std::to_string((actionCount() - 10) / 10 + 1), false);
    if (!page.ok() || page->empty()) {
        state.SkipWithError("the last Peppol action is not there");
        return;
    }
    GenRequest r;
    r.objectId = page->front().id;
    for (auto _ : state) {
        if (state.range(0) == 0) {
            GenCardPtr shown = bench::answerOf(screen->genListGetCard(r));
            benchmark::DoNotOptimize(shown.get());
        } else if (state.range(0) == 1) {
            GenControls shown = bench::answerOf(screen->genPreviewGetControls(r));
            benchmark::DoNotOptimize(shown.data());
        } else {
            GenControls shown = bench::answerOf(screen->genFormGetControls(r));
            benchmark::DoNotOptimize(shown.data());
        }
    }
    state.counters["actions"] = actionCount();
}

}  // namespace

BENCHMARK(BM_ActionListPage)
    ->Args({0, 1})
    ->Args({50, 1})
    ->Args({100, 1})
    ->Args({50, 0})
    ->Args({100, 0})
    ->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_ActionSearchPage)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_ActionById)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
