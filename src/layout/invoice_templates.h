#pragma once

#include <string>
#include <vector>

#include "om_api/doc.h"
#include "tools/result.h"

namespace neska {

// One built-in invoice layout.
struct InvoiceTemplate {
    std::string name;
    std::string label;  // translated when the list is made
    std::string text;   // the JSON layout text
    std::vector<std::string> legacyNames;  // names the older layouts had for it
};

class InvoiceTemplates {
public:
    static constexpr const char* kOutputNotBuilt = "The document output is not built yet";

    // The built-in layouts in display order; the address layouts and the receipt are not offered
    // in a local-only or DBF-bridged folder. A new list at each call.
    static std::vector<InvoiceTemplate> templates();
    // The name of the first layout of that list.
    static std::string getTemplateName();
    // The text of the layout of that name, "" when there is none; no name: the first one's text.
    static std::string getTemplate(const std::string& name = "");
    // The text of the layout that lists the name among its legacy names, else "".
    static std::string getTemplateByLogisticsName(const std::string& name);

    // Fills the layout text with the document: the filled JSON text, or why it cannot be filled.
    static Result<std::string> fillTemplate(const Doc& doc, const std::string& layoutText);
    // Renders a filled text into a PDF file ("" or the message). Not built yet: kOutputNotBuilt.
    [[nodiscard]] static std::string createPdfFromTemplate(const std::string& filledText, const std::string& path);
};

}  // namespace neska
