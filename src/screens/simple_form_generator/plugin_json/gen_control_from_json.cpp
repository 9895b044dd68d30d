/*
 * Turns plug-in JSON into controls, cards, values and styles. A parsed tree reaches
 * readControlFields through ControlFields::of, while the text of a control list goes through
 * ControlListReader, which fills the same key slots from parser events and calls the same
 * function, so both routes share one set of field rules. A wrong kind or a missing required key
 * throws inside the readers, and the functions at the end hand their callers a Result. An
 * unreadable colour or an unknown icon only warns and gives way to a default. Warnings go to the
 * log and to one process-wide listener.
 */
#include "screens/simple_form_generator/plugin_json/gen_control_from_json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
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

// The position in this list is the number readTextAlign casts to GenTextAlign, so the names must
// stay in the order of that enum's values; "center" at position 2 becomes value 2.
const char* const kAlignNamesRead[] = {"left", "right", "center", "justify", "start", "end"};

// Takes hexadecimal digits with or without '#'. "#1967D2" has six digits, gets "FF" in front and
// becomes the opaque 0xFF1967D2. Other lengths are read as they stand, so "80FF" is 0x000080FF
// with alpha 0. More than eight digits are refused, which keeps the number within 32 bits.
std::optional<ArgbColor> colorFromText(std::string text) {
    std::erase(text, '#');
    if (text.size() == 6) text = "FF" + text;
    if (text.empty() || text.size() > 8) return std::nullopt;
    std::uint32_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 16);
    // from_chars stops quietly at the first character that is no hexadecimal digit, so the end
    // must be compared too; without it "12G456" would pass as 0x12.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::vector<ArgbColor> readColorList(const PluginJson& o, const char* key) {
    std::vector<ArgbColor> out;
    const PluginJson* list = pj::field(o, key);
    if (!list) return out;
    if (!list->is_array()) pj::typeError(key, "a list");
    // An unreadable entry becomes 0, fully transparent, instead of being left out, so the other
    // colours keep their positions in the list.
    for (const auto& e : *list) out.push_back(parseColor(e).value_or(0));
    return out;
}

TextStyle readTextStyle(const PluginJson& j) {
    TextStyle s;
    // Null and {} give black at 16. An object with some keys but no colour does not get this
    // black: its colour stays as TextStyle starts out, and only the size falls back to 16.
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
    // Tolerant on purpose of kind: any other text, number or object simply means not italic, where
    // a wrong fontFamily throws.
    if (const PluginJson* f = pj::field(j, "fontStyle")) s.italic = pj::anyText(*f) == "italic";
    if (const PluginJson* w = pj::field(j, "fontWeight")) {
        std::string name = pj::anyText(*w);
        int weight = 400;
        // Accepts exactly "w100" to "w900" in whole hundreds: "w700" gives ('7' - '0') * 100 =
        // 700. Anything else, such as "bold" or "w750", counts as 400.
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

// Answers none quietly for a null, an empty object or a missing code point, and with a warning for
// a code point without a name; a wrong kind throws. With strictSize a size of 24 is refused and
// 24.0 accepted, while without it both pass.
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
    // The range is checked on the 64-bit number before the cast, because a cast to 32 bits would
    // wrap: 4294967361 would turn into 65 and might name an unrelated icon.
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
    // A missing text colour and an unreadable one both end as opaque black, so a button's text
    // never becomes transparent by default. The colour lists above differ: a missing list stays
    // empty.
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

std::vector<GenExpandIcon> readExpandIcons(const PluginJson* list) {
    std::vector<GenExpandIcon> out;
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
        // A code point without a known icon does not drop the entry. It stays in the list with a
        // default GenIcon, its text and its iconTextKey.
        std::optional<GenIcon> icon = readIcon(iconJson, true);
        out.emplace_back(icon.value_or(GenIcon{}), std::move(textKey), std::move(text), GenValidate{},
                         pj::text(e, "uniqueId", ""));
    }
    return out;
}

// Begins with yyyy-MM-ddTHH:mm:ss.
bool isIso8601DateTime(const std::string& s) {
    static const char pattern[] = "dddd-dd-ddTdd:dd:dd";
    // sizeof counts the closing nul of the pattern, hence the minus 1: at least 19 characters are
    // needed. What follows them, such as a fraction or an offset, is not looked at here.
    if (s.size() < sizeof pattern - 1) return false;
    for (size_t i = 0; i + 1 < sizeof pattern; ++i) {
        if (pattern[i] == 'd' ? (s[i] < '0' || s[i] > '9') : s[i] != pattern[i]) return false;
    }
    return true;
}

// Checks nothing itself: the caller must know that the n characters from at exist and are digits,
// as isIso8601DateTime has made sure for valueFromText.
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
    // The search starts at 19, just behind the seconds, because the date itself contains '-'
    // signs.
    bool withOffset = s.find_first_of("+-", 19) != std::string::npos;
    if (inRange) {
        // The day and month read back must equal those written. "2023-02-30T10:00:00" passes the
        // range test above, but a parser that rolls it into March gives another day, so the value
        // stays text. With an offset the comparison is skipped, since converting the moment can
        // rightly move it to a neighbouring day.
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
            // Parsing without exceptions yields a discarded value for bad JSON. That is no object,
            // so a text that merely starts with '{' falls through and stays text.
            decoded = PluginJson::parse(s, nullptr, false);
            // Only these two keys make a text count as an object. A chart written as a text
            // therefore stays a text, while the same chart given as a real object becomes a
            // ChartMap below.
            if (decoded.is_object() && (decoded.contains("isSelected") || decoded.contains("icon"))) {
                // To the outer document this text was a single value, so the nesting inside it has
                // not been counted yet. It starts again at level 1.
                pj::checkDepth(decoded, 1);
                v = &decoded;
            }
        }
    }
    if (v->is_object()) {
        // The order of the tests decides what an object with several of these keys becomes:
        // isSelected wins over icon, and icon over type.
        if (auto it = v->find("isSelected"); it != v->end()) {
            if (it->is_null()) return ButtonValue{false};
            if (!it->is_boolean()) pj::typeError("isSelected", "a boolean");
            return ButtonValue{it->get<bool>()};
        }
        if (v->contains("icon")) {
            auto icon = readIcon(v, false);
            // An icon that cannot be named leaves an empty value, not the object's JSON text.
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
            // 9223372036854775807 still fits and stays a whole number. One more goes to double,
            // which keeps the magnitude but may lose the last digits; a plain cast would make it
            // negative.
            if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return static_cast<std::int64_t>(u);
            return static_cast<double>(u);
        }
        case PluginJson::value_t::number_float: return v->get<double>();
        case PluginJson::value_t::string: return valueFromText(v->get<std::string>());
        // Lists end here and are kept as their JSON text.
        default: return v->dump();
    }
}

template <class E>
E enumField(const PluginJson* f, const char* key, E fallback, std::optional<E> (*fromName)(const std::string&)) {
    // A missing key takes the fallback, but a name that fromName does not know throws. A caller
    // for whom the key is required must test for it first, or the fallback would hide that it is
    // missing.
    if (!f) return fallback;
    if (!f->is_string()) pj::typeError(key, "a text");
    auto e = fromName(f->get<std::string>());
    if (!e) throw pj::ReadError("No element: \"" + f->get<std::string>() + "\" is no name of " + key);
    return *e;
}

template <class E>
E enumField(const PluginJson& o, const char* key, E fallback, std::optional<E> (*fromName)(const std::string&)) {
    return enumField(pj::field(o, key), key, fallback, fromName);
}

// Unlike the enumField readers this one never fails on the value: an unknown name or another kind
// falls back to left.
GenTextAlign readTextAlign(const PluginJson* f) {
    if (!f) return GenTextAlign::left;
    std::string name = pj::anyText(*f);
    for (int i = 0; i < 6; ++i)
        if (name == kAlignNamesRead[i]) return static_cast<GenTextAlign>(i);
    return GenTextAlign::left;
}

// A control's keys, in the order the writer writes them.
enum class Key : std::uint8_t {
    allowImageEditing, backColor, buttonStyle, buttonType, childTableName, controlType, dropdownDisplayControl,
    dropdownDisplayList, dropdownItems, expand, expandIcons, fieldName, format, genCard, getArgs, neskaSheet,
    hasSearchBox, icon, initialValue, iosStyle, isButtons, isEmail, isInt, isMultiline, isNotEmpty, isNumeric,
    isReadOnly, isSmall, isVisible, key, label, labelWidth, maxLength, maxLines, obscureText, onChanged, parentId,
    pdfFilePath, previousValue, query, refresh, select, showLoadingForValidate, showPopupWidgets, subForm, textAlign,
    textStyle, validate, value, widthPercentage, willShow, isTag, maxWidth,
};
// Counts from the last enumerator, so a key added after maxWidth must be named here instead;
// otherwise its slot would lie outside the arrays.
constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::maxWidth) + 1;
// Entry i must be the name of Key(i). One name too few still compiles: the later names shift to
// the wrong keys and the last entry is an empty view, whose data nameOf must not hand out.
constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "allowImageEditing", "backColor", "buttonStyle", "buttonType", "childTableName", "controlType",
    "dropdownDisplayControl", "dropdownDisplayList", "dropdownItems", "expand", "expandIcons", "fieldName", "format",
    "genCard", "getArgs", "neskaSheet", "hasSearchBox", "icon", "initialValue", "iosStyle", "isButtons", "isEmail",
    "isInt", "isMultiline", "isNotEmpty", "isNumeric", "isReadOnly", "isSmall", "isVisible", "key", "label",
    "labelWidth", "maxLength", "maxLines", "obscureText", "onChanged", "parentId", "pdfFilePath", "previousValue",
    "query", "refresh", "select", "showLoadingForValidate", "showPopupWidgets", "subForm", "textAlign", "textStyle",
    "validate", "value", "widthPercentage", "willShow", "isTag", "maxWidth",
};

// Finds a key's slot. The keys mostly come in the writer's order, so the key after the last one
// found is tried first; any other order is found through the table.
class KeyFinder {
public:
    // After "label" the next name tried is "labelWidth", so a control in the writer's order costs
    // one comparison a key. An unknown name leaves next_ alone, and the guess still holds for the
    // key after it. After the last key next_ equals kKeyCount, which the bound test catches.
    std::optional<Key> find(std::string_view name) {
        if (next_ < kKeyCount && name == kKeyNames[next_]) return Key(next_++);
        static const std::unordered_map<std::string_view, std::size_t> table = [] {
            std::unordered_map<std::string_view, std::size_t> t;
            for (std::size_t i = 0; i < kKeyCount; ++i) t.emplace(kKeyNames[i], i);
            return t;
        }();
        auto it = table.find(name);
        if (it == table.end()) return std::nullopt;
        next_ = it->second + 1;
        return Key(it->second);
    }

private:
    std::size_t next_ = 0;
};

// A control object's entries by key: null for a missing or null key; of a key given twice, the
// later entry, as the parser keeps it.
class ControlFields {
public:
    // The slots point into o and copy nothing, so o must outlive the result and stay unchanged
    // while it is used. Unknown keys are skipped.
    static ControlFields of(const PluginJson& o) {
        ControlFields f;
        KeyFinder finder;
        for (const auto& [name, value] : o.get_ref<const PluginJson::object_t&>())
            if (auto k = finder.find(name)) f.set(*k, &value);
        return f;
    }
    void set(Key k, const PluginJson* value) {
        // Storing null JSON as a null pointer lets the readers treat a missing key and a null one
        // with a single test. A later null also clears an earlier value of the same key.
        slots_[static_cast<std::size_t>(k)] = value && !value->is_null() ? value : nullptr;
    }
    const PluginJson* operator[](Key k) const { return slots_[static_cast<std::size_t>(k)]; }

private:
    std::array<const PluginJson*, kKeyCount> slots_{};
};

// The names are literals: their views end in a nul.
const char* nameOf(Key k) { return kKeyNames[static_cast<std::size_t>(k)].data(); }

// Builds one control from its slots, whichever route filled them. The first broken rule throws, so
// the order of the reads decides which message is seen, and no control is created unless every
// field has been read.
GenControlPtr readControlFields(const ControlFields& f) {
    using pj::ReadError;
    const PluginJson* fn = f[Key::fieldName];
    // Only a missing or empty name is refused here; the kind is tested after controlType. An
    // object with fieldName 5 and no controlType is thus reported for its missing controlType.
    if (!fn || (fn->is_string() && fn->get_ref<const std::string&>().empty()))
        throw ReadError("fieldName is required and cannot be null or empty");
    if (!f[Key::controlType]) throw ReadError("controlType is required and cannot be null");
    if (!fn->is_string()) pj::typeError("fieldName", "a text");
    auto flag = [&](Key k, bool fallback) { return pj::boolean(f[k], nameOf(k), fallback); };
    auto text = [&](Key k) { return pj::text(f[k], nameOf(k), ""); };
    auto real = [&](Key k, double fallback) { return pj::real(f[k], nameOf(k), fallback); };

    GenControl::Create c;
    c.controlType = enumField(f[Key::controlType], "controlType", GenControlType::text, &genControlTypeFromName);
    c.fieldName = fn->get_ref<const std::string&>();
    if (const PluginJson* b = f[Key::backColor]) c.backColor = parseColor(*b);
    if (const PluginJson* bs = f[Key::buttonStyle]) {
        if (!bs->is_object()) pj::typeError("buttonStyle", "an object");
        // An empty object leaves the control without a button style, where an empty textStyle
        // below gives the default style.
        if (!bs->empty()) c.buttonStyle = std::make_shared<const ButtonStyles>(readButtonStyle(*bs));
    }
    c.buttonType = enumField(f[Key::buttonType], "buttonType", GenButtonType::childTable, &genButtonTypeFromName);
    c.childTableName = text(Key::childTableName);
    c.dropdownDisplayControl = enumField(f[Key::dropdownDisplayControl], "dropdownDisplayControl",
                                         GenDropdownDisplay::code, &genDropdownDisplayFromName);
    c.dropdownDisplayList = enumField(f[Key::dropdownDisplayList], "dropdownDisplayList", GenDropdownDisplay::code,
                                      &genDropdownDisplayFromName);
    if (const PluginJson* items = f[Key::dropdownItems]) {
        if (!items->is_object()) pj::typeError("dropdownItems", "an object of texts");
        // The map sorts by key, so the order in which the JSON lists the items ends here.
        std::map<std::string, std::string> m;
        for (const auto& [k, v] : items->get_ref<const PluginJson::object_t&>()) {
            if (!v.is_string()) pj::typeError("dropdownItems", "an object of texts");
            m.emplace(k, v.get_ref<const std::string&>());
        }
        c.dropdownItems = std::move(m);
    }
    c.expand = flag(Key::expand, false);
    c.expandIcons = readExpandIcons(f[Key::expandIcons]);
    c.format = text(Key::format);
    if (const PluginJson* card = f[Key::genCard]) c.genCard = pj::readCard(*card);
    if (const PluginJson* sheet = f[Key::neskaSheet]) c.neskaSheet = pj::readSheet(*sheet);
    // This flag and isVisible default to true and the others to false; a key left out must not
    // hide a control.
    c.hasSearchBox = flag(Key::hasSearchBox, true);
    c.icon = readIcon(f[Key::icon], false);
    if (const PluginJson* v = f[Key::initialValue]) c.initialValue = readValue(*v);
    c.iosStyle = flag(Key::iosStyle, false);
    c.isButtons = flag(Key::isButtons, false);
    c.isEmail = flag(Key::isEmail, false);
    c.isInt = flag(Key::isInt, false);
    c.isMultiline = flag(Key::isMultiline, false);
    c.isNotEmpty = flag(Key::isNotEmpty, false);
    c.isNumeric = flag(Key::isNumeric, false);
    c.isReadOnly = flag(Key::isReadOnly, false);
    c.isSmall = flag(Key::isSmall, false);
    c.isVisible = flag(Key::isVisible, true);
    c.label = text(Key::label);
    c.labelWidth = real(Key::labelWidth, 0);
    c.maxLength = pj::integer32(f[Key::maxLength], "maxLength", 0);
    // Assigned only when the key is given, so that without it the value Create starts with stays.
    // maxLength above is always assigned, with 0 when missing.
    if (const PluginJson* m = f[Key::maxLines]) c.maxLines = pj::integer32(m, "maxLines", 0);
    c.obscureText = flag(Key::obscureText, false);
    c.parentId = pj::integer(f[Key::parentId], "parentId", 0);
    c.pdfFilePath = text(Key::pdfFilePath);
    if (const PluginJson* v = f[Key::previousValue]) c.previousValue = readValue(*v);
    c.query = text(Key::query);
    c.showLoadingForValidate = flag(Key::showLoadingForValidate, false);
    c.showPopupWidgets = flag(Key::showPopupWidgets, false);
    c.subForm = text(Key::subForm);
    c.textAlign = readTextAlign(f[Key::textAlign]);
    // {} is the default style; only a missing or null key means none.
    if (const PluginJson* style = f[Key::textStyle]) c.textStyle = readTextStyle(*style);
    if (const PluginJson* v = f[Key::value]) c.value = readValue(*v);
    c.widthPercentage = real(Key::widthPercentage, 100);
    c.willShow = flag(Key::willShow, false);
    c.isTag = flag(Key::isTag, false);
    c.maxWidth = real(Key::maxWidth, 0);
    // Set on the finished control and not through Create. Reading it first makes a wrong kind
    // throw before a control exists.
    bool allowImageEditing = flag(Key::allowImageEditing, false);
    GenControlPtr control = GenControl::create(std::move(c));
    control->allowImageEditing = allowImageEditing;
    return control;
}

}  // namespace

namespace pj {

void warn(const std::string& line) {
    LogService::debugPrint(line, 4);
    if (warningListener()) warningListener()(line);
}

// A text comes back without quotes and any other kind as its JSON form, so 5 gives "5". This
// serves fields that tolerate every kind and the warning messages.
std::string anyText(const PluginJson& j) { return j.is_string() ? j.get<std::string>() : j.dump(); }

// The limit is tested before going further down, which also bounds this function's own recursion.
// Plain values count as a level: in [1] the list is at depth and the 1 at depth + 1, the same
// count ControlListReader keeps.
void checkDepth(const PluginJson& j, int depth) {
    if (depth > kPluginJsonMaxDepth)
        throw ReadError("nested deeper than " + std::to_string(kPluginJsonMaxDepth) + " levels");
    if (j.is_structured())
        for (const auto& e : j) checkDepth(e, depth + 1);
}

GenControlPtr readControl(const PluginJson& o) {
    if (!o.is_object()) typeError("control", "an object");
    return readControlFields(ControlFields::of(o));
}

// All or nothing: the exception of the first bad control leaves this function, and the controls
// read before it are dropped.
GenControls readControls(const PluginJson& list) {
    if (!list.is_array()) typeError("controls", "a list");
    GenControls out;
    out.reserve(list.size());
    for (const auto& e : list) out.push_back(readControl(e));
    return out;
}

// Null and {} mean no column, which readCard leaves out. In any other object controls and
// widthType are required, and faults in the controls are reported before a missing widthType.
std::optional<GenCardColumn> readColumn(const PluginJson& o) {
    if (o.is_null() || (o.is_object() && o.empty())) return std::nullopt;
    if (!o.is_object()) typeError("column", "an object");
    const PluginJson* controls = field(o, "controls");
    if (!controls) throw ReadError("controls is required in a card column");
    GenControls list = readControls(*controls);
    // Tested apart because enumField would answer variablePercentage for a missing key.
    if (!field(o, "widthType")) throw ReadError("widthType is required in a card column");
    WidthType widthType = enumField(o, "widthType", WidthType::variablePercentage, &widthTypeFromName);
    int width = wholeReal32(o, "width", 0);
    return GenCardColumn(std::move(list), width, widthType, text(o, "uniqueId", ""));
}

std::optional<GenCardAction> readAction(const PluginJson& o) {
    if (o.is_null() || (o.is_object() && o.empty())) return std::nullopt;
    if (!o.is_object()) typeError("action", "an object");
    std::string label = requiredText(o, "label");
    // A missing colour and an unreadable one both become 0, fully transparent.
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
    // The reader below falls back to 0, which would hide a missing key. A written 0 is accepted.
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

namespace {

using Entries = std::vector<std::pair<std::string, PluginJson>>;

// A text's characters as the JSON library's lexer reads them, through a type of this unit alone:
// the parser and the lexer made for it are then this unit's own, which the compiler may inline
// into each other (the library's copy for plain pointers is shared by every unit that parses a
// text, and the linker keeps one of them, with the read of each character out of line).
struct TextIterator {
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* at = nullptr;

    reference operator*() const { return *at; }
    TextIterator& operator++() {
        ++at;
        return *this;
    }
    TextIterator operator++(int) {
        TextIterator before = *this;
        ++at;
        return before;
    }
    bool operator==(const TextIterator& other) const { return at == other.at; }
    bool operator!=(const TextIterator& other) const { return at != other.at; }
};

// An object of the entries in their order; of a key given twice the later value, at the earlier
// place, as the parser's own tree keeps it.
PluginJson objectOf(Entries& entries) {
    PluginJson o = PluginJson::object();
    // Works on the vector beneath the ordered map, because the map's own emplace searches all
    // earlier entries for the key at each insertion. Whoever appends here must keep the keys
    // unique, which the code below does.
    auto& fields = static_cast<PluginJson::object_t::Container&>(o.get_ref<PluginJson::object_t&>());
    fields.reserve(entries.size());
    bool unique = true;
    // Up to 16 entries a plain search at each insertion is enough. Above that one sort tells
    // whether a key repeats at all, and 1000 distinct keys are then appended without any search.
    if (entries.size() > 16) {
        // Sorted, a repeated key sits next to itself.
        std::vector<std::string_view> keys;
        // The views look into the names held by entries. They go out of scope with this block,
        // before the loop below moves the names away.
        keys.reserve(entries.size());
        for (const auto& e : entries) keys.emplace_back(e.first);
        std::sort(keys.begin(), keys.end());
        unique = std::adjacent_find(keys.begin(), keys.end()) == keys.end();
    }
    for (auto& [key, value] : entries) {
        if (!unique || entries.size() <= 16) {
            // For {"a":1,"b":2,"a":3} the third entry finds the first and overwrites its value,
            // giving a = 3, then b = 2.
            auto same = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.first == key; });
            if (same != fields.end()) {
                same->second = std::move(value);
                continue;
            }
        }
        fields.emplace_back(std::move(key), std::move(value));
    }
    // Leaves the vector empty but with its memory, ready for the next object at the same nesting
    // level.
    entries.clear();
    return o;
}

// Reads a JSON text holding a list of controls as the parser goes (a handler of the JSON
// library's event parser): a control's entries land in their key's slot, and only nested values
// (styles, icons, cards, sheets, lists) are built as trees. No tree of the whole list is made, and
// no key is searched for. The same rules as the tree reader: depth within kPluginJsonMaxDepth,
// a bad text fails before a bad control, and the first bad control fails the list.
class ControlListReader {
public:
    using string_t = PluginJson::string_t;
    using number_integer_t = PluginJson::number_integer_t;
    using number_unsigned_t = PluginJson::number_unsigned_t;
    using number_float_t = PluginJson::number_float_t;
    using binary_t = PluginJson::binary_t;

    // A reader serves one text: nothing here resets its state, and the controls are moved out at
    // the end. The text is only looked at during the call.
    Result<GenControls> read(std::string_view text) {
        bool parsed = PluginJson::sax_parse(TextIterator{text.data()}, TextIterator{text.data() + text.size()}, this);
        // Comes before the test of parsed, because going too deep also stops the parser and would
        // otherwise be reported as invalid JSON.
        if (tooDeep_) return failure("nested deeper than " + std::to_string(kPluginJsonMaxDepth) + " levels");
        if (!parsed) return failure("not a valid JSON text");
        if (notAList_) {
            // The tree reader's text for what is not a list.
            try {
                // top_ holds a value that is no list, so this call throws and its message becomes
                // the failure. The text {"a":1} ends here: the object was built as a tree and
                // stored by place.
                pj::readControls(top_);
            } catch (const std::exception& e) {
                return failure(e.what());
            }
        }
        if (error_) return failure(*error_);
        return std::move(controls_);
    }

    // The handlers answer true to go on; false makes the library stop parsing, which happens here
    // only when the nesting is too deep.
    bool null() { return scalar(PluginJson()); }
    bool boolean(bool v) { return scalar(PluginJson(v)); }
    bool number_integer(number_integer_t v) { return scalar(PluginJson(v)); }
    bool number_unsigned(number_unsigned_t v) { return scalar(PluginJson(v)); }
    bool number_float(number_float_t v, const string_t&) { return scalar(PluginJson(v)); }
    bool string(string_t& v) { return scalar(PluginJson(v)); }
    // A JSON text holds none.
    bool binary(binary_t&) { return false; }
    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    bool key(string_t& name) {
        if (trees_.empty()) {
            // With no tree open a key can only belong to a control, as an object at the top of the
            // text is built as a tree. An unknown name leaves slot_ empty, and place then drops
            // its value.
            slot_ = finder_.find(name);
        } else {
            // The null is a placeholder: the value arrives with a later event, and place writes it
            // into this last entry.
            entries_[trees_.size() - 1].emplace_back(name, PluginJson());
        }
        return true;
    }

private:
    // Where the parser is when no nested value is being built.
    enum class At { start, list, control, done };
    // A nested value being built: a list, or an object whose entries gather in entries_[level].
    struct Tree {
        bool object;
        PluginJson list;
    };

    bool open(bool object) {
        if (++depth_ > kPluginJsonMaxDepth) return deep();
        if (trees_.empty()) {
            // Only the outer list and the objects directly in it are followed without building a
            // tree. Everything else is pushed below, including a list inside the list: in [[1]]
            // the inner one becomes a tree and place then refuses it as a control.
            if (at_ == At::start && !object) {
                at_ = At::list;
                return true;
            }
            if (at_ == At::list && object) {
                at_ = At::control;
                // Each control starts its key order afresh, so the first name is again compared
                // with the first key.
                finder_ = KeyFinder();
                return true;
            }
        }
        trees_.push_back({object, object ? PluginJson() : PluginJson::array()});
        // Grows with the deepest level seen and never shrinks, so the vectors are reused. The one
        // for a level is empty when an object opens there, since objectOf cleared it when the last
        // one closed.
        if (entries_.size() < trees_.size()) entries_.resize(trees_.size());
        return true;
    }

    bool close() {
        --depth_;
        if (trees_.empty()) {
            if (at_ == At::control) {
                endControl();
                at_ = At::list;
            } else {
                at_ = At::done;
            }
            return true;
        }
        // Taken off before place, so that place sees the parent as the innermost tree. After the
        // pop the size is also the index of the closed level: closing the second of two trees
        // leaves size 1, and its entries are in entries_[1].
        Tree tree = std::move(trees_.back());
        trees_.pop_back();
        return place(tree.object ? objectOf(entries_[trees_.size()]) : std::move(tree.list));
    }

    bool scalar(PluginJson value) {
        // A value counts one level below its list or object.
        if (depth_ + 1 > kPluginJsonMaxDepth) return deep();
        return place(std::move(value));
    }

    bool place(PluginJson value) {
        // A finished value belongs to the innermost open tree if there is one, and only otherwise
        // to the control, the list or the top of the text.
        if (!trees_.empty()) {
            Tree& tree = trees_.back();
            if (tree.object)
                entries_[trees_.size() - 1].back().second = std::move(value);
            else
                tree.list.get_ref<PluginJson::array_t&>().push_back(std::move(value));
            return true;
        }
        switch (at_) {
            case At::control:
                // Assigning makes the later value of a repeated key win, and a later null counts
                // as a missing key.
                if (slot_) values_[static_cast<std::size_t>(*slot_)] = std::move(value);
                slot_.reset();
                break;
            case At::list:
                // Only the first error is kept and the parser runs on. For the text [5, {  the
                // answer is therefore the invalid JSON, not the 5.
                if (!error_) error_ = "\"control\" must be an object";
                break;
            case At::start:
                top_ = std::move(value);
                notAList_ = true;
                at_ = At::done;
                break;
            case At::done: break;
        }
        return true;
    }

    void endControl() {
        // After an error no more controls are read, as the list has failed already, but the slots
        // are still emptied below.
        if (!error_) {
            ControlFields fields;
            // The fields point into values_, so the values may be cleared only after
            // readControlFields has returned.
            for (std::size_t i = 0; i < kKeyCount; ++i) fields.set(Key(i), &values_[i]);
            try {
                controls_.push_back(readControlFields(fields));
            } catch (const std::exception& e) {
                // Kept instead of thrown on, because an exception here would leave the parser
                // before the rest of the text has been checked.
                error_ = e.what();
            }
        }
        // Without this a key missing from the next control would take this one's value: after
        // {"label":"A", ...} a control without a label would also be called A.
        for (PluginJson& v : values_) v = nullptr;
    }

    bool deep() {
        // Lets read tell this stop from a syntax error, since both make the parser answer false.
        tooDeep_ = true;
        return false;
    }

    At at_ = At::start;
    int depth_ = 0;
    std::vector<Tree> trees_;
    std::vector<Entries> entries_;
    std::array<PluginJson, kKeyCount> values_;
    KeyFinder finder_;
    std::optional<Key> slot_;
    GenControls controls_;
    std::optional<std::string> error_;
    PluginJson top_;
    bool notAList_ = false;
    bool tooDeep_ = false;
};

}  // namespace

std::optional<ArgbColor> parseColor(const PluginJson& json) {
    // Null is a colour left unset and gives no warning. Every other value that is not a readable
    // text warns, including a number such as 255.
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
    // Measured in bytes and tested before any parsing, so an oversized text costs no work.
    if (text.size() > kPluginJsonMaxTextSize)
        return failure("the JSON text is larger than " + std::to_string(kPluginJsonMaxTextSize / (1024 * 1024)) + " MB");
    try {
        return ControlListReader().read(text);
    } catch (const std::exception& e) {
        // Faults in a control are already caught in endControl; this takes what else is thrown on
        // the way, such as a failed allocation.
        return failure(e.what());
    }
}

Result<GenValue> deserializeValue(const PluginJson& json) {
    return pj::guarded<GenValue>(json, [&] { return readValue(json); });
}

Result<TextStyle> textStyleFromJson(const PluginJson& json) {
    return pj::guarded<TextStyle>(json, [&] { return readTextStyle(json); });
}

Result<std::optional<GenIcon>> iconFromJson(const PluginJson& json) {
    // Not strict about the size: whole numbers are accepted, unlike in an expand icon.
    return pj::guarded<std::optional<GenIcon>>(json, [&] { return readIcon(&json, false); });
}

Result<std::optional<GenCardPtr>> genCardFromJson(const PluginJson& json) {
    return pj::guarded<std::optional<GenCardPtr>>(json, [&]() -> std::optional<GenCardPtr> {
        GenCardPtr card = pj::readCard(json);
        // An empty card is a success without a card. Answering nullopt keeps a null pointer from
        // being wrapped as if a card were there.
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

// Replaces the previous listener. An empty function switches it off, as warn tests it before the
// call, and the log still gets each line.
void setPluginJsonWarningListener(std::function<void(const std::string&)> listener) {
    warningListener() = std::move(listener);
}

}  // namespace neska
