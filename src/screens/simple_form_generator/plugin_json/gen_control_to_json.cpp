#include "screens/simple_form_generator/plugin_json/gen_control_to_json.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <variant>

#include <nlohmann/json.hpp>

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
    char buf[12];
    if ((color >> 24) == 0)
        std::snprintf(buf, sizeof buf, "#%06X", static_cast<unsigned>(color & 0xFFFFFFu));
    else
        std::snprintf(buf, sizeof buf, "#%08X", static_cast<unsigned>(color));
    return buf;
}

PluginJson textStyleToJson(const std::optional<TextStyle>& style) {
    PluginJson out = PluginJson::object();
    if (!style) return out;
    out["color"] = colorOrNull(style->color);
    out["fontFamily"] = style->fontFamily ? PluginJson(*style->fontFamily) : PluginJson();
    out["fontSize"] = style->fontSize ? PluginJson(*style->fontSize) : PluginJson();
    out["fontStyle"] = style->italic ? "italic" : "normal";
    out["fontWeight"] = fontWeightToJson(style->fontWeight);
    return out;
}

PluginJson iconToJson(const std::optional<GenIcon>& icon) {
    PluginJson out = PluginJson::object();
    if (!icon) return out;
    auto codePoint = iconCodePoint(icon->name);
    if (!codePoint) return out;
    out["color"] = colorOrNull(icon->color);
    out["icon"] = *codePoint;
    // The icon keeps no size of its own: the standard 24.
    out["size"] = 24.0;
    return out;
}

PluginJson paddingToJson(const EdgeInsets& p) {
    PluginJson out = PluginJson::object();
    out["bottom"] = p.bottom;
    out["left"] = p.left;
    out["right"] = p.right;
    out["top"] = p.top;
    return out;
}

PluginJson buttonStyleToJson(const ButtonStyles* s) {
    PluginJson out = PluginJson::object();
    if (!s) return out;
    out["backColor"] = colorList(s->backColor);
    out["backColorOver"] = colorList(s->backColorOver);
    out["backColorPressed"] = colorList(s->backColorPressed);
    out["borderColor"] = colorList(s->borderColor);
    out["borderColorOver"] = colorList(s->borderColorOver);
    out["borderColorPressed"] = colorList(s->borderColorPressed);
    out["borderThickness"] = s->borderThickness;
    out["foreColor"] = colorToHex(s->foreColor);
    out["foreColorOver"] = colorToHex(s->foreColorOver);
    out["foreColorPressed"] = colorToHex(s->foreColorPressed);
    out["padding"] = paddingToJson(s->padding);
    out["textStyle"] = textStyleToJson(s->textStyle);
    return out;
}

PluginJson expandIconsToJson(const std::vector<GenExpandIcon>& icons) {
    PluginJson out = PluginJson::array();
    for (const GenExpandIcon& e : icons) {
        PluginJson o = PluginJson::object();
        o["uniqueId"] = e.uniqueId;
        o["icon"] = iconToJson(e.icon);
        o["iconTextKey"] = e.iconTextKey;
        o["text"] = e.text;
        o["validate"] = nullptr;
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
                o["isSelected"] = v.isSelected;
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
    o["allowImageEditing"] = c.allowImageEditing;
    o["backColor"] = colorOrNull(c.backColor);
    o["buttonStyle"] = buttonStyleToJson(c.buttonStyle.get());
    o["buttonType"] = enumName(c.buttonType);
    o["childTableName"] = c.childTableName;
    o["controlType"] = enumName(c.controlType);
    o["dropdownDisplayControl"] = enumName(c.dropdownDisplayControl);
    o["dropdownDisplayList"] = enumName(c.dropdownDisplayList);
    if (c.dropdownItems) {
        PluginJson items = PluginJson::object();
        for (const auto& [k, v] : *c.dropdownItems) items[k] = v;
        o["dropdownItems"] = std::move(items);
    } else {
        o["dropdownItems"] = nullptr;
    }
    o["expand"] = c.expand;
    o["expandIcons"] = expandIconsToJson(c.expandIcons);
    o["fieldName"] = c.fieldName.empty() ? "fn_" + newUuidV4() : c.fieldName;
    o["format"] = c.format;
    o["genCard"] = genCardToJson(c.genCard.get());
    o["getArgs"] = nullptr;
    o["neskaSheet"] = neskaSheetToJson(c.neskaSheet.get());
    o["hasSearchBox"] = c.hasSearchBox;
    o["icon"] = iconToJson(c.icon);
    o["initialValue"] = serializeValue(c.initialValue);
    o["iosStyle"] = c.iosStyle;
    o["isButtons"] = c.isButtons;
    o["isEmail"] = c.isEmail;
    o["isInt"] = c.isInt;
    o["isMultiline"] = c.isMultiline;
    o["isNotEmpty"] = c.isNotEmpty;
    o["isNumeric"] = c.isNumeric;
    o["isReadOnly"] = c.isReadOnly;
    o["isSmall"] = c.isSmall;
    o["isVisible"] = c.isVisible;
    o["key"] = nullptr;
    o["label"] = c.label;
    o["labelWidth"] = c.labelWidth;
    o["maxLength"] = c.maxLength;
    o["maxLines"] = c.maxLines ? PluginJson(*c.maxLines) : PluginJson();
    o["obscureText"] = c.obscureText;
    o["onChanged"] = nullptr;
    o["parentId"] = c.parentId;
    o["pdfFilePath"] = c.pdfFilePath;
    o["previousValue"] = serializeValue(c.previousValue);
    o["query"] = c.query;
    o["refresh"] = nullptr;
    o["select"] = nullptr;
    o["showLoadingForValidate"] = c.showLoadingForValidate;
    o["showPopupWidgets"] = c.showPopupWidgets;
    o["subForm"] = c.subForm;
    o["textAlign"] = kTextAlignNames[static_cast<int>(c.textAlign)];
    o["textStyle"] = textStyleToJson(c.textStyle);
    o["validate"] = nullptr;
    o["value"] = serializeValue(c.value);
    o["widthPercentage"] = c.widthPercentage;
    o["willShow"] = c.willShow;
    o["isTag"] = c.isTag;
    o["maxWidth"] = c.maxWidth;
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
    o["uniqueId"] = column.uniqueId;
    o["controls"] = controlsToJson(column.controls);
    o["width"] = column.width;
    o["widthType"] = enumName(column.widthType);
    return o;
}

PluginJson actionToJson(const GenCardAction& a) {
    PluginJson o = PluginJson::object();
    o["uniqueId"] = a.uniqueId;
    o["backColor"] = colorToHex(a.backColor);
    o["icon"] = iconToJson(a.icon);
    o["label"] = a.label;
    o["onPressed"] = nullptr;
    o["pluginOnPressed"] = a.pluginOnPressed ? PluginJson(*a.pluginOnPressed) : PluginJson();
    o["textStyle"] = textStyleToJson(a.textStyle);
    return o;
}

PluginJson genCardToJson(const GenCard* card) {
    PluginJson o = PluginJson::object();
    if (!card) return o;
    o["uniqueId"] = card->uniqueId;
    PluginJson actions = PluginJson::array();
    for (const auto& a : card->actions) actions.push_back(actionToJson(a));
    o["actions"] = std::move(actions);
    o["backColor"] = colorList(card->backColor);
    o["backColorOver"] = colorList(card->backColorOver);
    o["backColorPressed"] = colorList(card->backColorPressed);
    PluginJson columns = PluginJson::array();
    for (const auto& c : card->columns) columns.push_back(columnToJson(c));
    o["columns"] = std::move(columns);
    o["index"] = card->index;
    o["isDraggable"] = card->isDraggable;
    o["objectId"] = card->objectId;
    o["select"] = nullptr;
    return o;
}

PluginJson columnToJsonForHeader(const HeaderColumn& cell) {
    PluginJson o = PluginJson::object();
    o["fontSize"] = cell.fontSize;
    o["width"] = cell.width ? PluginJson(*cell.width) : PluginJson();
    o["fontStyle"] = cell.fontStyle;
    o["fontColor"] = cell.fontColor;
    o["backgroundColor"] = cell.backgroundColor;
    PluginJson p = PluginJson::object();
    p["top"] = cell.padding.top;
    p["right"] = cell.padding.right;
    p["bottom"] = cell.padding.bottom;
    p["left"] = cell.padding.left;
    o["padding"] = std::move(p);
    o["verticalAlignment"] = cell.verticalAlignment;
    o["textAlign"] = cell.textAlign;
    o["data"] = cell.data;
    return o;
}

PluginJson headerLayoutToJson(const std::optional<HeaderLayout>& layout) {
    PluginJson o = PluginJson::object();
    if (!layout) return o;
    PluginJson items = PluginJson::array();
    for (const HeaderItem& item : layout->items) {
        PluginJson i = PluginJson::object();
        if (const auto* row = std::get_if<HeaderRow>(&item)) {
            i["type"] = "row";
            PluginJson cols = PluginJson::array();
            for (const auto& c : row->columns) cols.push_back(columnToJsonForHeader(c));
            i["columns"] = std::move(cols);
            i["height"] = row->height ? PluginJson(*row->height) : PluginJson();
            i["autoHeight"] = row->autoHeight;
        } else {
            i["type"] = "column";
            i["data"] = columnToJsonForHeader(std::get<HeaderColumn>(item));
        }
        items.push_back(std::move(i));
    }
    o["items"] = std::move(items);
    o["height"] = layout->height ? PluginJson(*layout->height) : PluginJson();
    o["autoHeight"] = layout->autoHeight;
    return o;
}

PluginJson neskaSheetToJson(const NeskaSheet* sheet) {
    PluginJson o = PluginJson::object();
    if (!sheet) return o;
    o["uniqueId"] = sheet->uniqueId();
    PluginJson rows = PluginJson::array();
    for (const SheetRow& row : sheet->data()) {
        PluginJson r = PluginJson::array();
        for (const SheetCell& cell : row) r.push_back(sheetCellToJson(cell));
        rows.push_back(std::move(r));
    }
    o["data"] = std::move(rows);
    o["formats"] = sheet->formats;
    o["isHeaderVisible"] = sheet->isHeaderVisible;
    o["isHoverEnabled"] = sheet->isHoverEnabled;
    o["horizontalPadding"] = sheet->horizontalPadding;
    o["rowHeight"] = sheet->rowHeight;
    o["titleHeight"] = sheet->titleHeight;
    TextStyle title;
    title.fontSize = sheet->titleTextStyle.fontSize;
    title.fontWeight = sheet->titleTextStyle.bold ? 700 : 400;
    title.italic = sheet->titleTextStyle.italic;
    if (!sheet->titleTextStyle.fontFamily.empty()) title.fontFamily = sheet->titleTextStyle.fontFamily;
    o["titleTextStyle"] = textStyleToJson(title);
    o["titles"] = sheet->titles();
    o["types"] = sheet->typeNames();
    o["headerLayout"] = headerLayoutToJson(sheet->headerLayout);
    return o;
}

}  // namespace neska
