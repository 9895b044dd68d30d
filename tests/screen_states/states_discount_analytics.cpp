/*
 * Pictures discount rules and analytic codes, as forms and as a list of cards. The two storing
 * functions, storeRegions and storeRules, fill the open folder and return the id of the record
 * that the form then shows, so openForm can take either of them as a function pointer. The window
 * is made first, because openWindow also opens the folder; then the data is stored and the page
 * opened. Storing errors are thrown, while the waits return a message that is empty on success.
 */
#include <QList>
#include <QTest>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/folder_hooks.h"
#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "logic/services/count.h"
#include "logic/services/use.h"
#include "model/om_api/analytics.h"
#include "model/om_api/analytics_structure.h"
#include "model/om_api/discount.h"
#include "model/om_api/lookup_code.h"
#include "screen_state.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/ui_gen/master_data/ui_gen_analytics.h"
#include "store/dao_client/analytics_ldao.h"
#include "store/dao_client/analytics_structure_ldao.h"
#include "store/dao_client/discount_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"

namespace neska {
namespace discount_analytics_states {

void must(const std::string& error, const char* what) {
    if (!error.empty()) throw std::runtime_error(std::string(what) + ": " + error);
}

// The counterpart of must for calls that return a value: throws the result's error or moves the
// value out.
template <class T>
T made(Result<T> result, const char* what) {
    if (!result.ok()) throw std::runtime_error(std::string(what) + ": " + result.error());
    return std::move(result).value();
}

void storeLevel(const char* entity, const char* level, const std::vector<std::string>& names, bool child) {
    AnalyticsStructure s = made(AnalyticsStructureLDAO::create(), "a level");
    s.entity = entity;
    s.level = level;
    // Bounded by both lengths: names beyond the slots of the record are dropped, and slots without
    // a given name keep what create() put there.
    for (std::size_t i = 0; i < names.size() && i < s.names.size(); ++i) s.names[i] = names[i];
    s.isChildOfPreviousLevel = child;
    must(AnalyticsStructureLDAO::justSaveSync(s), "a level");
}

Analytics storeCode(const char* level, const char* code, const std::vector<std::string>& names,
                    const char* parent = "", const char* comment = nullptr) {
    Analytics a = made(AnalyticsLDAO::create(), "an analytic code");
    a.entity = "A";
    a.level = level;
    a.analyticsId = code;
    // The link to the parent is its code, such as BXL, and not its id.
    a.parentId = parent;
    for (std::size_t i = 0; i < names.size() && i < a.names.size(); ++i) a.names[i] = names[i];
    // Left unset when no comment is given, which is not the same as an empty comment.
    if (comment) a.comment = std::string(comment);
    must(AnalyticsLDAO::save(a), "an analytic code");
    // Returned by value after the save, so that the caller can read the id for the form to open.
    return a;
}

// Two languages; the items' regions, with their cities under them.
std::int64_t storeRegions() {
    // Two languages, matching the two names given to each level and region below.
    must(Count::saveSync("USER_LANG", 2), "the user languages");
    for (const auto& [key, label] : {std::pair{"COMPANY_LANG1", "EN"}, std::pair{"COMPANY_LANG2", "FR"}})
        must(FolderHooks::saveSettingIsolate(key, DynValue(label)), "a language label");
    storeLevel("A", "1", {"Region", "Région"}, false);
    // Flagged as a child of the previous level, which puts the cities under the regions of level
    // 1.
    storeLevel("A", "2", {"City", "Ville"}, true);
    const Analytics bxl = storeCode("1", "BXL", {"Brussels", "Bruxelles"}, "", "Sales area of the capital");
    storeCode("1", "ANT", {"Antwerp", "Anvers"});
    for (const auto& [code, en, fr] : {std::tuple{"AND", "Anderlecht", "Anderlecht"}, std::tuple{"IXL", "Ixelles", "Ixelles"},
                                       std::tuple{"SGL", "Saint-Gilles", "Saint-Gilles"}, std::tuple{"UCL", "Uccle", "Uccle"}})
        storeCode("2", code, {en, fr}, "BXL");
    // A city under the other region. BXL has four cities and five are stored in total, so a list
    // that ignored the parent would not show the four cards the state waits for.
    storeCode("2", "BER", {"Berchem", "Berchem"}, "ANT");
    return bxl.id;
}

void storeFamily(const char* code, const char* name) {
    LookupCode c = LookupCodeLDAO::create();
    c.code = code;
    c.valueAlphas = {code, name};
    must(LookupCodeLDAO("ARTFAMILY").save(c), "a family");
}

// The values stand in the order of the criteria, and an empty one leaves its criterion open:
// {"SHOES", "NIKE", ""} names a family and a brand but no item. The callers pass 0 for the
// percentage or prices that a rule does not give.
Discount storeRule(std::vector<std::string> values, std::int64_t order, double pc, double unitPrice, double finalPrice,
                   std::optional<DateTime> from = std::nullopt, std::optional<DateTime> to = std::nullopt) {
    Discount d = made(DiscountLDAO::create(), "a discount");
    d.fieldValues = std::move(values);
    // Has to follow the assignment above, which replaces the whole list and would undo a resize
    // made earlier.
    DiscountLDAO::resize(d);
    d.type = 2;
    d.evaluationOrder = order;
    d.discountPc = pc;
    d.unitPrice = unitPrice;
    d.finalPrice = finalPrice;
    d.dateFrom = from;
    d.dateTo = to;
    must(DiscountLDAO::save(d), "a discount");
    return d;
}

// Three criteria (the family, the brand level, the item's code) and rules of each kind.
std::int64_t storeRules() {
    must(Use::saveSync("DISCOUNT_CRIT", true), "the option");
    // The count must agree with the three DISCOUNT_FIELD settings below and with the three values
    // passed to storeRule.
    must(Count::saveSync("CRIT_DISC", 3), "the criteria count");
    for (const auto& [key, field] : {std::pair{"DISCOUNT_FIELD_1", "art.family"}, std::pair{"DISCOUNT_FIELD_2", "art.ANA1"},
                                     std::pair{"DISCOUNT_FIELD_3", "art.artid"}})
        must(FolderHooks::saveSettingIsolate(key, DynValue(field)), "a criterion");
    // Defines level 1 of entity A as Brand, where storeRegions defines it as Region. A state calls
    // one of the two functions, not both.
    storeLevel("A", "1", {"Brand"}, false);
    storeCode("1", "NIKE", {"Nike"});
    storeCode("1", "PUMA", {"Puma"});
    storeFamily("SHOES", "Shoes");
    storeFamily("BAGS", "Bags");
    // The first rule has both ends of a period and is the one opened in the form, so its id is
    // kept. The others show an item with two prices, a final price with just an end date, a bare
    // percentage and a rule that gives nothing.
    const Discount first = storeRule({"SHOES", "NIKE", ""}, 1, 15, 0, 0, DateTime::local(2026, 12, 1, 8),
                                     DateTime::local(2026, 12, 31, 20));
    storeRule({"", "", "BOOT-42"}, 2, 0, 79.95, 96.74);
    storeRule({"BAGS", "", ""}, 3, 0, 0, 45, std::nullopt, DateTime::local(2027, 1, 15, 18));
    storeRule({"", "PUMA", ""}, 4, 10, 0, 0);
    storeRule({"SHOES", "", ""}, 5, 0, 0, 0);
    return first.id;
}

// Opens the folder before creating the window. Callers store their records after this call, so
// that they land in that folder.
std::unique_ptr<MainPage> openWindow(int width, int height) {
    if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
    auto window = std::make_unique<MainPage>(InitAppData{"/login"});
    window->resize(width, height);
    return window;
}

std::function<std::unique_ptr<QWidget>()> openForm(std::string tableName, std::int64_t (*store)(), std::string title) {
    return [tableName, store, title]() -> std::unique_ptr<QWidget> {
        auto window = openWindow(1200, 980);
        GenFormArguments args;
        // Stores the data and yields the record's id in one step. This happens when the state is
        // opened, not when the table is built, since the closure holds just the function's
        // address.
        args.objectId = store();
        args.tableName = tableName;
        args.title = title;
        args.hasTitleBar = true;
        if (!window->pageStack()->replaceAll(RouteSettings{"/gen_form", args})) throw std::runtime_error("no form page");
        return window;
    };
}

std::unique_ptr<QWidget> openRules() {
    auto window = openWindow(760, 900);
    // The returned id is not needed here, as the list shows the rules together.
    storeRules();
    GenListArguments args;
    args.tableName = "Discount";
    if (!window->pageStack()->pushNamed("/gen_list", args)) throw std::runtime_error("no list page");
    return window;
}

// The form drawn, and that many cards of the list inside it.
std::string waitForFormAndCards(QWidget& window, int cards) {
    if (std::string e = waitForShownForm(window); !e.empty()) return e;
    // Searched afresh at each poll, because the list inside the form can be created after the form
    // is shown; null until then. The first list found is used, so the form should hold one.
    const auto view = [&]() -> CardListView* {
        const QList<CardListView*> views = window.findChildren<CardListView*>();
        return views.isEmpty() ? nullptr : views.front();
    };
    // Waits up to 3 seconds for the exact number of cards, so too many cards fail just as too few
    // do.
    if (!QTest::qWaitFor([&] { return view() && view()->cardModel()->cardCount() == cards; }, 3000))
        return "the child codes are not listed";
    QTest::qWait(120);
    return "";
}

}  // namespace discount_analytics_states

// The expected counts follow from the stored data: 5 cards for the five calls of storeRule, and 4
// for the cities under BXL. A change to either storing function needs the same change here.
std::vector<ScreenState> discountAnalyticsStates() {
    using namespace discount_analytics_states;
    return {
        {"discount-form", "a discount rule: type, evaluation order, the family, brand and item-code criteria, its "
                          "period and its discount",
         openForm("Discount", &storeRules, "Discount"), waitForShownForm},
        {"discount-cards", "the discount rules in evaluation order: criteria, period and what each gives, the order "
                           "on the right",
         openRules, [](QWidget& w) { return waitForShownCards(w, 5, false); }},
        {"analytic-code-children", "a region of the items' first plan: its code, two names and comment, and its "
                                   "cities listed under a search field",
         openForm(UiGenAnalytics::getTableName("A", "1"), &storeRegions, "BXL"),
         [](QWidget& w) { return waitForFormAndCards(w, 4); }},
    };
}

}  // namespace neska
