#pragma once

#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_menu_item.h"

namespace neska {

// The main menu of the side menu, in the form the open folder and the user call for. Every call
// builds new entries from the current folder, options and user.
class UiGenMenuMain {
public:
    // Empty without a logged-in user; the DBF form in a DBF-bridged folder, the point-of-sale form
    // for a point-of-sale user, else the full form.
    static std::vector<GenMenuItem> getItems();
    // The full form, of cloud and local-only folders.
    static std::vector<GenMenuItem> getItemsLogistics();
    static std::vector<GenMenuItem> getItemsPos();
    static std::vector<GenMenuItem> getItemsDbf();

    static GenMenuItem menuPos();
    static GenMenuItem menuCashdrawer();
    static GenMenuItem menuSeparator();
    static GenMenuItem menuSales(const std::string& title);
    static GenMenuItem menuItems();
    static GenMenuItem menuCustomers();
    static GenMenuItem menuSuppliers();
    static GenMenuItem menuAction();
    static GenMenuItem menuOtherFiles();
    static GenMenuItem menuProcess();
    static GenMenuItem menuReports();
    static GenMenuItem menuTools();
    static GenMenuItem menuSettings();
    static GenMenuItem menuPeppolImport();
    static GenMenuItem menuPeppolSend();
    static GenMenuItem menuPeppolCheckStatus();
    static GenMenuItem menuPeppolResend();
    static GenMenuItem menuPeppolCompany();
    static GenMenuItem menuVat();
};

}  // namespace neska
