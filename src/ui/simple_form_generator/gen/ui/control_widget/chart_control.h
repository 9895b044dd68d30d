#pragma once

#include <QtCharts/QChartView>
#include <QColor>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "screens/simple_form_generator/chart_data.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"

namespace neska {

// One legend entry of a chart: a square of the item's colour, then its text, cut with an ellipsis
// when the entry is given less than its width.
class ChartLegendEntry : public QWidget {
    Q_OBJECT
public:
    struct Look {
        int square = 16;
        int cornerRadius = 0;
        int gap = 4;
        int padX = 4;
        int padY = 2;
        int textPixels = 12;
    };
    ChartLegendEntry(QColor color, QString text, Look look, QWidget* parent = nullptr);
    QColor color() const { return color_; }
    QString text() const { return text_; }
    // The text as drawn in the current width.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textRect() const;
    QColor color_;
    QString text_;
    Look look_;
    QFont font_;
};

// The platform chart view of one chart, with the plot area set by the chart control on every
// resize (so that the axes and the pie keep the sizes the chart control fixes).
class ChartCanvas : public QChartView {
    Q_OBJECT
public:
    explicit ChartCanvas(QChart* chart, QWidget* parent = nullptr);
    std::function<void(ChartCanvas&)> onResize;
    // The frame around the plot area; transparent (the default) draws none.
    void setBorder(QColor color) { border_ = color; }
    QColor border() const { return border_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    QColor border_ = Qt::transparent;
};

// The `chart` control: a pie (optionally a donut) or a line chart with one or more series, each
// with an optional legend, drawn from the control's value in record or map form. It takes no
// keyboard focus. The value is read when the control is made and again when it is rebuilt with
// another value (a map counts as another value only when it is another object).
class ChartWidget : public ControlRenderer {
    Q_OBJECT
public:
    ChartWidget(const RendererInput& input, QWidget* parent);

    // The data drawn; null when there is none.
    const ChartDataPtr& chartData() const { return data_; }
    ChartType chartType() const { return chartType_; }
    // The text shown in place of a chart; "" while a chart is drawn or nothing is.
    std::string shownText() const;
    // Why the last map read could not be read; "" when it could.
    const std::string& readError() const { return readError_; }
    // How many times a value was read.
    int readCount() const { return reads_; }
    // The chart view; null when no chart is drawn.
    ChartCanvas* canvas() const { return canvas_; }
    // The legend entries, in order (none without legend).
    std::vector<ChartLegendEntry*> legendEntries() const;
    // The box the chart sits in, inside the 16-pixel space.
    QWidget* chartBox() const { return box_; }

    // _initialize: takes the value when it is chart data or a map; anything else keeps the data.
    void initialize(const GenValue& value);

protected:
    void updateFrom(const GenControl& control) override;

private:
    void build();
    QWidget* buildChart(QWidget* parent);
    QWidget* buildPieChart(const PieChartData& data, QWidget* parent);
    QWidget* buildLineChart(const LineChartData& data, QWidget* parent);
    QWidget* centredText(const char* text, QWidget* parent);

    ChartDataPtr data_;
    ChartType chartType_ = ChartType::line;
    bool initialized_ = false;
    GenValue lastValue_;
    std::string readError_;
    int reads_ = 0;
    QWidget* content_ = nullptr;
    QWidget* box_ = nullptr;
    ChartCanvas* canvas_ = nullptr;
    QWidget* message_ = nullptr;
};

// The top-level builder the form engine calls for a `chart` control.
ControlRenderer* chart(const RendererInput& input, QWidget* parent);

// Installs the renderer in the renderer registry.
void registerChartControl();

}  // namespace neska
