#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace neska {

// A layout the program ships: a layout text (define lines, then the JSON list of elements) that
// prints a document when the folder has no layout of its own.
class InvoiceTemplate {
public:
    virtual ~InvoiceTemplate() = default;

    // The key under which settings and journals name the layout.
    const std::string name;
    // The layout names of the older program that this layout stands for; journals still hold them.
    const std::vector<std::string> logisticsNames;
    // The title shown in lists, in the language of the moment the object was made.
    const std::string label;

    // The layout text, made once per process (the built-in layouts put it together from their
    // shared parts).
    [[nodiscard]] virtual std::string_view templateText() const = 0;

protected:
    InvoiceTemplate(std::string name, std::vector<std::string> logisticsNames, std::string_view labelLiteral);
};

}  // namespace neska
