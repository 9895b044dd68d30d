/*
 * Lays out chart controls in a real form widget and checks what is drawn: series, colours, axis
 * labels, legends, sizes and the text shown in place of a chart. Chart data comes from small
 * sample builders and reaches the control either as a map or as a typed record. The fixture
 * registers the chart renderer and sends the log to a temporary directory, then undoes both.
 * Geometry and pixels are read only after the widget has been shown and the series animation has
 * run out.
 */
#include "ui/simple_form_generator/gen/ui/control_widget/chart_control.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QTest>
#include <QtCharts/QAbstractSeries>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QScatterSeries>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "screens/simple_form_generator/chart_map.h"
#include "support/recording_page_host.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"

using namespace neska;

namespace chart_control_test {

using Json = nlohmann::ordered_json;

// Opaque ARGB values. Red and green are also what the palette gives to the second and third item
// when they have no colour of their own, so the expectations below depend on that palette order.
constexpr ArgbColor kChartTestBlue = 0xFF2196F3;
constexpr ArgbColor kChartTestRed = 0xFFF44336;
constexpr ArgbColor kChartTestGreen = 0xFF4CAF50;

// Runs several rounds of events, since handling one layout event may post another, and then waits
// longer than the animation. Without the wait, pixel checks could catch a half-grown series.
void chartControlTestSettle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    // The series animate over 150 ms.
    QTest::qWait(250);
}

// ArgbColor and QRgb share the 0xAARRGGBB layout, so a cast is enough. fromRgba keeps the alpha,
// which the QColor constructor taking a QRgb would ignore.
QColor chartControlTestColor(ArgbColor c) { return QColor::fromRgba(static_cast<QRgb>(c)); }

// A record the chart control does not know: neither a pie nor a line chart.
struct ChartControlTestOther : BaseChartData {
    // The type name is one that the chart reader has no kind for; the test passes the record
    // itself, not this map.
    Json toMap() const override { return Json{{"type", "other"}}; }
};

PieChartData chartControlTestPie() {
    PieChartData pie;
    // The values add up to 1, so the shares are easy to check: 0.35 becomes 35.0%. B has no colour
    // on purpose, to exercise the palette.
    pie.pieData = {{"A", 0.35, kChartTestBlue}, {"B", 0.45, std::nullopt}, {"C", 0.2, kChartTestGreen}};
    pie.height = 300;
    pie.donutHoleRadius = 40;
    return pie;
}

LineChartData chartControlTestLine() {
    LineChartData line;
    line.xLabels = {"Q1", "Q2", "Q3", "Q4"};
    // The largest value, 42, sets the top of the vertical axis. There are three series but only
    // two titles, so a legend has two entries.
    line.yValues = {{10, 25, 38, 42}, {15, 30, 40, 41}, {5, 6, 7, 8}};
    line.titles = {"Actual", "Forecast"};
    // One colour for three series: the others take red and green from the palette.
    line.colors = {0xFF9C27B0};
    line.height = 260;
    return line;
}

// Picks out the series of one Qt class, in the order in which the chart lists them. qobject_cast
// also accepts subclasses, so T must not be a base class of another series kind that is counted
// separately.
template <class T>
std::vector<T*> chartControlTestSeries(QChart* chart) {
    std::vector<T*> found;
    for (QAbstractSeries* s : chart->series())
        if (auto* t = qobject_cast<T*>(s)) found.push_back(t);
    return found;
}

// Collects the texts of the category axes on one side and skips axes of other classes. Labels are
// trimmed, so one made up of blanks comes back as an empty string and still holds its place in the
// list.
std::vector<std::string> chartControlTestAxisLabels(QChart* chart, Qt::Orientation orientation) {
    std::vector<std::string> labels;
    for (QAbstractAxis* a : chart->axes(orientation))
        if (auto* c = qobject_cast<QCategoryAxis*>(a))
            for (const QString& l : c->categoriesLabels()) labels.push_back(l.trimmed().toStdString());
    return labels;
}

// The page host and the log directory are members, so they outlive the form widgets, which are
// locals of the test bodies.
class ChartControlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override {
        registerChartControl();
        // The log path is static and shared by the whole process. It is saved here and put back in
        // TearDown, as otherwise later tests would log to a directory that belongs to this one.
        oldLogPath = LogService::logPath;
        LogService::logPath = logs.str();
    }
    void TearDown() override {
        RendererRegistry::instance().reset();
        // Lets pending events run while the log path still points to the temporary directory.
        QTest::qWait(0);
        LogService::logPath = oldLogPath;
    }

    // Reads the whole daily log file. If nothing has been logged and the file does not exist, the
    // result is an empty string, so a search in it fails without an error.
    static std::string logText() {
        std::ifstream in(LogService::dailyLogFilePath(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // Builds a form 800 pixels wide from the controls, shows it and waits until it is at rest. The
    // caller owns the form, and the chart pointers taken from it are valid only as long as it
    // lives.
    std::unique_ptr<FormLayoutWidget> layOut(GenControls controls) {
        FormLayoutContext c;
        c.translation = std::make_shared<TranslationServiceImpl>();
        c.page = page.ref();
        c.formKey = std::make_shared<GenFormFields>();
        LayoutOptions o;
        o.screen = {900, 900};
        o.maxWidth = 800;
        o.embedded = true;
        o.arguments.tableName = "ChartControlTest";
        auto w = std::make_unique<FormLayoutWidget>(std::move(c), std::move(o));
        w->setControls(std::move(controls));
        w->resize(800, 900);
        // Showing the form comes before settling, because Qt does not finish the layout of a
        // hidden widget, and sizes read from it would not be the final ones.
        w->show();
        chartControlTestSettle();
        return w;
    }

    // Gives null when the control's renderer is not a ChartWidget, so the tests assert on the
    // result before they use it.
    ChartWidget* chartOf(FormLayoutWidget& w, const std::string& name) {
        return qobject_cast<ChartWidget*>(w.renderer(name));
    }

    test::RecordingPageHost page;
    test::TempDir logs;
    std::string oldLogPath;
};

TEST_F(ChartControlTest, APieIsDrawnFromItsMapAndFromItsRecord) {
    auto record = std::make_shared<const PieChartData>(chartControlTestPie());
    for (bool asRecord : {false, true}) {
        SCOPED_TRACE(asRecord ? "record" : "map");
        // Both ways start from the same record: one wraps the typed data, the other turns it into
        // a map that the control has to read back. Equal results show that nothing is lost on the
        // way through the map.
        const ChartMapPtr value = asRecord ? chartValueOf(record) : ChartMap::make(record->toMap());
        auto w = layOut({GenControl::chart("share", value, "Share")});
        ChartWidget* chart = chartOf(*w, "share");
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(chart->chartType(), ChartType::pie);
        EXPECT_EQ(chart->shownText(), "");
        // Compares the pointers, not the contents: the control must hold the very record it was
        // given.
        if (asRecord) EXPECT_EQ(chart->chartData(), record);
        ASSERT_NE(chart->canvas(), nullptr);
        EXPECT_EQ(chart->canvas()->height(), 300);
        auto pies = chartControlTestSeries<QPieSeries>(chart->canvas()->chart());
        ASSERT_EQ(pies.size(), 1u);
        const QList<QPieSlice*> slices = pies[0]->slices();
        ASSERT_EQ(slices.size(), 3);
        // The second segment has no colour: it takes the palette's second, red.
        EXPECT_EQ(slices[0]->color(), chartControlTestColor(kChartTestBlue));
        EXPECT_EQ(slices[1]->color(), chartControlTestColor(kChartTestRed));
        EXPECT_EQ(slices[2]->color(), chartControlTestColor(kChartTestGreen));
        EXPECT_EQ(slices[0]->label().toStdString(), "35.0%");
        EXPECT_EQ(slices[1]->label().toStdString(), "45.0%");
        EXPECT_TRUE(slices[0]->isLabelVisible());
        EXPECT_EQ(slices[0]->labelColor(), QColor(Qt::white));
        EXPECT_TRUE(slices[0]->labelFont().bold());
        // Height 300 and hole 40: an outer radius of 120, a ring of 80 around a hole of 40.
        const double side = std::min(chart->canvas()->width(), chart->canvas()->height());
        // pieSize and holeSize are fractions of the smaller side, so a fraction times half that
        // side is a radius in pixels. With a side of 300, 0.8 * 150 gives 120.
        EXPECT_NEAR(pies[0]->pieSize() * side / 2, 120, 0.5);
        EXPECT_NEAR(pies[0]->holeSize() * side / 2, 40, 0.5);

        // The picture: the hole is empty, the ring is coloured.
        const QImage image = chart->canvas()->grab().toImage();
        const QPoint centre(image.width() / 2, image.height() / 2);
        EXPECT_NE(image.pixelColor(centre).rgb(), chartControlTestColor(kChartTestBlue).rgb());
        int coloured = 0;
        // Four points on the diagonals, each about 100 pixels from the centre (71 * 1.414), which
        // lies between the hole at 40 and the outer edge at 120.
        for (const QPoint& at : {centre + QPoint(71, 71), centre + QPoint(-71, 71), centre + QPoint(-71, -71),
                                 centre + QPoint(71, -71)}) {
            const QRgb px = image.pixelColor(at).rgb();
            // The colour must match exactly, so a blended edge pixel does not count. The three
            // colours differ, so a point adds at most one, and a total of 4 means that all four
            // points hit a segment.
            for (ArgbColor c : {kChartTestBlue, kChartTestRed, kChartTestGreen})
                if (px == chartControlTestColor(c).rgb()) ++coloured;
        }
        EXPECT_EQ(coloured, 4);
    }
}

TEST_F(ChartControlTest, ALineChartIsDrawnFromItsMapAndFromItsRecord) {
    auto record = std::make_shared<const LineChartData>(chartControlTestLine());
    for (bool asRecord : {false, true}) {
        SCOPED_TRACE(asRecord ? "record" : "map");
        const ChartMapPtr value = asRecord ? chartValueOf(record) : ChartMap::make(record->toMap());
        auto w = layOut({GenControl::chart("quarters", value, "Quarters")});
        ChartWidget* chart = chartOf(*w, "quarters");
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(chart->chartType(), ChartType::line);
        ASSERT_NE(chart->canvas(), nullptr);
        ASSERT_NE(chart->chartBox(), nullptr);
        // The box is what takes the height of the data; the canvas inside it can be lower when a
        // legend needs room.
        EXPECT_EQ(chart->chartBox()->height(), 260);
        QChart* c = chart->canvas()->chart();
        // The axis is cut into six equal steps from 0 to the largest value: 42 / 6 = 7, which
        // makes seven labels.
        EXPECT_EQ(chartControlTestAxisLabels(c, Qt::Vertical),
                  (std::vector<std::string>{"0", "7", "14", "21", "28", "35", "42"}));
        EXPECT_EQ(chartControlTestAxisLabels(c, Qt::Horizontal), (std::vector<std::string>{"Q1", "Q2", "Q3", "Q4"}));

        const auto lines = chartControlTestSeries<QLineSeries>(c);
        const auto areas = chartControlTestSeries<QAreaSeries>(c);
        const auto dots = chartControlTestSeries<QScatterSeries>(c);
        // QScatterSeries is a QXYSeries, not a QLineSeries: three lines, three areas, three dot rows.
        ASSERT_EQ(lines.size(), 3u);
        ASSERT_EQ(areas.size(), 3u);
        ASSERT_EQ(dots.size(), 3u);
        // Only the first series has a colour of its own. The palette is used by position, so
        // series two and three get its second and third colour rather than starting again at the
        // first.
        const std::vector<ArgbColor> colors = {0xFF9C27B0, kChartTestRed, kChartTestGreen};
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(lines[i]->pen().color(), chartControlTestColor(colors[i]));
            EXPECT_EQ(lines[i]->pen().widthF(), 3);
            EXPECT_EQ(dots[i]->count(), 4);
            EXPECT_EQ(dots[i]->color(), chartControlTestColor(colors[i]));
            // The area under a line has the line's colour at one fifth opacity, so overlapping
            // areas stay visible.
            EXPECT_NEAR(areas[i]->brush().color().alphaF(), 0.2, 0.01);
        }
        // The axes run from 0 to the largest value and over the labels: the points sit where the
        // axes put them, in the plot area beside the 42-pixel axis.
        const QRectF plot = c->plotArea();
        EXPECT_EQ(plot.left(), 42);
        EXPECT_NEAR(c->mapToPosition(QPointF(0, 0), lines[0]).x(), plot.left(), 0.5);
        EXPECT_NEAR(c->mapToPosition(QPointF(0, 0), lines[0]).y(), plot.bottom(), 0.5);
        // Four labels span x from 0 to 3, so the point (3, 42) is the last label at the largest
        // value and must land in the top right corner of the plot.
        EXPECT_NEAR(c->mapToPosition(QPointF(3, 42), dots[0]).x(), plot.right(), 0.5);
        EXPECT_NEAR(c->mapToPosition(QPointF(3, 42), dots[0]).y(), plot.top(), 0.5);
        // The strip below the plot, 30 pixels high, is left for the horizontal axis.
        EXPECT_NEAR(chart->canvas()->height() - plot.bottom(), 30, 0.5);
        // Without a legend none is drawn.
        EXPECT_TRUE(chart->legendEntries().empty());
        EXPECT_FALSE(chart->canvas()->grab().toImage().isNull());
    }
}

TEST_F(ChartControlTest, WhatIsShownInPlaceOfAChart) {
    struct Case {
        const char* name;
        ChartMapPtr value;
        const char* text;
        // Tells whether reading the value must leave an error message. The other cases are read
        // without one and merely have nothing to draw.
        bool readError;
    };
    auto other = std::make_shared<const ChartControlTestOther>();
    // Type names are matched exactly, so "Pie" with a capital is as unknown as no type at all. A
    // "pie" without segments is a valid type and gets a text of its own.
    const std::vector<Case> cases = {
        {"unknown type", ChartMap::make(Json{{"type", "Pie"}}), "No chart data provided", false},
        {"no type", ChartMap::make(Json{{"pieData", Json::array()}}), "No chart data provided", false},
        {"no value", nullptr, "No chart data provided", false},
        {"no segments", ChartMap::make(Json{{"type", "pie"}}), "No data for pie chart", false},
        {"other record", chartValueOf(other), "Invalid chart data type", false},
        // A map that cannot be read is not drawn at all.
        {"unreadable", ChartMap::make(Json{{"type", "line"}, {"xLabelInterval", 1.5}}), "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = layOut({GenControl::chart("chart", c.value, "Chart")});
        ChartWidget* chart = chartOf(*w, "chart");
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(chart->shownText(), c.text);
        // In none of these cases is a canvas made, so code that uses the canvas has to expect
        // null.
        EXPECT_EQ(chart->canvas(), nullptr);
        EXPECT_EQ(!chart->readError().empty(), c.readError) << chart->readError();
        // The message names the offending key, so that the form's author can find it.
        if (c.readError) EXPECT_NE(chart->readError().find("xLabelInterval"), std::string::npos);
    }
    // The reason goes to the log.
    EXPECT_NE(logText().find("WRN:The chart \"chart\" is not drawn: The chart key \"xLabelInterval\" is not an integer"),
              std::string::npos)
        << logText();
}

TEST_F(ChartControlTest, PieLegendsFollowTheirSettings) {
    struct Case {
        bool showValues;
        bool showPercentages;
        // Whether the segments carry their label on the ring, which is separate from what the
        // legend says.
        bool titles;
        std::vector<std::string> entries;
    };
    // With values switched on, the legend adds the share or the raw number, depending on
    // showPercentages: 0.35 appears as 35.0% or as 0.35. With values off, it lists the names
    // alone.
    const std::vector<Case> cases = {
        {true, true, true, {"A (35.0%)", "B (45.0%)", "C (20.0%)"}},
        // Legend on and percentages off: no titles on the segments, raw values in the legend.
        {true, false, false, {"A (0.35)", "B (0.45)", "C (0.2)"}},
        {false, true, true, {"A", "B", "C"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.entries.front());
        PieChartData pie = chartControlTestPie();
        pie.showLegend = true;
        pie.showValuesInLegend = k.showValues;
        pie.showPercentages = k.showPercentages;
        auto w = layOut({GenControl::chart("share", ChartMap::make(pie.toMap()), "Share")});
        ChartWidget* chart = chartOf(*w, "share");
        ASSERT_NE(chart, nullptr);
        ASSERT_NE(chart->canvas(), nullptr);
        std::vector<std::string> texts;
        for (ChartLegendEntry* e : chart->legendEntries()) texts.push_back(e->text().toStdString());
        EXPECT_EQ(texts, k.entries);
        ASSERT_EQ(chart->legendEntries().size(), 3u);
        // The second entry must show the palette colour that its segment was given, or the legend
        // would not match the picture.
        EXPECT_EQ(chart->legendEntries()[1]->color(), chartControlTestColor(kChartTestRed));
        auto pies = chartControlTestSeries<QPieSeries>(chart->canvas()->chart());
        ASSERT_EQ(pies.size(), 1u);
        for (QPieSlice* s : pies[0]->slices()) EXPECT_EQ(s->isLabelVisible(), k.titles);
    }
}

TEST_F(ChartControlTest, LegendsSitWhereTheirPositionSays) {
    // "elsewhere" stands for a position that is not known, which is treated like "bottom".
    for (const char* position : {"right", "left", "bottom", "elsewhere"}) {
        SCOPED_TRACE(position);
        PieChartData pie = chartControlTestPie();
        pie.showLegend = true;
        pie.legendPosition = position;
        LineChartData line = chartControlTestLine();
        line.showLegend = true;
        line.legendPosition = position;
        auto w = layOut({GenControl::chart("pie", ChartMap::make(pie.toMap()), "Pie"),
                         GenControl::chart("line", ChartMap::make(line.toMap()), "Line")});
        for (const char* name : {"pie", "line"}) {
            SCOPED_TRACE(name);
            ChartWidget* chart = chartOf(*w, name);
            ASSERT_NE(chart, nullptr);
            ASSERT_NE(chart->canvas(), nullptr);
            auto* legend = chart->findChild<QWidget*>("chartLegend");
            ASSERT_NE(legend, nullptr);
            // Both rectangles are mapped into the chart widget, since positions relative to
            // different parents could not be compared.
            const QRect canvas(chart->canvas()->mapTo(chart, QPoint(0, 0)), chart->canvas()->size());
            const QRect box(legend->mapTo(chart, QPoint(0, 0)), legend->size());
            const std::string p = position;
            // QRect::right() is left + width - 1, so a legend that directly touches the canvas
            // passes too.
            if (p == "right") EXPECT_GE(box.left(), canvas.right());
            if (p == "left") EXPECT_LE(box.right(), canvas.left());
            if (p != "right" && p != "left") EXPECT_GE(box.top(), canvas.bottom());
            // A line legend lists the series that have a title: two of three.
            EXPECT_EQ(chart->legendEntries().size(), std::string(name) == "pie" ? 3u : 2u);
        }
        ChartWidget* lineChart = chartOf(*w, "line");
        // Legend below a line chart: the chart is 100 pixels lower, all within the chart height.
        if (std::string(position) != "right" && std::string(position) != "left")
            EXPECT_EQ(lineChart->canvas()->height(), 160);
        else
            EXPECT_EQ(lineChart->canvas()->height(), 260);
        // The box height stays at 260 for every position: a legend below takes its 100 pixels from
        // the canvas, 260 - 100 = 160, and does not make the control grow.
        EXPECT_EQ(lineChart->chartBox()->height(), 260);
    }
}

TEST_F(ChartControlTest, AChartIsReadAgainOnlyForAnotherValue) {
    const LineChartData line = chartControlTestLine();
    // The test keeps the control, so that it can swap the value and pass the same control to
    // update again.
    GenControlPtr control = GenControl::chart("quarters", ChartMap::make(line.toMap()), "Quarters");
    auto w = layOut({control});
    ChartWidget* chart = chartOf(*w, "quarters");
    ASSERT_NE(chart, nullptr);
    // Showing, resizing and settling the form must not cause further reads.
    EXPECT_EQ(chart->readCount(), 1);
    // The same map object: not read again.
    chart->update(control);
    EXPECT_EQ(chart->readCount(), 1);
    // Another map, even with the same content: read again and redrawn.
    ChartCanvas* before = chart->canvas();
    // toMap builds a new map here. The control goes by the identity of the map, not its content,
    // so changing a chart means giving it a new map object.
    control->value = ChartMap::make(line.toMap());
    chart->update(control);
    EXPECT_EQ(chart->readCount(), 2);
    // The old pointer is only compared and never followed, because the old canvas may be gone by
    // now.
    EXPECT_NE(chart->canvas(), before);
    // Another kind: the chart follows the data.
    control->value = ChartMap::make(chartControlTestPie().toMap());
    chart->update(control);
    EXPECT_EQ(chart->readCount(), 3);
    EXPECT_EQ(chart->chartType(), ChartType::pie);
    // A value that is neither data nor a map keeps the data as it was.
    control->value = GenValue(std::string("not a chart"));
    chart->update(control);
    EXPECT_EQ(chart->readCount(), 3);
    EXPECT_EQ(chart->chartType(), ChartType::pie);
    // The pie from the previous step is still drawn; the refused value did not clear it.
    ASSERT_NE(chart->canvas(), nullptr);
}

TEST_F(ChartControlTest, TheChartTakesNoKeyboardFocus) {
    PieChartData pie = chartControlTestPie();
    pie.showLegend = true;
    pie.legendPosition = "right";
    auto w = layOut({GenControl::chart("pie", ChartMap::make(pie.toMap()), "Pie")});
    ChartWidget* chart = chartOf(*w, "pie");
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->focusTarget(), nullptr);
    EXPECT_TRUE(chart->focusChain().empty());
    // findChildren searches the whole tree, so it also reaches widgets that Qt makes inside the
    // chart view, any of which could otherwise catch the Tab key.
    for (QWidget* child : chart->findChildren<QWidget*>()) {
        SCOPED_TRACE(std::string(child->metaObject()->className()) + " " + child->objectName().toStdString() + " in " +
                     (child->parentWidget() ? child->parentWidget()->metaObject()->className() : ""));
        // Tests the Tab bit alone. StrongFocus and WheelFocus contain it and would fail, while a
        // widget that takes focus by click only would pass.
        EXPECT_FALSE(child->focusPolicy() & Qt::TabFocus);
    }
}

// The clamps as drawn: a hole wider than its ring, an axis without step, a label interval of 0.
TEST_F(ChartControlTest, ChartsWithoutRoomOrStepStillDraw) {
    // A hole of radius 40 leaves no ring in a chart 100 pixels high. The series is still created,
    // but it is hidden.
    const Json noRing = Json::parse(R"({"type": "pie", "height": 100, "donutHoleRadius": 40,
        "pieData": [{"name": "A", "value": 1}, {"name": "B", "value": 2}]})");
    // No value is above 0 and the number of divisions is 0, so both the range and the step would
    // be zero. The axis then falls back to the labels 0 and 1.
    const Json zeros = Json::parse(R"({"type": "line", "yAxisDivisions": 0, "xLabels": ["a", "b"],
        "yValues": [[0, 0], [-3, -1]]})");
    // An interval of 0 cannot be used as a step. Of the twelve labels, every second one is shown,
    // starting with the first.
    const Json intervalZero = Json::parse(R"({"type": "line", "xLabelInterval": 0,
        "xLabels": ["1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"], "yValues": [[1, 2]]})");
    auto w = layOut({GenControl::chart("noRing", ChartMap::make(noRing), ""),
                     GenControl::chart("zeros", ChartMap::make(zeros), ""),
                     GenControl::chart("intervalZero", ChartMap::make(intervalZero), "")});

    ChartWidget* pie = chartOf(*w, "noRing");
    ASSERT_NE(pie, nullptr);
    ASSERT_NE(pie->canvas(), nullptr);
    auto pies = chartControlTestSeries<QPieSeries>(pie->canvas()->chart());
    ASSERT_EQ(pies.size(), 1u);
    EXPECT_FALSE(pies[0]->isVisible());

    ChartWidget* flat = chartOf(*w, "zeros");
    ASSERT_NE(flat, nullptr);
    ASSERT_NE(flat->canvas(), nullptr);
    EXPECT_EQ(chartControlTestAxisLabels(flat->canvas()->chart(), Qt::Vertical), (std::vector<std::string>{"0", "1"}));

    ChartWidget* every = chartOf(*w, "intervalZero");
    ASSERT_NE(every, nullptr);
    ASSERT_NE(every->canvas(), nullptr);
    // Labels that are left out are still present on the axis as blanks, which the helper trims to
    // empty strings; only the visible ones are compared.
    std::vector<std::string> shown;
    for (const std::string& l : chartControlTestAxisLabels(every->canvas()->chart(), Qt::Horizontal))
        if (!l.empty()) shown.push_back(l);
    EXPECT_EQ(shown, (std::vector<std::string>{"1", "3", "5", "7", "9", "11"}));
}

TEST_F(ChartControlTest, TheBoxTakesTheDataWidthAndAlignment) {
    for (const char* alignment : {"left", "right", "center"}) {
        SCOPED_TRACE(alignment);
        LineChartData line = chartControlTestLine();
        // The width is well below that of the form, so there is free space left and the alignment
        // makes a visible difference.
        line.width = 400;
        line.alignment = alignment;
        auto w = layOut({GenControl::chart("quarters", ChartMap::make(line.toMap()), "")});
        ChartWidget* chart = chartOf(*w, "quarters");
        ASSERT_NE(chart, nullptr);
        QWidget* box = chart->chartBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->width(), 400);
        const QRect inChart(box->mapTo(chart, QPoint(0, 0)), box->size());
        const std::string a = alignment;
        if (a == "left") EXPECT_EQ(inChart.left(), 16);
        // The free space on the right, allowing for right() being the last pixel inside. In a
        // chart 800 wide, a box from 384 to 783 leaves 800 - 1 - 783 = 16.
        if (a == "right") EXPECT_EQ(chart->width() - 1 - inChart.right(), 16);
        // An odd amount of free space cannot be split evenly, so the two sides may differ by one
        // pixel.
        if (a == "center") EXPECT_LE(std::abs(inChart.left() - (chart->width() - 1 - inChart.right())), 1);
        // The top margin is the same for each alignment, as only the horizontal place changes.
        EXPECT_EQ(inChart.top(), 16);
    }
}

}  // namespace chart_control_test
