#include "screens/simple_form_generator/plugin_json/gen_control_to_json.h"

#include <algorithm>
#include <cstdint>
#include <variant>

#include <nlohmann/json.hpp>

#include "screens/simple_form_generator/plugin_json/plugin_json_write.h"

#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/chart_map.h"
#include "screens/simple_form_generator/gen_control_sheet_cell.h"
#include "screens/simple_form_generator/plugin_json/icon_codepoints.h"

namespace neska {
namespace {

const char* const kTextAlignNames[] = {"left", "right", "center", "justify", "start", "end"};

PluginJson colorOrNull(const std::optional<ArgbColor>& c) { return c ? PluginJson(colorToHex(*c)) : PluginJson(); }

PluginJson colorList(const std::vector<ArgbColor>& colors) {
    PluginJson out = PluginJson::array();
    for (ArgbColor c : colors) out.push_back(colorToHex(c));
    return out;
}

PluginJson fontWeightToJson(const std::optional<int>& weight) {
    if (!weight) return nullptr;
    int w = std::clamp((*weight + 50) / 100, 1, 9);
    return "w" + std::to_string(w * 100);
}

}  // namespace

std::string colorToHex(ArgbColor color) {
    static const char kHex[] = "0123456789ABCDEF";
    const int digits = (color >> 24) == 0 ? 6 : 8;
    std::string out(static_cast<size_t>(digits) + 1, '#');
    for (int i = digits; i > 0; --i, color >>= 4) out[static_cast<size_t>(i)] = kHex[color & 0xFu];
    return out;
}

PluginJson textStyleToJson(const std::optional<TextStyle>& style) {
    PluginJson out = PluginJson::object();
    if (!style) return out;
    put(out, "color", colorOrNull(style->color));
    put(out, "fontFamily", style->fontFamily ? PluginJson(*style->fontFamily) : PluginJson());
    put(out, "fontSize", style->fontSize ? PluginJson(*style->fontSize) : PluginJson());
    put(out, "fontStyle", style->italic ? "italic" : "normal");
    put(out, "fontWeight", fontWeightToJson(style->fontWeight));
    return out;
}

PluginJson iconToJson(const std::optional<GenIcon>& icon) {
    PluginJson out = PluginJson::object();
    if (!icon) return out;
    auto codePoint = iconCodePoint(icon->name);
    if (!codePoint) return out;
    put(out, "color", colorOrNull(icon->color));
    put(out, "icon", *codePoint);
    // The icon keeps no size of its own: the standard 24.
    put(out, "size", 24.0);
    return out;
}

PluginJson paddingToJson(const EdgeInsets& p) {
    PluginJson out = PluginJson::object();
    put(out, "bottom", p.bottom);
    put(out, "left", p.left);
    put(out, "right", p.right);
    put(out, "top", p.top);
    return out;
}

PluginJson buttonStyleToJson(const ButtonStyles* s) {
    PluginJson out = PluginJson::object();
    if (!s) return out;
    put(out, "backColor", colorList(s->backColor));
    put(out, "backColorOver", colorList(s->backColorOver));
    put(out, "backColorPressed", colorList(s->backColorPressed));
    put(out, "borderColor", colorList(s->borderColor));
    put(out, "borderColorOver", colorList(s->borderColorOver));
    put(out, "borderColorPressed", colorList(s->borderColorPressed));
    put(out, "borderThickness", s->borderThickness);
    put(out, "foreColor", colorToHex(s->foreColor));
    put(out, "foreColorOver", colorToHex(s->foreColorOver));
    put(out, "foreColorPressed", colorToHex(s->foreColorPressed));
    put(out, "padding", paddingToJson(s->padding));
    put(out, "textStyle", textStyleToJson(s->textStyle));
    return out;
}

PluginJson expandIconsToJson(const std::vector<GenExpandIcon>& icons) {
    PluginJson out = PluginJson::array();
    for (const GenExpandIcon& e : icons) {
        PluginJson o = PluginJson::object();
        put(o, "uniqueId", e.uniqueId);
        put(o, "icon", iconToJson(e.icon));
        put(o, "iconTextKey", e.iconTextKey);
        put(o, "text", e.text);
        put(o, "validate", nullptr);
        out.push_back(std::move(o));
    }
    return out;
}

PluginJson serializeValue(const GenValue& value) {
    return std::visit(
        [](const auto& v) -> PluginJson {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return nullptr;
            } else if constexpr (std::is_same_v<T, DateTime>) {
                return v.toIso8601();
            } else if constexpr (std::is_same_v<T, ButtonValue>) {
                PluginJson o = PluginJson::object();
                put(o, "isSelected", v.isSelected);
                return o;
            } else if constexpr (std::is_same_v<T, GenIcon>) {
                return iconToJson(v);
            } else if constexpr (std::is_same_v<T, ChartMapPtr>) {
                return v ? v->map : PluginJson();
            } else {
                return v;
            }
        },
        value.variant());
}

PluginJson sheetCellToJson(const SheetCell& cell) {
    return std::visit(
        [&](const auto& v) -> PluginJson {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return nullptr;
            } else if constexpr (std::is_same_v<T, DateTime>) {
                return v.toIso8601();
            } else if constexpr (std::is_same_v<T, SheetCell::Control>) {
                GenControlPtr c = genControlOf(cell);
                return c ? controlToJson(*c) : PluginJson(v->label());
            } else {
                return v;
            }
        },
        cell.variant());
}

PluginJson controlToJson(const GenControl& c) {
    PluginJson o = PluginJson::object();
    o.get_ref<PluginJson::object_t&>().reserve(53);
    put(o, "allowImageEditing", c.allowImageEditing);
    put(o, "backColor", colorOrNull(c.backColor));
    put(o, "buttonStyle", buttonStyleToJson(c.buttonStyle.get()));
    put(o, "buttonType", enumName(c.buttonType));
    put(o, "childTableName", c.childTableName);
    put(o, "controlType", enumName(c.controlType));
    put(o, "dropdownDisplayControl", enumName(c.dropdownDisplayControl));
    put(o, "dropdownDisplayList", enumName(c.dropdownDisplayList));
    if (c.dropdownItems) {
        PluginJson items = PluginJson::object();
        for (const auto& [k, v] : *c.dropdownItems) items[k] = v;
        put(o, "dropdownItems", std::move(items));
    } else {
        put(o, "dropdownItems", nullptr);
    }
    put(o, "expand", c.expand);
    put(o, "expandIcons", expandIconsToJson(c.expandIcons));
    put(o, "fieldName", c.fieldName.empty() ? "fn_" + newUuidV4() : c.fieldName);
    put(o, "format", c.format);
    put(o, "genCard", genCardToJson(c.genCard.get()));
    put(o, "getArgs", nullptr);
    put(o, "neskaSheet", neskaSheetToJson(c.neskaSheet.get()));
    put(o, "hasSearchBox", c.hasSearchBox);
    put(o, "icon", iconToJson(c.icon));
    put(o, "initialValue", serializeValue(c.initialValue));
    put(o, "iosStyle", c.iosStyle);
    put(o, "isButtons", c.isButtons);
    put(o, "isEmail", c.isEmail);
    put(o, "isInt", c.isInt);
    put(o, "isMultiline", c.isMultiline);
    put(o, "isNotEmpty", c.isNotEmpty);
    put(o, "isNumeric", c.isNumeric);
    put(o, "isReadOnly", c.isReadOnly);
    put(o, "isSmall", c.isSmall);
    put(o, "isVisible", c.isVisible);
    put(o, "key", nullptr);
    put(o, "label", c.label);
    put(o, "labelWidth", c.labelWidth);
    put(o, "maxLength", c.maxLength);
    put(o, "maxLines", c.maxLines ? PluginJson(*c.maxLines) : PluginJson());
    put(o, "obscureText", c.obscureText);
    put(o, "onChanged", nullptr);
    put(o, "parentId", c.parentId);
    put(o, "pdfFilePath", c.pdfFilePath);
    put(o, "previousValue", serializeValue(c.previousValue));
    put(o, "query", c.query);
    put(o, "refresh", nullptr);
    put(o, "select", nullptr);
    put(o, "showLoadingForValidate", c.showLoadingForValidate);
    put(o, "showPopupWidgets", c.showPopupWidgets);
    put(o, "subForm", c.subForm);
    put(o, "textAlign", kTextAlignNames[static_cast<int>(c.textAlign)]);
    put(o, "textStyle", textStyleToJson(c.textStyle));
    put(o, "validate", nullptr);
    put(o, "value", serializeValue(c.value));
    put(o, "widthPercentage", c.widthPercentage);
    put(o, "willShow", c.willShow);
    put(o, "isTag", c.isTag);
    put(o, "maxWidth", c.maxWidth);
    return o;
}

PluginJson controlsToJson(const GenControls& controls) {
    PluginJson out = PluginJson::array();
    for (const auto& c : controls)
        if (c) out.push_back(controlToJson(*c));
    return out;
}

PluginJson columnToJson(const GenCardColumn& column) {
    PluginJson o = PluginJson::object();
    put(o, "uniqueId", column.uniqueId);
    put(o, "controls", controlsToJson(column.controls));
    put(o, "width", column.width);
    put(o, "widthType", enumName(column.widthType));
    return o;
}

PluginJson actionToJson(const GenCardAction& a) {
    PluginJson o = PluginJson::object();
    put(o, "uniqueId", a.uniqueId);
    put(o, "backColor", colorToHex(a.backColor));
    put(o, "icon", iconToJson(a.icon));
    put(o, "label", a.label);
    put(o, "onPressed", nullptr);
    put(o, "pluginOnPressed", a.pluginOnPressed ? PluginJson(*a.pluginOnPressed) : PluginJson());
    put(o, "textStyle", textStyleToJson(a.textStyle));
    return o;
}

PluginJson genCardToJson(const GenCard* card) {
    PluginJson o = PluginJson::object();
    if (!card) return o;
    put(o, "uniqueId", card->uniqueId);
    PluginJson actions = PluginJson::array();
    for (const auto& a : card->actions) actions.push_back(actionToJson(a));
    put(o, "actions", std::move(actions));
    put(o, "backColor", colorList(card->backColor));
    put(o, "backColorOver", colorList(card->backColorOver));
    put(o, "backColorPressed", colorList(card->backColorPressed));
    PluginJson columns = PluginJson::array();
    for (const auto& c : card->columns) columns.push_back(columnToJson(c));
    put(o, "columns", std::move(columns));
    put(o, "index", card->index);
    put(o, "isDraggable", card->isDraggable);
    put(o, "objectId", card->objectId);
    put(o, "select", nullptr);
    return o;
}

PluginJson columnToJsonForHeader(const HeaderColumn& cell) {
    PluginJson o = PluginJson::object();
    put(o, "fontSize", cell.fontSize);
    put(o, "width", cell.width ? PluginJson(*cell.width) : PluginJson());
    put(o, "fontStyle", cell.fontStyle);
    put(o, "fontColor", cell.fontColor);
    put(o, "backgroundColor", cell.backgroundColor);
    PluginJson p = PluginJson::object();
    put(p, "top", cell.padding.top);
    put(p, "right", cell.padding.right);
    put(p, "bottom", cell.padding.bottom);
    put(p, "left", cell.padding.left);
    put(o, "padding", std::move(p));
    put(o, "verticalAlignment", cell.verticalAlignment);
    put(o, "textAlign", cell.textAlign);
    put(o, "data", cell.data);
    return o;
}

PluginJson headerLayoutToJson(const std::optional<HeaderLayout>& layout) {
    PluginJson o = PluginJson::object();
    if (!layout) return o;
    PluginJson items = PluginJson::array();
    for (const HeaderItem& item : layout->items) {
        PluginJson i = PluginJson::object();
        if (const auto* row = std::get_if<HeaderRow>(&item)) {
            put(i, "type", "row");
            PluginJson cols = PluginJson::array();
            for (const auto& c : row->columns) cols.push_back(columnToJsonForHeader(c));
            put(i, "columns", std::move(cols));
            put(i, "height", row->height ? PluginJson(*row->height) : PluginJson());
            put(i, "autoHeight", row->autoHeight);
        } else {
            put(i, "type", "column");
            put(i, "data", columnToJsonForHeader(std::get<HeaderColumn>(item)));
        }
        items.push_back(std::move(i));
    }
    put(o, "items", std::move(items));
    put(o, "height", layout->height ? PluginJson(*layout->height) : PluginJson());
    put(o, "autoHeight", layout->autoHeight);
    return o;
}

PluginJson neskaSheetToJson(const NeskaSheet* sheet) {
    PluginJson o = PluginJson::object();
    if (!sheet) return o;
    put(o, "uniqueId", sheet->uniqueId());
    PluginJson rows = PluginJson::array();
    for (const SheetRow& row : sheet->data()) {
        PluginJson r = PluginJson::array();
        for (const SheetCell& cell : row) r.push_back(sheetCellToJson(cell));
        rows.push_back(std::move(r));
    }
    put(o, "data", std::move(rows));
    put(o, "formats", sheet->formats);
    put(o, "isHeaderVisible", sheet->isHeaderVisible);
    put(o, "isHoverEnabled", sheet->isHoverEnabled);
    put(o, "horizontalPadding", sheet->horizontalPadding);
    put(o, "rowHeight", sheet->rowHeight);
    put(o, "titleHeight", sheet->titleHeight);
    TextStyle title;
    title.fontSize = sheet->titleTextStyle.fontSize;
    title.fontWeight = sheet->titleTextStyle.bold ? 700 : 400;
    title.italic = sheet->titleTextStyle.italic;
    if (!sheet->titleTextStyle.fontFamily.empty()) title.fontFamily = sheet->titleTextStyle.fontFamily;
    put(o, "titleTextStyle", textStyleToJson(title));
    put(o, "titles", sheet->titles());
    put(o, "types", sheet->typeNames());
    put(o, "headerLayout", headerLayoutToJson(sheet->headerLayout));
    return o;
}

}  // namespace neska
