/*
 * Gives registerCheckControls an empty body, so calling it changes nothing.
 */
#include "simple_form_generator/gen/ui/control_widget/check_controls.h"

namespace neska {

void registerCheckControls() {}

}  // namespace neska
