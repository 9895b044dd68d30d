#pragma once

#include <string>

#include "base/tools/result.h"
#include "screens/simple_form_generator/gen_control.h"

namespace neska {

// A hook's answer that holds "{CMD:UPDATE_CONTROLS_MAP:" + a JSON list of control objects + "}"
// changes the form's controls to that list. The list is read from just after the marker to the
// end of its JSON value, so brackets in the message around it do not matter. Answers
// "{CMD:UPDATE_CONTROLS}" and the answer without the marker; an answer without the marker or
// without a list after it comes back unchanged. A list that cannot be read fails, and the form's
// list is then untouched.
Result<std::string> updateControls(const std::string& answer, GenControls& controls);
// The form's list becomes the update's controls in the update's order; a control of a known field
// name is the existing object with the update's properties copied in.
void updateControlsFromMap(GenControls& controls, const GenControls& newControls);
// Copies the properties an update may change; allowImageEditing, isTag, maxWidth, the callbacks,
// the key and the shortcut stay the target's.
void updateControlProperties(GenControl& target, const GenControl& source);

}  // namespace neska
