#include "logic/layout/invoice_templates.h"

#include <exception>

#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "logic/invoice/pdf/create_pdf_invoice.h"
#include "logic/layout/invoice_text.h"

namespace neska {

// The built-in layouts and their lookups are in layout/invoice_templates/.

Result<std::string> InvoiceTemplates::fillTemplate(const Doc& doc, const std::string& layoutText) {
    try {
        // A solver of its own for each filling: two fillings never see each other's records.
        InvoiceText filler{ExpressionSolver(true)};
        return filler.replace(doc, layoutText);
    } catch (const std::exception& e) {
        return failure(e.what());
    }
}

std::string InvoiceTemplates::createPdfFromTemplate(const std::string& filledText, const std::string& path) {
    return neska::createPdfFromTemplate(filledText, path);
}

}  // namespace neska
