#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "logic/invoice/pdf/layout_depth.h"

namespace neska {

using Json = nlohmann::ordered_json;

// One JSON value behind a pointer, so that this header needs only the JSON declarations.
// Copies are deep; a moved-from box holds null again on its next read.
class JsonBox {
public:
    JsonBox();
    JsonBox(Json value);  // NOLINT: a box stands in for its value
    JsonBox(const JsonBox& other);
    JsonBox(JsonBox&& other) noexcept;
    JsonBox& operator=(const JsonBox& other);
    JsonBox& operator=(JsonBox&& other) noexcept;
    ~JsonBox();

    const Json& get() const;
    Json& get();
    const Json& operator*() const { return get(); }
    const Json* operator->() const { return &get(); }

private:
    mutable std::unique_ptr<Json> value_;
};

// Whether the JSON nests lists and maps deeper than maxDepth, found without recursion.
bool jsonNestedDeeperThan(const Json& value, int maxDepth);
// What the designer shows, and a save answers, for a layout text the reader refused with why:
// such a text is neither edited nor stored over.
std::string unreadableLayoutText(std::string_view why);

// The variables of a layout text in the order of their first define line: a decoded JSON value,
// or the text of a value that is no JSON by itself (a fragment, such as a few object members).
using TemplateVariables = std::vector<std::pair<std::string, Json>>;

struct TemplateParseResult {
    std::vector<Json> invoiceData;  // the element list, each entry an object
    TemplateVariables variables;
    std::string error;  // why the element list is empty when the text could not be read, else ""
};

enum class StyleVariableType { textStyle, color, padding, borders, type };

// "StyleVariableType.textStyle" and so on.
std::string styleVariableTypeText(StyleVariableType type);

// A variable that sets one thing on an element: value is the text-style map itself, or a map
// holding the one member it sets ({"color": ...}, {"padding": ...}, {"borders": ...}, {"type": ...}).
struct StyleVariable {
    std::string name;
    StyleVariableType type = StyleVariableType::textStyle;
    JsonBox value;
};

// Reads and writes the layout text: define lines ("define NAME = VALUE") and one JSON element
// list, where "@NAME" stands for a variable's value. Nothing here throws but _resolveVariables,
// with LayoutTooLarge (layout_variables.h).
class InvoiceCanvasBuilder {
public:
    // Define lines may stand anywhere; a later definition of a name replaces its value in place.
    // Element text that is no JSON list of objects gives an empty list, the reason in error and a
    // debug line.
    static TemplateParseResult parseInvoiceTemplateWithVariables(const std::string& text);
    static std::vector<Json> parseInvoiceTemplate(const std::string& text);

    // Replaces each reference by whole name: a text value as it stands, any other value as
    // compact JSON.
    static std::string _resolveVariables(const std::string& text, const TemplateVariables& variables);

    // The define lines, a blank line when there are any, then the element list as compact JSON
    // on one line (key order kept, reals always with a point).
    static std::string convertInvoiceDataToTemplateWithVariables(const std::vector<Json>& elements,
                                                                 const TemplateVariables& variables);

    // The variables that read as a map setting a text style, colour, padding, borders or type,
    // in the order of the variables.
    static std::vector<StyleVariable> extractStyleVariables(const TemplateVariables& variables);
};

}  // namespace neska
