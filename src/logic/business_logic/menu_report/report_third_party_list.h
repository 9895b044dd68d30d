#pragma once

#include "logic/business_logic/base_bl.h"
#include "logic/services/isolate_tools.h"

namespace neska {

// The third parties in name order with their civility, e-mail address and phone.
class ReportThirdPartyList {
public:
    static constexpr const char* kTaskCode = "report.ThirdPartyList";

    static BaseBL definition();
    static void _isolate(IsolateArgs& args);
};

}  // namespace neska
