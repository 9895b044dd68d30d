#include "screens/simple_form_generator/plugin_json/gen_control_from_json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <stdexcept>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/services/log_service.h"
#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/chart_map.h"
#include "screens/simple_form_generator/gen_control_sheet_cell.h"
#include "screens/simple_form_generator/plugin_json/icon_codepoints.h"
#include "screens/simple_form_generator/plugin_json/plugin_json_read.h"

namespace neska {

namespace {

std::function<void(const std::string&)>& warningListener() {
    static std::function<void(const std::string&)> listener;
    return listener;
}

const char* const kAlignNamesRead[] = {"left", "right", "center", "justify", "start", "end"};

std::optional<ArgbColor> colorFromText(std::string text) {
    std::erase(text, '#');
    if (text.size() == 6) text = "FF" + text;
    if (text.empty() || text.size() > 8) return std::nullopt;
    std::uint32_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 16);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::vector<ArgbColor> readColorList(const PluginJson& o, const char* key) {
    std::vector<ArgbColor> out;
    const PluginJson* list = pj::field(o, key);
    if (!list) return out;
    if (!list->is_array()) pj::typeError(key, "a list");
    for (const auto& e : *list) out.push_back(parseColor(e).value_or(0));
    return out;
}

TextStyle readTextStyle(const PluginJson& j) {
    TextStyle s;
    if (j.is_null() || (j.is_object() && j.empty())) {
        s.color = 0xFF000000;
        s.fontSize = 16;
        return s;
    }
    if (!j.is_object()) pj::typeError("textStyle", "an object");
    if (const PluginJson* c = pj::field(j, "color")) s.color = parseColor(*c);
    if (const PluginJson* f = pj::field(j, "fontFamily")) {
        if (!f->is_string()) pj::typeError("fontFamily", "a text");
        s.fontFamily = f->get<std::string>();
    }
    s.fontSize = pj::real(j, "fontSize", 16);
    if (const PluginJson* f = pj::field(j, "fontStyle")) s.italic = pj::anyText(*f) == "italic";
    if (const PluginJson* w = pj::field(j, "fontWeight")) {
        std::string name = pj::anyText(*w);
        int weight = 400;
        if (name.size() == 4 && name[0] == 'w' && name[1] >= '1' && name[1] <= '9' && name.substr(2) == "00")
            weight = (name[1] - '0') * 100;
        s.fontWeight = weight;
    }
    return s;
}

// A text style where a missing key means "nothing set".
TextStyle textStyleOrEmpty(const PluginJson& o, const char* key) {
    if (!o.contains(key)) return TextStyle{};
    return readTextStyle(o.at(key));
}

std::optional<GenIcon> readIcon(const PluginJson* j, bool strictSize) {
    if (!j || j->is_null() || (j->is_object() && j->empty())) return std::nullopt;
    if (!j->is_object()) pj::typeError("icon", "an object");
    const PluginJson* cp = pj::field(*j, "icon");
    if (!cp) return std::nullopt;
    if (!cp->is_number_integer()) pj::typeError("icon", "an integer code point");
    if (const PluginJson* size = pj::field(*j, "size")) {
        // The icon keeps no size of its own; the kind is still checked.
        if (strictSize ? !size->is_number_float() : !size->is_number()) pj::typeError("size", "a real number");
    }
    std::optional<ArgbColor> color;
    if (const PluginJson* c = pj::field(*j, "color")) color = parseColor(*c);
    auto codePoint = cp->get<std::int64_t>();
    std::optional<std::string> name;
    if (codePoint >= 0 && codePoint <= 0x10FFFF) name = iconNameOf(static_cast<std::uint32_t>(codePoint));
    if (!name) {
        pj::warn("Warning: Failed to parse icon from JSON: " + std::to_string(codePoint) +
                 ", error: no icon has this code point");
        return std::nullopt;
    }
    return GenIcon{*name, color};
}

ButtonStyles readButtonStyle(const PluginJson& j) {
    ButtonStyles s;
    s.backColor = readColorList(j, "backColor");
    s.backColorOver = readColorList(j, "backColorOver");
    s.backColorPressed = readColorList(j, "backColorPressed");
    s.borderColor = readColorList(j, "borderColor");
    s.borderColorOver = readColorList(j, "borderColorOver");
    s.borderColorPressed = readColorList(j, "borderColorPressed");
    s.borderThickness = pj::real(j, "borderThickness", 0);
    auto fore = [&](const char* key) {
        const PluginJson* c = pj::field(j, key);
        return (c ? parseColor(*c) : std::nullopt).value_or(0xFF000000);
    };
    s.foreColor = fore("foreColor");
    s.foreColorOver = fore("foreColorOver");
    s.foreColorPressed = fore("foreColorPressed");
    if (const PluginJson* p = pj::field(j, "padding")) {
        if (!p->is_object()) pj::typeError("padding", "an object");
        s.padding = {pj::real(*p, "left", 0), pj::real(*p, "top", 0), pj::real(*p, "right", 0),
                     pj::real(*p, "bottom", 0)};
    }
    s.textStyle = textStyleOrEmpty(j, "textStyle");
    return s;
}

std::vector<GenExpandIcon> readExpandIcons(const PluginJson& o) {
    std::vector<GenExpandIcon> out;
    const PluginJson* list = pj::field(o, "expandIcons");
    if (!list) return out;
    if (!list->is_array()) pj::typeError("expandIcons", "a list");
    for (const auto& e : *list) {
        if (!e.is_object()) pj::typeError("expandIcons", "a list of objects");
        std::string text = pj::requiredText(e, "text");
        std::string textKey = pj::requiredText(e, "iconTextKey");
        const PluginJson* iconJson = pj::field(e, "icon");
        if (!iconJson) throw pj::ReadError("icon is required in an expand icon");
        if (!iconJson->is_object() || !iconJson->contains("icon"))
            throw pj::ReadError("icon of an expand icon must hold a code point");
        std::optional<GenIcon> icon = readIcon(iconJson, true);
        out.emplace_back(icon.value_or(GenIcon{}), std::move(textKey), std::move(text), GenValidate{},
                         pj::text(e, "uniqueId", ""));
    }
    return out;
}

// Begins with yyyy-MM-ddTHH:mm:ss.
bool isIso8601DateTime(const std::string& s) {
    static const char pattern[] = "dddd-dd-ddTdd:dd:dd";
    if (s.size() < sizeof pattern - 1) return false;
    for (size_t i = 0; i + 1 < sizeof pattern; ++i) {
        if (pattern[i] == 'd' ? (s[i] < '0' || s[i] > '9') : s[i] != pattern[i]) return false;
    }
    return true;
}

int digitsAt(const std::string& s, size_t at, size_t n) {
    int v = 0;
    for (size_t i = at; i < at + n; ++i) v = v * 10 + (s[i] - '0');
    return v;
}

GenValue valueFromText(const std::string& s) {
    if (!isIso8601DateTime(s)) return s;
    // The parser rolls a 13th month over; a value that names no real moment stays text.
    int month = digitsAt(s, 5, 2), day = digitsAt(s, 8, 2);
    bool inRange = month >= 1 && month <= 12 && day >= 1 && day <= 31 && digitsAt(s, 11, 2) < 24 &&
                   digitsAt(s, 14, 2) < 60 && digitsAt(s, 17, 2) < 60;
    bool withOffset = s.find_first_of("+-", 19) != std::string::npos;
    if (inRange) {
        if (auto d = DateTime::parseIso8601(s); d && (withOffset || (d->month() == month && d->day() == day)))
            return *d;
    }
    pj::warn("Warning: Failed to parse DateTime from ISO 8601 string: " + s + ", error: not a date and time");
    return s;
}

GenValue readValue(const PluginJson& j) {
    const PluginJson* v = &j;
    PluginJson decoded;
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        // Only the objects the writer writes are decoded from a text; "123" or "true" stay texts.
        if (!s.empty() && s.front() == '{') {
            decoded = PluginJson::parse(s, nullptr, false);
            if (decoded.is_object() && (decoded.contains("isSelected") || decoded.contains("icon"))) {
                pj::checkDepth(decoded, 1);
                v = &decoded;
            }
        }
    }
    if (v->is_object()) {
        if (auto it = v->find("isSelected"); it != v->end()) {
            if (it->is_null()) return ButtonValue{false};
            if (!it->is_boolean()) pj::typeError("isSelected", "a boolean");
            return ButtonValue{it->get<bool>()};
        }
        if (v->contains("icon")) {
            auto icon = readIcon(v, false);
            return icon ? GenValue(*icon) : GenValue();
        }
        // A chart's data travels as its map; the chart control draws the map form.
        if (auto type = v->find("type"); type != v->end() && (*type == "pie" || *type == "line"))
            return ChartMap::make(*v);
        // A map the value cannot hold stays its JSON text.
        return v->dump();
    }
    switch (v->type()) {
        case PluginJson::value_t::null: return {};
        case PluginJson::value_t::boolean: return v->get<bool>();
        case PluginJson::value_t::number_integer: return v->get<std::int64_t>();
        case PluginJson::value_t::number_unsigned: {
            auto u = v->get<std::uint64_t>();
            if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return static_cast<std::int64_t>(u);
            return static_cast<double>(u);
        }
        case PluginJson::value_t::number_float: return v->get<double>();
        case PluginJson::value_t::string: return valueFromText(v->get<std::string>());
        default: return v->dump();
    }
}

template <class E>
E enumField(const PluginJson& o, const char* key, E fallback, std::optional<E> (*fromName)(const std::string&)) {
    const PluginJson* f = pj::field(o, key);
    if (!f) return fallback;
    if (!f->is_string()) pj::typeError(key, "a text");
    auto e = fromName(f->get<std::string>());
    if (!e) throw pj::ReadError("No element: \"" + f->get<std::string>() + "\" is no name of " + key);
    return *e;
}

GenTextAlign readTextAlign(const PluginJson& o) {
    const PluginJson* f = pj::field(o, "textAlign");
    if (!f) return GenTextAlign::left;
    std::string name = pj::anyText(*f);
    for (int i = 0; i < 6; ++i)
        if (name == kAlignNamesRead[i]) return static_cast<GenTextAlign>(i);
    return GenTextAlign::left;
}

}  // namespace

namespace pj {

void warn(const std::string& line) {
    LogService::debugPrint(line, 4);
    if (warningListener()) warningListener()(line);
}

std::string anyText(const PluginJson& j) { return j.is_string() ? j.get<std::string>() : j.dump(); }

void checkDepth(const PluginJson& j, int depth) {
    if (depth > kPluginJsonMaxDepth)
        throw ReadError("nested deeper than " + std::to_string(kPluginJsonMaxDepth) + " levels");
    if (j.is_structured())
        for (const auto& e : j) checkDepth(e, depth + 1);
}

GenControlPtr readControl(const PluginJson& o) {
    if (!o.is_object()) typeError("control", "an object");
    const PluginJson* fn = field(o, "fieldName");
    if (!fn || anyText(*fn).empty()) throw ReadError("fieldName is required and cannot be null or empty");
    if (!field(o, "controlType")) throw ReadError("controlType is required and cannot be null");
    if (!fn->is_string()) typeError("fieldName", "a text");

    GenControl::Create c;
    c.controlType = enumField(o, "controlType", GenControlType::text, &genControlTypeFromName);
    c.fieldName = fn->get<std::string>();
    c.backColor = field(o, "backColor") ? parseColor(o.at("backColor")) : std::nullopt;
    if (const PluginJson* bs = field(o, "buttonStyle")) {
        if (!bs->is_object()) typeError("buttonStyle", "an object");
        if (!bs->empty()) c.buttonStyle = std::make_shared<const ButtonStyles>(readButtonStyle(*bs));
    }
    c.buttonType = enumField(o, "buttonType", GenButtonType::childTable, &genButtonTypeFromName);
    c.childTableName = text(o, "childTableName", "");
    c.dropdownDisplayControl = enumField(o, "dropdownDisplayControl", GenDropdownDisplay::code, &genDropdownDisplayFromName);
    c.dropdownDisplayList = enumField(o, "dropdownDisplayList", GenDropdownDisplay::code, &genDropdownDisplayFromName);
    if (const PluginJson* items = field(o, "dropdownItems")) {
        if (!items->is_object()) typeError("dropdownItems", "an object of texts");
        std::map<std::string, std::string> m;
        for (const auto& [k, v] : items->items()) {
            if (!v.is_string()) typeError("dropdownItems", "an object of texts");
            m.emplace(k, v.get<std::string>());
        }
        c.dropdownItems = std::move(m);
    }
    c.expand = boolean(o, "expand", false);
    c.expandIcons = readExpandIcons(o);
    c.format = text(o, "format", "");
    if (const PluginJson* card = field(o, "genCard")) c.genCard = readCard(*card);
    if (const PluginJson* sheet = field(o, "neskaSheet")) c.neskaSheet = readSheet(*sheet);
    c.hasSearchBox = boolean(o, "hasSearchBox", true);
    c.icon = readIcon(field(o, "icon"), false);
    std::optional<GenValue> initial;
    if (const PluginJson* v = field(o, "initialValue")) initial = readValue(*v);
    if (initial) c.initialValue = *initial;
    c.iosStyle = boolean(o, "iosStyle", false);
    c.isButtons = boolean(o, "isButtons", false);
    c.isEmail = boolean(o, "isEmail", false);
    c.isInt = boolean(o, "isInt", false);
    c.isMultiline = boolean(o, "isMultiline", false);
    c.isNotEmpty = boolean(o, "isNotEmpty", false);
    c.isNumeric = boolean(o, "isNumeric", false);
    c.isReadOnly = boolean(o, "isReadOnly", false);
    c.isSmall = boolean(o, "isSmall", false);
    c.isVisible = boolean(o, "isVisible", true);
    c.label = text(o, "label", "");
    c.labelWidth = real(o, "labelWidth", 0);
    c.maxLength = integer32(o, "maxLength", 0);
    if (field(o, "maxLines")) c.maxLines = integer32(o, "maxLines", 0);
    c.obscureText = boolean(o, "obscureText", false);
    c.parentId = integer(o, "parentId", 0);
    c.pdfFilePath = text(o, "pdfFilePath", "");
    if (const PluginJson* v = field(o, "previousValue")) c.previousValue = readValue(*v);
    c.query = text(o, "query", "");
    c.showLoadingForValidate = boolean(o, "showLoadingForValidate", false);
    c.showPopupWidgets = boolean(o, "showPopupWidgets", false);
    c.subForm = text(o, "subForm", "");
    c.textAlign = readTextAlign(o);
    // {} is the default style; only a missing or null key means none.
    if (field(o, "textStyle")) c.textStyle = readTextStyle(o.at("textStyle"));
    if (const PluginJson* v = field(o, "value")) c.value = readValue(*v);
    c.widthPercentage = real(o, "widthPercentage", 100);
    c.willShow = boolean(o, "willShow", false);
    c.isTag = boolean(o, "isTag", false);
    c.maxWidth = real(o, "maxWidth", 0);
    bool allowImageEditing = boolean(o, "allowImageEditing", false);
    GenControlPtr control = GenControl::create(std::move(c));
    control->allowImageEditing = allowImageEditing;
    return control;
}

GenControls readControls(const PluginJson& list) {
    if (!list.is_array()) typeError("controls", "a list");
    GenControls out;
    out.reserve(list.size());
    for (const auto& e : list) out.push_back(readControl(e));
    return out;
}

std::optional<GenCardColumn> readColumn(const PluginJson& o) {
    if (o.is_null() || (o.is_object() && o.empty())) return std::nullopt;
    if (!o.is_object()) typeError("column", "an object");
    const PluginJson* controls = field(o, "controls");
    if (!controls) throw ReadError("controls is required in a card column");
    GenControls list = readControls(*controls);
    if (!field(o, "widthType")) throw ReadError("widthType is required in a card column");
    WidthType widthType = enumField(o, "widthType", WidthType::variablePercentage, &widthTypeFromName);
    int width = wholeReal32(o, "width", 0);
    return GenCardColumn(std::move(list), width, widthType, text(o, "uniqueId", ""));
}

std::optional<GenCardAction> readAction(const PluginJson& o) {
    if (o.is_null() || (o.is_object() && o.empty())) return std::nullopt;
    if (!o.is_object()) typeError("action", "an object");
    std::string label = requiredText(o, "label");
    ArgbColor back = (field(o, "backColor") ? parseColor(o.at("backColor")) : std::nullopt).value_or(0);
    std::optional<GenIcon> icon = readIcon(field(o, "icon"), false);
    GenCardAction::Args args;
    if (const PluginJson* p = field(o, "pluginOnPressed")) {
        if (!p->is_string()) typeError("pluginOnPressed", "a text");
        args.pluginOnPressed = p->get<std::string>();
    }
    args.textStyle = textStyleOrEmpty(o, "textStyle");
    args.uniqueId = text(o, "uniqueId", "");
    return GenCardAction(back, std::move(icon), std::move(label), nullptr, std::move(args));
}

GenCardPtr readCard(const PluginJson& o) {
    if (o.is_null() || (o.is_object() && o.empty())) return nullptr;
    if (!o.is_object()) typeError("genCard", "an object");
    if (!field(o, "objectId")) throw ReadError("objectId is required in a card");
    std::int64_t objectId = integer(o, "objectId", 0);
    GenCard::Args args;
    args.uniqueId = text(o, "uniqueId", "");
    if (const PluginJson* actions = field(o, "actions")) {
        if (!actions->is_array()) typeError("actions", "a list");
        for (const auto& a : *actions)
            if (auto action = readAction(a)) args.actions.push_back(std::move(*action));
    }
    std::vector<GenCardColumn> columns;
    if (const PluginJson* cols = field(o, "columns")) {
        if (!cols->is_array()) typeError("columns", "a list");
        for (const auto& c : *cols)
            if (auto column = readColumn(c)) columns.push_back(std::move(*column));
    }
    args.index = integer32(o, "index", 0);
    args.isDraggable = boolean(o, "isDraggable", false);
    auto card = GenCard::make(std::move(columns), objectId, std::move(args));
    // A card read without colours has none, not the built-in greys.
    card->backColor = readColorList(o, "backColor");
    card->backColorOver = readColorList(o, "backColorOver");
    card->backColorPressed = readColorList(o, "backColorPressed");
    return card;
}

}  // namespace pj

std::optional<ArgbColor> parseColor(const PluginJson& json) {
    if (json.is_null()) return std::nullopt;
    std::optional<ArgbColor> c;
    if (json.is_string()) c = colorFromText(json.get<std::string>());
    if (!c)
        pj::warn("Warning: Failed to parse color from JSON: " + pj::anyText(json) +
                 ", error: not a hexadecimal colour");
    return c;
}

Result<GenControlPtr> controlFromJson(const PluginJson& json) {
    return pj::guarded<GenControlPtr>(json, [&] { return pj::readControl(json); });
}

Result<GenControls> controlsFromJson(const PluginJson& json) {
    return pj::guarded<GenControls>(json, [&] { return pj::readControls(json); });
}

Result<GenControls> controlsFromJsonString(std::string_view text) {
    auto json = pj::parseText(text);
    if (!json.ok()) return failure(json.error());
    return controlsFromJson(json.value());
}

Result<GenValue> deserializeValue(const PluginJson& json) {
    return pj::guarded<GenValue>(json, [&] { return readValue(json); });
}

Result<TextStyle> textStyleFromJson(const PluginJson& json) {
    return pj::guarded<TextStyle>(json, [&] { return readTextStyle(json); });
}

Result<std::optional<GenIcon>> iconFromJson(const PluginJson& json) {
    return pj::guarded<std::optional<GenIcon>>(json, [&] { return readIcon(&json, false); });
}

Result<std::optional<GenCardPtr>> genCardFromJson(const PluginJson& json) {
    return pj::guarded<std::optional<GenCardPtr>>(json, [&]() -> std::optional<GenCardPtr> {
        GenCardPtr card = pj::readCard(json);
        if (!card) return std::nullopt;
        return card;
    });
}

Result<std::shared_ptr<NeskaSheet>> neskaSheetFromJson(const PluginJson& json) {
    return pj::guarded<std::shared_ptr<NeskaSheet>>(json, [&] { return pj::readSheet(json); });
}

Result<std::optional<HeaderLayout>> headerLayoutFromJson(const PluginJson& json) {
    return pj::guarded<std::optional<HeaderLayout>>(json, [&] { return pj::readHeaderLayout(json); });
}

void setPluginJsonWarningListener(std::function<void(const std::string&)> listener) {
    warningListener() = std::move(listener);
}

}  // namespace neska
