#include "layout/invoice_templates.h"

#include "services/base/session_service.h"
#include "services/base/translation_service.h"

namespace neska {

std::vector<InvoiceTemplate> InvoiceTemplates::templates() {
    std::vector<InvoiceTemplate> list = {
        {"ticket", TS::l("3042^Classic with description, qty, price, amount")},
        {"classic_code_description_qty_price_amount", TS::l("3045^Classic with code, description, qty, price, amount")},
        {"classic_description_amount", TS::l("3043^Classic with description and amount")},
    };
    if (!SessionService::isDbLocalOnly() && !SessionService::isDbDbf()) {
        list.push_back({"invoice_with_address_on_blue_background", TS::l("3044^Invoice with address on blue background")});
        list.push_back({"invoice_with_address_background_image", TS::l("3041^Invoice with address on background image")});
        list.push_back({"receipt", TS::l("1007^Receipt")});
    }
    return list;
}

std::string InvoiceTemplates::getTemplateName() { return templates().front().name; }

}  // namespace neska
