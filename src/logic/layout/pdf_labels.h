#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "logic/layout/barcode_picture.h"

namespace neska {

// The page and grid of a label sheet, in PDF points. The defaults give 3 x 8 labels a page.
struct PdfParameters {
    double height = 762;
    double width = 515;
    double pagePaddingVertical = 8;      // above the first label row
    double pagePaddingHorizontal = 4;    // left of the first column, and right of the last
    double labelPaddingVertical = 7;     // between label rows
    double labelPaddingHorizontal = 20;  // between label columns
    int64_t labelHeight = 85;
    int64_t columns = 3;
    int64_t barcodeHeight = 40;  // 0 means 50
    double paddingBetweenRows = 2;  // before every line of a label after its first

    // The ten keys in the order above, the reals always as JSON reals (762.0).
    nlohmann::ordered_json toJson() const;
    std::string toJsonText() const;
    // The ten keys; a missing key, a text, or a fraction where a count belongs is an error. A real
    // field also takes a whole number (762), as people write them.
    static Result<PdfParameters> fromJson(const nlohmann::ordered_json& map);
    static Result<PdfParameters> fromJsonText(const std::string& text);

    // The width of one label: the page less its side paddings and column gaps, by columns.
    double labelWidth() const;
};

// Label sheets: filled labels (see ReportLabel) read as lines of text pieces and barcodes, and
// placed in a grid on pages of the parameters' size. Needs the Qt GUI application (offscreen will
// do). Blocking: the callers run it as a background job.
class PdfLabels {
public:
    // One piece of a label line: a word, a single blank, or the data of a barcode.
    struct Text {
        std::string text;
        std::string metadata = "font12";  // "barcode_image", or "font" and a size

        bool operator==(const Text&) const = default;
        // For logs: Text("word", metadata: "font12").
        std::string toString() const;
    };

    // Draws the sheet and saves it as "labels.pdf" in the user's documents folder, replacing an
    // earlier one: its path, or the error (nothing is written then). The barcodes print in the
    // folder's barcode kind: EAN-13 when its numbering type is EAN-13, else Code 128.
    static Result<std::string> printLabel(const std::vector<std::string>& labels, const PdfParameters& parameters);

    // The PDF of the sheet. A barcode that cannot be drawn in that kind (an EAN-13 with a wrong
    // check digit) fails the whole sheet with its message.
    static Result<std::vector<uint8_t>> _generate(const PdfParameters& parameters, const std::vector<std::string>& labels,
                                                  BarcodeKind kind = BarcodeKind::code128);

    // A PNG picture, 300 x 120, of the data as a Code 128 barcode with its text under the bars.
    static Result<std::vector<uint8_t>> generateBarcodeImage(const std::string& data);
};

// The lines of a filled label, each a list of pieces: "{{value^marker}}" is one piece, words
// outside braces are pieces in size 12, a single blank is a piece, other white space is dropped.
std::vector<std::vector<PdfLabels::Text>> parseInput(const std::string& label);

}  // namespace neska
