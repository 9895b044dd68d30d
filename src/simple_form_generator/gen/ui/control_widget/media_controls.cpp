/*
 * Gives registerMediaControls an empty body, so calling it changes nothing.
 */
#include "simple_form_generator/gen/ui/control_widget/media_controls.h"

namespace neska {

void registerMediaControls() {}

}  // namespace neska
