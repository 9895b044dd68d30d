#pragma once

#include "logic/layout/invoice_templates/invoice_template.h"

namespace neska {

// A till receipt printed as PDF: one block per row, the total and the payments.
class TemplateReceipt : public InvoiceTemplate {
public:
    TemplateReceipt();
    [[nodiscard]] std::string_view templateText() const override;
};

}  // namespace neska
