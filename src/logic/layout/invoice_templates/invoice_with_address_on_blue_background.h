#pragma once

#include "logic/layout/invoice_templates/invoice_template.h"

namespace neska {

// The address and the document's details on a blue band, and a VAT summary per rate at the foot.
class TemplateInvoiceWithAddressOnBlueBackground : public InvoiceTemplate {
public:
    TemplateInvoiceWithAddressOnBlueBackground();
    [[nodiscard]] std::string_view templateText() const override;
};

}  // namespace neska
