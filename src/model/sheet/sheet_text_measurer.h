#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace neska {

// The look a sheet measures its texts in (its titles' look).
struct SheetTextStyle {
    double fontSize = 16;
    bool bold = true;
    bool italic = false;
    // "" is the program's font (DejaVu Sans).
    std::string fontFamily;

    bool operator==(const SheetTextStyle&) const = default;
};

// Measures texts for the sheet's pixel widths. The sheet stays free of any window toolkit: the
// screens install the real one at start-up (SheetTextMeasurerQt), and a caller may pass its own.
// Implementations must be usable from any thread.
class SheetTextMeasurer {
public:
    virtual ~SheetTextMeasurer() = default;

    // Width in logical pixels of the text's longest line ("\n" separates lines) laid out in that
    // style, longer lines wrapping at maxWidth: never above maxWidth.
    virtual double measure(std::string_view text, const SheetTextStyle& style, double maxWidth) const = 0;

    // A width that measure() never exceeds for that text, cheaper to have than the measure; the
    // sheet skips the texts whose bound cannot widen their column. maxWidth when it cannot tell.
    virtual double upperBound(std::string_view text, const SheetTextStyle& style, double maxWidth) const;

    // The measurer installed at start-up; when none is, estimate().
    static std::shared_ptr<const SheetTextMeasurer> installed();
    // Installed once at start-up, before any worker starts (null puts estimate() back).
    static void install(std::shared_ptr<const SheetTextMeasurer> measurer);
    // Without a font: 0.6 of the font size a character (0.65 in bold), lines cut at maxWidth.
    static std::shared_ptr<const SheetTextMeasurer> estimate();
};

}  // namespace neska
