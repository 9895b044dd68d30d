#include "screens/simple_form_generator/sheet_text_measurer_qt.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QString>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace neska {

namespace {

constexpr char32_t kTableEnd = 0x2150;

// Characters that take their own advance, whatever stands beside them: no combining mark, no
// joining script, no invisible or control character.
bool takesOwnAdvance(char32_t cp) {
    return (cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA0 && cp <= 0x2FF && cp != 0xAD) ||
           (cp >= 0x370 && cp <= 0x482) || (cp >= 0x48A && cp <= 0x52F) || (cp >= 0x2010 && cp <= 0x2027) ||
           (cp >= 0x2030 && cp <= 0x205E) || (cp >= 0x20A0 && cp <= 0x20C0) || (cp >= 0x2100 && cp < kTableEnd);
}

// One code point of UTF-8 at text[i], advancing i; false for a malformed sequence.
bool nextCodePoint(std::string_view text, size_t& i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    size_t n = 0;
    if (b0 < 0x80) cp = b0;
    else if ((b0 & 0xE0) == 0xC0) n = 1, cp = b0 & 0x1F;
    else if ((b0 & 0xF0) == 0xE0) n = 2, cp = b0 & 0x0F;
    else if ((b0 & 0xF8) == 0xF0) n = 3, cp = b0 & 0x07;
    else return false;
    if (i + n >= text.size() && n > 0) return false;
    for (size_t k = 1; k <= n; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (b & 0x3F);
    }
    i += n + 1;
    return true;
}

bool hasGuiApplication() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

std::atomic<uint64_t> nextMeasurerId{1};

// The font of a style. Made where it is used, so that no font outlives the application.
QFont fontOf(const SheetTextStyle& style) {
    QFont font(QString::fromStdString(style.fontFamily.empty() ? "DejaVu Sans" : style.fontFamily));
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(style.fontSize))));
    font.setWeight(style.bold ? QFont::Bold : QFont::Normal);
    font.setItalic(style.italic);
    // The layout of the long and the unusual texts then adds what the table adds.
    font.setKerning(false);
    return font;
}

}  // namespace

struct SheetTextMeasurerQt::Face {
    // The advance of each character below kTableEnd that takes its own; -1 for the others.
    std::vector<double> advances;

    // The widest line as the sum of its advances; false when a character has none in the table.
    bool sumOfAdvances(std::string_view text, double& widest) const {
        widest = 0;
        double line = 0;
        size_t i = 0;
        while (i < text.size()) {
            char32_t cp = 0;
            if (!nextCodePoint(text, i, cp)) return false;
            if (cp == '\n') {
                widest = std::max(widest, line);
                line = 0;
                continue;
            }
            if (cp >= kTableEnd || advances[cp] < 0) return false;
            line += advances[cp];
        }
        widest = std::max(widest, line);
        return true;
    }
};

namespace {
// The face last used on this thread, so that a long run of measures takes no lock. Measurers are
// told apart by an id of their own, never reused.
struct LastFace {
    uint64_t owner = 0;
    SheetTextStyle style;
    const SheetTextMeasurerQt::Face* face = nullptr;
};
thread_local LastFace lastFace;
}  // namespace

SheetTextMeasurerQt::SheetTextMeasurerQt() : id_(nextMeasurerId.fetch_add(1)) {}
SheetTextMeasurerQt::~SheetTextMeasurerQt() = default;

const SheetTextMeasurerQt::Face* SheetTextMeasurerQt::face(const SheetTextStyle& style) const {
    if (lastFace.owner == id_ && lastFace.style == style) return lastFace.face;
    if (!hasGuiApplication()) return nullptr;
    std::lock_guard lock(mutex_);
    const auto key = std::make_tuple(style.fontSize, style.bold, style.italic, style.fontFamily);
    auto it = faces_.find(key);
    if (it != faces_.end()) {
        lastFace = {id_, style, it->second.get()};
        return it->second.get();
    }
    auto made = std::make_shared<Face>();
    made->advances.assign(kTableEnd, -1.0);
    const QFontMetricsF metrics(fontOf(style));
    for (char32_t cp = 0; cp < kTableEnd; ++cp)
        if (takesOwnAdvance(cp)) made->advances[cp] = metrics.horizontalAdvance(QChar(static_cast<char16_t>(cp)));
    faces_.emplace(key, made);
    lastFace = {id_, style, made.get()};
    return made.get();
}

double SheetTextMeasurerQt::measure(std::string_view text, const SheetTextStyle& style, double maxWidth) const {
    const Face* f = face(style);
    if (!f) return estimate()->measure(text, style, maxWidth);
    double widest = 0;
    if (f->sumOfAdvances(text, widest) && widest <= maxWidth) return widest;
    if (!hasGuiApplication()) return estimate()->measure(text, style, maxWidth);

    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    s.replace(QChar('\n'), QChar::LineSeparator);
    QTextLayout layout(s, fontOf(style));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    widest = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(maxWidth);
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return std::min(widest, maxWidth);
}

double SheetTextMeasurerQt::upperBound(std::string_view text, const SheetTextStyle& style, double maxWidth) const {
    const Face* f = face(style);
    if (!f) return estimate()->upperBound(text, style, maxWidth);
    double widest = 0;
    if (!f->sumOfAdvances(text, widest)) return maxWidth;
    return std::min(widest, maxWidth);
}

}  // namespace neska
