#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

// The pick list of the built-in templates; ids follow SettingsLayoutStore.
class UiGenInvoiceTemplatesLookup : public GenListForm {
public:
    static constexpr const char* kFormName = "InvoiceTemplatesLookup";

    UiGenInvoiceTemplatesLookup();

    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenControls> genPreviewGetControls(GenRequest r) override;
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::string> genGetDropdownDisplay(GenRequest r) override;
};

// The pick list of the stored layouts, then the built-in templates. In a light folder its form
// lets the images of a template be changed and stores the changed template.
class UiGenAllInvoiceTemplatesLookup : public GenListForm {
public:
    static constexpr const char* kFormName = "AllInvoiceTemplatesLookup";
    // Without a search or a count, the list stops there.
    static constexpr int kDefaultCount = 500;

    UiGenAllInvoiceTemplatesLookup();

    std::vector<std::string> listTables() const override;
    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenControls> genPreviewGetControls(GenRequest r) override;
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;
    Task<std::string> genGetDropdownDisplay(GenRequest r) override;
    // A list opened from a lookup starts without a search text.
    Task<std::string> genGetSearchCode(GenRequest r) override;
};

}  // namespace neska
