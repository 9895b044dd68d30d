/*
 * Describes the payment options and the tax options as screen states, each with a function that
 * fills the folder before its page opens. The filling switches the option on, sets how many levels
 * or taxes there are and then writes settings whose keys end in that number. A failed save goes
 * through must with a label naming the step.
 */
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "base/services/folder_hooks.h"
#include "base/tools/dyn_value.h"
#include "logic/services/count.h"
#include "logic/services/use.h"
#include "screen_state.h"
#include "store/dao_client/lookup_code_ldao.h"

namespace neska {
namespace settings_states {

// The option pages' shared openers (states_settings.cpp).
void must(const std::string& error, const char* what);
std::function<std::unique_ptr<QWidget>()> openSettings(std::string dbType, std::string formName, std::string optionKey,
                                                       std::string argument, int height, std::function<void()> store);
std::function<std::string(QWidget&)> waitForSettings(std::string scrollTo);

void threeLevels() {
    must(Use::saveSync("PAY", true), "the payment option");
    // The languages F and N must exist for the texts below, whose keys carry these codes. Creating
    // them only if missing lets the function run again on the same folder.
    LookupCodeLDAO language("LANGUAGE");
    must(language.createIfNotExist("F", "French"), "French");
    must(language.createIfNotExist("N", "Dutch"), "Dutch");
    must(FolderHooks::saveSettingIsolate("REMINDER_LEVEL_COUNT", DynValue(std::int64_t{3})), "the levels");
    // The key ends in language and level, here F and level 1. Three levels with a header and a
    // footer in three languages make 18 texts, of which this one and the footer below are filled.
    must(FolderHooks::saveSettingIsolate("REMINDER_HEADER_F_1", DynValue(std::string("Sauf erreur de notre part, "
                                                                                     "cette facture reste impayée."))),
         "a header");
    must(FolderHooks::saveSettingIsolate("REMINDER_FOOTER_N_1", DynValue(std::string("Met vriendelijke groeten"))),
         "a footer");
}

void twoTaxes() {
    must(Use::saveSync("TAX", true), "the tax option");
    // The count 2 matches the endings 1 and 2 of the keys below; a third tax needs both a higher
    // count and its own TAX_TYP3.
    must(Count::saveSync("TAX", 2), "the tax count");
    must(FolderHooks::saveSettingIsolate("TAX_TYP1", DynValue(std::string("RECUPEL"))), "tax 1");
    // Only tax 1 gets this switch, so the page shows one tax counted by quantity beside one that
    // is not.
    must(FolderHooks::saveSettingIsolate("TAX_DET1", DynValue(true)), "tax 1 by quantity");
    must(FolderHooks::saveSettingIsolate("TAX_TYP2", DynValue(std::string("BEBAT"))), "tax 2");
}

}  // namespace settings_states

std::vector<ScreenState> settingsPayStates() {
    using namespace settings_states;
    // Both pages wait with an empty scroll target, and the option key given to the opener is the
    // one the filling function switches on.
    return {
        {"settings-payments",
         "the payment options with three reminder levels, each with a header and a footer in the folder's languages E, F and N, two of them filled",
         openSettings("local-only", "SettingsOptionsPayment", "PAY", "", 1000, &threeLevels), waitForSettings("")},
        {"settings-taxes",
         "the tax options with two taxes, RECUPEL counted by quantity and BEBAT, under their explanations",
         openSettings("local-only", "SettingsOptionsTax", "TAX", "", 1000, &twoTaxes), waitForSettings("")},
    };
}

}  // namespace neska
