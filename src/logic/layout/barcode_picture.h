#pragma once

#include <QImage>
#include <QRectF>
#include <cstdint>
#include <string>
#include <vector>

#include "base/tools/result.h"

class QPainter;

namespace neska {

enum class BarcodeKind { code128, ean13 };

// Barcode pictures for printing: black bars on white, drawn without loss (a PNG picture, or
// vector bars straight into a PDF).
class BarcodePicture {
public:
    // The 13 digits of an EAN-13 code: 12 digits get their check digit, 13 digits must carry the
    // right one. Anything else is refused with the message to show.
    static Result<std::string> ean13Digits(const std::string& data);

    // A barcode ready to paint: its dark and light modules, quiet zones included, and its text.
    struct Bars {
        std::vector<bool> modules;
        std::string text;
    };
    // Fails with the message on data the kind cannot hold.
    static Result<Bars> encode(BarcodeKind kind, const std::string& data);

    // Paints the picture of width x height units (wider for a code of more modules) scaled into
    // target: the bars in whole units per module, centred, the text under them in a font of
    // textPixels (no text for 0). Opaque fills the picture white first.
    static void paint(QPainter& painter, const Bars& bars, const QRectF& target, int width, int height,
                      int textPixels, bool opaque);

    // The data as a picture of width x height pixels, as paint draws it (a code longer than the
    // width widens the picture).
    static Result<QImage> draw(BarcodeKind kind, const std::string& data, int width, int height, int textPixels);

    // The picture as PNG bytes.
    static std::vector<uint8_t> png(const QImage& image);
};

}  // namespace neska
