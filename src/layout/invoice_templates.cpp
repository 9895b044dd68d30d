#include "layout/invoice_templates.h"

#include <exception>

#include "layout/invoice_text.h"
#include "services/base/session_service.h"
#include "services/base/translation_service.h"

namespace neska {

namespace {

// A small stand-in layout until the document output writes the real ones.
std::string placeholderLayout(const std::string& name) {
    return "{\"name\":\"" + name + "\",\"pages\":[]}";
}

InvoiceTemplate builtIn(const std::string& name, std::string label, std::vector<std::string> legacyNames) {
    return {name, std::move(label), placeholderLayout(name), std::move(legacyNames)};
}

}  // namespace

std::vector<InvoiceTemplate> InvoiceTemplates::templates() {
    std::vector<InvoiceTemplate> list = {
        builtIn("ticket", TS::l("3042^Classic with description, qty, price, amount"), {"FACTURE", "INVOICE"}),
        builtIn("classic_code_description_qty_price_amount",
                TS::l("3045^Classic with code, description, qty, price, amount"), {"FACTURE_CODE"}),
        builtIn("classic_description_amount", TS::l("3043^Classic with description and amount"), {"FACTURE_TEXTE"}),
    };
    if (!SessionService::isDbLocalOnly() && !SessionService::isDbDbf()) {
        list.push_back(builtIn("invoice_with_address_on_blue_background",
                               TS::l("3044^Invoice with address on blue background"), {}));
        list.push_back(builtIn("invoice_with_address_background_image",
                               TS::l("3041^Invoice with address on background image"), {}));
        list.push_back(builtIn("receipt", TS::l("1007^Receipt"), {"TICKET_CAISSE"}));
    }
    return list;
}

std::string InvoiceTemplates::getTemplateName() { return templates().front().name; }

std::string InvoiceTemplates::getTemplate(const std::string& name) {
    const std::vector<InvoiceTemplate> list = templates();
    if (name.empty()) return list.front().text;
    for (const InvoiceTemplate& t : list)
        if (t.name == name) return t.text;
    return "";
}

std::string InvoiceTemplates::getTemplateByLogisticsName(const std::string& name) {
    if (name.empty()) return "";
    for (const InvoiceTemplate& t : templates())
        for (const std::string& legacy : t.legacyNames)
            if (legacy == name) return t.text;
    return "";
}

Result<std::string> InvoiceTemplates::fillTemplate(const Doc& doc, const std::string& layoutText) {
    try {
        // A solver of its own for each filling: two fillings never see each other's records.
        InvoiceText filler{ExpressionSolver(true)};
        return filler.replace(doc, layoutText);
    } catch (const std::exception& e) {
        return failure(e.what());
    }
}

std::string InvoiceTemplates::createPdfFromTemplate(const std::string&, const std::string&) { return kOutputNotBuilt; }

}  // namespace neska
