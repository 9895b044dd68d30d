#pragma once

#include "logic/business_logic/base_bl.h"
#include "logic/services/isolate_tools.h"

namespace neska {

// The amounts of the rows of chosen journals, by a column of the user's choice, side by side
// for the last (at most four) years of the folder's documents.
class ReportTurnoverPerYear {
public:
    static constexpr const char* kTaskCode = "report.TurnoverPerYear";
    static constexpr int kMaxYears = 4;

    static BaseBL definition();
    static void _isolate(IsolateArgs& args);
};

}  // namespace neska
