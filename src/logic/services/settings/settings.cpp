/*
 * Finds which group describes a setting key and reads, saves or removes its value through
 * SettingsService. The groups are objects kept per thread, and getSetting asks them one after the
 * other until one knows the key. Reading depends on that description, for the default value and
 * for whether the key exists at all; saving and removing go straight to the service without it.
 */
#include "logic/services/settings/settings.h"

#include <stdexcept>

#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "logic/services/settings/settings_accounting.h"
#include "logic/services/settings/settings_analytics.h"
#include "logic/services/settings/settings_company.h"
#include "logic/services/settings/settings_format.h"
#include "logic/services/settings/settings_inventory.h"
#include "logic/services/settings/settings_invoicing.h"
#include "logic/services/settings/settings_item.h"
#include "logic/services/settings/settings_journal.h"
#include "logic/services/settings/settings_local.h"
#include "logic/services/settings/settings_order.h"
#include "logic/services/settings/settings_payment.h"
#include "logic/services/settings/settings_peppol.h"
#include "logic/services/settings/settings_pos.h"
#include "logic/services/settings/settings_price.h"
#include "logic/services/settings/settings_project.h"
#include "logic/services/settings/settings_reseller.h"
#include "logic/services/settings/settings_send_invoice_email.h"
#include "logic/services/settings/settings_standard_layout.h"
#include "logic/services/settings/settings_tax.h"
#include "logic/services/settings_service.h"

namespace neska {

// Each accessor makes its group at the first call on a thread and returns that same object on
// every later call there, so a reference must not be handed to another thread or outlive its own.
#define NESKA_SETTINGS_GROUP(Class, name) \
    Class& Settings::name() {             \
        thread_local Class group;         \
        return group;                     \
    }
NESKA_SETTINGS_GROUP(SettingsLocal, local)
NESKA_SETTINGS_GROUP(SettingsCompany, company)
NESKA_SETTINGS_GROUP(SettingsPos, pos)
NESKA_SETTINGS_GROUP(SettingsPrice, price)
NESKA_SETTINGS_GROUP(SettingsItem, item)
NESKA_SETTINGS_GROUP(SettingsInventory, inventory)
NESKA_SETTINGS_GROUP(SettingsOrder, order)
NESKA_SETTINGS_GROUP(SettingsPayment, payment)
NESKA_SETTINGS_GROUP(SettingsPeppol, peppol)
NESKA_SETTINGS_GROUP(SettingsAccounting, accounting)
NESKA_SETTINGS_GROUP(SettingsAnalytics, analytics)
NESKA_SETTINGS_GROUP(SettingsTax, tax)
NESKA_SETTINGS_GROUP(SettingsReseller, reseller)
NESKA_SETTINGS_GROUP(SettingsProject, project)
NESKA_SETTINGS_GROUP(SettingsJournal, journal)
NESKA_SETTINGS_GROUP(SettingsStandardLayout, layout)
NESKA_SETTINGS_GROUP(SettingsFormat, format)
NESKA_SETTINGS_GROUP(SettingsInvoicing, invoicing)
NESKA_SETTINGS_GROUP(SettingsSendInvoiceEmail, sendInvoiceEmail)
#undef NESKA_SETTINGS_GROUP

std::optional<Setting> Settings::getSetting(const std::string& key) {
    // The order decides between groups that would both match a key.
    std::optional<Setting> s;
    // The assignment inside the condition is meant: it keeps the answer and tests whether there is
    // one. The first match returns at once, so a key known to both layout() and company() gets the
    // description from layout(), and moving a line can change the default value that get() uses.
    if ((s = layout().getSetting(key))) return s;
    if ((s = format().getSetting(key))) return s;
    if ((s = company().getSetting(key))) return s;
    if ((s = inventory().getSetting(key))) return s;
    if ((s = item().getSetting(key))) return s;
    if ((s = order().getSetting(key))) return s;
    if ((s = payment().getSetting(key))) return s;
    if ((s = pos().getSetting(key))) return s;
    if ((s = price().getSetting(key))) return s;
    if ((s = journal().getSetting(key))) return s;
    if ((s = project().getSetting(key))) return s;
    if ((s = reseller().getSetting(key))) return s;
    if ((s = tax().getSetting(key))) return s;
    if ((s = accounting().getSetting(key))) return s;
    if ((s = local().getSetting(key))) return s;
    if ((s = peppol().getSetting(key))) return s;
    if ((s = invoicing().getSetting(key))) return s;
    // The last group's answer is returned as it is, so an empty optional here means that none of
    // the groups asked knows the key.
    return sendInvoiceEmail().getSetting(key);
}

// With returnString the result is always a text to show, even for an unknown key; without it the
// value keeps its own type and an unknown key throws.
DynValue Settings::get(const std::string& key, bool returnString) {
    const std::optional<Setting> descriptor = getSetting(key);
    if (!descriptor) {
        // The message comes back as an ordinary value, so a caller asking for a string cannot tell
        // it from a stored text by its type.
        if (returnString) return DynValue(TS::lArgs("2426^Settings '{0}' not found", {key}));
        throw std::runtime_error("Setting '" + key + "' not found");
    }
    // The description's default goes along with the key, so the caller does not have to know it.
    DynValue value = SettingsService::getSettingIsolateSync(key, descriptor->defaultValue);
    if (returnString) return DynValue(StringTools::dynamicToString(value));
    return value;
}

// The key is not checked against the groups: one that no group describes is still passed on to be
// saved, while get() for it throws or gives the not-found text.
std::string Settings::save(const std::string& key, const DynValue& value) {
    return SettingsService::saveSettingIsolateSync(key, value);
}

std::string Settings::remove(const std::string& key) { return SettingsService::removeSetting(key); }

}  // namespace neska
