/*
 * Builds the settings menu and the option menus below it. The settings menu is assembled step by
 * step from the folder's version and type, and its sub-menus are entries that carry a registered
 * name; their items come from the other classes here when registerMenus' closure for that name is
 * called. Those classes return fixed lists pairing an option code with the screen that sets it.
 * The same codes are tested with UiMenuTools::isOn by the other menus, so switching an option here
 * changes what those menus show the next time they are built.
 */
#include "screens/ui_gen/menu/ui_gen_menu_settings.h"

#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "logic/services/use.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/menu/ui_gen_menu_other_files.h"
#include "screens/ui_gen/menu/ui_menu_tools.h"
#include "screens/ui_gen/menu_rights.h"
#include "screens/ui_gen/ui_gen_menu.h"

namespace neska {

namespace {

GenIcon settingsIcon(const char* name) { return UiMenuTools::icon(name); }

// Takes the raw title and translates it here, as list and menu below do, so callers pass the
// numbered text.
GenMenuItem form(const std::string& tableName, const char* title, const char* iconName) {
    return GenMenuItem::form(tableName, TS::l(title), {}, settingsIcon(iconName));
}

GenMenuItem list(const std::string& tableName, const char* title, const char* iconName) {
    return GenMenuItem::list(tableName, TS::l(title), settingsIcon(iconName));
}

// GenMenuItem::menu wants the icon before the title, unlike form and list. The helper hides this,
// so the three can be called with the same argument order.
GenMenuItem menu(const std::string& name, const char* title, const char* iconName) {
    return GenMenuItem::menu(name, settingsIcon(iconName), TS::l(title));
}

}  // namespace

// A light folder that is neither DBF nor local-only gets 11 entries, separators included; being
// local-only adds the plugins.
std::vector<GenMenuItem> UiGenMenuSettings::getItems() {
    const bool full = !Use::isLightVersion();
    std::vector<GenMenuItem> items;
    items.push_back(form(GenListForms::settingsMyAccount, "941^My account", "account_box"));
    items.push_back(GenMenuItem::separator());
    items.push_back(form(GenListForms::settingsCompany, "736^Company data", "house"));
    items.push_back(form(GenListForms::settingsReseller, "942^Reseller data", "person"));
    // These sub-menu entries are left out in a light folder, but their names stay registered,
    // since registerMenus does not look at the version.
    if (full) {
        items.push_back(menu(UiGenMenu::settingsOptions, "943^Options", "toggle_off"));
        items.push_back(menu(UiGenMenu::settingsItems, "944^Item settings", "label"));
        items.push_back(menu(UiGenMenu::settingsPrices, "945^Price settings", "money"));
        items.push_back(menu(UiGenMenu::settingsThirdParties, "946^Third party settings", "person"));
        items.push_back(menu(UiGenMenu::settingsDocuments, "947^Document settings", "person"));
        items.push_back(menu(UiGenMenu::settingsJournals, "948^Journal settings", "book"));
        items.push_back(form(GenListForms::settingsEmail, "120^Email", "email"));
    }
    items.push_back(form("SettingsStandardLayout", "3127^Layout for the documents (invoices, ...)", "picture_as_pdf"));
    items.push_back(form(GenListForms::settingsSendInvoiceEmail, "3080^Send invoice by email", "send"));
    // This depends on the folder type, not on the version: light and full folders both have it
    // unless they are DBF folders.
    if (!SessionService::isDbDbf())
        items.push_back(list(GenListForms::settingsTextReplacement, "2908^Text Replacements", "text_fields"));
    if (full) {
        items.push_back(form(GenListForms::settingsFieldSizes, "949^Size of fields", "format_size"));
        items.push_back(list(GenListForms::param, "950^All settings (raw)", "settings"));
        items.push_back(form(GenListForms::settingsLabel, "951^Labels", "print"));
    }
    items.push_back(GenMenuItem::separator());
    items.push_back(list(GenListForms::journal, "952^Journals", "book"));
    // The plugins entry stands in both branches, and the else keeps it from appearing twice in a
    // full folder that is also local-only.
    if (full) {
        items.push_back(list(GenListForms::lookupTable, "400^Lookup tables", "search"));
        items.push_back(form(GenListForms::accessDenied, "953^Custom fields", "extension"));
        items.push_back(list(GenListForms::neskaPlugin, "40^Plugins", "extension"));
        items.push_back(GenMenuItem::separator());
        // Lookup tables of group "9" appear here, while the other-files menu asks for groups "1"
        // to "4". They arrive sorted by label and filtered by their options, and are moved out of
        // the temporary list, which lives until the loop ends.
        for (GenMenuItem& layout : UiGenMenuOtherFiles::getLookupTables("9")) items.push_back(std::move(layout));
    } else if (SessionService::isDbLocalOnly()) {
        // The folder's administrator's (the menus keep what the user may open).
        items.push_back(list(GenListForms::neskaPlugin, "40^Plugins", "extension"));
    }
    items.push_back(GenMenuItem::separator());
    // User management is offered in full folders only; the separator above stays in both versions,
    // to set off the About entry.
    if (full) {
        items.push_back(list(GenListForms::userGroup, "954^Users' groups", "people"));
        items.push_back(list(GenListForms::user, "955^Users", "person"));
    }
    items.push_back(form("SettingsAbout", "584^About", "info"));
    return MenuRights::stamped(std::move(items));
}

// These codes reach far: STOCK, ORDER and ACCOUNT decide which processes are offered, and PAY
// opens the point-of-sale block of the main menu and its reports. SUBSCRIPTION has the general
// settingsToggle form, so its code is passed a second time as the argument.
std::vector<GenMenuItem> UiGenMenuSettingsOptions::getItems() {
    return {
        UiMenuTools::use(GenListForms::settingsOptionsInventory, "STOCK"),
        UiMenuTools::use(GenListForms::settingsOptionsOrder, "ORDER"),
        UiMenuTools::use(GenListForms::settingsOptionsPayment, "PAY"),
        UiMenuTools::use(GenListForms::settingsOptionsAccounting, "ACCOUNT"),
        UiMenuTools::use(GenListForms::settingsOptionsTax, "TAX"),
        UiMenuTools::use(GenListForms::settingsOptionsPos, "POS"),
        UiMenuTools::use(GenListForms::settingsOptionsECommerce, "ECOM"),
        UiMenuTools::use(GenListForms::settingsOptionsIntrastat, "INTRASTAT"),
        UiMenuTools::use(GenListForms::settingsToggle, "SUBSCRIPTION", "SUBSCRIPTION"),
        UiMenuTools::use(GenListForms::settingsOptionsProject, "CRM"),
    };
}

// SIZE and COLOR also decide whether the grids appear in the other-files menu, and ANA_ART whether
// the item analytics do. Entries made with useToggle name no form of their own, only the option.
std::vector<GenMenuItem> UiGenMenuSettingsItems::getItems() {
    return {
        UiMenuTools::use(GenListForms::settingsItemsLanguages, "ART_LANG_TRUE"),
        UiMenuTools::use(GenListForms::settingsItemsSizes, "SIZE"),
        UiMenuTools::useToggle("COLOR"),
        UiMenuTools::useToggle("LOTSER"),
        UiMenuTools::use(GenListForms::settingsItemsCompound, "ARTPART"),
        UiMenuTools::use(GenListForms::settingsAnalytics, "ANA_ART", "ANA_ART"),
        UiMenuTools::use(GenListForms::settingsItemsBarcode, "BARCODE"),
        UiMenuTools::use(GenListForms::settingsItemsFields, "ART_FIELDS"),
        UiMenuTools::useToggle("ART_SLEEPING"),
    };
}

// DISCOUNT_CRIT brings the multi-criteria discount list into the other-files menu; DISCOUNT or
// PRICE_QTY brings the price list there, so turning one of these two off does not remove it while
// the other is on.
std::vector<GenMenuItem> UiGenMenuSettingsPrices::getItems() {
    return {
        UiMenuTools::use(GenListForms::settingsPricesTariff, "TARIF"),
        UiMenuTools::use(GenListForms::settingsPricesCriteria, "DISCOUNT_CRIT"),
        UiMenuTools::useToggle("DISCOUNT"),
        UiMenuTools::useToggle("PRICE_QTY"),
        UiMenuTools::use(GenListForms::settingsPricesDiscounted, "PRICE_DISCOUNTED"),
    };
}

// settingsAnalytics serves four options across three menus, so the option code is passed again as
// the last argument.
std::vector<GenMenuItem> UiGenMenuSettingsThirdParties::getItems() {
    return {UiMenuTools::use(GenListForms::settingsAnalytics, "ANA_CUST", "ANA_CUST")};
}

// The codes for the document and for its rows are separate options, each with its own number of
// levels in UiGenMenuOtherFiles.
std::vector<GenMenuItem> UiGenMenuSettingsDocuments::getItems() {
    return {
        UiMenuTools::use(GenListForms::settingsAnalytics, "ANA_DOC", "ANA_DOC"),
        UiMenuTools::use(GenListForms::settingsAnalytics, "ANA_LINE", "ANA_LINE"),
    };
}

// Both entries lead to the access-denied page, so the codes alone tell them apart.
std::vector<GenMenuItem> UiGenMenuSettingsJournals::getItems() {
    return {
        UiMenuTools::use(GenListForms::accessDenied, "JNL_LANG_TRUE"),
        UiMenuTools::use(GenListForms::accessDenied, "JNL_LAYOUT_TRUE"),
    };
}

}  // namespace neska
