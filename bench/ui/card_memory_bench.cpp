// The memory a list of 100,000 item cards holds: the cards of the item list (its own card
// builder) on an offscreen card view of 1200 x 800, scrolled to the end page by page as a user
// who keeps scrolling to the bottom, then the process's resident size. Run by hand:
//   QT_QPA_PLATFORM=offscreen build/bench/card_memory_bench
// It works in a temporary folder of its own and removes it at the end.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScrollBar>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/list_fetch_controller.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/ui_gen/gen_controller_impl.h"
#include "screens/ui_gen/gen_item/item.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_sqlite/item_sdao.h"
#include "support/bench_folder.h"
#include "support/bench_items.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"

using namespace neska;

namespace {

const int kItems = bench::sized(100'000, 2'000);
constexpr int kPage = ListFetchController::kPageSize;
constexpr const char* kFolder = "benchcardmemory";
constexpr const char* kScreen = "BenchItemCards";
constexpr double kScrollBudgetSeconds = 1200;

// The item list's cards, each page read after the last key of the page before it (an offset
// through 100,000 items would take the scroll hours); a page asked again by offset is read by
// the key remembered for the page before it.
class ItemCardScreen : public GenListForm {
public:
    ItemCardScreen() : GenListForm(kScreen) {
        listPreview = false;
        listAdd = false;
    }

    Task<GenCards> genListGetCards(GenRequest r) override {
        const int count = r.count > 0 ? r.count : kPage;
        ItemListQuery query{.count = count,
                            .columns = {"itemId", "names", "salePrice", "finalPrice", "isToSynchronize",
                                        "synchronizeError", "isHidden", "deleted"}};
        if (auto before = keys_.find(r.offset); r.offset > 0 && before != keys_.end()) query.after = before->second;
        else query.offset = r.offset;
        Result<std::vector<Item>> items = ItemLDAO::getList(query);
        if (!items.ok()) co_return getErrorCards(items.error());
        if (!items->empty()) keys_[r.offset + static_cast<int>(items->size())] = {items->back().itemId, items->back().id};
        GenCards cards;
        cards.reserve(items->size());
        for (const Item& item : items.value()) cards.push_back(UiGenItemList::getGenCard(item, false));
        co_return cards;
    }

private:
    // The key after which the page at each offset starts.
    std::unordered_map<int, ItemListCursor> keys_;
};

class MemoryBenchPage : public PageHost {
public:
    ~MemoryBenchPage() override { detach(); }
    Task<PageResult> push(RouteSettings) override { co_return PageResult{}; }
    Task<std::string> popup(PopupRequest) override { co_return std::string(); }
    void close(PageResult) override {}
    void rebuild() override {}
    void focusField(const std::string&) override {}
    void toast(const std::string&) override {}
    Task<void> runInBackground(std::function<void()> job) override {
        job();
        co_return;
    }
    bool mounted() const override { return true; }
};

// A line of /proc/self/status in MB ("VmRSS", "VmHWM"); -1 when not there.
double statusMb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) != 0) continue;
        return std::strtod(line.c_str() + key.size() + 1, nullptr) / 1024.0;
    }
    return -1;
}

void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

void BM_HundredThousandItemCards(benchmark::State& state) {
    bench::fillItems(kFolder, kItems, false);
    auto screen = std::make_shared<ItemCardScreen>();
    GenListForm::registerForm(screen);
    for (auto _ : state) {
        MemoryBenchPage page;
        ListSource source;
        source.controller = std::make_shared<GenControllerImpl>();
        source.translation = std::make_shared<TranslationServiceImpl>();
        source.arguments.tableName = kScreen;
        source.fieldName = "list_control";
        source.cardWidth = 1000;
        source.screen = ScreenMetrics{1600, 900};
        auto list = std::make_shared<ListFetchController>(std::move(source));
        list->setPage(page.ref());
        auto view = std::make_unique<CardListView>(list);
        view->resize(1200, 800);
        view->show();
        settle();
        const double before = statusMb("VmRSS");
        // The items stored a moment ago raised the peak already.
        const double peakBefore = statusMb("VmHWM");
        CardListModel* model = view->cardModel();
        model->setStarted();
        spawn(ListFetchController::loadData(list), {});
        settle();
        QElapsedTimer budget;
        budget.start();
        while (!list->atEnd() && budget.elapsed() < kScrollBudgetSeconds * 1000) {
            const std::size_t at = list->size();
            view->scrollToBottom();
            if (list->size() == at) model->fetchMore(QModelIndex());
            QCoreApplication::processEvents();
            if (list->size() == at && !list->atEnd()) {
                state.SkipWithError(("no page asked at " + std::to_string(at) + " cards").c_str());
                break;
            }
        }
        settle();
        std::size_t held = 0;
        for (const GenCardPtr& card : list->cards()) held += card ? 1 : 0;
        state.counters["cards"] = static_cast<double>(list->size());
        state.counters["cards_held"] = static_cast<double>(held);
        state.counters["rss_before_mb"] = before;
        state.counters["peak_before_mb"] = peakBefore;
        state.counters["rss_mb"] = statusMb("VmRSS");
        state.counters["peak_rss_mb"] = statusMb("VmHWM");
        if (list->size() != static_cast<std::size_t>(kItems))
            state.SkipWithError(("the scroll ended at " + std::to_string(list->size()) + " cards").c_str());
    }
}

}  // namespace

BENCHMARK(BM_HundredThousandItemCards)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    // A Qt window program without a display aborts: offscreen unless told otherwise.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
