#pragma once

#include <memory>
#include <string>

#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

class NeskaSheet;

// The developer sample of sheets, progress bars and charts: a small sheet of texts and dates, the
// sample progress bars, an upload bar that a one-second timer moves from 0 to 100 and back to 0,
// and the sample line, pie and donut charts, each under its separator.
class UiGenChartExamples : public GenListForm {
public:
    static constexpr const char* kName = "ChartExamples";

    UiGenChartExamples();
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;

    // The value the upload bar shows at the next tick; kept until the next login.
    int progressValue = 0;

    // One tick of the timer: when "base.progress" is among the controls it shows progressValue,
    // which then grows by 1 and starts again at 0 once past 100. Answers
    // "{CMD:UPDATE_CONTROLS}{CMD:REFRESH}", so that the form page draws the bar's new value.
    std::string tick(const GenControls& controls);

    // The sheet of the first sample: "Name" (text) and "Date" (date), two rows.
    static std::shared_ptr<NeskaSheet> stringDateTimeSheet();
};

}  // namespace neska
