// The list of a list page over 100,000 items, through its fetch controller and its card view: the
// first page, the last page by key and by offset, a search reload through the text index and by
// LIKE, and a scroll to the end through the view's fetchMore (the longest window-thread step). Run
// by hand:
//   QT_QPA_PLATFORM=offscreen build/bench/list_page_bench
// It works in a temporary folder of its own and removes it at the end.
//
// The screen reads on the window thread, as a local read of a few milliseconds may: every answer
// is there when the call returns, so a step's time is the whole of what the window thread does.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/tools/date_time.h"
#include "base/tools/numeric_tools.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/list_fetch_controller.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/ui_gen/gen_controller_impl.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_sqlite/item_sdao.h"
#include "support/bench_folder.h"
#include "support/bench_items.h"
#include "support/inline_page.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"

using namespace neska;

namespace {

const int kItems = bench::sized(100'000, 2'000);
constexpr int kPage = ListFetchController::kPageSize;
// The offset of the last full page (99,980 of 100,000).
const int kLastPage = kItems - kPage;
constexpr const char* kFolder = "benchlistpage";
constexpr const char* kScreen = "BenchItemList";
// Texts that few items hold (a hundred or so of 100,000): the search goes to the text index.
const std::vector<std::string> kRareTexts{"Chemise 142", "Chemise 737"};
// A scroll that takes longer than this stops where it is (its figures say how far it came).
constexpr double kScrollBudgetSeconds = 120;
// The longest a step of the window thread may take.
constexpr double kStepTargetMs = 8;

// The item screen of the benchmark: cards of code, name and price, 20 at a time in code order.
// A page continues after the last key of the page served before it; only a page whose
// predecessor it never served (a jump) pages by offset. The free text goes through the item
// list's search (the trigram index for a rare text), or through LIKE for the comparison.
class BenchItemScreen : public GenListForm {
public:
    BenchItemScreen() : GenListForm(kScreen) {
        listPreview = false;
        listAdd = false;
    }

    bool pageByKey = true;
    bool likeSearch = false;
    // Pages served by key and by offset, for the fixture's checks.
    int byKey = 0;
    int byOffset = 0;

    Task<GenCards> genListGetCards(GenRequest r) override { co_return cardsOf(r); }

    Task<GenCardPtr> genListGetCard(GenRequest r) override {
        Result<std::optional<Item>> item = ItemLDAO::getSync(r.objectId);
        if (!item.ok()) co_return getErrorCard(item.error());
        if (!item.value()) co_return getErrorCard("no item " + std::to_string(r.objectId));
        co_return cardOf(*item.value());
    }

    void forgetKeys() {
        keys_.clear();
        keysText_.clear();
    }

private:
    // The card and its columns are named after the record: a random name costs a system call
    // each (about 9 us here, four per card), most of what a page of cards took.
    static GenCardPtr cardOf(const Item& item) {
        const std::string id = std::to_string(item.id);
        return GenCard::make(
            {GenCardColumn({GenControl::text(item.itemId)}, 120, WidthType::fixedPixels, id + ":code"),
             GenCardColumn({GenControl::text(item.names.empty() ? std::string() : item.names.front())}, 100,
                           WidthType::variablePercentage, id + ":name"),
             GenCardColumn(
                 {GenControl::text(NumericTools::formatFixed(item.salePrice, 2), {.textAlign = GenTextAlign::right})},
                 90, WidthType::fixedPixels, id + ":price")},
            item.id, {.uniqueId = "item:" + id});
    }

    GenCards cardsOf(const GenRequest& r) {
        const int count = r.count > 0 ? r.count : kPage;
        Result<std::vector<Item>> items = std::vector<Item>{};
        if (likeSearch && !r.filter.empty()) {
            // Whole rows through LIKE on the searched columns, sorted, a page by offset.
            ++byOffset;
            items = ItemSDAO().getListFilterSync(
                SqlListQuery{.count = count,
                             .filters = {{"deleted", false}, {"isHidden", false}},
                             .listSearchProperties = {"itemId", "names", "analyticsIds", "familyCode"},
                             .offset = r.offset,
                             .search = r.filter,
                             .sortProperties = {SqlSortProperty::asc("itemId"), SqlSortProperty::asc("id")}});
        } else {
            if (r.filter != keysText_) {
                keys_.clear();
                keysText_ = r.filter;
            }
            ItemListQuery query{.search = r.filter, .count = count, .columns = {"names", "salePrice"}};
            auto before = keys_.find(r.offset - count);
            if (r.offset > 0 && pageByKey && before != keys_.end()) {
                query.after = before->second;
                ++byKey;
            } else {
                query.offset = r.offset;
                if (r.offset > 0) ++byOffset;
            }
            items = ItemLDAO::getList(query);
            if (items.ok() && !items->empty()) keys_[r.offset] = ItemListCursor{items->back().itemId, items->back().id};
        }
        if (!items.ok()) return getErrorCards(items.error());
        GenCards cards;
        cards.reserve(items->size());
        for (const Item& item : items.value()) cards.push_back(cardOf(item));
        return cards;
    }

    // The last key of the page served at each offset, for the current search text.
    std::unordered_map<int, ItemListCursor> keys_;
    std::string keysText_;
};

std::shared_ptr<BenchItemScreen> benchScreen() {
    static std::shared_ptr<BenchItemScreen> screen = [] {
        bench::fillItems(kFolder, kItems, false);
        auto s = std::make_shared<BenchItemScreen>();
        GenListForm::registerForm(s);
        return s;
    }();
    return screen;
}

std::shared_ptr<ListFetchController> listOf(bench::InlinePage& page) {
    ListSource source;
    source.controller = std::make_shared<GenControllerImpl>();
    source.translation = std::make_shared<TranslationServiceImpl>();
    source.arguments.tableName = kScreen;
    source.fieldName = "list_control";
    source.hasSearchField = true;
    source.cardWidth = 1000;
    source.screen = ScreenMetrics{1600, 900};
    auto list = std::make_shared<ListFetchController>(std::move(source));
    list->setPage(page.ref());
    return list;
}

Task<void> listBenchAwait(Task<void> flow, std::shared_ptr<bool> done) {
    co_await std::move(flow);
    *done = true;
}

// Runs a flow to its end; "" or what it threw (or that it never ended).
std::string runFlow(Task<void> flow) {
    auto done = std::make_shared<bool>(false);
    // Shared with the handler: a flow that outlives the wait below may still report.
    auto error = std::make_shared<std::string>();
    spawn(listBenchAwait(std::move(flow), done), [error](const std::string& text) { *error = text; });
    // The screen answers inline; should a step still wait, the events it waits for run here.
    QElapsedTimer waited;
    waited.start();
    while (!*done && error->empty() && waited.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    if (!*done && error->empty()) return "the flow did not end";
    return *error;
}

// The cards of the list are those of the screen: an error card has the id 0.
std::string listBenchCheck(const ListFetchController& list, std::size_t expected) {
    if (list.size() != expected)
        return "expected " + std::to_string(expected) + " cards, got " + std::to_string(list.size());
    for (const GenCardPtr& card : list.cards())
        if (!card || card->objectId <= 0) return "an error card in the list";
    return {};
}

void BM_FirstPage(benchmark::State& state) {
    std::shared_ptr<BenchItemScreen> screen = benchScreen();
    bench::InlinePage page;
    std::shared_ptr<ListFetchController> list;
    for (auto _ : state) {
        state.PauseTiming();
        list = listOf(page);
        state.ResumeTiming();
        if (std::string e = runFlow(ListFetchController::loadData(list)); !e.empty()) {
            state.SkipWithError(e.c_str());
            break;
        }
    }
    if (list)
        if (std::string e = listBenchCheck(*list, kPage); !e.empty()) state.SkipWithError(e.c_str());
}

// The page at offset 99,980 of a list whose page before it was served: by key (Arg 1) or, the
// screen paging by offset, through all the items before it (Arg 0).
void BM_LastPage(benchmark::State& state) {
    std::shared_ptr<BenchItemScreen> screen = benchScreen();
    screen->pageByKey = state.range(0) != 0;
    screen->forgetKeys();
    bench::InlinePage page;
    std::shared_ptr<ListFetchController> list = listOf(page);
    // The page before it, served once so that the screen knows its last key.
    if (std::string e = runFlow(ListFetchController::fetchCards(list, "", kLastPage - kPage)); !e.empty()) {
        state.SkipWithError(e.c_str());
        return;
    }
    const int byKey = screen->byKey;
    std::size_t before = list->size();
    bool fullPages = true;
    for (auto _ : state) {
        if (std::string e = runFlow(ListFetchController::fetchCards(list, "", kLastPage)); !e.empty()) {
            state.SkipWithError(e.c_str());
            break;
        }
        fullPages = fullPages && list->size() == before + kPage;
        before = list->size();
    }
    if (!fullPages) state.SkipWithError("a page did not have 20 cards");
    if (screen->pageByKey && screen->byKey == byKey) state.SkipWithError("the screen did not page by key");
    screen->pageByKey = true;
}

// A search typed into the field of a loaded list: the list reloads with its first page. The
// text index (Arg 0) against LIKE (Arg 1); two texts in turn so that each search is a new one.
void BM_SearchReload(benchmark::State& state) {
    std::shared_ptr<BenchItemScreen> screen = benchScreen();
    screen->likeSearch = state.range(0) != 0;
    bench::InlinePage page;
    std::shared_ptr<ListFetchController> list = listOf(page);
    if (std::string e = runFlow(ListFetchController::loadData(list)); !e.empty()) {
        state.SkipWithError(e.c_str());
        return;
    }
    std::size_t turn = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        const std::string& text = kRareTexts[turn++ % kRareTexts.size()];
        if (std::string e = runFlow(ListFetchController::search(list, text)); !e.empty()) {
            state.SkipWithError(e.c_str());
            break;
        }
        found = list->size();
        if (list->searchText() != text || found == 0 || found > kPage) {
            state.SkipWithError(("the search \"" + text + "\" answered " + std::to_string(found) + " cards").c_str());
            break;
        }
    }
    state.counters["cards"] = static_cast<double>(found);
    screen->likeSearch = false;
}

// From the first page to the end on an offscreen view of 1200 x 800, as a user who keeps
// scrolling to the bottom: each step scrolls to the end, where the view asks the model for one
// page more (CardListModel::fetchMore), and the page is appended, laid out and drawn. The figure
// that counts is the longest step.
void BM_ScrollToEnd(benchmark::State& state) {
    std::shared_ptr<BenchItemScreen> screen = benchScreen();
    double worstMs = 0;
    double totalMs = 0;
    std::size_t steps = 0;
    std::size_t slowSteps = 0;
    std::size_t worstAt = 0;
    std::size_t cards = 0;
    bool complete = false;
    // The mean step over the first and over the last 10,000 cards: a step that costs more the
    // more cards the view holds shows as a larger last figure.
    constexpr std::size_t kBand = 10'000;
    double firstBandMs = 0;
    double lastBandMs = 0;
    std::size_t firstBandSteps = 0;
    std::size_t lastBandSteps = 0;
    for (auto _ : state) {
        bench::InlinePage page;
        std::shared_ptr<ListFetchController> list = listOf(page);
        auto view = std::make_unique<CardListView>(list);
        view->resize(1200, 800);
        view->show();
        CardListModel* model = view->cardModel();
        // As the list widget does before its first load.
        model->setStarted();
        if (std::string e = runFlow(ListFetchController::loadData(list)); !e.empty()) {
            state.SkipWithError(e.c_str());
            break;
        }
        QCoreApplication::processEvents();
        worstMs = totalMs = firstBandMs = lastBandMs = 0;
        steps = slowSteps = worstAt = firstBandSteps = lastBandSteps = 0;
        QElapsedTimer budget;
        budget.start();
        while (!list->atEnd() && budget.elapsed() < kScrollBudgetSeconds * 1000) {
            const std::size_t before = list->size();
            const auto start = std::chrono::steady_clock::now();
            view->scrollToBottom();
            // Already at the bottom (the cards do not fill the view yet): the view's own ask.
            if (list->size() == before) model->fetchMore(QModelIndex());
            QCoreApplication::processEvents();
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (list->size() == before && !list->atEnd()) {
                state.SkipWithError(("the view asked for no page at " + std::to_string(before) + " cards").c_str());
                break;
            }
            ++steps;
            totalMs += ms;
            if (list->size() <= kBand) {
                firstBandMs += ms;
                ++firstBandSteps;
            }
            if (list->size() + kBand > static_cast<std::size_t>(kItems)) {
                lastBandMs += ms;
                ++lastBandSteps;
            }
            if (ms > kStepTargetMs) ++slowSteps;
            if (ms > worstMs) {
                worstMs = ms;
                worstAt = list->size();
            }
        }
        cards = list->size();
        complete = list->atEnd();
        if (model->cardCount() != static_cast<int>(cards)) state.SkipWithError("the view has fewer rows than cards");
    }
    if (complete && cards != static_cast<std::size_t>(kItems))
        state.SkipWithError(("the scroll ended at " + std::to_string(cards) + " cards").c_str());
    state.counters["worst_step_ms"] = worstMs;
    state.counters["worst_at_cards"] = static_cast<double>(worstAt);
    state.counters["mean_step_ms"] = steps ? totalMs / static_cast<double>(steps) : 0;
    state.counters["mean_first_10k_ms"] = firstBandSteps ? firstBandMs / static_cast<double>(firstBandSteps) : 0;
    state.counters["mean_last_10k_ms"] = lastBandSteps ? lastBandMs / static_cast<double>(lastBandSteps) : 0;
    state.counters["steps"] = static_cast<double>(steps);
    state.counters["steps_over_8ms"] = static_cast<double>(slowSteps);
    state.counters["cards"] = static_cast<double>(cards);
    state.counters["complete"] = complete ? 1 : 0;
}

}  // namespace

BENCHMARK(BM_FirstPage)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_LastPage)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_SearchReload)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);
BENCHMARK(BM_ScrollToEnd)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    // A Qt window program without a display aborts: offscreen unless told otherwise.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
