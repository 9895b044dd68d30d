/*
 * Gives registerTextControls an empty body, so calling it changes nothing.
 */
#include "simple_form_generator/gen/ui/control_widget/text_controls.h"

namespace neska {

void registerTextControls() {}

}  // namespace neska
