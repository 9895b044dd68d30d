/*
 * Builds two menus, the processes and the reports, from the folder's options and, for invoicing,
 * from the journals in the local store. Entries are appended in display order, and a process block
 * brings its own closing separator, so a block that is left out leaves no line behind. Most
 * entries are tasks named by a key such as "report.ItemList" or forms that open the access-denied
 * page. Both lists go through MenuRights::stamped at the end.
 */
#include "screens/ui_gen/menu/ui_gen_menu_process_report.h"

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/menu/ui_menu_tools.h"
#include "screens/ui_gen/menu_rights.h"
#include "store/dao_client/journal_ldao.h"

namespace neska {

namespace {

GenIcon reportIcon(const char* name) { return UiMenuTools::icon(name); }

// Shows the normal title and icon but opens GenListForms::accessDenied. To put a real screen
// behind such an entry, replace the call to this helper.
GenMenuItem reportDenied(const char* title, const char* iconName) {
    return GenMenuItem::form(GenListForms::accessDenied, TS::l(title), {}, reportIcon(iconName));
}

// Deliveries can be invoiced only where a sale journal exists; a failed read offers nothing.
bool reportHasSaleJournal() {
    // The read is synchronous and runs each time the process menu is built. An error and an empty
    // result both give false; only the error is logged.
    Result<std::vector<Journal>> journals = JournalLDAO::getJournalsOfTypesSync({"CD"});
    if (!journals.ok()) {
        LogService::warning("UiGenMenuProcess: the journals of type CD cannot be read: " + journals.error());
        return false;
    }
    return !journals.value().empty();
}

}  // namespace

std::vector<GenMenuItem> UiGenMenuProcess::getItems() {
    std::vector<GenMenuItem> items;
    // Both answers are kept because they are needed twice, for the entries and for the separator
    // after them; this also keeps the journal read to one per build.
    const bool order = UiMenuTools::isOn("ORDER");
    const bool invoiceDeliveries = reportHasSaleJournal();
    if (order) {
        // List name and title come from the same key, so the entry and its task title stay in
        // step.
        items.push_back(GenMenuItem::list(GenListForms::processOrderToSupplier,
                                          UiMenuTools::taskTitle(GenListForms::processOrderToSupplier), reportIcon("factory")));
        items.push_back(UiMenuTools::task(reportIcon("factory"), "process.OrderToSupplierBrowse"));
    }
    if (invoiceDeliveries) items.push_back(reportDenied("998^Invoice customer deliveries", "person"));
    // One separator closes two optional blocks. With ORDER off and a CD journal present, the
    // invoicing entry is followed by one line; with neither, there is no entry and no line.
    if (order || invoiceDeliveries) items.push_back(GenMenuItem::separator());
    if (UiMenuTools::isOn("ACCOUNT")) {
        items.push_back(reportDenied("999^Link to the accounting", "computer"));
        items.push_back(GenMenuItem::separator());
    }
    if (UiMenuTools::isOn("STOCK")) {
        items.push_back(reportDenied("1000^Generate an inventory", "warehouse"));
        items.push_back(reportDenied("1001^Import an inventory", "warehouse"));
        items.push_back(GenMenuItem::separator());
    }
    // A company that receives documents over Peppol fetches them from here.
    if (UiMenuTools::isPeppolReceiver()) {
        items.push_back(UiMenuTools::importPeppol());
        items.push_back(GenMenuItem::separator());
    }
    return MenuRights::stamped(std::move(items));
}

// With ORDER and PAY off, 4 entries remain, the separator included; ORDER adds 1 in front and PAY
// adds 3 at the end.
std::vector<GenMenuItem> UiGenMenuReport::getItems() {
    std::vector<GenMenuItem> items;
    if (UiMenuTools::isOn("ORDER")) items.push_back(reportDenied("1003^List of back orders", "list"));
    items.push_back(UiMenuTools::task(reportIcon("list"), "report.ThirdPartyList"));
    items.push_back(UiMenuTools::task(reportIcon("list"), "report.ItemList"));
    items.push_back(GenMenuItem::separator());
    items.push_back(UiMenuTools::task(reportIcon("bar_chart"), "report.TurnoverPerYear"));
    if (UiMenuTools::isOn("PAY")) {
        items.push_back(UiMenuTools::task(reportIcon("shopping_cart"), "report.PosSales"));
        items.push_back(UiMenuTools::task(reportIcon("warehouse"), "report.PosStatInventory"));
        items.push_back(UiMenuTools::task(reportIcon("warehouse"), "report.PosStatInventoryDetail"));
    }
    return MenuRights::stamped(std::move(items));
}

}  // namespace neska
