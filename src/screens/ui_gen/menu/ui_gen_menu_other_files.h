#pragma once

#include <optional>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_menu_item.h"

namespace neska {

// The menu of the other files: the lookup tables, grids and follow-up files, and the analytic
// plans of the folder.
class UiGenMenuOtherFiles {
public:
    // Six fixed lookup lists in a light folder; in a full folder the lookup tables by group, the
    // files the options call for and one entry per analytic level that is not a sub-family.
    static std::vector<GenMenuItem> getItems();
    // One entry per lookup table of the group digit whose option (if any) is on, by label.
    static std::vector<GenMenuItem> getLookupTables(const std::string& group);
    // A list entry with a blue icon.
    static GenMenuItem _list(const std::string& title, const std::string& icon, const std::string& tableName);
    // The analytics entries of the options that are on, in the order of the kinds.
    static std::vector<GenMenuItem> getAnalytics();
};

}  // namespace neska
