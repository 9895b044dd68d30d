#pragma once

#include <string>

#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

struct ActionFolder;

// The follow-up folders and sales opportunities, shown only: they come from the server import and
// nothing here stores them, so the form's controls are read-only, the list offers no adding, and
// Save answers that it is not implemented.
class UiGenActionFolder : public GenListForm {
public:
    UiGenActionFolder();

    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::string> genGetDropdownDisplay(GenRequest r) override;

    // The title, and the status as a badge in the status colour.
    static GenCardPtr _getCard(const ActionFolder& folder);
    // "TODO" blue, "WAIT" yellow, "OK" green, "KO" red, anything else grey.
    static ArgbColor statusColor(const std::string& status);
};

}  // namespace neska
