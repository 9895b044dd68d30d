// The last page of the real item lists over 100,000 items: the item screen ("Item") and the point
// of sale's item list ("Pos"), through the list's fetch controller and the screens' controller, as
// a list page asks for them. The list holds the page before the last one (reached by a jump that
// is not timed) and asks for the page after it, as a scroll to the end does. Run by hand:
//   build-<name>/bench/list_last_page_bench
// It works in a temporary folder of its own and removes it at the end.
//
// The screens read on the window thread: every answer is there when the call returns.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/item.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/list_fetch_controller.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/gen_controller_impl.h"
#include "screens/ui_gen/gen_item/item.h"
#include "screens/ui_gen/gen_pos/ui_gen_pos.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_sqlite/item_sdao.h"
#include "support/bench_folder.h"
#include "support/bench_items.h"
#include "support/inline_page.h"

using namespace neska;

namespace {

const int kItems = bench::sized(100'000, 2'000);
constexpr int kPage = ListFetchController::kPageSize;
// The offset of the last page (99,980 of 100,000) and of the page before it.
const int kLastPage = kItems - kPage;
constexpr const char* kFolder = "benchlistlastpage";

// Once per run: the items and the two screens registered as a folder's are.
std::int64_t lastItemId() {
    static const std::int64_t id = [] {
        bench::fillItems(kFolder, kItems, false);
        GenListForm::registerForm(std::make_shared<UiGenItem>());
        GenListForm::registerForm(std::make_shared<UiGenPos>());
        // The item that ends the code order, for the check.
        Result<std::vector<Item>> last = ItemLDAO::getList(ItemListQuery{.offset = kItems - 1, .count = 1});
        bench::check(last.ok() && last->size() == 1 ? std::string() : "no last item", "the last item");
        return last->front().id;
    }();
    return id;
}

std::shared_ptr<ListFetchController> listOf(bench::InlinePage& page, const std::string& screen) {
    ListSource source;
    source.controller = std::make_shared<GenControllerImpl>();
    source.translation = std::make_shared<TranslationServiceImpl>();
    source.arguments.tableName = screen;
    source.fieldName = "list_control";
    source.hasSearchField = source.controller->genGetProperty(screen).listSearch;
    source.cardWidth = 1000;
    source.screen = ScreenMetrics{1600, 900};
    auto list = std::make_shared<ListFetchController>(std::move(source));
    list->setPage(page.ref());
    return list;
}

Task<void> lastPageAwait(Task<void> flow, std::shared_ptr<bool> done) {
    co_await std::move(flow);
    *done = true;
}

// Runs a flow that answers at once; "" or why it did not.
std::string runFlow(Task<void> flow) {
    auto done = std::make_shared<bool>(false);
    auto error = std::make_shared<std::string>();
    spawn(lastPageAwait(std::move(flow), done), [error](const std::string& text) { *error = text; });
    if (!error->empty()) return *error;
    return *done ? std::string() : "the flow did not end at once";
}

// The list holds the page before the last one and asks for the page after it, as a scroll to the
// end does (at its offset: the jump left the list's own count at one page).
void BM_LastPage(benchmark::State& state, std::string screen) {
    const std::int64_t last = lastItemId();
    bench::InlinePage page;
    std::shared_ptr<ListFetchController> list;
    for (auto _ : state) {
        state.PauseTiming();
        list = listOf(page, screen);
        std::string e = runFlow(ListFetchController::fetchCards(list, "", kLastPage - kPage));
        if (e.empty() && list->size() != static_cast<std::size_t>(kPage)) e = "the page before the last is not whole";
        if (!e.empty()) {
            state.SkipWithError(e.c_str());
            break;
        }
        state.ResumeTiming();
        if (std::string e2 = runFlow(ListFetchController::fetchCards(list, "", kLastPage)); !e2.empty()) {
            state.SkipWithError(e2.c_str());
            break;
        }
    }
    if (!list || list->size() != static_cast<std::size_t>(2 * kPage) || !list->cards().back() ||
        list->cards().back()->objectId != last)
        state.SkipWithError("the last page is not the end of the code order");
}

void registerAll() {
    for (const char* screen : {"Item", "Pos"}) {
        benchmark::RegisterBenchmark((std::string("BM_LastPage/") + screen).c_str(), BM_LastPage, std::string(screen))
            ->Unit(benchmark::kMillisecond)
            ->Apply(bench::iterations<20>);
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerAll();
    return bench::runBenchmarks(argc, argv);
}
