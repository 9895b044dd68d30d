/*
 * Keeps the key and the older names of a layout and translates its title once, when the object is
 * made.
 */
#include "logic/layout/invoice_templates/invoice_template.h"

#include <utility>

#include "base/services/translation_service.h"

namespace neska {

InvoiceTemplate::InvoiceTemplate(std::string name, std::vector<std::string> logisticsNames,
                                 std::string_view labelLiteral)
    : name(std::move(name)), logisticsNames(std::move(logisticsNames)), label(TS::l(labelLiteral)) {}

}  // namespace neska
