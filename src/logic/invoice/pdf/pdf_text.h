#pragma once

#include <QBrush>
#include <QFont>
#include <QRectF>
#include <memory>
#include <string>

#include "logic/invoice/pdf/styles/generic_style.h"

class QPainter;
class QPaintDevice;
class QTextLayout;

namespace neska {

// Texts of the PDF output, wrapped at word boundaries and laid out with QTextLayout: one layout
// per text, with the fonts' metrics at 72 dots per inch, so that a unit is a point and what is
// measured is what is drawn. A line feed in a text breaks the line.
// While one lives on this thread, PdfText lays each text out once for each font, horizontal
// alignment, line spacing and width, and reuses the layout: a cell measured for its row's height
// is drawn from the layout it was measured with, and a text that many rows print (a quantity, a
// price) is shaped once. For one rendering: the layouts go with it. One opened inside another
// keeps the outer one's layouts.
class PdfTextLayouts {
public:
    PdfTextLayouts();
    ~PdfTextLayouts();
    PdfTextLayouts(const PdfTextLayouts&) = delete;
    PdfTextLayouts& operator=(const PdfTextLayouts&) = delete;

    struct Impl;
    // The outermost one of this thread, or null.
    static Impl* current();

private:
    std::unique_ptr<Impl> impl_;
    bool outermost_ = false;
};

class PdfText {
public:
    // The line breaking of every printed and designed text: lines at most width wide, broken at
    // word boundaries, and a word wider than the width broken where it must, so that nothing
    // runs out of its box; a line feed breaks the line. The lines go into layout, placed one
    // under the other with lineSpacing between them and aligned by the horizontal alignment;
    // answers the height they take. The font measures as it is given (bound to its device).
    static double layOutLines(QTextLayout& layout, const std::string& text, const QFont& font,
                              Qt::Alignment horizontal, double lineSpacing, double width);
    // The device every measure uses (72 dpi); the PDF writer is set to the same resolution.
    static QPaintDevice* measureDevice();
    // The height of the text wrapped at width: its lines plus the format's line spacing between
    // them; 0 for an empty text.
    static double height(const std::string& text, const QFont& font, const PdfTextFormat& format, double width);
    // Draws the text inside rect: wrapped at its width, placed by the format's horizontal and
    // vertical alignment. The box never grows: a text taller than the box shows the lines that
    // fit (at least its first one) and is cut after them.
    static void draw(QPainter& painter, const QRectF& rect, const std::string& text, const QFont& font,
                     const QBrush& color, const PdfTextFormat& format);
};

}  // namespace neska
