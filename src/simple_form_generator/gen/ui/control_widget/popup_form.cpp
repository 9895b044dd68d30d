/*
 * Gives registerPopupFormControl an empty body, so calling it changes nothing.
 */
#include "simple_form_generator/gen/ui/control_widget/popup_form.h"

namespace neska {

void registerPopupFormControl() {}

}  // namespace neska
