#pragma once

#include <array>
#include <string>
#include <string_view>

namespace neska {

// Which kind of third party a list, screen or report works on. The order matters: callers test
// index ranges (below supplier: the customer kinds), so customerPos must stay first.
enum class ThirdPartyType { customerPos, customer, supplier, warehouse, all };

// The order in which an item's stock lines are listed: warehouse code and colour ascending,
// then batch or serial number descending.
enum class InventorySortOrder { warehouseColorBatch };

namespace list_kinds_detail {
inline constexpr std::array<std::string_view, 5> kThirdPartyTypeNames{"customerPos", "customer", "supplier",
                                                                      "warehouse", "all"};
inline constexpr std::array<std::string_view, 1> kInventorySortOrderNames{"warehouseColorBatch"};
}  // namespace list_kinds_detail

constexpr int indexOf(ThirdPartyType type) { return static_cast<int>(type); }
constexpr int indexOf(InventorySortOrder order) { return static_cast<int>(order); }

constexpr std::string_view nameOf(ThirdPartyType type) {
    return list_kinds_detail::kThirdPartyTypeNames.at(static_cast<size_t>(type));
}
constexpr std::string_view nameOf(InventorySortOrder order) {
    return list_kinds_detail::kInventorySortOrderNames.at(static_cast<size_t>(order));
}

// "ThirdPartyType.customerPos", "InventorySortOrder.warehouseColorBatch".
inline std::string toString(ThirdPartyType type) { return "ThirdPartyType." + std::string(nameOf(type)); }
inline std::string toString(InventorySortOrder order) {
    return "InventorySortOrder." + std::string(nameOf(order));
}

// customerPos and customer: the kinds whose list holds the customers.
constexpr bool isCustomerKind(ThirdPartyType type) { return indexOf(type) < indexOf(ThirdPartyType::supplier); }

// The form name of the third-party screen of a kind.
constexpr std::string_view formNameOf(ThirdPartyType type) {
    switch (type) {
        case ThirdPartyType::customerPos: return "CustomerPos";
        case ThirdPartyType::customer: return "Customer";
        case ThirdPartyType::supplier: return "Supplier";
        case ThirdPartyType::warehouse: return "Warehouse";
        case ThirdPartyType::all: return "ThirdParty";
    }
    return "ThirdParty";
}

}  // namespace neska
