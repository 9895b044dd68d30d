#pragma once

#include "logic/business_logic/base_bl.h"
#include "logic/services/isolate_tools.h"

namespace neska {

// Stock figures rebuilt from the rows of the items: purchased, sold and corrected quantities
// and amounts summed by a column of the user's choice.
class PosStatInventory {
public:
    static constexpr const char* kTaskCode = "report.PosStatInventory";

    static BaseBL definition();
    static void _isolate(IsolateArgs& args);
};

// The same figures per supplier, size grid, item and colour, with the stock per size.
class PosStatInventoryDetail {
public:
    static constexpr const char* kTaskCode = "report.PosStatInventoryDetail";

    static BaseBL definition();
    static void _isolate(IsolateArgs& args);
};

}  // namespace neska
