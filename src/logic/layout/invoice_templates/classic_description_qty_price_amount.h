#pragma once

#include "logic/layout/invoice_templates/invoice_template.h"

namespace neska {

// The default layout: description, quantity, unit price and amount per row, under a logo and the title.
class TemplateClassicDescriptionQtyPriceAmount : public InvoiceTemplate {
public:
    TemplateClassicDescriptionQtyPriceAmount();
    [[nodiscard]] std::string_view templateText() const override;
};

}  // namespace neska
