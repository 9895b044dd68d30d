#pragma once

namespace neska {

// Registers the program's thirteen menus with UiGenMenu; at start-up, on the window thread.
void registerMenus();

}  // namespace neska
