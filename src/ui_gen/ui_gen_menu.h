#pragma once

#include <functional>
#include <string>
#include <vector>

#include "simple_form_generator/gen_menu_item.h"
#include "simple_form_generator/task.h"

namespace neska {

// The menus of the menu pages and the side menu, by name. Menu builders register here; a name
// nobody serves answers one plain entry that names the fault.
class UiGenMenu {
public:
    using Builder = std::function<Task<std::vector<GenMenuItem>>()>;

    // Replaces the builder of that name (an empty builder removes it).
    static void registerMenu(const std::string& name, Builder builder);
    static bool isRegistered(const std::string& name);
    static Task<std::vector<GenMenuItem>> getItems(std::string name);
};

}  // namespace neska
