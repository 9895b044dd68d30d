/*
 * Draws sample and edge-case charts on form pages whose controls are built in code. For each
 * state, chartStates names a function returning the controls; chartStatesOpen wraps it in a
 * ChartStatesScreen, registers that under the state's table name and opens the generic form page
 * with the same name, which is how the page reaches the controls. chartStatesDrive then waits for
 * one named chart and for its animation. Openers throw on failure, and drivers return a message
 * that is empty on success.
 */
#include <QTest>
#include <memory>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "screen_state.h"
#include "screens/simple_form_generator/chart_example.h"
#include "screens/simple_form_generator/chart_map.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/ui/control_widget/chart_control.h"

namespace neska {
namespace {

using ChartStatesControls = GenControls (*)();

// A form of sample charts, each after its separator, as the chart examples screen lays them out.
class ChartStatesScreen : public GenListForm {
public:
    // The form's maximum width of 1000 stays below the 1100 of the window that chartStatesOpen
    // makes.
    ChartStatesScreen(std::string tableName, ChartStatesControls controls)
        : GenListForm(std::move(tableName)), controls_(controls) {
        formMaxWidth = 1000;
    }

    // Calls the function for each request, so a page that asks again gets newly made controls. The
    // request is ignored, so the object id passed by the opener does not change what is drawn.
    Task<GenControls> genFormGetControls(GenRequest) override { co_return controls_(); }

private:
    // A plain function pointer: the builders are free functions without captured state, so there
    // is nothing to keep alive.
    ChartStatesControls controls_;
};

GenControls chartStatesLines() {
    return {ChartExample::progressBarWithCustomColorsExample(), ChartExample::progressBarSmallExample(),
            GenControl::separator("Line Charts", "lineSeparator"), ChartExample::lineChartExample()};
}

GenControls chartStatesMoreLines() {
    return {GenControl::separator("Custom Styled Line Chart", "rightSeparator"),
            ChartExample::rightAlignedChartExample(),
            GenControl::separator("Advanced Line Chart", "advancedSeparator"), ChartExample::lineChartExample2()};
}

GenControls chartStatesPies() {
    return {GenControl::separator("Pie Charts", "pieSeparator"), ChartExample::basicPieChartExample(),
            GenControl::separator("Pie Chart with Side Legend", "sideSeparator"),
            ChartExample::complexPieChartExample()};
}

GenControls chartStatesDonut() {
    return {GenControl::separator("Donut Chart", "donutSeparator"), ChartExample::donutChartExample()};
}

// What the clamps draw: no data, a map that cannot be read, a pie without segments, a hole wider
// than its ring, a line chart of zeros with no divisions, a label interval of 0.
GenControls chartStatesEdges() {
    using Json = nlohmann::ordered_json;
    // The name is passed both first and last. It is also the field name by which a driver finds
    // the chart, so it must be unique within the form.
    auto chart = [](const char* name, Json map) { return GenControl::chart(name, ChartMap::make(std::move(map)), name); };
    // In the second map showLegend is the text "yes", where noRing gives the boolean true; that is
    // what makes it unreadable. The noRing pie sets a hole radius of 50 in a height of 120. The
    // second series of zeros holds -2, 0 and -1, so no value in that chart is above 0. The last
    // chart has 12 labels and 12 values, with an interval of 0 that cannot serve as a step.
    return {
        GenControl::separator("No data, an unreadable map, a pie without segments", "edgeSeparator"),
        chart("noData", Json{{"type", "bar"}}),
        chart("unreadable", Json{{"type", "pie"}, {"showLegend", "yes"}}),
        chart("noSegments", Json{{"type", "pie"}}),
        GenControl::separator("A hole wider than the ring; all values 0 with no divisions", "clampSeparator"),
        chart("noRing", Json::parse(R"({"type": "pie", "height": 120, "donutHoleRadius": 50, "showLegend": true,
            "pieData": [{"name": "Kept", "value": 2}, {"name": "Lost", "value": 1}]})")),
        chart("zeros", Json::parse(R"({"type": "line", "height": 180, "width": 500, "yAxisDivisions": 0,
            "xLabels": ["Mon", "Tue", "Wed"], "yValues": [[0, 0, 0], [-2, 0, -1]]})")),
        GenControl::separator("A label interval of 0 over 12 labels", "intervalSeparator"),
        chart("intervalZero", Json::parse(R"({"type": "line", "height": 180, "xLabelInterval": 0, "yAxisDivisions": 4,
            "xLabels": ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"],
            "yValues": [[3, 5, 2, 8, 6, 9, 4, 7, 5, 3, 6, 8]], "useDashedGridLines": true})")),
    };
}

std::function<std::unique_ptr<QWidget>()> chartStatesOpen(const char* table, const char* title,
                                                          ChartStatesControls controls, int height) {
    // The table and title are captured as pointers, not copied, so callers must pass text that
    // outlives the closure; the string literals in chartStates do.
    return [table, title, controls, height]() -> std::unique_ptr<QWidget> {
        if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
        // Registered before the page is opened, because the page is asked for by table name alone.
        // Each state uses a table name of its own, so one state's form does not stand in for
        // another's.
        GenListForm::registerForm(std::make_shared<ChartStatesScreen>(table, controls));
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(1100, height);
        GenFormArguments args;
        args.objectId = 1;
        args.title = title;
        args.tableName = table;
        args.hasTitleBar = true;
        // Replaces the whole page stack, so the form page is the current widget that the driver
        // looks for.
        if (!window->pageStack()->replaceAll(RouteSettings{"/gen_form", args})) throw std::runtime_error("no form page");
        return window;
    };
}

// Waits for the charts of the form and for their 150 ms animation to end.
std::function<std::string(QWidget&)> chartStatesDrive(std::string fieldName) {
    return [fieldName](QWidget& window) -> std::string {
        auto* main = qobject_cast<MainPage*>(&window);
        // Checked once, without waiting: the opener has already put the page on the stack, so
        // another widget here is a failure and not a delay.
        auto* page = main ? qobject_cast<GenFormPage*>(main->pageStack()->currentWidget()) : nullptr;
        if (!page) return "the window shows no form page";
        FormLayoutWidget* layout = page->layoutWidget();
        // The renderers can appear after the page itself, so this polls, with Qt's default limit
        // of 5 seconds.
        if (!QTest::qWaitFor([&] { return layout->renderer(fieldName) != nullptr; }))
            return "the form shows no chart " + fieldName;
        // A renderer under the right name is not enough; one of another class would mean that the
        // control was not drawn as a chart.
        if (!qobject_cast<ChartWidget*>(layout->renderer(fieldName))) return "the chart " + fieldName + " has no chart renderer";
        // Well above the 150 ms of the animation, so a slow start still leaves the chart at its
        // final shape.
        QTest::qWait(400);
        return "";
    };
}

}  // namespace

// The driver gets the name of one chart in the form; for the edge cases that is intervalZero, the
// last one in the list.
std::vector<ScreenState> chartStates() {
    return {
        {"chart-lines", "the two sample progress bars and the sales line chart with its legend below",
         chartStatesOpen("ScreenChartLines", "Chart Examples", chartStatesLines, 900), chartStatesDrive("lineChart")},
        {"chart-lines-more", "the right-aligned quarter chart and the curved annual chart with horizontal grid only",
         chartStatesOpen("ScreenChartMoreLines", "Chart Examples", chartStatesMoreLines, 900),
         chartStatesDrive("advancedLineChart")},
        {"chart-pies", "the pie with its legend below and the donut with its legend at the right",
         chartStatesOpen("ScreenChartPies", "Chart Examples", chartStatesPies, 990), chartStatesDrive("complexPieChart")},
        {"chart-donut", "the donut with a wide hole and its legend at the left",
         chartStatesOpen("ScreenChartDonut", "Chart Examples", chartStatesDonut, 520), chartStatesDrive("donutChart")},
        {"chart-edges", "no data, an unreadable map, no segments, no ring, zeros without divisions, label interval 0",
         chartStatesOpen("ScreenChartEdges", "Chart edge cases", chartStatesEdges, 990), chartStatesDrive("intervalZero")},
    };
}

}  // namespace neska
