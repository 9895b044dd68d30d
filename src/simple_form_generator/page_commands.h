#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "simple_form_generator/gen_control.h"
#include "simple_form_generator/task.h"

namespace neska {

// The page's single entry for commands: the record id (none for the commands that carry no id, so
// that a form never mistakes -1 for its record), the command text (none when the call only tells
// the page its record) and the control that issued it (null when none). A page accepts a second
// command before the first one ended: commands of one text start without waiting for each other.
using GenCommandHandler = std::function<Task<void>(std::optional<std::int64_t> objectId,
                                                   std::optional<std::string> command, GenControlPtr control)>;

// The fields of a form page, reached through its form key: each field validates its input and
// hands its value to its control. The field renderers implement it; tests use a small one.
class GenFormFields {
public:
    virtual ~GenFormFields() = default;
    // Validates every field, and saves their values into their controls when all are valid.
    // False when some field refused its input (the field shows its own message).
    virtual bool validateAndSave() = 0;
};

// A form key: the form of the page, or none (a list page, a card column).
using GenFormKey = std::weak_ptr<GenFormFields>;

}  // namespace neska
