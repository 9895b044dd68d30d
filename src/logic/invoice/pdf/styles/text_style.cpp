/*
 * Builds Qt fonts, brushes and text formats from the "textStyle" of a layout element. The getters
 * first go through textStyleObjectOf, which turns a missing style into an empty object, and then
 * decide for themselves whether a missing key is an error (size, colour) or takes a default
 * (alignment, spacing). Fonts end in PdfTextStyle::font, which takes its family names from
 * pdfFaces. The first call there registers the font files with Qt for the whole process, so the
 * GUI application has to exist by then.
 */
#include "logic/invoice/pdf/styles/text_style.h"

#include "base/services/session_service.h"

#include <nlohmann/json.hpp>

#include <QFontDatabase>
#include <QGuiApplication>

#include <cmath>
#include <filesystem>
#include <mutex>
#include <vector>

namespace neska {

using json = nlohmann::ordered_json;

namespace {

// Family names as Qt reports them, not file names. Bold has no entry, because it is a weight of
// the same family.
struct PdfFaces {
    QString sans;
    QString mono;
    // The family that draws what DejaVu has no glyph for (Chinese, Japanese); empty when the
    // font is not installed, and such characters then print as boxes.
    QString fallback;
};

// The program's own copy in assets/fonts first, then the system's.
std::filesystem::path findPdfFontFile(const char* fileName) {
    const std::vector<std::filesystem::path> dirs = {
        std::filesystem::path(Assets::assetsDir()) / "fonts",
        "/usr/share/fonts/truetype/dejavu",
        "/usr/share/fonts/truetype/droid",
        "/usr/share/fonts/dejavu",
        "/usr/share/fonts/TTF",
    };
    // With an error code, is_regular_file does not throw for a missing or unreadable folder; the
    // search moves on to the next one.
    std::error_code ec;
    for (const auto& dir : dirs) {
        auto p = dir / fileName;
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    throw PdfStyleError(std::string("The font file '") + fileName + "' is not installed");
}

QString addPdfFont(const char* fileName) {
    const std::filesystem::path path = findPdfFontFile(fileName);
    const int id = QFontDatabase::addApplicationFont(QString::fromStdString(path.string()));
    // addApplicationFont answers -1 for a file it cannot load. A file may also register several
    // families, of which the first is used.
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) throw PdfStyleError("The font file '" + path.string() + "' cannot be loaded");
    return families.front();
}

// Loaded once per process; a failed load is tried again by the next rendering.
const PdfFaces& pdfFaces() {
    static std::once_flag once;
    static PdfFaces loaded;
    // Qt's font database needs a QGuiApplication. The cast also gives null when there is no
    // application at all, so both cases end here, before call_once is entered.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw PdfStyleError("Fonts need the Qt GUI application (the offscreen platform will do)");
    std::call_once(once, [] {
        // Filled in a local first: if a required file throws halfway, loaded keeps its empty names
        // and the once flag stays unset.
        PdfFaces f;
        f.sans = addPdfFont("DejaVuSans.ttf");
        // The returned name is not needed: the bold file joins the family of the regular one, and
        // setBold in font selects it.
        addPdfFont("DejaVuSans-Bold.ttf");
        f.mono = addPdfFont("DejaVuSansMono.ttf");
        addPdfFont("DejaVuSansMono-Bold.ttf");
        try {
            f.fallback = addPdfFont(kPdfFallbackFontFile);
        } catch (const PdfStyleError&) {
            // Without it a document still prints; only the glyphs DejaVu lacks show as boxes.
        }
        loaded = f;
    });
    return loaded;
}

// The result refers into object or to the static empty object, so it must not be used after object
// is gone. A null "textStyle" counts as missing, any other non-object throws.
const json& textStyleObjectOf(const json& object) {
    static const json empty = json::object();
    if (!object.is_object()) return empty;
    auto it = object.find("textStyle");
    if (it == object.end() || it->is_null()) return empty;
    if (!it->is_object()) throw PdfStyleError("\"textStyle\" is not an object");
    return *it;
}

// A value of another type is treated like a missing one: "textAlign": 5 ends up left-aligned.
std::string styleTextOf(const json& style, const char* key) {
    auto it = style.find(key);
    return it != style.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

QString PdfTextStyle::sansFamily() { return pdfFaces().sans; }
QString PdfTextStyle::monoFamily() { return pdfFaces().mono; }
QString PdfTextStyle::fallbackFamily() { return pdfFaces().fallback; }

QFont PdfTextStyle::font(bool mono, double size, bool bold) {
    // The finite test is needed on its own, because NaN <= 0 is false and would pass the second
    // one.
    if (!std::isfinite(size) || size <= 0) throw PdfStyleError("The text size must be above 0");
    const PdfFaces& f = pdfFaces();
    QFont font(mono ? f.mono : f.sans);
    // The order matters: Qt takes a glyph from the first family that has it, so the fallback
    // serves only what the main face lacks.
    if (!f.fallback.isEmpty()) font.setFamilies({mono ? f.mono : f.sans, f.fallback});
    font.setStyleHint(mono ? QFont::Monospace : QFont::SansSerif);
    font.setPointSizeF(size);
    font.setBold(bold);
    return font;
}

QFont PdfTextStyle::getFont(const json& object, std::optional<double> measureSize) {
    const json& style = textStyleObjectOf(object);
    double size = 0;
    // The style's own size wins over measureSize. Either one still has to pass the check in font.
    if (style.contains("size")) size = GenericStyle::numberOf(style, "size");
    else if (measureSize) size = *measureSize;
    else throw PdfStyleError("The text style has no \"size\"");
    const bool mono = styleTextOf(style, "font") == "courier";
    auto bold = style.find("bold");
    return font(mono, size, bold != style.end() && bold->is_boolean() && bold->get<bool>());
}

QBrush PdfTextStyle::getTextColor(const json& object) {
    const json& style = textStyleObjectOf(object);
    auto it = style.find("color");
    // There is no default colour. A "color" of null counts as present and fails the next check
    // instead.
    if (it == style.end()) throw PdfStyleError("The text style has no \"color\"");
    if (!it->is_string()) throw PdfStyleError("\"color\" is not a text");
    return GenericStyle::getBrushFromHex(it->get_ref<const std::string&>());
}

PdfTextFormat PdfTextStyle::format(const json& object) {
    const json& style = textStyleObjectOf(object);
    const std::string h = styleTextOf(style, "textAlign");
    const std::string v = styleTextOf(style, "verticalAlign");
    PdfTextFormat f;
    // Unknown words fall to the same defaults as missing ones: {"textAlign": "right"} alone gives
    // right and vertically centred.
    Qt::Alignment horizontal = h == "center" ? Qt::AlignHCenter : h == "right" ? Qt::AlignRight : Qt::AlignLeft;
    Qt::Alignment vertical = v == "top" ? Qt::AlignTop : v == "bottom" ? Qt::AlignBottom : Qt::AlignVCenter;
    f.alignment = horizontal | vertical;
    f.lineSpacing = style.contains("lineSpacing") ? GenericStyle::numberOf(style, "lineSpacing") : 0;
    return f;
}

}  // namespace neska
