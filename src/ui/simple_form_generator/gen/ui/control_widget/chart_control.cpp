/*
 * Draws a chart control as a pie or line chart with Qt Charts, or shows a centred message when
 * there is nothing to draw. A control's value is first turned into chart data, whose class decides
 * the chart type, and then the whole content widget is built anew; a value equal to the last one
 * skips both steps. Sizes that depend on the canvas are set by a resize callback which each chart
 * kind gives its canvas, because the plot area has to be set again at each new size. Legends are
 * made of small painted entries, placed in a wrapping layout or in a scroll area.
 */
#include "ui/simple_form_generator/gen/ui/control_widget/chart_control.h"

#include <QCursor>
#include <QEasingCurve>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QScatterSeries>
#include <algorithm>
#include <cmath>
#include <set>

#include "base/services/log_service.h"
#include "screens/simple_form_generator/chart_map.h"
#include "screens/simple_form_generator/chart_rules.h"
#include "ui/simple_form_generator/gen/ui/shared/app_text.h"

namespace neska {

namespace {

constexpr ArgbColor kChartTextColor = 0xDE000000;
constexpr ArgbColor kChartAxisTextColor = 0xFF424242;
constexpr int kChartAxisTextPixels = 10;
// Room above the top label and right of the last one, so that neither is cut.
constexpr int kChartPlotTop = 8;
constexpr int kChartPlotRight = 14;

// fromRgba keeps the alpha in the top byte, which the plain QColor constructor from a QRgb would
// drop: 0xDE000000 stays a black with alpha 222 rather than a solid one.
QColor chartColor(ArgbColor argb) { return QColor::fromRgba(static_cast<QRgb>(argb)); }

QFont chartFont(const QFont& base, int pixels, bool bold = false) {
    QFont f = base;
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Lines of items, each line centred, wrapping when the width runs out.
class ChartFlowLayout : public QLayout {
public:
    ChartFlowLayout(QWidget* parent, int hSpacing, int vSpacing)
        : QLayout(parent), hSpacing_(hSpacing), vSpacing_(vSpacing) {
        setContentsMargins(0, 0, 0, 0);
    }
    // A QLayout subclass has to delete its own items. Only the items go here; the widgets they
    // stand for belong to their parent widget.
    ~ChartFlowLayout() override {
        while (QLayoutItem* item = takeAt(0)) delete item;
    }
    void addItem(QLayoutItem* item) override { items_.push_back(item); }
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override {
        return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)] : nullptr;
    }
    // The item passes to the caller, who must delete it. Null for an index out of range is what
    // ends the loop in the destructor and Qt's own loops over a layout.
    QLayoutItem* takeAt(int index) override {
        if (index < 0 || index >= count()) return nullptr;
        QLayoutItem* item = items_[static_cast<std::size_t>(index)];
        items_.erase(items_.begin() + index);
        return item;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // The same pass as setGeometry but without moving anything, so the height promised for a width
    // is the height the lines really take.
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    // The wish is one single line with all items side by side; wrapping starts only when the given
    // width is smaller than that.
    QSize sizeHint() const override {
        int w = 0, h = 0;
        for (QLayoutItem* item : items_) {
            w += item->sizeHint().width() + (w > 0 ? hSpacing_ : 0);
            h = std::max(h, item->sizeHint().height());
        }
        return {w, h};
    }
    // The widest and the tallest minimum of any item, since in the narrowest case each line holds
    // one item.
    QSize minimumSize() const override {
        QSize s;
        for (QLayoutItem* item : items_) s = s.expandedTo(item->minimumSize());
        return s;
    }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        place(rect, true);
    }

private:
    int place(const QRect& rect, bool apply) const {
        int y = rect.y();
        std::size_t i = 0;
        while (i < items_.size()) {
            // One line: as many items as fit (at least one, cut to the width).
            std::size_t end = i;
            int lineWidth = 0, lineHeight = 0;
            while (end < items_.size()) {
                const QSize hint = items_[end]->sizeHint();
                const int next = lineWidth + (end > i ? hSpacing_ : 0) + hint.width();
                // The test for end > i lets the first item of a line in even when it is too wide.
                // Without it such an item would never be placed and the outer loop would not end.
                if (end > i && next > rect.width()) break;
                lineWidth = next;
                lineHeight = std::max(lineHeight, hint.height());
                ++end;
            }
            if (apply) {
                int x = rect.x() + std::max(0, (rect.width() - lineWidth) / 2);
                for (std::size_t k = i; k < end; ++k) {
                    const QSize hint = items_[k]->sizeHint();
                    // An item wider than the row is cut to the row here, and its line then starts
                    // at the left edge because the centring offset does not go below 0.
                    const int w = std::min(hint.width(), rect.width());
                    items_[k]->setGeometry(QRect(x, y + (lineHeight - hint.height()) / 2, w, hint.height()));
                    x += w + hSpacing_;
                }
            }
            y += lineHeight;
            i = end;
            // Spacing goes between lines only, so the last line leaves no gap under it in the
            // returned height.
            if (i < items_.size()) y += vSpacing_;
        }
        return y - rect.y();
    }

    std::vector<QLayoutItem*> items_;
    int hSpacing_;
    int vSpacing_;
};

// A scroll area that only shows its content: no frame, no focus, the page's background.
QScrollArea* chartScroller(QWidget* content, Qt::Orientation orientation, QWidget* parent) {
    // The content must have its layout and children before it comes here, as QScrollArea asks of a
    // widget given to setWidget. Being resizable, the content also grows to fill the viewport,
    // which lets the stretches in a short legend centre it.
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(orientation == Qt::Horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(orientation == Qt::Vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet("QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: transparent; }");
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    return scroll;
}

// Category labels must differ: a repeated (or empty) label is padded with blanks on both sides,
// which keeps it centred and unseen.
QString chartUniqueLabel(const std::string& text, std::set<QString>& used) {
    // The first "A" stays as it is, the second becomes " A " and the third "  A  ". The set holds
    // the padded forms, so the caller must pass the same set for all labels of one axis.
    QString label = QString::fromStdString(text);
    QString pad;
    while (used.count(pad + label + pad)) pad += QLatin1Char(' ');
    used.insert(pad + label + pad);
    return pad + label + pad;
}

// Takes away the legend, margins and background that QChart brings, so that the plot area given on
// resize can reach the widget's edges and the page shows through. The legends are built as widgets
// beside the chart instead.
void chartPrepare(QChart* chart) {
    chart->legend()->hide();
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);
    chart->setBackgroundVisible(false);
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->setAnimationDuration(ChartRules::kAnimationMs);
    chart->setAnimationEasingCurve(QEasingCurve(QEasingCurve::Linear));
}

QCategoryAxis* chartAxis(const QFont& base, bool grid, const QPen& gridPen) {
    auto* axis = new QCategoryAxis();
    // Labels stand exactly at their value; by default a category axis centres them in the range
    // between two values, which would shift them off the points and grid lines.
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setStartValue(0);
    axis->setLineVisible(false);
    axis->setShadesVisible(false);
    axis->setMinorGridLineVisible(false);
    axis->setGridLineVisible(grid);
    axis->setGridLinePen(gridPen);
    axis->setLabelsFont(chartFont(base, kChartAxisTextPixels));
    axis->setLabelsColor(chartColor(kChartAxisTextColor));
    return axis;
}

}  // namespace

// ---- ChartLegendEntry

ChartLegendEntry::ChartLegendEntry(QColor color, QString text, Look look, QWidget* parent)
    : QWidget(parent), color_(color), text_(std::move(text)), look_(look) {
    setObjectName("chartLegendEntry");
    // The font is stored because the size hints, the eliding and the painting must all measure
    // with the same one.
    font_ = chartFont(font(), look_.textPixels);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize ChartLegendEntry::sizeHint() const {
    const QFontMetrics fm(font_);
    const int w = look_.padX + look_.square + look_.gap + fm.horizontalAdvance(text_) + look_.padX;
    const int h = look_.padY + std::max(look_.square, fm.height()) + look_.padY;
    return {w, h};
}

// The entry may shrink to its square and an ellipsis, but the minimum never exceeds the size hint:
// a text narrower than the ellipsis keeps its own width.
QSize ChartLegendEntry::minimumSizeHint() const {
    const QFontMetrics fm(font_);
    const QSize hint = sizeHint();
    const int w = look_.padX + look_.square + look_.gap + fm.horizontalAdvance(QStringLiteral("…")) + look_.padX;
    return {std::min(w, hint.width()), hint.height()};
}

// The part right of the square and gap, less the right padding; its width stops at 0 when the
// entry is narrower than its fixed parts.
QRect ChartLegendEntry::textRect() const {
    const int x = look_.padX + look_.square + look_.gap;
    return QRect(x, 0, std::max(0, width() - x - look_.padX), height());
}

// Paints nothing itself: paintEvent draws this text, so what it returns is what the user reads at
// the present width.
QString ChartLegendEntry::shownText() const {
    return QFontMetrics(font_).elidedText(text_, Qt::ElideRight, textRect().width());
}

void ChartLegendEntry::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF square(look_.padX, (height() - look_.square) / 2.0, look_.square, look_.square);
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    if (look_.cornerRadius > 0)
        p.drawRoundedRect(square, look_.cornerRadius, look_.cornerRadius);
    else
        p.drawRect(square);
    p.setFont(font_);
    p.setPen(chartColor(kChartTextColor));
    p.drawText(textRect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

// ---- ChartCanvas

ChartCanvas::ChartCanvas(QChart* chart, QWidget* parent) : QChartView(chart, parent) {
    // The view, its viewport and its brush are all made transparent, since any one of them would
    // cover the page's background. The fixed vertical policy leaves the height to the
    // setFixedHeight calls of the chart builders.
    setObjectName("chartCanvas");
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setRubberBand(QChartView::NoRubberBand);
    setBackgroundBrush(Qt::NoBrush);
    setStyleSheet("QGraphicsView { background: transparent; }");
    viewport()->setAutoFillBackground(false);
    viewport()->setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMinimumSize(0, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ChartCanvas::drawForeground(QPainter* painter, const QRectF& rect) {
    QChartView::drawForeground(painter, rect);
    // A border colour with alpha 0 means no border.
    if (border_.alpha() == 0) return;
    // Drawn here: the chart's own plot-area frame keeps its first place when the plot area is set
    // again on a resize.
    painter->save();
    QPen pen(border_, 1);
    // A cosmetic pen stays one pixel wide whatever the view's transform.
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->setRenderHint(QPainter::Antialiasing, false);
    // The plot area is in the chart's coordinates while the foreground is painted in the scene's,
    // hence the mapping.
    painter->drawRect(chart()->mapRectToScene(chart()->plotArea()));
    painter->restore();
}

void ChartCanvas::resizeEvent(QResizeEvent* event) {
    // The base class fits the chart to the new view size first; the callback then sets the plot
    // area inside that size.
    QChartView::resizeEvent(event);
    if (!onResize) return;
    onResize(*this);
    // A plot area set again moves the series but not the axes and grid until the chart's layout
    // runs again.
    if (chart()->layout()) chart()->layout()->invalidate();
}

// ---- ChartWidget

ChartWidget::ChartWidget(const RendererInput& input, QWidget* parent)
    : ControlRenderer(input.slot.control, input.state, parent) {
    setObjectName("chartControl");
    setFocusPolicy(Qt::NoFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Without a control nothing is read, data_ stays null and build shows the message for missing
    // data.
    if (control_) initialize(control_->value);
    build();
}

// Rebuilds only for a new value, so a repeated update neither restarts the chart's animation nor
// replaces its widgets. initialized_ is still false if the constructor had no control, and then
// even an equal value is read.
void ChartWidget::updateFrom(const GenControl& control) {
    // A map is another value only as another object: a map changed in place is not seen.
    const bool same = control.value.is<ChartMapPtr>() && lastValue_.is<ChartMapPtr>()
                          ? control.value.get<ChartMapPtr>() == lastValue_.get<ChartMapPtr>()
                          : control.value == lastValue_;
    if (same && initialized_) return;
    initialize(control.value);
    build();
}

// Data already made is taken before the raw map is parsed. A failed parse clears the data and
// keeps the reason, which build takes as the sign to draw nothing. A value with neither data nor a
// map object changes neither field, so the earlier result stays.
void ChartWidget::initialize(const GenValue& value) {
    lastValue_ = value;
    initialized_ = true;
    if (value.is<ChartMapPtr>() && value.get<ChartMapPtr>()) {
        const ChartMap& m = *value.get<ChartMapPtr>();
        if (m.data) {
            ++reads_;
            data_ = m.data;
            readError_.clear();
        } else if (m.map.is_object()) {
            ++reads_;
            Result<ChartDataPtr> read = ChartDataFactory::fromMap(m.map);
            if (read.ok()) {
                data_ = read.value();
                readError_.clear();
            } else {
                data_ = nullptr;
                readError_ = read.error();
                LogService::warning("The chart \"" + fieldName_ + "\" is not drawn: " + readError_);
            }
        }
    }
    // The type follows the class of the data, not a field of the map. Null data counts as line
    // here, which does no harm because build tests data_ before it looks at the type.
    chartType_ = dynamic_cast<const PieChartData*>(data_.get()) ? ChartType::pie : ChartType::line;
}

// The text of the centred message, or an empty string when a chart is drawn or the map could not
// be read.
std::string ChartWidget::shownText() const {
    auto* text = qobject_cast<AppText*>(message_);
    return text ? text->text().toStdString() : std::string();
}

// Searches the present content only: entries of an earlier build may still exist until their
// deferred deletion.
std::vector<ChartLegendEntry*> ChartWidget::legendEntries() const {
    std::vector<ChartLegendEntry*> entries;
    if (!content_) return entries;
    for (ChartLegendEntry* e : content_->findChildren<ChartLegendEntry*>()) entries.push_back(e);
    return entries;
}

QWidget* ChartWidget::centredText(const char* text, QWidget* parent) {
    TextStyle style;
    style.color = kChartTextColor;
    style.fontSize = 14;
    auto* label =
        new AppText(TextType::primary, text, AppText::Options{.textAlign = Qt::AlignCenter, .style = style}, parent);
    label->setObjectName("chartMessage");
    message_ = label;
    return label;
}

// Replaces the content as a whole. The old one is hidden at once and deleted later by the event
// loop, so a build started from within one of its events does not destroy a widget still in use;
// the pointers into it are cleared first.
void ChartWidget::build() {
    if (content_) {
        layout()->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    box_ = nullptr;
    canvas_ = nullptr;
    message_ = nullptr;
    content_ = new QWidget(this);
    content_->setObjectName("chartContent");
    layout()->addWidget(content_);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A map that cannot be read draws nothing (the reason is in the log).
    if (!readError_.empty()) return;
    if (!data_) {
        column->addWidget(centredText(ChartRules::kNoChartData, content_));
        return;
    }
    const BaseChartData& d = *data_;
    column->setContentsMargins(16, 16, 16, 16);
    box_ = new QWidget(content_);
    box_->setObjectName("chartBox");
    auto* inBox = new QVBoxLayout(box_);
    inBox->setContentsMargins(0, 0, 0, 0);
    inBox->setSpacing(0);
    inBox->addWidget(buildChart(box_));
    // Only a line chart has its box fixed to the data's height, legend included. A pie fixes just
    // its canvas, and a legend below it adds to the height.
    if (chartType_ == ChartType::line) box_->setFixedHeight(ChartRules::pixels(d.height));
    // Any alignment other than left or right means centred. It takes effect only when the data
    // gives a width, as otherwise the box fills the row.
    Qt::Alignment align = Qt::AlignHCenter;
    if (d.alignment == "left") align = Qt::AlignLeft;
    if (d.alignment == "right") align = Qt::AlignRight;
    if (d.width) {
        // As wide as the data asks, never wider than the row.
        box_->setMaximumWidth(ChartRules::pixels(*d.width));
        box_->setMinimumWidth(0);
        box_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* row = new QHBoxLayout();
        row->setContentsMargins(0, 0, 0, 0);
        if (align != Qt::AlignLeft) row->addStretch(1);
        // The large stretch lets the box take nearly all the room until its maximum width stops
        // it, and the small stretches share the rest. A box limited to 300 in a row of 500 leaves
        // 100 on each side when centred, or 200 on the right when aligned left.
        row->addWidget(box_, 1000);
        if (align != Qt::AlignRight) row->addStretch(1);
        column->addLayout(row);
    } else {
        column->addWidget(box_);
    }
}

// The returned widget may have no parent yet; the box's layout in build gives it one.
QWidget* ChartWidget::buildChart(QWidget* parent) {
    if (chartType_ == ChartType::pie)
        if (auto* pie = dynamic_cast<const PieChartData*>(data_.get())) return buildPieChart(*pie, parent);
    if (chartType_ == ChartType::line)
        if (auto* line = dynamic_cast<const LineChartData*>(data_.get())) return buildLineChart(*line, parent);
    // Reached by data of neither class, which initialize has counted as a line.
    return centredText(ChartRules::kInvalidChartType, parent);
}

QWidget* ChartWidget::buildPieChart(const PieChartData& d, QWidget* parent) {
    if (d.pieData.empty()) return centredText(ChartRules::kNoPieData, parent);
    std::vector<double> values;
    for (const PieChartSegment& s : d.pieData) values.push_back(s.value);
    const double total = ChartRules::pieTotal(values);
    const bool titles = ChartRules::pieShowsTitles(d.showLegend, d.showPercentages);

    auto* chart = new QChart();
    chartPrepare(chart);
    auto* series = new QPieSeries();
    // The first segment starts at three o'clock and the segments follow clockwise.
    series->setPieStartAngle(90);
    // Qt measures from twelve o'clock, clockwise, so 90 to 450 is one full turn.
    series->setPieEndAngle(450);
    const QFont titleFont = chartFont(font(), 12, true);
    for (std::size_t i = 0; i < d.pieData.size(); ++i) {
        const PieChartSegment& s = d.pieData[i];
        // A negative, infinite or NaN value gets a slice of size 0 rather than none, so that
        // slice, palette colour and legend entry keep the same index.
        const double share = std::isfinite(s.value) && s.value > 0 ? s.value : 0.0;
        QPieSlice* slice = series->append(QString::fromStdString(ChartRules::percentText(s.value, total)), share);
        // A segment without a colour takes the palette's by its position; the legend below uses
        // the same expression, so both always match.
        const QColor color = chartColor(s.color.value_or(ChartRules::paletteColor(i)));
        slice->setColor(color);
        // Segments touch: the border is the segment's own colour.
        slice->setBorderColor(color);
        slice->setBorderWidth(1);
        slice->setLabelVisible(titles);
        slice->setLabelPosition(QPieSlice::LabelInsideHorizontal);
        slice->setLabelColor(Qt::white);
        slice->setLabelFont(titleFont);
    }
    chart->addSeries(series);
    const ChartRules::PieRadii radii = ChartRules::pieRadii(d.height, d.donutHoleRadius);
    // With no ring left to draw the series is hidden, while the canvas keeps its height.
    series->setVisible(radii.ring > 0);

    auto* canvas = new ChartCanvas(chart);
    canvas->setFixedHeight(ChartRules::pixels(d.height));
    // The callback may hold the bare series pointer because the chart owns the series and the
    // canvas owns the chart, so the series lives as long as the callback can run.
    canvas->onResize = [series, radii](ChartCanvas& view) {
        const QRectF area(0, 0, view.width(), view.height());
        view.chart()->setPlotArea(area);
        const double side = std::min(area.width(), area.height());
        if (!(side > 0)) return;
        // Qt takes the pie size as a share of the plot area's shorter side, so radii in pixels are
        // converted at each resize. With an outer radius of 100 and a side of 250 this gives 200 /
        // 250 = 0.8; with a side of 150 it would be 1.33 and is held at 1, so the pie shrinks with
        // the view.
        const double pie = std::clamp(2 * radii.outer() / side, 0.0, 1.0);
        series->setPieSize(pie);
        // The hole is limited to the pie's size because Qt enlarges the pie when given a larger
        // hole.
        series->setHoleSize(std::clamp(2 * radii.hole / side, 0.0, pie));
    };
    canvas_ = canvas;
    if (!d.showLegend) return canvas;

    // The entries are made without a parent, after the return for charts without a legend; the
    // layout that takes them in gives them one.
    std::vector<ChartLegendEntry*> entries;
    for (std::size_t i = 0; i < d.pieData.size(); ++i) {
        const PieChartSegment& s = d.pieData[i];
        const std::string text =
            ChartRules::pieLegendText(s.name, s.value, total, d.showValuesInLegend, d.showPercentages);
        entries.push_back(new ChartLegendEntry(chartColor(s.color.value_or(ChartRules::paletteColor(i))),
                                               QString::fromStdString(text), ChartLegendEntry::Look{}));
    }
    auto* whole = new QWidget(parent);
    whole->setObjectName("pieWithLegend");
    if (d.legendPosition == "right" || d.legendPosition == "left") {
        auto* list = new QWidget();
        auto* listColumn = new QVBoxLayout(list);
        listColumn->setContentsMargins(0, 0, 0, 0);
        listColumn->setSpacing(0);
        listColumn->addStretch(1);
        for (ChartLegendEntry* e : entries) listColumn->addWidget(e, 0, Qt::AlignLeft);
        listColumn->addStretch(1);
        QScrollArea* scroll = chartScroller(list, Qt::Vertical, whole);
        scroll->setObjectName("chartLegend");
        // The legend is as high as the pie, so a long list scrolls and a short one is centred by
        // the stretches around it.
        scroll->setFixedHeight(ChartRules::pixels(d.height));
        auto* row = new QHBoxLayout(whole);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        const bool legendFirst = d.legendPosition == "left";
        if (legendFirst) {
            // Legend and pie share the width 2 to 3: of 500 pixels left after the gap, the legend
            // gets 200 and the pie 300.
            row->addWidget(scroll, 2);
            row->addSpacing(static_cast<int>(ChartRules::kLegendSideSpace));
            row->addWidget(canvas, 3);
        } else {
            row->addWidget(canvas, 3);
            row->addSpacing(static_cast<int>(ChartRules::kLegendSideSpace));
            row->addWidget(scroll, 2);
        }
        return whole;
    }
    auto* column = new QVBoxLayout(whole);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(canvas);
    // Any position other than left or right puts the legend below the pie, where the entries wrap.
    // Its height therefore depends on its width, which the layout and the size policy both report.
    auto* legend = new QWidget(whole);
    legend->setObjectName("chartLegend");
    legend->setMinimumHeight(30);
    auto* flow = new ChartFlowLayout(legend, 12, 8);
    for (ChartLegendEntry* e : entries) flow->addWidget(e);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    legend->setSizePolicy(policy);
    column->addWidget(legend);
    return whole;
}

// Points lie at x = 0, 1, 2 and so on, one step for each label, and all series share one pair of
// axes. The result is the bare canvas, or a widget holding canvas and legend.
QWidget* ChartWidget::buildLineChart(const LineChartData& d, QWidget* parent) {
    const ChartRules::YAxis y = ChartRules::yAxis(d.yValues, d.yAxisDivisions);
    const int n = static_cast<int>(d.xLabels.size());

    auto* chart = new QChart();
    chartPrepare(chart);

    QPen gridPen(chartColor(ChartRules::kGridColor), 1);
    gridPen.setCosmetic(true);
    if (d.useDashedGridLines) gridPen.setDashPattern({5, 5});

    QCategoryAxis* axisX = chartAxis(font(), d.showVerticalLines, gridPen);
    // The range is at least 1 wide: five labels give 0 to 4, while one label or none gives 0 to 1
    // instead of an empty range.
    axisX->setRange(0, std::max(1, n - 1));
    std::set<QString> used;
    const std::vector<std::string> bottom = ChartRules::xAxisLabels(d.xLabels, d.xLabelInterval);
    // bottom is read at each position below n, so xAxisLabels has to return a text for each of the
    // labels.
    for (int x = 0; x < n; ++x) axisX->append(chartUniqueLabel(bottom[static_cast<std::size_t>(x)], used), x);
    QCategoryAxis* axisY = chartAxis(font(), d.showHorizontalLines, gridPen);
    axisY->setRange(0, y.maxY);
    // Labels need to differ only within one axis, so the Y axis starts with an empty set and is
    // not padded because of texts on the X axis.
    used.clear();
    for (double v : ChartRules::yTicks(y)) axisY->append(chartUniqueLabel(ChartRules::yLabel(v, y), used), v);
    // The axes must be in the chart before the series are attached to them further down.
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);

    std::vector<QColor> colors;
    for (std::size_t i = 0; i < d.yValues.size(); ++i) {
        const QColor color = chartColor(i < d.colors.size() ? d.colors[i] : ChartRules::paletteColor(i));
        // One colour is stored for each series, also when the data names fewer colours than
        // series; the legend reads them by the same index.
        colors.push_back(color);
        const std::vector<ChartRules::ChartPoint> points = ChartRules::seriesPoints(d.yValues[i]);
        // The path can differ from the points, depending on useStraightLines. Stroke and fill
        // follow the path, the dots mark only the points themselves.
        const std::vector<ChartRules::ChartPoint> path = ChartRules::linePath(points, d.useStraightLines);
        QList<QPointF> line;
        for (const auto& p : path) line.append(QPointF(p.x, p.y));
        if (d.fillArea) {
            // This line is never added to the chart as a series, only used by the area, so the
            // chart is made its parent to delete it. With no lower line given, the area reaches
            // down to y = 0.
            auto* upper = new QLineSeries(chart);
            upper->append(line);
            auto* area = new QAreaSeries(upper);
            QColor fill = color;
            // The fill's opacity is multiplied by the colour's own alpha, so a half transparent
            // series gets half the usual fill.
            fill.setAlphaF(color.alphaF() * ChartRules::kFillOpacity);
            area->setBrush(fill);
            area->setPen(Qt::NoPen);
            // The area is added before the stroke, so the line is drawn over the fill. Attaching
            // an axis works only once the series is in the chart, which is why attachAxis comes
            // after addSeries here and for the stroke and dots.
            chart->addSeries(area);
            area->attachAxis(axisX);
            area->attachAxis(axisY);
        }
        auto* stroke = new QLineSeries();
        stroke->append(line);
        QPen pen(color, 3);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        stroke->setPen(pen);
        chart->addSeries(stroke);
        stroke->attachAxis(axisX);
        stroke->attachAxis(axisY);
        auto* dots = new QScatterSeries();
        for (const auto& p : points) dots->append(p.x, p.y);
        dots->setMarkerShape(QScatterSeries::MarkerShapeCircle);
        dots->setMarkerSize(8);
        dots->setColor(color);
        dots->setBorderColor(color);
        chart->addSeries(dots);
        dots->attachAxis(axisX);
        dots->attachAxis(axisY);
        // Touching a point shows the values of every series at its position.
        std::vector<std::vector<double>> values = d.yValues;
        // The handler keeps copies, because a new value can replace the data while the old chart
        // still waits for its deletion.
        std::vector<std::string> titles = d.titles;
        connect(dots, &QScatterSeries::hovered, this, [values, titles](const QPointF& at, bool state) {
            if (!state) {
                QToolTip::hideText();
                return;
            }
            // The hovered x is the position in the series as a real number; it is rounded to the
            // nearest index, and a slightly negative one is raised to 0 before the conversion to
            // an unsigned type.
            const auto j = static_cast<std::size_t>(std::lround(std::max(0.0, at.x())));
            QStringList lines;
            for (std::size_t s = 0; s < values.size(); ++s) {
                // A series shorter than the others has no value here and is left out: at index 3,
                // one with three values gives no line.
                if (j >= values[s].size()) continue;
                const std::string value = ChartRules::realText(values[s][j]);
                // A series without a title shows its value alone.
                lines << QString::fromStdString(s < titles.size() ? titles[s] + ": " + value : value);
            }
            QToolTip::showText(QCursor::pos(), lines.join('\n'));
        });
    }

    auto* canvas = new ChartCanvas(chart);
    canvas->setBorder(chartColor(ChartRules::kBorderColor));
    canvas->onResize = [](ChartCanvas& view) {
        // The plot area leaves room for the axis labels on the left and bottom and for the half
        // labels at the top and right. Both sides stay at least 1, so a canvas smaller than these
        // margins still gets a valid rectangle.
        const double w = std::max(1.0, view.width() - ChartRules::kLeftAxisWidth - kChartPlotRight);
        const double h = std::max(1.0, view.height() - ChartRules::kBottomAxisHeight - kChartPlotTop);
        view.chart()->setPlotArea(QRectF(ChartRules::kLeftAxisWidth, kChartPlotTop, w, h));
    };
    canvas_ = canvas;
    const int height = ChartRules::pixels(d.height);
    if (!d.showLegend) {
        canvas->setFixedHeight(height);
        return canvas;
    }

    ChartLegendEntry::Look look;
    look.cornerRadius = 2;
    look.gap = 8;
    look.padX = 8;
    std::vector<ChartLegendEntry*> entries;
    // An entry needs both a title and a series: three titles with two series give two entries. The
    // second test also keeps the index inside colors.
    for (std::size_t i = 0; i < d.titles.size() && i < d.yValues.size(); ++i)
        entries.push_back(new ChartLegendEntry(colors[i], QString::fromStdString(d.titles[i]), look));
    auto* whole = new QWidget(parent);
    whole->setObjectName("lineWithLegend");
    if (d.legendPosition == "right" || d.legendPosition == "left") {
        canvas->setFixedHeight(height);
        auto* list = new QWidget();
        auto* listColumn = new QVBoxLayout(list);
        listColumn->setContentsMargins(0, 4, 0, 4);
        listColumn->setSpacing(8);
        listColumn->addStretch(1);
        for (ChartLegendEntry* e : entries) listColumn->addWidget(e, 0, Qt::AlignLeft);
        listColumn->addStretch(1);
        QScrollArea* scroll = chartScroller(list, Qt::Vertical, whole);
        scroll->setObjectName("chartLegend");
        // Unlike beside a pie, the legend has a fixed width of 150 and the canvas takes all the
        // rest.
        scroll->setFixedSize(150, height);
        auto* row = new QHBoxLayout(whole);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        if (d.legendPosition == "left") {
            row->addWidget(scroll);
            row->addSpacing(static_cast<int>(ChartRules::kLegendSideSpace));
            row->addWidget(canvas, 3);
        } else {
            row->addWidget(canvas, 3);
            row->addSpacing(static_cast<int>(ChartRules::kLegendSideSpace));
            row->addWidget(scroll);
        }
        return whole;
    }
    // build fixes the box to the data's full height, so the canvas gives up a part of it for the
    // gap and the legend strip below.
    canvas->setFixedHeight(ChartRules::pixels(d.height - ChartRules::kLineLegendHeightCut));
    auto* column = new QVBoxLayout(whole);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(canvas);
    // The entries stay in one row that scrolls sideways instead of wrapping, so the strip's height
    // does not depend on the width; the stretches centre a row shorter than the view.
    auto* strip = new QWidget();
    auto* stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(4, 8, 4, 8);
    stripRow->setSpacing(8);
    stripRow->addStretch(1);
    for (ChartLegendEntry* e : entries) stripRow->addWidget(e);
    stripRow->addStretch(1);
    QScrollArea* scroll = chartScroller(strip, Qt::Horizontal, whole);
    scroll->setObjectName("chartLegend");
    // Measured after the entries are in, as the strip's size hint comes from them.
    scroll->setFixedHeight(strip->sizeHint().height());
    column->addWidget(scroll);
    column->addStretch(1);
    return whole;
}

// Matches the registry's factory form; the new renderer belongs to the parent given.
ControlRenderer* chart(const RendererInput& input, QWidget* parent) { return new ChartWidget(input, parent); }

// Has to run before a form with a chart is laid out, since the registry finds this renderer by the
// control type.
void registerChartControl() { RendererRegistry::instance().set(GenControlType::chart, &chart); }

}  // namespace neska
