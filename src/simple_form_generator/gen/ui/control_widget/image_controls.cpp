/*
 * Gives registerImageControls an empty body, so calling it changes nothing.
 */
#include "simple_form_generator/gen/ui/control_widget/image_controls.h"

namespace neska {

void registerImageControls() {}

}  // namespace neska
