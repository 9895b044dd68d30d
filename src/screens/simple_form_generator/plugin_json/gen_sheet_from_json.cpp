#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/gen_control_sheet_cell.h"
#include "screens/simple_form_generator/plugin_json/gen_control_from_json.h"
#include "screens/simple_form_generator/plugin_json/plugin_json_read.h"

namespace neska::pj {
namespace {

SheetColumnType parseTypeString(const PluginJson& j) {
    return sheetColumnTypeFromName(anyText(j)).value_or(SheetColumnType::String);
}

// The whole text as an integer (an optional sign and digits).
std::optional<std::int64_t> spellsInt(const std::string& s) {
    std::int64_t v = 0;
    const char* b = s.data();
    const char* e = b + s.size();
    if (b != e && *b == '+') ++b;
    auto [end, ec] = std::from_chars(b, e, v);
    if (ec != std::errc() || end != e || b == e) return std::nullopt;
    return v;
}

std::optional<double> spellsDouble(const std::string& s) {
    double v = 0;
    const char* b = s.data();
    const char* e = b + s.size();
    if (b != e && *b == '+') ++b;
    // Independent of the user's decimal mark: always ".".
    auto [end, ec] = std::from_chars(b, e, v);
    if (ec != std::errc() || end != e || b == e) return std::nullopt;
    return v;
}

SheetCell asIs(const PluginJson& v) {
    switch (v.type()) {
        case PluginJson::value_t::null: return {};
        case PluginJson::value_t::boolean: return v.get<bool>();
        case PluginJson::value_t::number_integer: return v.get<std::int64_t>();
        case PluginJson::value_t::number_unsigned: return static_cast<double>(v.get<std::uint64_t>());
        case PluginJson::value_t::number_float: return v.get<double>();
        case PluginJson::value_t::string: return v.get<std::string>();
        // A cell keeps no map or list: its JSON text.
        default: return v.dump();
    }
}

SheetCell convert(const PluginJson& v, SheetColumnType type) {
    switch (type) {
        case SheetColumnType::String: return anyText(v);
        case SheetColumnType::Int:
            if (v.is_number_integer()) return v.get<std::int64_t>();
            if (v.is_number_float()) {
                double d = v.get<double>();
                if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) throw ReadError("not a finite number");
                return static_cast<std::int64_t>(std::trunc(d));
            }
            if (v.is_string()) return spellsInt(v.get<std::string>()).value_or(0);
            return std::int64_t{0};
        case SheetColumnType::Double:
            if (v.is_number()) return v.get<double>();
            if (v.is_string()) return spellsDouble(v.get<std::string>()).value_or(0.0);
            return 0.0;
        case SheetColumnType::Bool:
            if (v.is_boolean()) return v.get<bool>();
            if (v.is_string()) {
                std::string s = v.get<std::string>();
                for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                return s == "true";
            }
            if (v.is_number_integer()) return v.get<std::int64_t>() != 0;
            return false;
        case SheetColumnType::DateTime:
            if (v.is_string()) {
                if (auto d = DateTime::parseIso8601(v.get<std::string>())) return *d;
            }
            return {};
        case SheetColumnType::Control:
            if (v.is_object()) return sheetCellOf(readControl(v));
            return asIs(v);
    }
    return asIs(v);
}

SheetCell parseValueByType(const PluginJson& v, SheetColumnType type) {
    if (v.is_null()) return {};
    try {
        return convert(v, type);
    } catch (const std::exception& e) {
        warn("Warning: Failed to parse value " + anyText(v) + " to type " + sheetColumnTypeName(type) + ": " +
             e.what());
        return asIs(v);
    }
}

HeaderColumn readHeaderCell(const PluginJson& o) {
    HeaderColumn c;
    c.fontSize = integer32(o, "fontSize", 12);
    if (field(o, "width")) c.width = real(o, "width", 0);
    c.fontStyle = text(o, "fontStyle", "normal");
    c.fontColor = text(o, "fontColor", "#000000");
    c.backgroundColor = text(o, "backgroundColor", "#ffffff");
    const PluginJson* p = field(o, "padding");
    if (p && p->is_object()) {
        c.padding = {real(*p, "top", 5), real(*p, "right", 10), real(*p, "bottom", 5), real(*p, "left", 10)};
    } else {
        double v = real(o, "paddingVertical", 5);
        double h = real(o, "paddingHorizontal", 10);
        c.padding = {v, h, v, h};
    }
    c.verticalAlignment = text(o, "verticalAlignment", "top");
    c.textAlign = text(o, "textAlign", "left");
    c.data = text(o, "data", "");
    return c;
}

std::optional<HeaderColumn> headerCellOrNone(const PluginJson& o) {
    if (o.is_null() || (o.is_object() && o.empty())) return std::nullopt;
    if (!o.is_object()) typeError("header cell", "an object");
    return readHeaderCell(o);
}

}  // namespace

std::optional<HeaderLayout> readHeaderLayout(const PluginJson& o) {
    if (o.is_null() || (o.is_object() && o.empty())) return std::nullopt;
    if (!o.is_object()) typeError("headerLayout", "an object");
    HeaderLayout layout;
    if (const PluginJson* items = field(o, "items")) {
        if (!items->is_array()) typeError("items", "a list");
        for (const auto& item : *items) {
            if (!item.is_object()) typeError("items", "a list of objects");
            std::string type = field(item, "type") ? anyText(item.at("type")) : "";
            if (type == "column") {
                const PluginJson* data = field(item, "data");
                if (auto cell = data ? headerCellOrNone(*data) : std::nullopt) layout.items.emplace_back(*cell);
            } else if (type == "row") {
                HeaderRow row;
                if (const PluginJson* cols = field(item, "columns")) {
                    if (!cols->is_array()) typeError("columns", "a list");
                    for (const auto& c : *cols)
                        if (auto cell = headerCellOrNone(c)) row.columns.push_back(*cell);
                }
                if (field(item, "height")) row.height = real(item, "height", 0);
                row.autoHeight = boolean(item, "autoHeight", true);
                layout.items.emplace_back(std::move(row));
            }
        }
    }
    if (field(o, "height")) layout.height = real(o, "height", 0);
    layout.autoHeight = boolean(o, "autoHeight", true);
    return layout;
}

std::shared_ptr<NeskaSheet> readSheet(const PluginJson& o) {
    if (o.is_null() || (o.is_object() && o.empty())) return nullptr;
    if (!o.is_object()) typeError("neskaSheet", "an object");
    NeskaSheetArgs args;
    // The types first: the rows are read by them.
    if (const PluginJson* types = field(o, "types")) {
        if (!types->is_array()) typeError("types", "a list");
        for (const auto& t : *types) args.types.push_back(parseTypeString(t));
    }
    if (const PluginJson* data = field(o, "data")) {
        if (!data->is_array()) typeError("data", "a list of rows");
        args.data.reserve(data->size());
        for (const auto& row : *data) {
            if (!row.is_array()) typeError("data", "a list of rows");
            SheetRow cells;
            cells.reserve(row.size());
            for (size_t i = 0; i < row.size(); ++i)
                cells.push_back(parseValueByType(row[i], i < args.types.size() ? args.types[i] : SheetColumnType::String));
            args.data.push_back(std::move(cells));
        }
    }
    auto texts = [&](const char* key) {
        std::vector<std::string> out;
        if (const PluginJson* list = field(o, key)) {
            if (!list->is_array()) typeError(key, "a list");
            for (const auto& e : *list) out.push_back(anyText(e));
        }
        return out;
    };
    args.formats = texts("formats");
    args.titles = texts("titles");
    args.isHeaderVisible = boolean(o, "isHeaderVisible", true);
    args.isHoverEnabled = boolean(o, "isHoverEnabled", true);
    args.horizontalPadding = real(o, "horizontalPadding", 12);
    args.rowHeight = real(o, "rowHeight", 30);
    args.titleHeight = real(o, "titleHeight", 40);
    args.keyColumnCount = integer32(o, "keyColumnCount", 0);
    if (o.contains("titleTextStyle")) {
        auto style = textStyleFromJson(o.at("titleTextStyle"));
        if (!style.ok()) throw ReadError(style.error());
        args.titleTextStyle.fontSize = style->fontSize.value_or(16);
        args.titleTextStyle.bold = style->fontWeight.value_or(400) >= 600;
        args.titleTextStyle.italic = style->italic;
        args.titleTextStyle.fontFamily = style->fontFamily.value_or("");
    }
    if (const PluginJson* header = field(o, "headerLayout")) args.headerLayout = readHeaderLayout(*header);
    args.uniqueId = text(o, "uniqueId", "");
    auto sheet = NeskaSheet::create(std::move(args));
    if (!sheet.ok()) throw ReadError(sheet.error());
    auto out = std::make_shared<NeskaSheet>(std::move(sheet).value());
    out->computeColumnsPixelWidths();
    return out;
}

}  // namespace neska::pj
