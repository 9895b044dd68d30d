#pragma once

#include "logic/invoice/pdf/styles/generic_style.h"

#include <QBrush>
#include <QFont>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace neska {

// Fonts, text colours and text formats from an element's "textStyle". Two faces are used,
// each in regular and bold, loaded once per process from the DejaVu font files so that every
// PDF embeds them: DejaVu Sans Mono for "font": "courier" exactly, DejaVu Sans for anything else.
// Characters DejaVu has no glyph for (Chinese, Japanese) come from the fallback font, when installed.
inline constexpr const char* kPdfFallbackFontFile = "DroidSansFallbackFull.ttf";

class PdfTextStyle {
public:
    // Size from "size" (required unless measureSize is given, which stands in for a missing
    // one); bold only for "bold": true.
    static QFont getFont(const nlohmann::ordered_json& object, std::optional<double> measureSize = std::nullopt);
    // The solid brush of "textStyle" "color" (required).
    static QBrush getTextColor(const nlohmann::ordered_json& object);
    // Alignments and line spacing of "textStyle"; its defaults without one.
    static PdfTextFormat format(const nlohmann::ordered_json& object);

    // One of the two faces at a size in points. Needs the Qt GUI application (the offscreen
    // platform will do); throws PdfStyleError without it or without the font files.
    static QFont font(bool mono, double size, bool bold);
    // The family names the faces are registered under.
    static QString sansFamily();
    static QString monoFamily();
    // The fallback family, "" when its file is not installed.
    static QString fallbackFamily();
};

}  // namespace neska
