/*
 * Describes three option pages as screen states: the tariffs, the analytics of document rows and
 * the optional item fields. A state pairs an opener, which is handed a function that fills the
 * folder's settings, with a function that waits for the page. The filling functions report through
 * need, so the first save that fails ends the state with an exception instead of a half-filled
 * page.
 */
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/cache_service.h"
#include "base/services/folder_hooks.h"
#include "base/services/session_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "logic/services/count.h"
#include "logic/services/use.h"
#include "model/om_api/analytics_structure.h"
#include "screen_state.h"
#include "store/dao_client/analytics_structure_ldao.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"

namespace neska {
namespace settings_states {

// The option pages' shared openers (states_settings.cpp).
std::function<std::unique_ptr<QWidget>()> openSettings(std::string dbType, std::string formName, std::string optionKey,
                                                       std::string argument, int height, std::function<void()> store);
std::function<std::string(QWidget&)> waitForSettings(std::string scrollTo);

}  // namespace settings_states

namespace settings_items_states {

// An empty string means success here. Other text is thrown with its label in front, so a refused
// count reads "the tariff count: ..." followed by the cause.
void need(const std::string& error, const char* what) {
    if (!error.empty()) throw std::runtime_error(std::string(what) + ": " + error);
}

// The key doubles as the label of the error, which tells which of the many settings failed.
void setText(const char* key, const char* value) {
    need(FolderHooks::saveSettingIsolate(key, DynValue(std::string(value))), key);
}

void twoTariffs() {
    setText("COMPANY_LANG1", "F");
    setText("COMPANY_LANG2", "N");
    setText("COMPANY_LANG3", "");
    need(Use::saveSync("TARIF", true), "the tariff option");
    // The count goes with the suffixes _1 and _2 below; the names without a suffix are the base
    // names. A third tariff needs the count 3 and a _3 name in both languages.
    need(Count::saveSync("ART_TARIF", 2), "the tariff count");
    setText("TARIF_LIB_F", "Prix de base");
    setText("TARIF_LIB_N", "Basisprijs");
    setText("TARIF_LIB_F_1", "Grossiste");
    setText("TARIF_LIB_N_1", "Groothandel");
    setText("TARIF_LIB_F_2", "Revendeur");
    setText("TARIF_LIB_N_2", "Wederverkoper");
}

void rowPlans() {
    setText("COMPANY_LANG1", "F");
    setText("COMPANY_LANG2", "N");
    setText("COMPANY_LANG3", "");
    need(Use::saveSync("ANA_LINE", true), "the row analytics");
    need(Use::saveSync("ANA_CUST", true), "the third-party analytics");
    need(Count::saveSync("CUST_ANA", 3), "the third-party plans");
    need(Count::saveSync("LINE_ANA", 2), "the row plans");
    // Plans that already exist are kept, so a repeated run does not add a second pair. A failed
    // query does not stop here: it goes on to create the plans.
    Result<std::vector<AnalyticsStructure>> stored =
        AnalyticsStructureLDAO::getListFilter({{"entity", "L"}, {"deleted", false}});
    if (stored.ok() && !stored.value().empty()) return;
    // The row is the level minus one and the column is the language, in the order of COMPANY_LANG1
    // and COMPANY_LANG2.
    const char* names[2][2] = {{"Département", "Afdeling"}, {"Projet", "Project"}};
    for (int n = 1; n <= 2; ++n) {
        Result<AnalyticsStructure> made = AnalyticsStructureLDAO::create();
        if (!made.ok()) throw std::runtime_error(made.error());
        AnalyticsStructure plan = std::move(made).value();
        plan.entity = "L";
        plan.level = std::to_string(n);
        // Indexes 0 and 1 are written next, so the list must hold two names; a longer list keeps
        // its length.
        if (plan.names.size() < 2) plan.names.resize(2);
        plan.names[0] = names[n - 1][0];
        plan.names[1] = names[n - 1][1];
        // Level 1 gets length 4 and stands alone; level 2 gets length 6 and is the child of level
        // 1.
        plan.analyticsIdLength = n == 1 ? 4 : 6;
        plan.isChildOfPreviousLevel = n == 2;
        // Only the first plan has a source. Its level 2 lies within the three third-party plans
        // counted above.
        if (n == 1) {
            plan.fromFile = "C";
            plan.fromLevel = "2";
        }
        need(AnalyticsStructureLDAO::save(plan), "a plan");
    }
}

void fieldsOn() { need(Use::saveSync("ART_FIELDS", true), "the optional fields"); }

}  // namespace settings_items_states

// The filling functions are passed as pointers and not called here, so building the list writes no
// setting.
std::vector<ScreenState> settingsItemStates() {
    using namespace settings_items_states;
    using namespace settings_states;
    return {
        {"settings-tariffs",
         "the tariffs page with company languages F and N and two tariffs, scrolled past the base names: what a zero tariff "
         "does, the count 2 and per tariff its currency and two names",
         openSettings("local-only", "SettingsPricesTariff", "TARIF", "", 1000, &twoTariffs), waitForSettings("!IF_TARIF_ZERO")},
        {"settings-analytics-rows",
         "the analytics of the document rows: two plans with their names in F and N, code length, child switch "
         "and the third-party plan they inherit from",
         openSettings("local-only", "SettingsAnalytics", "ANA_LINE", "ANA_LINE", 1000, &rowPlans), waitForSettings("")},
        {"settings-item-fields",
         "the optional item fields: the option and the first labelled switches per field, grouped by subject",
         openSettings("local-only", "SettingsItemsFields", "ART_FIELDS", "", 1000, &fieldsOn), waitForSettings("")},
    };
}

}  // namespace neska
