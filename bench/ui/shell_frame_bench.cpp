// The page frame on the window thread: the side menu opened, built and drawn over a page, on the
// main menu its cache already holds.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "screens/simple_form_generator/menu_frame.h"
#include "screens/ui_gen/ui_gen_menu.h"
#include "support/bench_folder.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/gen_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/shared/app_scaffold.h"

using namespace neska;

namespace {

// A main menu of 14 entries in three groups.
Task<std::vector<GenMenuItem>> benchMainMenu() {
    std::vector<GenMenuItem> items;
    for (int i = 0; i < 14; ++i) {
        if (i == 5 || i == 10) items.push_back(GenMenuItem::separator());
        items.push_back(GenMenuItem::list("Item", "Entry " + std::to_string(i), GenIcon{"inventory", std::nullopt}));
    }
    co_return items;
}

// One round: a page's frame opens its drawer for the first time (the side menu built from the
// cached menu, laid out and drawn) and closes it; the frame is made and let go outside the timing.
void BM_OpenDrawerOnCachedMenu(benchmark::State& state) {
    bench::openFolder("ShellFrame");
    UiGenMenu::registerMenu(MainMenuCache::kMenuName, [] { return benchMainMenu(); });
    MainMenuCache::drop();
    if (MainMenuCache::get()->state() != MenuLoad::State::loaded) state.SkipWithError("the main menu did not load");
    PageStack pages([](const RouteSettings& s) -> std::optional<PageRoute> {
        PageRoute route;
        route.settings = s;
        route.page = new GenFormPage(nullptr, nullptr);
        route.ownsPage = true;
        return route;
    });
    pages.resize(1280, 800);
    GenFormArguments form;
    form.title = "Items";
    form.tableName = "Item";
    form.hasTitleBar = true;
    if (!pages.pushNamed("/gen_form", form)) state.SkipWithError("no page");
    pages.show();
    QCoreApplication::processEvents();
    auto* page = qobject_cast<GenPage*>(pages.currentWidget());
    for (auto _ : state) {
        state.PauseTiming();
        auto* frame = new AppScaffold(page);
        frame->setGeometry(page->rect());
        frame->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();

        frame->openDrawer();
        frame->repaint();
        if (!frame->isDrawerOpen() || frame->sideMenu()->view() != SideMenu::View::rows) {
            state.SkipWithError("the drawer did not show the menu");
            break;
        }
        frame->closeDrawer();

        state.PauseTiming();
        delete frame;
        state.ResumeTiming();
    }
    UiGenMenu::registerMenu(MainMenuCache::kMenuName, {});
    MainMenuCache::drop();
}

BENCHMARK(BM_OpenDrawerOnCachedMenu)->Unit(benchmark::kMillisecond)->Apply(bench::minSeconds<1>);

}  // namespace

int main(int argc, char** argv) {
    // A Qt window program without a display aborts: offscreen unless told otherwise.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
