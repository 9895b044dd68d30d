#pragma once

#include <optional>
#include <string>
#include <vector>

#include "logic/services/settings/setting.h"

namespace neska {

// Orders and back orders.
class SettingsOrder {
public:
    std::optional<Setting> getSetting(const std::string& key) const;
};

// What the order-to-supplier process needs of the order settings, read once per run.
class SettingsOrders {
public:
    std::vector<std::string> warehousesNotAvailableForSales;
    std::vector<std::string> warehousesNotInBackOrders;
    bool isBackOrderByWarehouse = false;
    std::vector<std::string> warehousesAvailableForSales;
    bool hasSeveralWarehouses = false;
    std::string defaultWarehouse;

    void init();
};

}  // namespace neska
