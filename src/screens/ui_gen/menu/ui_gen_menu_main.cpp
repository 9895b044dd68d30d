/*
 * Builds the top-level menu in one of three forms and hands it on as a plain vector of entries.
 * getItems looks at the session and picks the form; the form puts small factory methods in display
 * order, leaving out what the folder's version, its options or the chosen journal rule out. Those
 * factories hold no state: an entry names a list, a form or another menu, with a translated title
 * and an icon. Each form ends in MenuRights::stamped, so an entry must be complete, its rightCode
 * included, before the list gets there.
 */
#include "screens/ui_gen/menu/ui_gen_menu_main.h"

#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "logic/services/use.h"
#include "model/om_api/user.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/menu/ui_menu_tools.h"
#include "screens/ui_gen/menu_rights.h"
#include "screens/ui_gen/ui_gen_menu.h"

namespace neska {

namespace {

GenIcon mainIcon(const char* name) { return UiMenuTools::icon(name); }

// The cash drawer and the point of sale need the journal chosen at login.
bool hasPosJournal() { return SessionService::journalPos() != nullptr; }

}  // namespace

// The order of the tests decides: the user comes first, so that without a login nothing further is
// asked, and the folder type comes before the user type. A point-of-sale user in a DBF folder
// therefore gets the DBF form.
std::vector<GenMenuItem> UiGenMenuMain::getItems() {
    if (!SessionService::user()) return {};
    if (SessionService::isDbDbf()) return getItemsDbf();
    if (SessionService::isPos()) return getItemsPos();
    return getItemsLogistics();
}

// A light folder loses suppliers and processes and gets another sales title. Without the
// point-of-sale block it has 10 entries, separators included, against 12 in a full folder; the
// block adds 3.
std::vector<GenMenuItem> UiGenMenuMain::getItemsLogistics() {
    const bool full = !Use::isLightVersion();
    std::vector<GenMenuItem> items;
    // Both conditions are needed: the journal belongs to the session and PAY to the folder's
    // options. The separator sits inside the block, so the menu does not open with a line when the
    // block is left out.
    if (hasPosJournal() && UiMenuTools::isOn("PAY")) {
        items.push_back(menuPos());
        items.push_back(menuCashdrawer());
        items.push_back(menuSeparator());
    }
    // Only the title differs; both versions open the same document list, GenListForms::doc.
    items.push_back(menuSales(full ? "972^Sales, purchases, stock ..." : "3040^Invoices & credit notes"));
    items.push_back(menuItems());
    items.push_back(menuCustomers());
    if (full) items.push_back(menuSuppliers());
    items.push_back(menuAction());
    items.push_back(menuOtherFiles());
    items.push_back(menuSeparator());
    if (full) items.push_back(menuProcess());
    items.push_back(menuReports());
    items.push_back(menuTools());
    items.push_back(menuSeparator());
    items.push_back(menuSettings());
    // std::move gives the vector away, so nothing may be added to or read from items after this
    // call.
    return MenuRights::stamped(std::move(items));
}

// The cash drawer depends on the journal alone here; PAY is not asked. Without a journal the form
// shrinks to the sales history and the items.
std::vector<GenMenuItem> UiGenMenuMain::getItemsPos() {
    std::vector<GenMenuItem> items;
    items.push_back(GenMenuItem::list(GenListForms::doc, TS::l("969^History of sales"), mainIcon("shopping_cart")));
    if (hasPosJournal()) items.push_back(menuCashdrawer());
    items.push_back(menuItems());
    return MenuRights::stamped(std::move(items));
}

// A fixed list of 11 entries: no option or journal is read, and the light and full versions get
// the same one.
std::vector<GenMenuItem> UiGenMenuMain::getItemsDbf() {
    return MenuRights::stamped({
        menuSales("3040^Invoices & credit notes"),
        menuPeppolImport(),
        menuPeppolSend(),
        menuPeppolCheckStatus(),
        menuPeppolResend(),
        UiMenuTools::importPeppol(),
        menuAction(),
        menuSeparator(),
        menuPeppolCompany(),
        menuVat(),
        menuSettings(),
    });
}

GenMenuItem UiGenMenuMain::menuPos() { return GenMenuItem::list(GenListForms::pos, TS::l("970^POS"), mainIcon("shopping_cart")); }

GenMenuItem UiGenMenuMain::menuCashdrawer() {
    return GenMenuItem::form(GenListForms::cashDrawer, TS::l("971^Cashdrawer"), {}, mainIcon("money"));
}

GenMenuItem UiGenMenuMain::menuSeparator() { return GenMenuItem::separator(); }

// title comes in untranslated, such as "3040^Invoices & credit notes", because TS::l is applied
// here. A caller that translated first would have its text looked up twice.
GenMenuItem UiGenMenuMain::menuSales(const std::string& title) {
    return GenMenuItem::list(GenListForms::doc, TS::l(title), mainIcon("shopping_cart"));
}

GenMenuItem UiGenMenuMain::menuItems() { return GenMenuItem::list(GenListForms::item, TS::l("369^Items"), mainIcon("label")); }

GenMenuItem UiGenMenuMain::menuCustomers() { return GenMenuItem::list("Customer", TS::l("973^Customers"), mainIcon("person")); }

GenMenuItem UiGenMenuMain::menuSuppliers() { return GenMenuItem::list("Supplier", TS::l("974^Suppliers"), mainIcon("factory")); }

GenMenuItem UiGenMenuMain::menuAction() { return GenMenuItem::list(GenListForms::action, TS::l("975^Actions"), mainIcon("movie")); }

// The entry carries the name of the sub-menu, not its items. registerMenus binds that name to
// UiGenMenuOtherFiles::getItems, so a new sub-menu needs both an entry like this and a
// registration there.
GenMenuItem UiGenMenuMain::menuOtherFiles() {
    return GenMenuItem::menu(UiGenMenu::otherFiles, mainIcon("folder"), TS::l("957^Other files"));
}

GenMenuItem UiGenMenuMain::menuProcess() {
    return GenMenuItem::menu(UiGenMenu::process, mainIcon("rotate_right"), TS::l("976^Process"));
}

GenMenuItem UiGenMenuMain::menuReports() {
    return GenMenuItem::menu(UiGenMenu::report, mainIcon("bar_chart"), TS::l("977^Reports"));
}

GenMenuItem UiGenMenuMain::menuTools() {
    GenMenuItem item = GenMenuItem::menu(UiGenMenu::tools, mainIcon("build"), TS::l("978^Tools"));
    // This is the one entry of the main menu that gets its right code by hand. It is set here so
    // that it is already in place when getItemsLogistics passes the list to MenuRights::stamped.
    item.rightCode = MenuRights::tools;
    return item;
}

GenMenuItem UiGenMenuMain::menuSettings() {
    return GenMenuItem::menu(UiGenMenu::settings, mainIcon("settings"), TS::l("682^Settings"));
}

GenMenuItem UiGenMenuMain::menuPeppolImport() {
    return GenMenuItem::form(GenListForms::dbfImportDoc, TS::l("979^Import new documents from Zuzuridur"), {},
                             mainIcon("upload_file"));
}

GenMenuItem UiGenMenuMain::menuPeppolSend() {
    return GenMenuItem::list(GenListForms::docSelectPeppol, TS::l("980^Send new documents to Peppol"), mainIcon("send"));
}

GenMenuItem UiGenMenuMain::menuPeppolCheckStatus() {
    return GenMenuItem::list(GenListForms::docSelectPeppolCheck, TS::l("981^Check sent documents status"),
                             mainIcon("check_circle"));
}

// Sending, checking and resending are three entries over three separate list names. The send icon
// is shared with menuPeppolSend, so the list name and the title tell the two apart.
GenMenuItem UiGenMenuMain::menuPeppolResend() {
    return GenMenuItem::list(GenListForms::docSelectPeppolRejected, TS::l("982^Resend rejected documents to Peppol"),
                             mainIcon("send"));
}

GenMenuItem UiGenMenuMain::menuPeppolCompany() {
    return GenMenuItem::form(GenListForms::settingsCompany, TS::l("984^Company settings"), {}, mainIcon("business"));
}

GenMenuItem UiGenMenuMain::menuVat() { return GenMenuItem::list("VAT", TS::l("289^VAT code"), mainIcon("business")); }

}  // namespace neska
