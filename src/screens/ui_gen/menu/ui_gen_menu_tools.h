#pragma once

#include <vector>

#include "screens/simple_form_generator/gen_menu_item.h"

namespace neska {

// The tools menu: imports, backup, tables and logs, the cloud tools, the developer menu.
class UiGenMenuTools {
public:
    static std::vector<GenMenuItem> getItems();
};

// The developer's test screens, offered in developer mode only.
class UiGenMenuDeveloper {
public:
    static std::vector<GenMenuItem> getItems();
};

}  // namespace neska
