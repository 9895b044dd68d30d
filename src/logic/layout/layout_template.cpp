#include "logic/layout/layout_template.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/log_service.h"
#include "base/tools/string_tools.h"
#include "logic/invoice/pdf/layout_depth.h"
#include "logic/layout/layout_variables.h"

namespace neska {

JsonBox::JsonBox() : value_(std::make_unique<Json>()) {}
JsonBox::JsonBox(Json value) : value_(std::make_unique<Json>(std::move(value))) {}
JsonBox::JsonBox(const JsonBox& other) : value_(std::make_unique<Json>(other.get())) {}
JsonBox::JsonBox(JsonBox&& other) noexcept : value_(std::move(other.value_)) {}
JsonBox& JsonBox::operator=(const JsonBox& other) {
    if (this != &other) value_ = std::make_unique<Json>(other.get());
    return *this;
}
JsonBox& JsonBox::operator=(JsonBox&& other) noexcept {
    value_ = std::move(other.value_);
    return *this;
}
JsonBox::~JsonBox() = default;

const Json& JsonBox::get() const {
    if (!value_) value_ = std::make_unique<Json>();
    return *value_;
}

Json& JsonBox::get() {
    if (!value_) value_ = std::make_unique<Json>();
    return *value_;
}

std::string styleVariableTypeText(StyleVariableType type) {
    switch (type) {
        case StyleVariableType::textStyle: return "StyleVariableType.textStyle";
        case StyleVariableType::color: return "StyleVariableType.color";
        case StyleVariableType::padding: return "StyleVariableType.padding";
        case StyleVariableType::borders: return "StyleVariableType.borders";
        case StyleVariableType::type: return "StyleVariableType.type";
    }
    return "StyleVariableType.textStyle";
}

namespace {

// Compact, key order as held, reals with a point, only the escapes JSON needs. A text that is
// no valid UTF-8 is written with replacement characters rather than failing the whole write.
std::string layoutCompactJson(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// What a reference to the variable stands for.
std::string layoutVariableText(const Json& value) {
    return value.is_string() ? value.get<std::string>() : layoutCompactJson(value);
}

void setLayoutVariable(TemplateVariables& variables, const std::string& name, Json value) {
    for (auto& v : variables) {
        if (v.first == name) {
            v.second = std::move(value);
            return;
        }
    }
    variables.emplace_back(name, std::move(value));
}

bool isLayoutBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// "define NAME = VALUE" (the line trimmed, known to begin with "define "): false when the line
// has no name or nothing after "=".
bool readDefineLine(const std::string& line, std::string& name, std::string& value) {
    constexpr size_t kAfterDefine = 7;
    const size_t eq = line.find('=', kAfterDefine);
    if (eq == std::string::npos || eq == kAfterDefine) return false;
    name = StringTools::trim(std::string_view(line).substr(kAfterDefine, eq - kAfterDefine));
    if (name.empty()) return false;
    size_t start = eq + 1;
    while (start < line.size() && isLayoutBlank(line[start])) ++start;
    if (start >= line.size()) return false;
    value = line.substr(start);
    return true;
}

}  // namespace

bool jsonNestedDeeperThan(const Json& value, int maxDepth) {
    std::vector<std::pair<const Json*, int>> work{{&value, 1}};
    while (!work.empty()) {
        const auto [v, depth] = work.back();
        work.pop_back();
        if (!v->is_structured()) continue;
        if (depth > maxDepth) return true;
        for (const Json& x : *v)
            if (x.is_structured()) work.emplace_back(&x, depth + 1);
    }
    return false;
}

std::string unreadableLayoutText(std::string_view why) {
    return "This layout cannot be read, so it can be neither edited nor saved here.\n" + std::string(why);
}

TemplateParseResult InvoiceCanvasBuilder::parseInvoiceTemplateWithVariables(const std::string& text) {
    TemplateParseResult result;
    // The element list stays empty; the variables as read, unless told otherwise.
    const auto refuse = [&result](std::string why) {
        LogService::debugPrint("Error parsing JSON: " + why);
        result.invoiceData.clear();
        result.error = std::move(why);
        return result;
    };
    try {
        std::string elementText;
        bool firstElementLine = true;
        size_t pos = 0;
        while (pos <= text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string::npos) end = text.size();
            const std::string line = StringTools::trim(std::string_view(text).substr(pos, end - pos));
            pos = end + 1;
            if (line.empty()) continue;
            if (StringTools::startsWith(line, "define ")) {
                std::string name, value;
                if (!readDefineLine(line, name, value)) continue;
                // Every copy and write of a variable walks it: one too deep is refused whole,
                // decoded or kept as a fragment.
                if (layoutTextTooDeep(value)) {
                    result.variables.clear();
                    return refuse(layoutTooDeepText("The define '" + name + "'"));
                }
                Json decoded = Json::parse(value, nullptr, false);
                if (decoded.is_discarded()) decoded = StringTools::trim(value);
                setLayoutVariable(result.variables, name, std::move(decoded));
                continue;
            }
            if (!firstElementLine) elementText += '\n';
            elementText += line;
            firstElementLine = false;
        }

        const std::string resolved = _resolveVariables(elementText, result.variables);
        if (layoutTextTooDeep(resolved)) return refuse(layoutTooDeepText());
        Json list;
        try {
            list = Json::parse(resolved);
        } catch (const Json::exception& e) {
            return refuse(e.what());
        }
        if (!list.is_array()) return refuse(std::string("the layout is a ") + list.type_name() + ", not a list of elements");
        // An entry that is no element would be lost on the next write: the list is refused whole.
        for (size_t i = 0; i < list.size(); ++i) {
            if (!list[i].is_object())
                return refuse("entry " + std::to_string(i + 1) + " of the layout is a " + list[i].type_name() +
                              ", not an element");
        }
        result.invoiceData.reserve(list.size());
        for (auto& element : list) result.invoiceData.push_back(std::move(element));
    } catch (const std::exception& e) {
        return refuse(e.what());
    }
    return result;
}

std::vector<Json> InvoiceCanvasBuilder::parseInvoiceTemplate(const std::string& text) {
    return parseInvoiceTemplateWithVariables(text).invoiceData;
}

std::string InvoiceCanvasBuilder::_resolveVariables(const std::string& text, const TemplateVariables& variables) {
    LayoutDefines defines;
    defines.reserve(variables.size());
    for (const auto& [name, value] : variables) defineLayoutVariable(defines, name, layoutVariableText(value));
    return resolveLayoutVariables(text, defines);
}

std::string InvoiceCanvasBuilder::convertInvoiceDataToTemplateWithVariables(const std::vector<Json>& elements,
                                                                            const TemplateVariables& variables) {
    std::string out;
    for (const auto& [name, value] : variables) {
        // An empty text or one holding a line break would not read back as written: such a text
        // goes out as a JSON string, which reads back as the same text.
        const std::string* textValue = value.is_string() ? &value.get_ref<const std::string&>() : nullptr;
        const bool quoted = textValue && (textValue->empty() || textValue->find_first_of("\r\n") != std::string::npos);
        out += "define " + name + " = " + (quoted ? layoutCompactJson(value) : layoutVariableText(value)) + "\n";
    }
    if (!variables.empty()) out += "\n";
    Json list = Json::array();
    for (const auto& element : elements) list.push_back(element);
    out += layoutCompactJson(list);
    return out;
}

namespace {

// The style variable that one variable's value gives, if any.
std::optional<StyleVariable> layoutStyleVariable(const std::string& name, const Json& value) {
    Json map;
    if (value.is_object()) {
        map = value;
    } else if (value.is_string()) {
        map = Json::parse("{" + StringTools::trim(value.get_ref<const std::string&>()) + "}", nullptr, false);
    }
    if (!map.is_object()) return std::nullopt;
    if (map.contains("textStyle")) {
        // A text style that is no map cannot be applied to an element.
        if (!map["textStyle"].is_object()) return std::nullopt;
        return StyleVariable{name, StyleVariableType::textStyle, map["textStyle"]};
    }
    static const std::pair<const char*, StyleVariableType> kMembers[] = {
        {"color", StyleVariableType::color},
        {"padding", StyleVariableType::padding},
        {"borders", StyleVariableType::borders},
        {"type", StyleVariableType::type},
    };
    for (const auto& [key, type] : kMembers) {
        if (!map.contains(key)) continue;
        Json one = Json::object();
        one[key] = map[key];
        return StyleVariable{name, type, std::move(one)};
    }
    return std::nullopt;
}

}  // namespace

std::vector<StyleVariable> InvoiceCanvasBuilder::extractStyleVariables(const TemplateVariables& variables) {
    std::vector<StyleVariable> out;
    try {
        for (const auto& [name, value] : variables) {
            if (auto style = layoutStyleVariable(name, value)) out.push_back(std::move(*style));
        }
    } catch (const std::exception& e) {
        LogService::debugPrint(std::string("Style variables not read: ") + e.what());
    }
    return out;
}

}  // namespace neska
