#pragma once

#include <cstdint>
#include <string>

#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

struct ActionType;

// The kinds of follow-up action, shown only: nothing here makes or stores one, so the form's
// controls are read-only, the list offers no adding, and Save and Delete answer that they are not
// implemented.
class UiGenActionType : public GenListForm {
public:
    UiGenActionType();

    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;
    Task<std::int64_t> genFormDelete(GenRequest r) override;
    Task<std::string> genGetDropdownDisplay(GenRequest r) override;

    // The code, and the first-language name under it.
    static GenCardPtr _getCard(const ActionType& type);
};

}  // namespace neska
