#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/page_commands.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

// What a control's check found, for its renderer to draw.
struct FieldCheck {
    bool hasError = false;
    std::string errorText;
    // A text field's label (and the error line of its label column) in red.
    bool labelRed = false;
    // The field's text is to take the control's value again (a callback may have reformatted it).
    bool synchronise = false;

    bool operator==(const FieldCheck&) const = default;
};

// What a check works on. The hooks are the plug-in validate hooks of (tableName, fieldName).
struct FieldCheckInput {
    std::string tableName;
    GenControlPtr control;
    GenControls controls;
    std::int64_t objectId = 0;
    PageRef page;
    // The page's command handler, given the "{CMD:...}" blocks of the answers; may be empty.
    GenCommandHandler onCommand;
    // The form's verdict on the field: its rules' message ("" when valid), none when the form or
    // the field could not be found.
    std::optional<std::string> formVerdict;
    // Whether the control is still on screen; asked after a wait. Empty: always.
    std::function<bool()> onScreen;
};

// The validation sequences of the controls: the plug-in before hook, the control's own validate
// callback and the after hook, each answer read as a command text (its commands obeyed, the rest
// the message). The sequences differ per control; each follows its control's rules.
namespace ControlValidation {

// A text field's fixed rules, as the form judged them: in error when the field is invalid or
// missing, the label red then.
FieldCheck fromVerdict(const std::optional<std::string>& verdict);

// The text field's sequence when it is left (and after "-" or "+"); starts from the fixed rules.
Task<FieldCheck> textField(FieldCheckInput input);
// The check box's, after a change by the user.
Task<FieldCheck> checkBox(FieldCheckInput input);
// The switch's: the check box's without plug-in hooks.
Task<FieldCheck> switchBox(FieldCheckInput input);
// The date-time picker's, after a pick, in the save pass and at each focus change.
Task<FieldCheck> dateTimePicker(FieldCheckInput input);
// The drop-downs' (searchable, child-table, button row): empty is the control's own verdict on its
// value (required and nothing chosen); formVerdict is not read.
Task<FieldCheck> dropdown(FieldCheckInput input, bool empty);
// A drop-down's change: the before hook, the control's validate and the after hook run for their
// commands; notice runs when there is no validate or it answered nothing (the list header's
// change notice). In error exactly when required and empty; the callbacks' texts are not shown.
Task<FieldCheck> dropdownChange(FieldCheckInput input, bool empty, std::function<void()> notice);

}  // namespace ControlValidation

}  // namespace neska
