/*
 * Builds a page of sample controls and keeps its upload bar moving. The page is assembled once in
 * genFormGetControls, which also registers a timer bound to this form through a weak pointer. A
 * tick goes from the timer to tickOf and on to tick, which writes the kept counter into the bar
 * and answers with commands that redraw the page. That counter is the state shared between ticks,
 * and it outlives a rebuild of the controls.
 */
#include "screens/ui_gen/tools/ui_gen_chart_examples.h"

#include <memory>
#include <string>
#include <utility>

#include "base/services/log_service.h"
#include "base/tools/date_time.h"
#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/chart_example.h"
#include "screens/ui_gen/field/field.h"

namespace neska {

namespace {

constexpr const char* kProgress = "base.progress";
// A form page draws its controls anew on UPDATE_CONTROLS; REFRESH alone reloads only a control's
// own list.
constexpr const char* kTickAnswer = "{CMD:UPDATE_CONTROLS}{CMD:REFRESH}";

// The timer's tick on the screen, while it is still the registered one.
Task<std::string> tickOf(std::weak_ptr<UiGenChartExamples> weak, GenControls controls) {
    // The lock holds the form for the length of the tick. Once the form is gone nothing is
    // counted, yet the timer still gets its usual answer.
    std::shared_ptr<UiGenChartExamples> self = weak.lock();
    co_return self ? self->tick(controls) : std::string(kTickAnswer);
}

}  // namespace

UiGenChartExamples::UiGenChartExamples() : GenListForm(kName) {
    formDelete = false;
    formSave = false;
}

Task<std::string> UiGenChartExamples::genFormGetTitle(GenRequest) { co_return std::string("Chart Examples"); }

std::string UiGenChartExamples::tick(const GenControls& controls) {
    // Without the bar among the controls the counter stands still, so no step is lost.
    if (Field::getControl(controls, kProgress)) {
        // Shown first, then advanced: a new form shows 0 on its first tick and 1 on the second.
        // After showing 100 the counter reaches 101 and returns to 0, so a full cycle takes 101
        // ticks.
        Field::setControlValue(controls, GenValue(static_cast<double>(progressValue)), kProgress);
        ++progressValue;
        if (progressValue > 100) progressValue = 0;
    }
    return kTickAnswer;
}

std::shared_ptr<NeskaSheet> UiGenChartExamples::stringDateTimeSheet() {
    auto sheet = std::make_shared<NeskaSheet>();
    NeskaSheetArgs args;
    // Titles, types and the cells of a row go by position, so a new column needs an entry in all
    // of them.
    args.titles = {"Name", "Date"};
    args.types = {SheetColumnType::String, SheetColumnType::DateTime};
    args.data = {{SheetCell("John Doe"), SheetCell(DateTime::local(2024, 1, 15))},
                 {SheetCell("2024/02/20 10:00"), SheetCell(DateTime::local(2024, 2, 20))}};
    Result<NeskaSheet> made = NeskaSheet::create(std::move(args));
    // A refused sheet is logged and the empty one made above is returned, so the caller never gets
    // a null pointer.
    if (!made.ok()) {
        LogService::error("UiGenChartExamples: " + made.error());
        return sheet;
    }
    *sheet = std::move(made.value());
    sheet->computeColumnsPixelWidths();
    return sheet;
}

Task<GenControls> UiGenChartExamples::genFormGetControls(GenRequest) {
    lastError.clear();
    GenControls controls;
    controls.push_back(GenControl::separator("String and DateTime Examples"));
    controls.push_back(GenControl::neskaSheetViewer(stringDateTimeSheet(), "String and DateTime Examples",
                                                    "string_datetime_test"));
    controls.push_back(Field::stringControl("heading", "Progress Bar Examples", 100, "Progress Bar Examples"));
    controls.push_back(ChartExample::progressBarWithCustomColorsExample());
    controls.push_back(ChartExample::progressBarSmallExample());
    // The bar is built at 0 while progressValue is left alone: if the counter stood at 42, the
    // next tick moves the bar straight to 42.
    controls.push_back(GenControl::progressBar(kProgress, "File Upload Progress",
                                               {.initialValue = 0,
                                                .textStyle = TextStyle{.fontSize = 16, .fontWeight = 700},
                                                .widthPercentage = 80}));
    // The form must be owned by a shared_ptr; otherwise this pointer is empty and the ticks change
    // nothing. Capturing it weakly keeps the timer from holding the form alive.
    std::weak_ptr<UiGenChartExamples> weak = std::static_pointer_cast<UiGenChartExamples>(weak_from_this().lock());
    controls.push_back(GenControl::timer("base.timer", 1000, "timer", [weak](GenControls c, PageRef) {
        return tickOf(weak, std::move(c));
    }));
    // Named apart from the text field above: the page keys its controls by field name.
    controls.push_back(Field::textControl(
        "Chart Examples", {.fieldName = "chartsHeading", .textStyle = TextStyle{.fontSize = 24, .fontWeight = 700}}));
    // Pairs a heading with the function that makes its chart, so a further sample is one more
    // entry in the list below, in page order.
    struct Sample {
        const char* separator;
        GenControlPtr (*chart)();
    };
    for (const Sample& s : {Sample{"Line Charts", &ChartExample::lineChartExample},
                            Sample{"Custom Styled Line Chart", &ChartExample::rightAlignedChartExample},
                            Sample{"Advanced Line Chart", &ChartExample::lineChartExample2},
                            Sample{"Pie Charts", &ChartExample::basicPieChartExample},
                            Sample{"Pie Chart with Side Legend", &ChartExample::complexPieChartExample},
                            Sample{"Donut Chart", &ChartExample::donutChartExample}}) {
        controls.push_back(GenControl::separator(s.separator));
        controls.push_back(s.chart());
    }
    co_return controls;
}

}  // namespace neska
