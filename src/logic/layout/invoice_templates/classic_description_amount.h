#pragma once

#include "logic/layout/invoice_templates/invoice_template.h"

namespace neska {

// A plain layout that prints only the description and the amount of each row.
class TemplateClassicDescriptionAmount : public InvoiceTemplate {
public:
    TemplateClassicDescriptionAmount();
    [[nodiscard]] std::string_view templateText() const override;
};

}  // namespace neska
