#include "layout/invoice_templates.h"

#include "services/base/session_service.h"
#include "services/base/translation_service.h"

namespace neska {

// The built-in layouts and their lookups are in layout/invoice_templates/.

Result<std::string> InvoiceTemplates::fillTemplate(const Doc&, const std::string&) {
    return failure(kOutputNotBuilt);
}

std::string InvoiceTemplates::createPdfFromTemplate(const std::string&, const std::string&) { return kOutputNotBuilt; }

}  // namespace neska
