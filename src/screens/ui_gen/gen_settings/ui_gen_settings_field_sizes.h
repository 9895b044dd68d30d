#pragma once

#include <cstdint>
#include <string>

#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings.h"

namespace neska {

// The lengths of the folder's text fields and the lengths and decimals of its number fields, per
// field kind of the field-size table. Each field checks its kind's limits as it changes; the save
// checks them all again, so that a value the page let through never reaches the store.
class UiGenSettingsFieldSizes : public UiGenSettingsPage {
public:
    UiGenSettingsFieldSizes();

    // "" or why a size on the page lies outside its kind's limits (the first one found), the
    // field's label in front.
    static std::string checkSizes(const GenControls& controls);

protected:
    GenControls buildControls(const GenRequest& r) override;
    std::int64_t save(const GenControls& controls) override;
};

}  // namespace neska
