/*
 * Reads filled label texts into lines of pieces and draws them as a grid of labels on PDF pages
 * held in memory. The page settings come from JSON with a check of their types only; their ranges
 * are checked when a sheet is drawn. Drawing runs in two passes: the first parses the labels and
 * encodes their barcodes into a per-sheet cache, the second places the pieces and takes fonts and
 * bars from that cache. Printing adds the choice of barcode kind before this and the saving of the
 * finished bytes after it.
 */
#include "logic/layout/pdf_labels.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <charconv>
#include <cmath>
#include <exception>
#include <map>
#include <nlohmann/json.hpp>
#include <utility>

#include "base/services/file_tools.h"
#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/tools/json_depth.h"
#include "logic/invoice/pdf/pdf_text.h"
#include "logic/invoice/pdf/styles/text_style.h"

namespace neska {

namespace {

using LabelJson = nlohmann::ordered_json;

// Compared as a whole: a marker that differs by even one blank makes the piece plain text in the
// default size.
constexpr const char* kLabelBarcodeMarker = "barcode_image";
constexpr double kLabelDefaultFontSize = 12;
// The barcode picture: 300 x 120 pixels, its text 24 pixels high.
constexpr int kLabelPictureWidth = 300;
constexpr int kLabelPictureHeight = 120;
constexpr int kLabelPictureTextPixels = 24;
// The folder's barcode numbering type that makes EAN-13 codes.
constexpr int64_t kLabelEan13Type = 2;

// Read by index in step with the pointer array in fromJson, so both must keep the same order.
// Swapping two keys here would load one measure into another's field without any error.
const char* const kLabelRealKeys[] = {"height",        "width",
                                      "pagePaddingVertical", "pagePaddingHorizontal",
                                      "labelPaddingVertical", "labelPaddingHorizontal"};

Result<double> labelReal(const LabelJson& map, const char* key) {
    auto it = map.find(key);
    if (it == map.end()) return failure(std::string("The page settings have no \"") + key + "\"");
    if (!it->is_number()) return failure(std::string("The page setting \"") + key + "\" is not a number");
    return it->get<double>();
}

Result<int64_t> labelInteger(const LabelJson& map, const char* key) {
    auto it = map.find(key);
    if (it == map.end()) return failure(std::string("The page settings have no \"") + key + "\"");
    // A JSON real is refused even without a fraction: "columns": 3 passes, "columns": 3.0 does
    // not.
    if (!it->is_number_integer()) return failure(std::string("The page setting \"") + key + "\" is not a whole number");
    return it->get<int64_t>();
}

// The size of a "font12" marker; 12 for any other marker.
double labelFontSize(const std::string& metadata) {
    if (metadata.rfind("font", 0) != 0) return kLabelDefaultFontSize;
    const char* first = metadata.data() + 4;
    const char* last = metadata.data() + metadata.size();
    double size = 0;
    auto [end, ec] = std::from_chars(first, last, size);
    // The rest of the marker must be one finite number above 0: "font9.5" gives 9.5, while "font",
    // "font12pt" and "font-3" fall back to 12.
    if (ec != std::errc() || end != last || !(size > 0) || !std::isfinite(size)) return kLabelDefaultFontSize;
    return size;
}

// The setting may come as a whole number, a real or a text, so 2, 2.0 and "2" all choose EAN-13.
// Any other kind of value leaves the type at 0 and so gives Code 128, as does a folder that is not
// open.
BarcodeKind labelFolderBarcodeKind() {
    if (!FolderHooks::installed() || !FolderHooks::isOpen()) return BarcodeKind::code128;
    const DynValue v = FolderHooks::setting("BARCODE_TYPE");
    int64_t type = 0;
    if (v.isInt()) type = v.asInt();
    else if (v.isDouble()) type = static_cast<int64_t>(v.asDouble());
    else if (v.isString()) type = std::atoll(v.asString().c_str());
    return type == kLabelEan13Type ? BarcodeKind::ean13 : BarcodeKind::code128;
}

std::string labelCheckParameters(const PdfParameters& p) {
    // Written as !(x > 0) rather than x <= 0 so that NaN, for which both comparisons are false, is
    // refused too.
    if (!(p.width > 0) || !(p.height > 0) || !std::isfinite(p.width) || !std::isfinite(p.height))
        return "The label page must have a width and a height above 0";
    if (p.columns < 1) return "The label page must have at least one column";
    if (p.labelHeight < 1) return "The labels must have a height above 0";
    // A barcode is drawn 4 points narrower than its label, so a width of 4 or less leaves no room
    // for it. The column check has to come first: labelWidth divides by the columns, and 0 of them
    // could give an infinite width that passes here.
    if (!(p.labelWidth() > 4)) return "The labels are too narrow for the page width, paddings and columns";
    return "";
}

// What one sheet reuses: a font per size, a picture per barcode.
struct LabelSheetCache {
    std::map<double, QFont> fonts;
    // Keyed by the barcode's text alone, which is enough because one sheet encodes all its
    // barcodes in a single kind.
    std::map<std::string, BarcodePicture::Bars> barcodes;

    // The returned reference stays good while further sizes are added, since a std::map does not
    // move its entries.
    const QFont& font(double size) {
        auto it = fonts.find(size);
        if (it == fonts.end()) it = fonts.emplace(size, PdfTextStyle::font(false, size, false)).first;
        return it->second;
    }
};

}  // namespace

// --- PdfParameters ---

LabelJson PdfParameters::toJson() const {
    // An ordered_json keeps the order of insertion, so the order of these assignments is the order
    // of the keys in the text.
    LabelJson j = LabelJson::object();
    j["height"] = height;
    j["width"] = width;
    j["pagePaddingVertical"] = pagePaddingVertical;
    j["pagePaddingHorizontal"] = pagePaddingHorizontal;
    j["labelPaddingVertical"] = labelPaddingVertical;
    j["labelPaddingHorizontal"] = labelPaddingHorizontal;
    j["labelHeight"] = labelHeight;
    j["columns"] = columns;
    j["barcodeHeight"] = barcodeHeight;
    j["paddingBetweenRows"] = paddingBetweenRows;
    return j;
}

std::string PdfParameters::toJsonText() const { return toJson().dump(); }

// The first key that is missing or of the wrong type ends the reading with a message that names
// it, and the half-filled settings are dropped. Keys not asked for are ignored. Ranges are not
// looked at: 0 columns load here and are refused by labelCheckParameters.
Result<PdfParameters> PdfParameters::fromJson(const LabelJson& map) {
    if (!map.is_object()) return failure("The page settings are not a JSON object");
    PdfParameters p;
    double* reals[] = {&p.height, &p.width, &p.pagePaddingVertical, &p.pagePaddingHorizontal,
                       &p.labelPaddingVertical, &p.labelPaddingHorizontal};
    for (size_t i = 0; i < std::size(kLabelRealKeys); ++i) {
        Result<double> v = labelReal(map, kLabelRealKeys[i]);
        if (!v.ok()) return failure(v.error());
        *reals[i] = v.value();
    }
    const std::pair<const char*, int64_t*> integers[] = {
        {"labelHeight", &p.labelHeight}, {"columns", &p.columns}, {"barcodeHeight", &p.barcodeHeight}};
    for (const auto& [key, field] : integers) {
        Result<int64_t> v = labelInteger(map, key);
        if (!v.ok()) return failure(v.error());
        *field = v.value();
    }
    Result<double> between = labelReal(map, "paddingBetweenRows");
    if (!between.ok()) return failure(between.error());
    p.paddingBetweenRows = between.value();
    return p;
}

Result<PdfParameters> PdfParameters::fromJsonText(const std::string& text) {
    std::string refused;
    LabelJson j = parseJson<LabelJson>(text, "The page settings", refused);
    // A reason given by parseJson is passed on as it stands; a discarded value is how the JSON
    // library marks text that did not parse.
    if (!refused.empty()) return failure(refused);
    if (j.is_discarded()) return failure("The page settings are not JSON");
    return fromJson(j);
}

// There is one gap fewer than there are columns. With the default settings this is (515 - 2 * 4 -
// 2 * 20) / 3 = 467 / 3, about 155.67 points.
double PdfParameters::labelWidth() const {
    return (width - 2 * pagePaddingHorizontal - static_cast<double>(columns - 1) * labelPaddingHorizontal) /
           static_cast<double>(columns);
}

// --- Reading a filled label ---

std::string PdfLabels::Text::toString() const { return "Text(\"" + text + "\", metadata: \"" + metadata + "\")"; }

// Scans each line once from left to right; "Qty {{5^font9}}" gives "Qty" and " " in font12 and "5"
// in font9. Every line gives an entry, even one without pieces: an empty label is one empty line,
// and a line break at the end adds another.
std::vector<std::vector<PdfLabels::Text>> parseInput(const std::string& label) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; };
    std::vector<std::vector<PdfLabels::Text>> lines;
    size_t lineStart = 0;
    while (true) {
        const size_t lineEnd = std::min(label.find('\n', lineStart), label.size());
        std::vector<PdfLabels::Text> pieces;
        size_t at = lineStart;
        while (at < lineEnd) {
            const char c = label[at];
            if (c == '{' && at + 1 < lineEnd && label[at + 1] == '{') {
                // "{{" with at least one character before the first "}}" that follows it.
                const size_t close = label.find("}}", at + 3);
                // The closing braces must stand on the same line. Without them the opening braces
                // are skipped one at a time and the words after them still print: "{{abc" gives
                // the piece "abc".
                if (close != std::string::npos && close + 2 <= lineEnd) {
                    const std::string inside = label.substr(at + 2, close - at - 2);
                    const size_t caret = inside.find('^');
                    if (caret == std::string::npos) {
                        pieces.push_back({inside, "font12"});
                    } else {
                        // The marker ends at a second '^', and what follows that is dropped:
                        // "4006^barcode_image^x" gives the text "4006" with the marker
                        // "barcode_image".
                        const size_t next = inside.find('^', caret + 1);
                        pieces.push_back({inside.substr(0, caret),
                                          inside.substr(caret + 1, next == std::string::npos ? std::string::npos
                                                                                              : next - caret - 1)});
                    }
                    at = close + 2;
                    continue;
                }
            }
            if (c == '{' || c == '}') {
                ++at;  // a brace outside an expression never prints
            } else if (isSpace(c)) {
                // Each blank is a piece of its own, so two blanks move the next word twice as far.
                // A tab ends a word but leaves no gap: "A\tB" gives "A" and "B" side by side.
                if (c == ' ') pieces.push_back({" ", "font12"});
                ++at;
            } else {
                const size_t start = at;
                while (at < lineEnd && label[at] != '{' && label[at] != '}' && !isSpace(label[at])) ++at;
                pieces.push_back({label.substr(start, at - start), "font12"});
            }
        }
        lines.push_back(std::move(pieces));
        if (lineEnd >= label.size()) break;
        lineStart = lineEnd + 1;
    }
    return lines;
}

// --- The sheet ---

Result<std::vector<uint8_t>> PdfLabels::generateBarcodeImage(const std::string& data) {
    // A thrown exception becomes a failed Result, so that callers have one way to learn of an
    // error.
    try {
        Result<QImage> image = BarcodePicture::draw(BarcodeKind::code128, data, kLabelPictureWidth,
                                                    kLabelPictureHeight, kLabelPictureTextPixels);
        if (!image.ok()) return failure(image.error());
        return BarcodePicture::png(image.value());
    } catch (const std::exception& e) {
        return failure(e.what());
    }
}

Result<std::vector<uint8_t>> PdfLabels::_generate(const PdfParameters& parameters,
                                                  const std::vector<std::string>& labels, BarcodeKind kind) {
    // Fonts and text layout in Qt need a QGuiApplication. The cast gives null both for a plain
    // core application and when there is no application at all.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return failure("The label sheet needs the GUI application (the offscreen platform will do)");
    if (std::string e = labelCheckParameters(parameters); !e.empty()) return failure(e);
    try {
        LabelSheetCache cache;
        const double w = parameters.labelWidth();
        const double barcodeHeight = parameters.barcodeHeight == 0 ? 50.0 : static_cast<double>(parameters.barcodeHeight);
        const double labelHeight = static_cast<double>(parameters.labelHeight);
        PdfTextFormat format;
        format.alignment = Qt::AlignLeft | Qt::AlignTop;

        // Every label read and every barcode drawn first: a barcode refused leaves no sheet.
        std::vector<std::vector<std::vector<Text>>> parsed;
        parsed.reserve(labels.size());
        for (const std::string& label : labels) {
            parsed.push_back(parseInput(label));
            for (const auto& line : parsed.back())
                for (const Text& piece : line) {
                    // A barcode repeated on many labels is encoded once. The drawing pass fetches
                    // the bars with at(), which counts on this loop having seen every barcode
                    // piece.
                    if (piece.metadata != kLabelBarcodeMarker || cache.barcodes.count(piece.text)) continue;
                    Result<BarcodePicture::Bars> bars = BarcodePicture::encode(kind, piece.text);
                    if (!bars.ok()) return failure(bars.error());
                    cache.barcodes.emplace(piece.text, std::move(bars.value()));
                }
        }

        QByteArray bytes;
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::WriteOnly)) return failure("The PDF buffer cannot be opened");
        {
            // The writer is declared before the painter, so on an early return the painter goes
            // first, while its device still exists. The block ends both before the buffer is
            // closed and its bytes are read.
            QPdfWriter writer(&buffer);
            writer.setResolution(72);  // a unit is a point, as PdfText measures
            // ExactMatch keeps Qt from replacing the size by a standard page of nearly the same
            // measures. The zero margins put the origin at the corner of the page, so the paddings
            // of the parameters are the only ones.
            writer.setPageLayout(QPageLayout(
                QPageSize(QSizeF(parameters.width, parameters.height), QPageSize::Point, QString(),
                          QPageSize::ExactMatch),
                QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
            writer.setCreator(QStringLiteral("Neska"));
            QPainter painter;
            if (!painter.begin(&writer)) return failure("The PDF writer cannot start");
            QPaintDevice* measure = PdfText::measureDevice();

            // The column and row of the next label; labels fill a row from left to right before
            // the next row starts.
            int64_t c = 0;
            int64_t r = 0;
            bool pageFull = false;
            for (const auto& lines : parsed) {
                // A new page only for a label that needs one: a full last page is followed by none.
                if (pageFull && !writer.newPage()) {
                    painter.end();
                    return failure("The PDF writer cannot add a page");
                }
                pageFull = false;
                // With the default settings column 1 starts at 155.67 + 4 + 20 = 179.67, and row 1
                // at 85 + 8 + 7 = 100.
                const double x0 = static_cast<double>(c) * w + parameters.pagePaddingHorizontal +
                                  static_cast<double>(c) * parameters.labelPaddingHorizontal;
                double y = static_cast<double>(r) * labelHeight + parameters.pagePaddingVertical +
                           static_cast<double>(r) * parameters.labelPaddingVertical;
                for (size_t j = 0; j < lines.size(); ++j) {
                    // Added for an empty line as well, whose own height is 0, so blank lines in a
                    // label move the text below them by this padding alone.
                    if (j > 0) y += parameters.paddingBetweenRows;
                    double h = 0;
                    double x = x0;
                    for (const Text& piece : lines[j]) {
                        if (piece.metadata == kLabelBarcodeMarker) {
                            // The picture drawn as vector bars: as sharp as the page, and small.
                            BarcodePicture::paint(painter, cache.barcodes.at(piece.text),
                                                  QRectF(x + 2, y, w - 4, barcodeHeight), kLabelPictureWidth,
                                                  kLabelPictureHeight, kLabelPictureTextPixels, false);
                            x += w - 4;
                            h = std::max(h, barcodeHeight);
                            continue;
                        }
                        const QFont& font = cache.font(labelFontSize(piece.metadata));
                        // Measured and drawn over the width of the page, so a label's right edge
                        // does not bound its text. A piece skipped below moves neither x nor the
                        // height of its line.
                        const double height = PdfText::height(piece.text, font, format, parameters.width);
                        // The text box is one label high: a text that does not fit in it is not laid out.
                        if (piece.text.empty() || height > labelHeight) continue;
                        PdfText::draw(painter, QRectF(x, y, parameters.width, labelHeight), piece.text, font,
                                      QBrush(Qt::black), format);
                        const QFontMetricsF metrics(font, measure);
                        // A lone blank advances by the width of an "A" instead of the font's own
                        // space.
                        x += metrics.horizontalAdvance(piece.text == " " ? QStringLiteral("A")
                                                                         : QString::fromStdString(piece.text));
                        // The line becomes as high as its tallest piece, so the next line starts
                        // below a barcode even when words stand beside it.
                        h = std::max(h, height);
                    }
                    y += h;
                }
                if (c + 1 < parameters.columns) {
                    ++c;
                } else {
                    c = 0;
                    ++r;
                }
                // Asks whether the row of the next label still ends on the page. With the default
                // settings row 7 ends at 595 + 8 + 49 + 85 = 737 and fits into 762, while row 8
                // would end at 829, so a page holds rows 0 to 7. The test runs after every label,
                // not just at the end of a row: when even row 0 is too high, each label gets a
                // page of its own.
                if (static_cast<double>(r) * labelHeight + parameters.pagePaddingVertical +
                        static_cast<double>(r) * parameters.labelPaddingVertical + labelHeight >
                    parameters.height) {
                    r = 0;
                    c = 0;
                    pageFull = true;
                }
            }
            // Ended by hand because the painter's destructor could not report a failure.
            if (!painter.end()) return failure("The PDF writer cannot finish the sheet");
        }
        buffer.close();
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    } catch (const std::exception& e) {
        return failure(e.what());
    }
}

Result<std::string> PdfLabels::printLabel(const std::vector<std::string>& labels, const PdfParameters& parameters) {
    Result<std::vector<uint8_t>> bytes = _generate(parameters, labels, labelFolderBarcodeKind());
    if (!bytes.ok()) return failure(bytes.error());
    // An empty path is the sign that saving failed; the sheet is complete in memory before this
    // call.
    const std::string path = FileTools::saveToFileNoPrompt(bytes.value());
    if (path.empty()) return failure("The label sheet could not be saved as labels.pdf in the documents folder");
    LogService::info("PdfLabels.printLabel: " + std::to_string(labels.size()) + " labels");
    return path;
}

}  // namespace neska
