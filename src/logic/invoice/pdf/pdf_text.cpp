#include "logic/invoice/pdf/pdf_text.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace neska {

namespace {

constexpr double kPointsPerMeter = 72.0 / 0.0254;
// Rounding in the measures: a line this much taller than its box still counts as fitting.
constexpr double kFitTolerance = 0.5;

// A text laid out at one width: its lines and the height they take.
struct LaidText {
    QTextLayout layout;
    double height = 0;
};

struct LayoutKey {
    std::string text;
    QFont font;
    int alignment;
    double lineSpacing;
    double width;

    bool operator<(const LayoutKey& o) const {
        if (text != o.text) return text < o.text;
        if (alignment != o.alignment) return alignment < o.alignment;
        if (lineSpacing != o.lineSpacing) return lineSpacing < o.lineSpacing;
        if (width != o.width) return width < o.width;
        return font < o.font;
    }
};

thread_local PdfTextLayouts::Impl* currentLayouts = nullptr;

}  // namespace

struct PdfTextLayouts::Impl {
    // A rendering of many thousand distinct texts starts over rather than growing without end.
    static constexpr size_t kAtMost = 50000;
    std::map<LayoutKey, std::unique_ptr<LaidText>> laid;
};

PdfTextLayouts::PdfTextLayouts() {
    if (currentLayouts) return;
    impl_ = std::make_unique<Impl>();
    currentLayouts = impl_.get();
    outermost_ = true;
}

PdfTextLayouts::~PdfTextLayouts() {
    if (outermost_) currentLayouts = nullptr;
}

PdfTextLayouts::Impl* PdfTextLayouts::current() { return currentLayouts; }

namespace {

double layOutOnMeasureDevice(QTextLayout& layout, const std::string& text, const QFont& font,
                             const PdfTextFormat& format, double width) {
    return PdfText::layOutLines(layout, text, QFont(font, PdfText::measureDevice()),
                                format.alignment & Qt::AlignHorizontal_Mask, format.lineSpacing, width);
}

// The text laid out at width: the kept layout while a PdfTextLayouts lives, else the one made in
// `own`.
const LaidText& laidOut(const std::string& text, const QFont& font, const PdfTextFormat& format, double width,
                        LaidText& own) {
    PdfTextLayouts::Impl* layouts = PdfTextLayouts::current();
    if (!layouts) {
        own.height = layOutOnMeasureDevice(own.layout, text, font, format, width);
        return own;
    }
    LayoutKey key{text, font, static_cast<int>(format.alignment & Qt::AlignHorizontal_Mask), format.lineSpacing, width};
    if (auto it = layouts->laid.find(key); it != layouts->laid.end()) return *it->second;
    if (layouts->laid.size() >= PdfTextLayouts::Impl::kAtMost) layouts->laid.clear();
    auto made = std::make_unique<LaidText>();
    made->height = layOutOnMeasureDevice(made->layout, text, font, format, width);
    return *layouts->laid.emplace(std::move(key), std::move(made)).first->second;
}

}  // namespace

double PdfText::layOutLines(QTextLayout& layout, const std::string& text, const QFont& font,
                            Qt::Alignment horizontal, double lineSpacing, double width) {
    QString lines = QString::fromStdString(text);
    lines.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    lines.replace(QChar('\n'), QChar::LineSeparator);
    layout.setText(lines);
    layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(horizontal & Qt::AlignHorizontal_Mask);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    double y = 0;
    int count = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        if (count > 0) y += lineSpacing;
        line.setLineWidth(std::max(0.0, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++count;
    }
    layout.endLayout();
    return y;
}

QPaintDevice* PdfText::measureDevice() {
    // One per thread: a paint device is not shared between threads.
    thread_local QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setDotsPerMeterX(static_cast<int>(kPointsPerMeter + 0.5));
        image.setDotsPerMeterY(static_cast<int>(kPointsPerMeter + 0.5));
        return image;
    }();
    return &device;
}

double PdfText::height(const std::string& text, const QFont& font, const PdfTextFormat& format, double width) {
    if (text.empty()) return 0;
    LaidText own;
    return laidOut(text, font, format, width, own).height;
}

void PdfText::draw(QPainter& painter, const QRectF& rect, const std::string& text, const QFont& font,
                   const QBrush& color, const PdfTextFormat& format) {
    if (text.empty()) return;
    LaidText own;
    const LaidText& laid = laidOut(text, font, format, rect.width(), own);
    const QTextLayout& layout = laid.layout;
    double used = laid.height;
    // The lines that fit the box; a text taller than its box is cut after its last whole line, so
    // that it never runs over what lies below (the first line is always drawn).
    int shown = layout.lineCount();
    if (used > rect.height() + kFitTolerance) {
        shown = 1;
        while (shown < layout.lineCount()) {
            const QTextLine next = layout.lineAt(shown);
            if (next.y() + next.height() > rect.height() + kFitTolerance) break;
            ++shown;
        }
        const QTextLine last = layout.lineAt(shown - 1);
        used = last.y() + last.height();
    }
    double top = rect.top();
    const Qt::Alignment vertical = format.alignment & Qt::AlignVertical_Mask;
    if (vertical & Qt::AlignBottom) top = rect.bottom() - used;
    else if (vertical & Qt::AlignVCenter) top = rect.top() + (rect.height() - used) / 2;
    painter.save();
    painter.setPen(QPen(color, 0));
    if (shown == layout.lineCount()) {
        layout.draw(&painter, QPointF(rect.left(), top));
    } else {
        for (int i = 0; i < shown; ++i) layout.lineAt(i).draw(&painter, QPointF(rect.left(), top));
    }
    painter.restore();
}

}  // namespace neska
