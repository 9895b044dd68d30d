/*
 * Gives registerDropdownControls an empty body, so calling it changes nothing.
 */
#include "simple_form_generator/gen/ui/control_widget/dropdown_controls.h"

namespace neska {

void registerDropdownControls() {}

}  // namespace neska
