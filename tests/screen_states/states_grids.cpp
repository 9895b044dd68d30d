/*
 * Stores a colour grid or a size grid in the demo folder and opens its form on the stored record.
 * gridOpenForm opens the folder, calls the store function it was given and passes the returned id
 * to the page. gridWaitForForm then waits for the form and, for the colour grid, for its list of
 * cards. Store errors become exceptions, while errors in waiting are returned as text.
 */
#include <QTest>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/folder_hooks.h"
#include "logic/services/count.h"
#include "model/om_api/color.h"
#include "model/om_api/color_grid.h"
#include "model/om_api/size_grid.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "store/dao_client/color_grid_ldao.h"
#include "store/dao_client/color_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"

namespace neska {
namespace grid_states {

// Here an empty error means success. Otherwise the error is thrown with its subject in front:
// "locked" for "a colour" becomes "a colour: locked".
void must(const std::string& error, const char* what) {
    if (!error.empty()) throw std::runtime_error(std::string(what) + ": " + error);
}

// Two company languages for the grids' names, two item languages for the colours'.
void storeLanguages() {
    // Both counts are 2 to match the two numbered labels of each kind below and the two names
    // given to each grid and colour.
    must(Count::saveSync("USER_LANG", 2), "the user languages");
    must(Count::saveSync("ART_LANG", 2), "the item languages");
    // std::pair deduces const char* for both members whatever the length of the texts, so the four
    // pairs share one type and can stand in one list.
    for (const auto& [key, label] : {std::pair{"COMPANY_LANG1", "EN"}, std::pair{"COMPANY_LANG2", "FR"},
                                     std::pair{"ART_LANG1", "EN"}, std::pair{"ART_LANG2", "FR"}})
        must(FolderHooks::saveSettingIsolate(key, DynValue(label)), "a language label");
}

// The grid is saved before its colours, which refer to it by the code "BASIC" and not by the
// returned id.
std::int64_t storeColorGrid() {
    storeLanguages();
    Result<ColorGrid> made = ColorGridLDAO::create();
    if (!made.ok()) throw std::runtime_error("a colour grid: " + made.error());
    ColorGrid grid = std::move(made).value();
    grid.colorGridId = "BASIC";
    grid.names = {"Basic colours", "Couleurs de base"};
    must(ColorGridLDAO::justSaveSync(grid), "the colour grid");
    // gridStates waits for exactly five cards, so adding or removing a colour here means changing
    // that number too.
    const std::vector<std::pair<const char*, std::vector<std::string>>> colors{
        {"B", {"Black", "Noir"}}, {"G", {"Grey", "Gris"}},  {"N", {"Navy", "Marine"}},
        {"R", {"Red", "Rouge"}},  {"W", {"White", "Blanc"}}};
    for (const auto& [code, names] : colors) {
        Result<Color> c = ColorLDAO::create();
        if (!c.ok()) throw std::runtime_error("a colour: " + c.error());
        Color color = std::move(c).value();
        color.colorGridId = "BASIC";
        color.colorId = code;
        color.names = names;
        must(ColorLDAO::justSaveSync(color), "a colour");
    }
    return grid.id;
}

std::int64_t storeSizeGrid() {
    storeLanguages();
    // The size count equals the eight entries of grid.sizes below; the two must change together.
    must(Count::saveSync("SIZE", 8), "the size count");
    Result<SizeGrid> made = SizeGridLDAO::create();
    if (!made.ok()) throw std::runtime_error("a size grid: " + made.error());
    SizeGrid grid = std::move(made).value();
    grid.sizeGridId = "ADULT";
    grid.names = {"Adult sizes", "Tailles adultes"};
    grid.isPurchasePricePerSize = true;
    grid.sizes = {"XS", "S", "M", "L", "XL", "XXL", "", ""};
    must(SizeGridLDAO::justSaveSync(grid), "the size grid");
    return grid.id;
}

// The closure keeps the two text pointers and not copies, so callers must pass texts that outlive
// it, as the string literals in gridStates do.
std::function<std::unique_ptr<QWidget>()> gridOpenForm(const char* tableName, std::int64_t (*store)(), const char* title) {
    return [tableName, store, title]() -> std::unique_ptr<QWidget> {
        if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
        // The store runs only once the folder is open, as the records go into it, and before the
        // window, which needs the id.
        const std::int64_t id = store();
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(1200, 980);
        GenFormArguments args;
        args.objectId = id;
        args.tableName = tableName;
        args.title = title;
        args.hasTitleBar = true;
        if (!window->pageStack()->replaceAll(RouteSettings{"/gen_form", args})) throw std::runtime_error("no form page");
        return window;
    };
}

// The form drawn, and the cards of a list in it when it has one.
std::string gridWaitForForm(QWidget& window, int cards) {
    if (std::string e = waitForShownForm(window); !e.empty()) return e;
    // With 0 cards, as for the size grid, the list is not looked for at all.
    if (cards > 0) {
        // Finds the view afresh at each poll, since it may not exist yet, and gives null until it
        // does; the condition below tests for that before asking for its cards.
        const auto view = [&]() -> CardListView* {
            const QList<CardListView*> views = window.findChildren<CardListView*>();
            return views.isEmpty() ? nullptr : views.front();
        };
        if (!QTest::qWaitFor([&] { return view() && view()->cardModel()->cardCount() == cards; }, 3000))
            return "the colours are not listed";
    }
    QTest::qWait(120);
    return "";
}

}  // namespace grid_states

std::vector<ScreenState> gridStates() {
    using namespace grid_states;
    return {
        {"color_grid_form", "a stored colour grid: its code and two names, the buttons, and its five colours listed "
                            "under a search field",
         gridOpenForm("ColorGrid", &storeColorGrid, "BASIC"), [](QWidget& w) { return gridWaitForForm(w, 5); }},
        {"size_grid_form", "a stored size grid: code, two names, prices per size, eight sizes of which six are filled",
         gridOpenForm("SizeGrid", &storeSizeGrid, "ADULT"), [](QWidget& w) { return gridWaitForForm(w, 0); }},
    };
}

}  // namespace neska
