/*
 * Describes the settings of the standard invoice layout, each built afresh when its exact key is
 * asked for.
 */
#include "logic/services/settings/settings_standard_layout.h"

#include "base/services/translation_service.h"
#include "logic/layout/invoice_templates/invoice_templates.h"

namespace neska {

std::optional<Setting> SettingsStandardLayout::getSetting(const std::string& key) const {
    if (key == "STANDARD_LAYOUT_TEMPLATE") {
        // The first template is the default, so the list must hold at least one.
        const auto templates = InvoiceTemplates::templates();
        Setting s = Setting::of(templates.front()->name, TS::l("2070^Template"));
        Maps::CodeLabels labels;
        // Offers each template's name as the value to store and its label as the text to show, in
        // the list's order.
        for (const auto& t : templates) labels.emplace_back(t->name, t->label);
        s.valueLabels = std::move(labels);
        return s;
    }
    if (key == "STANDARD_LAYOUT_LOGO_FILE_PATH") return Setting::of("", TS::l("2834^Logo"), 4000);
    if (key == "STANDARD_LAYOUT_PRINT_ROW_ITEM_CODE") return Setting::of(true, TS::l("3128^Print the row item code"));
    if (key == "STANDARD_LAYOUT_PRINT_ROW_NAME") return Setting::of(true, TS::l("3129^Print the row (item) name"));
    if (key == "STANDARD_LAYOUT_PRINT_ROW_COMMENT") return Setting::of(true, TS::l("3130^Print the row comment"));
    return std::nullopt;
}

}  // namespace neska
