#pragma once

#include "logic/business_logic/base_bl.h"
#include "logic/services/isolate_tools.h"

namespace neska {

// The items with their sale and final prices, in code order; hidden ones only when asked.
class ReportItemList {
public:
    static constexpr const char* kTaskCode = "report.ItemList";

    static BaseBL definition();
    static void _isolate(IsolateArgs& args);
};

}  // namespace neska
