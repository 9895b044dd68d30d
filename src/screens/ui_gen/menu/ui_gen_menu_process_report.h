#pragma once

#include <vector>

#include "screens/simple_form_generator/gen_menu_item.h"

namespace neska {

// The processes: orders to suppliers, invoicing of deliveries, accounting link, inventories.
class UiGenMenuProcess {
public:
    static std::vector<GenMenuItem> getItems();
};

// The reports: back orders, lists, turnover and the point-of-sale statistics.
class UiGenMenuReport {
public:
    static std::vector<GenMenuItem> getItems();
};

}  // namespace neska
