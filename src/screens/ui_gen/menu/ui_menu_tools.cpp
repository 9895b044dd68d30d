/*
 * Builds menu entries for options and tasks, and keeps a menu drawable when a lookup behind an
 * entry throws. An option entry takes its title from the settings pages and its icon from isOn,
 * while a task entry takes its title from the task label or, for the Peppol import, from the
 * process definition. The guarded readings catch std::exception, log a warning and fall back to
 * the key, false or 0. Nothing is cached here, so an entry shows the state at the moment it is
 * built.
 */
#include "screens/ui_gen/menu/ui_menu_tools.h"

#include <exception>

#include "base/services/log_service.h"
#include "logic/business_logic/menu_process/import_from_peppol.h"
#include "logic/business_logic/tasks_bl.h"
#include "base/tools/dyn_value.h"
#include "logic/services/count.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings/settings_company.h"
#include "logic/services/use.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings.h"
#include "screens/ui_gen/gen_list_forms.h"

namespace neska {

GenMenuItem UiMenuTools::use(const std::string& formName, const std::string& optionKey, const std::string& argument) {
    // Set before the lookup, so that a throwing label lookup still leaves the entry with a title.
    std::string title = optionKey;
    try {
        // The option table leaves several names empty; the settings pages have their own.
        title = UiGenSettings::optionLabel(optionKey);
    } catch (const std::exception& e) {
        LogService::warning(std::string("UiMenuTools.use: ") + e.what());
    }
    const GenIcon state = isOn(optionKey) ? icon("toggle_on", kGreen) : icon("toggle_off", kRed);
    return GenMenuItem::form(formName, title, argument, state);
}

GenMenuItem UiMenuTools::useToggle(const std::string& optionKey) {
    // The key goes in twice: first to choose label and icon, then as the argument handed to the
    // form.
    return use(GenListForms::settingsToggle, optionKey, optionKey);
}

std::string UiMenuTools::taskTitle(const std::string& taskCode) { return TasksBL::label(taskCode).value_or(taskCode); }

GenMenuItem UiMenuTools::task(std::optional<GenIcon> icon, const std::string& taskCode) {
    return GenMenuItem::formBusinessLogic(std::move(icon), taskCode, taskTitle(taskCode));
}

GenIcon UiMenuTools::icon(const std::string& name, std::optional<ArgbColor> color) { return GenIcon{name, color}; }

bool UiMenuTools::isPeppolReceiver() {
    try {
        const DynValue v = Settings::get(SettingsCompany::keyPeppolReceiver());
        // The type is tested first, so a missing value or a text such as "true" counts as no.
        return v.isBool() && v.asBool();
    } catch (const std::exception& e) {
        LogService::warning(std::string("UiMenuTools.isPeppolReceiver: ") + e.what());
        return false;
    }
}

std::string UiMenuTools::importPeppolTitle() { return ProcessImportFromPeppol::definition().taskLabel(); }

// Titled by the process itself, so that it reads the same before the tasks are registered.
GenMenuItem UiMenuTools::importPeppol() {
    return GenMenuItem::formBusinessLogic(icon("download"), kImportPeppol, importPeppolTitle());
}

bool UiMenuTools::isOn(const std::string& optionKey) {
    try {
        return Use::get(optionKey);
    } catch (const std::exception& e) {
        LogService::warning(std::string("UiMenuTools.isOn: ") + e.what());
        return false;
    }
}

int64_t UiMenuTools::count(const std::string& countKey) {
    try {
        return Count::get(countKey);
    } catch (const std::exception& e) {
        LogService::warning(std::string("UiMenuTools.count: ") + e.what());
        // The caller cannot tell this 0 from a real count of zero; only the log shows the
        // difference.
        return 0;
    }
}

}  // namespace neska
