/*
 * Fills in a company's settings and opens its pages as a folder of a server database type. One
 * function writes the whole company, and its three arguments make the difference between a
 * registered and an unregistered one. It runs inside the shared opener while the folder is still
 * local, before the type is switched and the caches are emptied.
 */
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/services/folder_hooks.h"
#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "model/om_api/lookup_code.h"
#include "screen_state.h"
#include "store/dao_client/lookup_table_ldao.h"

namespace neska {
namespace settings_states {

// The option pages' shared openers (states_settings.cpp).
std::function<std::unique_ptr<QWidget>()> openSettingsForm(std::string dbType, std::string formName, std::string title,
                                                           int height, std::function<void()> store);
// Declared here by hand, so a change to the parameters of its definition has to be repeated here
// or linking fails.
std::function<std::string(QWidget&)> waitForSettings(std::string scrollTo);

}  // namespace settings_states

namespace settings_company_states {

// The key itself goes into the error, so a failure among the many calls below shows which setting
// was refused.
void keep(const char* key, const DynValue& value) {
    if (std::string e = FolderHooks::saveSettingIsolate(key, value); !e.empty())
        throw std::runtime_error(std::string(key) + ": " + e);
}
// Wraps plain text explicitly, so it is stored as a string value; other types, such as the date,
// go through the overload above.
void keep(const char* key, const char* value) { keep(key, DynValue(std::string(value))); }

// A company with its data entered; the booking-company table made while the folder is local.
void company(const char* uuid, const char* environment, const char* status) {
    // Only the success of the lookup matters, its table is not used. It has to come before the
    // type switch, so it belongs in this function and not in the step that runs on the window.
    if (Result<LookupTable> table = LookupTableLDAO::getByName("ACCOUNTSOC"); !table.ok())
        throw std::runtime_error("the booking companies: " + table.error());
    keep("COMPANY_LANG1", "F");
    keep("COMPANY_LANG2", "N");
    keep("COMPANY_LANG3", "");
    keep("COMPANY_NAME", "Dupont et Fils SPRL");
    keep("COMPANY_ADDRESS", "Rue Haute");
    keep("COMPANY_STREETNUMBER", "12");
    keep("COMPANY_ZIP", "1000");
    keep("COMPANY_CITY", "Bruxelles");
    keep("COMPANY_COUNTRY", "Belgium");
    keep("COMPANY_EMAIL", "info@dupont.test");
    keep("COMPANY_WEB", "https://dupont.test");
    keep("COMPANY_TEL", "+32 2 555 01 23");
    keep("COMPANY_BANK", "Banque du Centre");
    keep("COMPANY_SWIFT", "GEBABEBB");
    keep("COMPANY_IBAN", "BE68539007547034");
    keep("COMPANY_VAT", "BE0123456749");
    // An unregistered company stores these three as empty texts and does not skip them, so values
    // kept from before would be overwritten.
    keep("COMPANY_ZAVIVI_UUID", uuid);
    keep("COMPANY_ZAVIVI_STATUS", status);
    keep("COMPANY_PEPPOL_ENVIRONMENT", environment);
    // Stored in both cases, so an unregistered company has a start date too.
    keep("COMPANY_PEPPOL_START_DATE", DynValue(DateTime::local(2026, 1, 1)));
}

// The order is uuid, environment, status. All three are plain text, so swapped arguments would
// compile without complaint.
void registered() { company("5f0c7a52-93d4-4d5e-9e61-0a8d2c7b4e11", "integration", "ONBOARDED"); }
void unregistered() { company("", "", ""); }

}  // namespace settings_company_states

std::vector<ScreenState> settingsCompanyStates() {
    using namespace settings_company_states;
    using namespace settings_states;
    // The page for several companies also uses the unregistered data, as it needs only the main
    // company's name.
    return {
        {"settings-company-registered",
         "the company data of a company registered on Peppol in integration, scrolled to its Peppol block: the "
         "environment read-only beside Switch to production, the status and start date, Update sender, Check status, "
         "Unregister and Advanced",
         openSettingsForm("sql-server", "SettingsCompany", "736^Company data", 1000, &registered), waitForSettings("@COMPANY_VAT")},
        {"settings-company-unregistered",
         "the company data of a cloud folder without booking companies nor registration: three languages, the button "
         "to manage booking companies and its explanation, the company's data, an environment to choose and Register "
         "as sender",
         openSettingsForm("sql-server", "SettingsCompany", "736^Company data", 1000, &unregistered), waitForSettings("")},
        {"settings-company-multi",
         "the booking companies page: the explanation, company 1 proposed from the main company's name (DUPONT ET) "
         "with its name, company 2 empty, and the save button",
         openSettingsForm("sql-server", "SettingsCompanyMulti", "607^Settings / Company data/ Multi", 700, &unregistered), waitForSettings("")},
    };
}

}  // namespace neska
