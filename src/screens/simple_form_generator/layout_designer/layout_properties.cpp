#include "screens/simple_form_generator/layout_designer/layout_properties.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "screens/simple_form_generator/layout_designer/layout_canvas.h"

namespace neska {

std::string elementIdentity(const LayoutMap* element) {
    return std::to_string(reinterpret_cast<std::uintptr_t>(element));
}

namespace {

using Kind = PropertyRow::Kind;

// The integer of a digits-only text; none for an empty text or anything else.
std::optional<long long> integerOf(const std::string& text) {
    if (text.empty() || !StringTools::isOnlyDigits(text)) return std::nullopt;
    long long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::string shownScalar(const LayoutMap& m, const std::string& key, const std::string& fallback = "") {
    const LayoutValue* v = m.find(key);
    if (!v || v->isNull() || v->map() || v->list()) return fallback;
    const Json& s = v->scalar();
    return s.is_string() ? s.get<std::string>() : s.dump();
}

MapRef ensureMap(LayoutMap& m, const std::string& key) {
    if (MapRef existing = m.map(key)) return existing;
    auto made = std::make_shared<LayoutMap>();
    m.set(key, made);
    return made;
}

bool setNumberOn(LayoutMap& m, const std::string& key, const std::string& text) {
    if (auto n = integerOf(text)) m.set(key, Json(*n));
    else m.erase(key);
    return true;
}

struct PropBuilder {
    LayoutDesignerState& state;
    MapRef element;
    std::string id;

    PropertyRow field(Kind kind, const std::string& label, std::string shown,
                      std::function<bool(const std::string&)> change) const {
        PropertyRow r;
        r.kind = kind;
        r.label = TS::l(label);
        r.shown = std::move(shown);
        r.fieldKey = (kind == Kind::color ? "color_field_" : "") + r.label + "_" + id;
        r.change = std::move(change);
        return r;
    }
    PropertyRow toggle(const std::string& label, bool on, std::function<bool(const std::string&)> change) const {
        PropertyRow r = field(Kind::toggle, label, on ? "true" : "false", std::move(change));
        r.on = on;
        return r;
    }
    PropertyRow choice(const std::string& label, std::vector<std::string> choices, std::string shown,
                       std::function<bool(const std::string&)> change) const {
        PropertyRow r = field(Kind::choice, label, std::move(shown), std::move(change));
        r.choices = std::move(choices);
        return r;
    }
    PropertyRow button(const std::string& label, const std::string& action,
                       std::function<bool(const std::string&)> change = {}) const {
        PropertyRow r = field(Kind::button, label, "", std::move(change));
        r.action = action;
        return r;
    }
};

bool isOn(const std::string& text) { return text == "true"; }

PropertyRow colspanRow(const PropBuilder& b) {
    MapRef e = b.element;
    return b.field(Kind::number, "Colspan", shownScalar(*e, "colspan", "1"), [e](const std::string& t) {
        const auto n = integerOf(t);
        if (n && *n >= 1) e->set("colspan", Json(*n));
        else e->erase("colspan");
        return true;
    });
}

void listFields(const PropBuilder& b, std::vector<PropertyRow>& rows, const std::string& key, const char* caption,
                const char* keyPrefix) {
    MapRef e = b.element;
    std::vector<LayoutValue> items;
    if (const ListRef list = e->list(key)) items = list->items;
    else items.emplace_back(Json(0));
    for (size_t i = 0; i < items.size(); ++i) {
        const Json& v = items[i].scalar();
        PropertyRow r = b.field(Kind::number, std::string(caption) + std::to_string(i + 1) + ":",
                                v.is_null() ? std::string("0") : (v.is_string() ? v.get<std::string>() : v.dump()),
                                [e, key, i](const std::string& t) {
                                    const long long n = integerOf(t).value_or(0);
                                    auto copy = std::make_shared<LayoutList>();
                                    if (const ListRef list = e->list(key)) {
                                        for (const auto& item : list->items) {
                                            const Json& s = item.scalar();
                                            copy->items.emplace_back(
                                                Json(s.is_number() ? static_cast<long long>(s.get<double>()) : 0LL));
                                        }
                                    }
                                    if (i < copy->items.size()) copy->items[i] = LayoutValue(Json(n));
                                    else copy->items.emplace_back(Json(n));
                                    e->set(key, copy);
                                    return true;
                                });
        r.fieldKey = std::string(keyPrefix) + std::to_string(i) + "_" + b.id;
        rows.push_back(std::move(r));
    }
}

void imageRows(const PropBuilder& b, std::vector<PropertyRow>& rows, bool full, bool inGrid) {
    MapRef e = b.element;
    MapRef target = imageTarget(e);
    rows.push_back(b.button("2831^Select Picture", "selectPicture"));
    if (full && inGrid) rows.push_back(colspanRow(b));
    rows.push_back(b.field(Kind::multiline, "2832^Image Path", shownScalar(*target, "path"), [target](const std::string& t) {
        target->set("path", Json(t));
        return true;
    }));
    rows.push_back(b.field(Kind::multiline, "2833^Image URL", shownScalar(*target, "url"), [target](const std::string& t) {
        target->set("url", Json(t));
        return true;
    }));
    if (!full) {
        rows.push_back(b.toggle("2834^Logo", e->scalar("isLogo") == true, [e](const std::string& t) {
            if (isOn(t)) e->set("isLogo", Json(true));
            else e->erase("isLogo");
            return true;
        }));
        return;
    }
    rows.push_back(b.field(Kind::number, "2848^Image Width", shownScalar(*target, "width"),
                           [target](const std::string& t) { return setNumberOn(*target, "width", t); }));
    rows.push_back(b.field(Kind::number, "2849^Image Height", shownScalar(*target, "height"),
                           [target](const std::string& t) { return setNumberOn(*target, "height", t); }));
    const MapRef child = e->map("child");
    auto align = [&](const char* key) {
        if (e->has(key)) return shownScalar(*e, key, "center");
        return child ? shownScalar(*child, key, "center") : std::string("center");
    };
    rows.push_back(b.choice("2850^Horizontal Align", {"left", "center", "right"}, align("horizontalAlign"),
                            [target](const std::string& t) {
                                target->set("horizontalAlign", Json(t.empty() ? "center" : t));
                                return true;
                            }));
    rows.push_back(b.choice("2846^Vertical Align", {"top", "center", "bottom"}, align("verticalAlign"),
                            [target](const std::string& t) {
                                target->set("verticalAlign", Json(t.empty() ? "center" : t));
                                return true;
                            }));
}

void textRows(const PropBuilder& b, std::vector<PropertyRow>& rows, bool inGrid) {
    MapRef e = b.element;
    PropertyRow content = b.field(Kind::multiline, "2842^Text Content", shownScalar(*e, "text"), [e](const std::string& t) {
        e->set("text", Json(t));
        return true;
    });
    content.editButton = true;
    rows.push_back(std::move(content));
    if (inGrid) rows.push_back(colspanRow(b));
    const MapRef style = e->map("textStyle");
    auto shown = [&](const char* key, const char* fallback) {
        return style ? shownScalar(*style, key, fallback) : std::string(fallback);
    };
    rows.push_back(b.field(Kind::number, "2843^Font Size", shown("size", ""),
                           [e](const std::string& t) { return setNumberOn(*ensureMap(*e, "textStyle"), "size", t); }));
    rows.push_back(b.field(Kind::color, "2844^Text Color", shown("color", "#000000"), [e](const std::string& t) {
        ensureMap(*e, "textStyle")->set("color", Json(t));
        return true;
    }));
    rows.push_back(b.choice("2845^Text Align", {"left", "center", "right"}, shown("textAlign", "left"),
                            [e](const std::string& t) {
                                ensureMap(*e, "textStyle")->set("textAlign", Json(t.empty() ? "left" : t));
                                return true;
                            }));
    rows.push_back(b.choice("2846^Vertical Align", {"top", "center", "bottom"}, shown("verticalAlign", "top"),
                            [e](const std::string& t) {
                                ensureMap(*e, "textStyle")->set("verticalAlign", Json(t.empty() ? "top" : t));
                                return true;
                            }));
    rows.push_back(b.toggle("2847^Bold", style && style->scalar("bold") == true, [e](const std::string& t) {
        ensureMap(*e, "textStyle")->set("bold", Json(isOn(t)));
        return true;
    }));
}

void gridRows(const PropBuilder& b, std::vector<PropertyRow>& rows) {
    MapRef e = b.element;
    const ListRef list = e->list("rows");
    if (list && list->items.size() >= 2) {
        const MapRef second = list->items[1].map();
        rows.push_back(b.field(Kind::text, "2852^Data Binding", second ? shownScalar(*second, "data") : "",
                               [e](const std::string& t) {
                                   const ListRef l = e->list("rows");
                                   const MapRef row = l && l->items.size() >= 2 ? l->items[1].map() : nullptr;
                                   if (!row) return false;
                                   row->set("data", Json(t));
                                   return true;
                               }));
    }
    if (list) {
        rows.push_back(b.field(Kind::number, "Number of Rows", std::to_string(dataRowCount(*e)), [e](const std::string& t) {
            const auto n = integerOf(t);
            if (!n) return false;
            LayoutDesignerState::setDataRowCount(*e, static_cast<int>(std::min<long long>(*n, 1000)));
            return true;
        }));
    }
    PropertyRow widths;
    widths.kind = Kind::caption;
    widths.label = TS::l("2853^Column Widths");
    rows.push_back(widths);
    const Json widthsJson = e->list("columnWidths") ? layoutToJson(LayoutValue(e->list("columnWidths"))) : Json::array({0});
    PropertyRow message;
    message.kind = Kind::message;
    message.label = LayoutCanvasGeometry::columnWidthMessage(widthsJson);
    message.messageColor = LayoutCanvasGeometry::isColumnWidthValid(widthsJson) ? 0xFF4CAF50 : 0xFFF44336;
    rows.push_back(message);
    listFields(b, rows, "columnWidths", "Col ", "column_width_");
    PropertyRow heights;
    heights.kind = Kind::caption;
    heights.label = TS::l("2854^Row Heights");
    rows.push_back(heights);
    listFields(b, rows, "rowHeights", "Row ", "row_height_");
    rows.push_back(b.toggle("2855^Auto Calculate Heights", e->scalar("autoHeights") == true, [e](const std::string& t) {
        e->set("autoHeights", Json(isOn(t)));
        return true;
    }));
}

void gridRowRows(const PropBuilder& b, std::vector<PropertyRow>& rows) {
    MapRef e = b.element;
    rows.push_back(b.toggle("2857^Header Row", e->scalar("header") == true, [e](const std::string& t) {
        e->set("header", Json(isOn(t)));
        return true;
    }));
    rows.push_back(b.field(Kind::text, "2852^Data Binding", shownScalar(*e, "data"), [e](const std::string& t) {
        e->set("data", Json(t));
        return true;
    }));
    const ListRef cells = e->list("columns");
    rows.push_back(b.field(Kind::number, "Number of Columns", std::to_string(cells ? cells->items.size() : 0),
                           [e](const std::string& t) {
                               const auto n = integerOf(t);
                               if (!n || *n < 1) return false;
                               LayoutDesignerState::setRowColumnCount(*e, static_cast<int>(std::min<long long>(*n, 1000)));
                               return true;
                           }));
    rows.push_back(b.field(Kind::text, "Print When", shownScalar(*e, "printWhen"), [e](const std::string& t) {
        if (StringTools::trim(t).empty()) e->erase("printWhen");
        else e->set("printWhen", Json(t));
        return true;
    }));
}

constexpr const char* kBorderSides[] = {"left", "right", "top", "bottom"};

void borderRows(const PropBuilder& b, std::vector<PropertyRow>& rows) {
    MapRef e = b.element;
    rows.push_back(b.field(Kind::color, "2859^All Borders Color", unifiedBorderColor(*e), [e](const std::string& t) {
        if (StringTools::trim(t).empty()) return true;
        const MapRef borders = ensureMap(*e, "borders");
        for (const char* side : kBorderSides) ensureMap(*borders, side)->set("color", Json(t));
        return true;
    }));
    const std::pair<const char*, const char*> sides[] = {{"2860^Top Border Color", "top"},
                                                         {"2861^Right Border Color", "right"},
                                                         {"2862^Bottom Border Color", "bottom"},
                                                         {"2863^Left Border Color", "left"}};
    const MapRef borders = e->map("borders");
    for (const auto& [label, side] : sides) {
        const MapRef s = borders ? borders->map(side) : nullptr;
        const std::string key = side;
        rows.push_back(b.field(Kind::color, label, s ? shownScalar(*s, "color") : "", [e, key](const std::string& t) {
            const MapRef all = ensureMap(*e, "borders");
            if (StringTools::trim(t).empty()) all->erase(key);
            else ensureMap(*all, key)->set("color", Json(t));
            return true;
        }));
    }
    rows.push_back(b.field(Kind::number, "2864^Border Width", unifiedBorderWidth(*e), [e](const std::string& t) {
        const MapRef all = ensureMap(*e, "borders");
        const auto n = integerOf(t);
        for (const char* side : kBorderSides) {
            const MapRef s = all->map(side);
            if (!s || !s->has("color")) continue;
            if (n) s->set("width", Json(*n));
            else s->erase("width");
        }
        return true;
    }));
    rows.push_back(b.button("2865^Clear Borders", "clearBorders", [e](const std::string&) {
        e->erase("borders");
        return true;
    }));
}

void paddingRows(const PropBuilder& b, std::vector<PropertyRow>& rows) {
    MapRef e = b.element;
    const MapRef padding = e->map("padding");
    const std::pair<const char*, const char*> sides[] = {{"2867^Top Padding", "top"},
                                                         {"2868^Bottom Padding", "bottom"},
                                                         {"2869^Left Padding", "left"},
                                                         {"2870^Right Padding", "right"}};
    for (const auto& [label, side] : sides) {
        const std::string key = side;
        rows.push_back(b.field(Kind::number, label, padding ? shownScalar(*padding, side) : "",
                               [e, key](const std::string& t) { return setNumberOn(*ensureMap(*e, "padding"), key, t); }));
    }
}

PropertyRow variableRow(const PropBuilder& b) {
    LayoutDesignerState& state = b.state;
    MapRef e = b.element;
    std::vector<std::string> choices = {"None"};
    if (!state.variableNames.empty()) choices.insert(choices.end(), state.variableNames.begin(), state.variableNames.end());
    else for (const auto& [name, value] : state.variables) choices.push_back(name);
    std::string shown = e->text("variable");
    if (shown.empty()) shown = detectAppliedStyleVariableName(state, *e).value_or("None");
    LayoutDesignerState* s = &state;
    return b.choice("2878^Select Variable", std::move(choices), shown, [s, e](const std::string& t) {
        if (t.empty()) return false;
        if (t == "None") {
            e->erase("variable");
            return true;
        }
        for (const auto& [name, value] : s->variables) {
            if (name != t) continue;
            const auto map = parseVariableToMap(value);
            if (!map) return false;
            e->set("variable", Json(t));
            applyVarMapToElement(*e, *map);
            return true;
        }
        return false;
    });
}

}  // namespace

MapRef imageTarget(const MapRef& element) {
    if (!element) return nullptr;
    if (MapRef child = element->map("child")) return child;
    return element;
}

bool isInsideDataGrid(const LayoutDesignerState& state, const LayoutMap* element) {
    std::function<bool(const LayoutMap&)> walk = [&](const LayoutMap& node) {
        if (&node == element) return false;
        if (node.text("type") == "datagrid") {
            if (const ListRef rows = node.list("rows")) {
                for (const auto& r : rows->items) {
                    const MapRef row = r.map();
                    if (!row) continue;
                    if (row.get() == element) return true;
                    if (const ListRef cells = row->list("columns")) {
                        for (const auto& c : cells->items) {
                            if (c.map().get() == element) return true;
                        }
                    }
                }
            }
        }
        if (const ListRef children = node.list("children")) {
            for (const auto& c : children->items) {
                if (const MapRef m = c.map(); m && walk(*m)) return true;
            }
        }
        return false;
    };
    for (const auto& item : state.invoiceData->items) {
        if (const MapRef m = item.map(); m && walk(*m)) return true;
    }
    return false;
}

namespace {

bool valueContains(const LayoutValue& elementValue, const Json& variableValue) {
    if (variableValue.is_object()) {
        const MapRef m = elementValue.map();
        if (m) return mapContains(*m, variableValue);
    }
    if (elementValue.map() || elementValue.list() || variableValue.is_array()) return false;
    return elementValue.scalar() == variableValue;
}

}  // namespace

bool mapContains(const LayoutMap& element, const Json& variableMap) {
    if (!variableMap.is_object()) return false;
    for (auto it = variableMap.begin(); it != variableMap.end(); ++it) {
        if (it.key() == "type") continue;
        const LayoutValue* v = element.find(it.key());
        if (!valueContains(v ? *v : LayoutValue(), it.value())) return false;
    }
    return true;
}

std::optional<std::string> detectAppliedStyleVariableName(const LayoutDesignerState& state, const LayoutMap& element) {
    for (const auto& [name, value] : state.variables) {
        const auto map = parseVariableToMap(value);
        if (map && mapContains(element, *map)) return name;
    }
    return std::nullopt;
}

std::string unifiedBorderWidth(const LayoutMap& element) {
    const MapRef borders = element.map("borders");
    if (!borders) return "";
    std::optional<long long> width;
    for (const char* side : kBorderSides) {
        const MapRef s = borders->map(side);
        const Json& w = s ? s->scalar("width") : Json();
        if (!w.is_number_integer() || w.get<long long>() <= 0) return "";
        if (width && *width != w.get<long long>()) return "";
        width = w.get<long long>();
    }
    return std::to_string(*width);
}

std::string unifiedBorderColor(const LayoutMap& element) {
    const MapRef borders = element.map("borders");
    if (!borders) return "";
    std::optional<std::string> colour;
    for (const char* side : kBorderSides) {
        const MapRef s = borders->map(side);
        const std::string c = s ? StringTools::trim(shownScalar(*s, "color")) : std::string();
        if (c.empty() || (colour && *colour != c)) return "";
        colour = c;
    }
    return *colour;
}

int dataRowCount(const LayoutMap& grid) {
    int n = 0;
    if (const ListRef rows = grid.list("rows")) {
        for (const auto& r : rows->items) {
            const MapRef row = r.map();
            if (row && row->scalar("header") != true) ++n;
        }
    }
    return n;
}

bool isAttachmentPicture(const std::string& path, const std::string& attachmentDir) {
    if (path.empty() || attachmentDir.empty()) return false;
    std::error_code ec;
    const auto file = std::filesystem::weakly_canonical(std::filesystem::u8path(path), ec);
    if (ec || !std::filesystem::is_regular_file(file, ec)) return false;
    const auto dir = std::filesystem::weakly_canonical(std::filesystem::u8path(attachmentDir), ec);
    if (ec) return false;
    const auto inside = file.lexically_relative(dir);
    return !inside.empty() && *inside.begin() != ".." && inside != ".";
}

std::string chosenPicturePath(const std::string& answer, const std::string& attachmentDir) {
    const Json picked = Json::parse(answer, nullptr, false);
    if (!picked.is_object()) return {};
    const auto path = picked.find("path");
    if (path == picked.end() || !path->is_string()) return {};
    const std::string text = path->get<std::string>();
    return isAttachmentPicture(text, attachmentDir) ? text : std::string();
}

bool applyChosenPicture(LayoutDesignerState& state, const std::string& path) {
    const MapRef e = state.selectedElement;
    if (!e || path.empty()) return false;
    state.updateState([&] { imageTarget(e)->set("path", Json(path)); });
    return true;
}

PropertiesPanel buildPropertiesPanel(LayoutDesignerState& state, bool imageEditingOnly, const std::string& logoPath) {
    PropertiesPanel panel;
    const MapRef e = state.selectedElement;
    if (!e) return panel;
    panel.empty = false;
    const std::string type = e->text("type");
    PropBuilder b{state, e, elementIdentity(e.get())};
    const bool inGrid = isInsideDataGrid(state, e.get());
    if (imageEditingOnly) {
        if (type != "image") {
            panel.hint = TS::l("2829^Select an image to edit");
            return panel;
        }
        PropertySection s{TS::l("2830^Image Properties"), {}};
        imageRows(b, s.rows, false, inGrid);
        panel.sections.push_back(std::move(s));
        return panel;
    }
    panel.sections.push_back({TS::l("2827^Variables"), {variableRow(b)}});
    const bool gridRow = LayoutDesignerState::isDataGridRow(*e);
    panel.headerIcon = iconForType(type);
    panel.headerText = type.empty() ? TS::l("2828^Element") : type;
    PropertySection common{TS::l("2836^Common Properties"), {}};
    if (type == "image") {
        PropertyRow logo = b.toggle("2835^Company Logo", e->scalar("isLogo") == true, [e](const std::string& t) {
            if (isOn(t)) e->set("isLogo", Json(true));
            else e->erase("isLogo");
            return true;
        });
        if (!logoPath.empty() && !logo.on) {
            logo.second = [e, logoPath] {
                imageTarget(e)->set("path", Json(logoPath));
                return true;
            };
        }
        common.rows.push_back(std::move(logo));
    }
    if (type != "datagrid" && !gridRow && !inGrid) {
        common.rows.push_back(b.field(Kind::number, "2837^Width", shownScalar(*e, "width"),
                                      [e](const std::string& t) { return setNumberOn(*e, "width", t); }));
        common.rows.push_back(b.field(Kind::number, "2838^Height", shownScalar(*e, "height"),
                                      [e](const std::string& t) { return setNumberOn(*e, "height", t); }));
    }
    common.rows.push_back(b.field(Kind::color, "2839^Background Color", shownScalar(*e, "color", "#FFFFFF"),
                                  [e](const std::string& t) {
                                      e->set("color", Json(t));
                                      return true;
                                  }));
    common.rows.push_back(b.toggle("2840^Page Footer", e->scalar("pageFooter") == true, [e](const std::string& t) {
        if (isOn(t)) e->set("pageFooter", Json(true));
        else e->erase("pageFooter");
        return true;
    }));
    panel.sections.push_back(std::move(common));
    if (type == "text") {
        PropertySection s{TS::l("2841^Text Properties"), {}};
        textRows(b, s.rows, inGrid);
        panel.sections.push_back(std::move(s));
    } else if (type == "image") {
        PropertySection s{TS::l("2830^Image Properties"), {}};
        imageRows(b, s.rows, true, inGrid);
        panel.sections.push_back(std::move(s));
    } else if (type == "datagrid") {
        PropertySection s{TS::l("2851^Data Grid Properties"), {}};
        gridRows(b, s.rows);
        panel.sections.push_back(std::move(s));
    } else if (gridRow) {
        PropertySection s{TS::l("2856^Row Properties"), {}};
        gridRowRows(b, s.rows);
        panel.sections.push_back(std::move(s));
    }
    PropertySection borders{TS::l("2858^Border Properties"), {}};
    borderRows(b, borders.rows);
    panel.sections.push_back(std::move(borders));
    PropertySection padding{TS::l("2866^Padding Properties"), {}};
    paddingRows(b, padding.rows);
    panel.sections.push_back(std::move(padding));
    return panel;
}

bool applyPropertyChange(LayoutDesignerState& state, const PropertyRow& row, const std::string& text) {
    if (!row.change) return false;
    const bool typed = row.kind == Kind::number || row.kind == Kind::text || row.kind == Kind::multiline ||
                       row.kind == Kind::color;
    if (!row.change(text)) return false;
    state.saveToHistory(typed ? row.fieldKey : std::string());
    if (row.second && row.kind == Kind::toggle && text == "true" && row.second()) state.saveToHistory();
    return true;
}

}  // namespace neska
