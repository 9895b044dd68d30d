#pragma once

#include "logic/layout/invoice_templates/invoice_template.h"

namespace neska {

// The default layout with the item code in a first column and the address under the title.
class TemplateClassicCodeDescriptionQtyPriceAmount : public InvoiceTemplate {
public:
    TemplateClassicCodeDescriptionQtyPriceAmount();
    [[nodiscard]] std::string_view templateText() const override;
};

}  // namespace neska
