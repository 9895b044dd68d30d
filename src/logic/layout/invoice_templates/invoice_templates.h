#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "logic/layout/invoice_templates/invoice_template.h"
#include "model/om_api/doc.h"

namespace neska {

class InvoiceTemplates {
public:

    // The built-in layouts the open folder may use, in display order: the address layouts and the
    // receipt only outside a local-only or DBF-bridged folder. New objects at each call, so that
    // the labels follow the current language.
    static std::vector<std::unique_ptr<InvoiceTemplate>> templates();
    // The name of the first layout of that list: the default layout.
    static std::string getTemplateName();
    // The text of the listed layout of exactly that name, "" when there is none; no name: the
    // first one's text.
    static std::string getTemplate(const std::string& templateName = "");
    // The text of the first listed layout that has the name among its legacy names, else "".
    static std::string getTemplateByLogisticsName(const std::string& name);

    // Fills the layout text with the document: the filled JSON text, or why it cannot be filled.
    // Both bodies stay in layout/invoice_templates.cpp.
    static Result<std::string> fillTemplate(const Doc& doc, const std::string& layoutText);
    // Renders a filled text into a PDF file ("" or the message); blocking, run as a background job.
    [[nodiscard]] static std::string createPdfFromTemplate(const std::string& filledText, const std::string& path);
};

}  // namespace neska
