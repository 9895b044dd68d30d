#pragma once

#include "logic/business_logic/base_bl.h"
#include "logic/services/isolate_tools.h"

namespace neska {

// The point-of-sale rows of a period summed by a column of the user's choice: what was sold,
// VAT included, against the catalogue and purchase prices, then the amounts received per
// payment mode.
class PosSales {
public:
    static constexpr const char* kTaskCode = "report.PosSales";

    static BaseBL definition();
    static void _isolate(IsolateArgs& args);
};

}  // namespace neska
