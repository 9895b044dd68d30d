#pragma once

#include "logic/layout/invoice_templates/invoice_template.h"

namespace neska {

// The blue-band layout with a picture of the item on each row.
class TemplateInvoiceWithAddressBackgroundImage : public InvoiceTemplate {
public:
    TemplateInvoiceWithAddressBackgroundImage();
    [[nodiscard]] std::string_view templateText() const override;
};

}  // namespace neska
