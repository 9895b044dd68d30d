#pragma once

#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

// The form behind the menu entries of functions that are listed but not offered: a red text and
// nothing to save.
class UiGenAccessDenied : public GenListForm {
public:
    UiGenAccessDenied();

    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
};

}  // namespace neska
