/*
 * Turns a text into an EAN-13 or Code 128 barcode and paints it. encode() validates the content
 * and gives the row of dark and light modules with the text to print; paint() draws them on any
 * QPainter, scaled into a target rectangle. draw() chains both onto a new image, which png() can
 * then serialise. Invalid content comes back as a failed Result before anything is painted.
 */
#include "logic/layout/barcode_picture.h"

// Has to stand before the ZXing headers, because the preprocessor evaluates it while including
// them.
#define ZX_USE_UTF8 1
#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QBuffer>
#include <QPainter>
#include <algorithm>
#include <exception>

#include "logic/invoice/pdf/styles/text_style.h"

namespace neska {

namespace {

// Quiet zones the scanners need on either side, in modules.
constexpr int kBarcodeQuietCode128 = 10;
constexpr int kBarcodeQuietEan13 = 11;

// Comparing with the characters '0' to '9' is independent of the locale and also valid for
// negative char values. An empty text is refused.
bool barcodeAllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Needs at least 12 digits. They are weighted 1, 3, 1, 3 and so on from the left: 123456789012
// gives 26 + 3 * 22 = 92, so the check digit is 8. The outer % 10 turns 10 into 0 when the sum is
// already a multiple of ten.
char barcodeEanCheckDigit(const std::string& twelve) {
    int sum = 0;
    for (size_t i = 0; i < 12; ++i) sum += (twelve[i] - '0') * (i % 2 == 0 ? 1 : 3);
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// The dark and light modules of the code, quiet zones included.
Result<std::vector<bool>> barcodeModules(BarcodeKind kind, const std::string& data) {
    try {
        ZXing::MultiFormatWriter writer(kind == BarcodeKind::ean13 ? ZXing::BarcodeFormat::EAN13
                                                                    : ZXing::BarcodeFormat::Code128);
        writer.setMargin(kind == BarcodeKind::ean13 ? kBarcodeQuietEan13 : kBarcodeQuietCode128);
        // Asking for 1 by 1 yields the smallest matrix, one column per module, and leaves the
        // scaling to paint(). Row 0 is enough because a linear code is the same in each row.
        const ZXing::BitMatrix matrix = writer.encode(data, 1, 1);
        std::vector<bool> modules(static_cast<size_t>(matrix.width()));
        for (int x = 0; x < matrix.width(); ++x) modules[static_cast<size_t>(x)] = matrix.get(x, 0);
        return modules;
    } catch (const std::exception& e) {
        return failure("The barcode '" + data + "' cannot be drawn: " + e.what());
    }
}

}  // namespace

// Twelve digits are completed and thirteen are verified: 123456789012 becomes 1234567890128, while
// 1234567890125 is refused with a message naming 8.
Result<std::string> BarcodePicture::ean13Digits(const std::string& data) {
    if (!barcodeAllDigits(data) || (data.size() != 12 && data.size() != 13))
        return failure("The barcode '" + data + "' is not an EAN-13 code: it must be 12 or 13 digits");
    if (data.size() == 12) return data + barcodeEanCheckDigit(data);
    const char expected = barcodeEanCheckDigit(data.substr(0, 12));
    if (data[12] != expected)
        return failure("The barcode '" + data + "' has a wrong EAN-13 check digit: it should end with " +
                       std::string(1, expected));
    return data;
}

Result<BarcodePicture::Bars> BarcodePicture::encode(BarcodeKind kind, const std::string& data) {
    std::string content = data;
    if (kind == BarcodeKind::ean13) {
        Result<std::string> digits = ean13Digits(data);
        if (!digits.ok()) return failure(digits.error());
        content = digits.value();
    } else if (data.empty()) {
        return failure("An empty barcode cannot be drawn");
    }
    Result<std::vector<bool>> modules = barcodeModules(kind, content);
    if (!modules.ok()) return failure(modules.error());
    // The text kept for printing is the completed content, so an EAN-13 given with 12 digits shows
    // its check digit as well.
    return Bars{std::move(modules.value()), content};
}

void BarcodePicture::paint(QPainter& painter, const Bars& bars, const QRectF& target, int width, int height,
                           int textPixels, bool opaque) {
    const int count = static_cast<int>(bars.modules.size());
    if (count == 0 || width <= 0 || height <= 0) return;
    width = std::max(width, count);  // at least one unit per module
    // Whole units per module keep every bar edge on the picture's grid.
    const int module = std::max(1, width / count);
    // The units left over by the whole-number division are split between both sides: 100 modules
    // in a width of 250 get 2 units each, fill 200 and start at 25.
    const int left = (width - module * count) / 2;
    const int gap = textPixels > 0 ? 4 : 0;
    // The gap is taken off twice, above and below the text: height 100 with 12 text pixels leaves
    // 80 for the bars, and the text box runs from 84 to 100.
    const int barsHeight = std::max(1, height - textPixels - 2 * gap);

    painter.save();
    painter.translate(target.topLeft());
    // From here on coordinates are grid units, and width by height units fill the target exactly.
    // Because the widened width is used, a code with many modules gets narrower bars instead of
    // running out of the target.
    painter.scale(target.width() / width, target.height() / height);
    painter.setPen(Qt::NoPen);
    if (opaque) painter.fillRect(QRectF(0, 0, width, height), Qt::white);
    for (int x = 0; x < count;) {
        if (!bars.modules[static_cast<size_t>(x)]) {
            ++x;
            continue;
        }
        // Neighbouring dark modules are filled as one rectangle, so scaling cannot open light
        // seams inside a bar.
        int end = x;
        while (end < count && bars.modules[static_cast<size_t>(end)]) ++end;
        painter.fillRect(QRectF(left + x * module, 0, (end - x) * module, barsHeight), Qt::black);
        x = end;
    }
    if (textPixels > 0) {
        QFont font = PdfTextStyle::font(false, 12, false);
        font.setPixelSize(textPixels);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, barsHeight + gap, width, textPixels + gap), Qt::AlignHCenter | Qt::AlignTop,
                         QString::fromStdString(bars.text));
    }
    painter.restore();
}

Result<QImage> BarcodePicture::draw(BarcodeKind kind, const std::string& data, int width, int height,
                                    int textPixels) {
    Result<Bars> bars = encode(kind, data);
    if (!bars.ok()) return failure(bars.error());
    // With the same minimum as in paint(), the grid matches the image pixel for pixel and the
    // scale is 1.
    const int pictureWidth = std::max(width, static_cast<int>(bars->modules.size()));
    QImage image(pictureWidth, height, QImage::Format_RGB32);
    QPainter painter(&image);
    // A new QImage has uninitialised pixels, so the white background must be painted here.
    paint(painter, bars.value(), QRectF(0, 0, pictureWidth, height), pictureWidth, height, textPixels, true);
    // The painter is still in scope at the return, so it has to let go of the image explicitly
    // first.
    painter.end();
    return image;
}

std::vector<uint8_t> BarcodePicture::png(const QImage& image) {
    // Declared before the buffer because the buffer writes into it and must be destroyed first.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace neska
