/*
 * Gives registerDateTimePickerControl an empty body, so calling it changes nothing.
 */
#include "simple_form_generator/gen/ui/control_widget/date_time_picker.h"

namespace neska {

void registerDateTimePickerControl() {}

}  // namespace neska
