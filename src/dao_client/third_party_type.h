#pragma once

namespace neska {

// Which third parties a list shows; customerPos is the customers' list of the point of sale.
enum class ThirdPartyType { customer, customerPos, supplier, warehouse, all };

}  // namespace neska
