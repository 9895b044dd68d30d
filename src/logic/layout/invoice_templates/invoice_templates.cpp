/*
 * Makes the list of built-in layouts afresh for each query and answers lookups from it, by key or
 * by older name. Every lookup goes through templates(), so a layout kept out of the list for the
 * open folder cannot be found by name either. The text is returned as a copy, so callers do not
 * depend on the list.
 */
#include "logic/layout/invoice_templates/invoice_templates.h"

#include "base/services/session_service.h"
#include "logic/layout/invoice_templates/classic_code_description_qty_price_amount.h"
#include "logic/layout/invoice_templates/classic_description_amount.h"
#include "logic/layout/invoice_templates/classic_description_qty_price_amount.h"
#include "logic/layout/invoice_templates/invoice_with_address_background_image.h"
#include "logic/layout/invoice_templates/invoice_with_address_on_blue_background.h"
#include "logic/layout/invoice_templates/template_receipt.h"

namespace neska {

namespace {

// The address layouts and the receipt need what only a cloud folder has.
bool cloudLayoutsAllowed() { return !SessionService::isDbLocalOnly() && !SessionService::isDbDbf(); }

}  // namespace

std::vector<std::unique_ptr<InvoiceTemplate>> InvoiceTemplates::templates() {
    std::vector<std::unique_ptr<InvoiceTemplate>> list;
    // The first entry is what getTemplateName and an empty getTemplate name fall back on. The
    // three classic layouts are added without a condition, so front() never meets an empty list.
    list.push_back(std::make_unique<TemplateClassicDescriptionQtyPriceAmount>());
    list.push_back(std::make_unique<TemplateClassicCodeDescriptionQtyPriceAmount>());
    list.push_back(std::make_unique<TemplateClassicDescriptionAmount>());
    if (cloudLayoutsAllowed()) list.push_back(std::make_unique<TemplateInvoiceWithAddressOnBlueBackground>());
    if (cloudLayoutsAllowed()) list.push_back(std::make_unique<TemplateInvoiceWithAddressBackgroundImage>());
    if (cloudLayoutsAllowed()) list.push_back(std::make_unique<TemplateReceipt>());
    return list;
}

std::string InvoiceTemplates::getTemplateName() { return templates().front()->name; }

std::string InvoiceTemplates::getTemplate(const std::string& templateName) {
    const auto list = templates();
    if (templateName.empty()) return std::string(list.front()->templateText());
    for (const auto& t : list)
        if (t->name == templateName) return std::string(t->templateText());
    return "";
}

// An empty name has no fallback here, unlike in getTemplate. "invoice modern 3", for instance,
// finds classic_description_amount.
std::string InvoiceTemplates::getTemplateByLogisticsName(const std::string& name) {
    for (const auto& t : templates())
        for (const std::string& legacy : t->logisticsNames)
            if (legacy == name) return std::string(t->templateText());
    return "";
}

}  // namespace neska
