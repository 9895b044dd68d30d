#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/tools/result.h"
#include "logic/layout/pdf_labels.h"
#include "model/om_api/item.h"
#include "model/om_api/lookup_code.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

// The product labels: the layout of one label and the page setting of the sheet, both lookup
// codes, saved together and tried on an item.
class UiGenSettingsLabel : public GenListForm {
public:
    static constexpr const char* kFormName = "SettingsLabel";
    static constexpr const char* kLayoutTable = "LABEL_LAYOUT";
    static constexpr const char* kSettingsTable = "LABEL_SETTINGS";
    static constexpr const char* kUpdateControls = "{CMD:UPDATE_CONTROLS}";
    static constexpr const char* kDefaultLayout =
        "{{B.itemId^font8}} {{B.colorId^font8}} {{B.size^font8}}\n{{I.names#0^font12}}\n"
        "{{I.finalPrices#index_SIZE^font12}} €\n{{B.barcode^barcode_image}}\n";

    UiGenSettingsLabel();

    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;

    // The layout and the page setting, in one transaction: "{CMD:UPDATE_CONTROLS}" or why not.
    std::string saveAll(const GenControls& controls);

    static PdfParameters getPdfParametersFromControls(const GenControls& controls);
    static void setControlsFromPdfParameters(const GenControls& controls, const PdfParameters& parameters);
    // The defaults for a text that does not read.
    static PdfParameters getPdfParametersFromJson(const std::string& text);
    // "" or why the sheet cannot be drawn: page sizes, label height and columns at least 1.
    static std::string checkPdfParameters(const PdfParameters& parameters);
    // The sample labels Try asks for: one row more than a page holds.
    static std::int64_t tryCount(const PdfParameters& parameters);

    // Try's sheet of count sample labels of the item, written as PDF: its path or why not.
    // Blocking: a background job runs it.
    static Result<std::string> writeTrySheet(const Item& item, std::int64_t count, const std::string& layout,
                                             const PdfParameters& parameters);

    // The first code of each table (none for a layout made now), or the error.
    std::pair<std::optional<LookupCode>, std::string> _getDefaultLayout();
    std::pair<std::optional<LookupCode>, std::string> _getDefaultSettings();

    // The expression a field code pastes, and its hint.
    static std::pair<std::string, std::string> _aliasFieldIndex(const std::string& code);

    // The buttons and look-ups: "" or the text the page shows.
    Task<std::string> onChange(GenControls controls, std::string fieldName);
    Task<std::string> tryLabels(GenControls controls, PageRef context);
};

// The item and barcode fields that a label template may hold, by their 1-based position.
class UiGenSettingsLabelFields : public GenListForm {
public:
    static constexpr const char* kFormName = "SettingsLabelFields";

    struct CodeName {
        std::string code;
        std::string name;
    };

    UiGenSettingsLabelFields();

    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<std::string> genGetDropdownDisplay(GenRequest r) override;

    // Made from the options and counts of the moment: a login or a change of either shows at once.
    static std::vector<CodeName> listFields();
};

}  // namespace neska
