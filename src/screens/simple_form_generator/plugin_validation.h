#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

// The validate hooks as the form engine calls them. A compiled-in callback runs here at once; a
// plug-in function goes to the runner that the plug-in hooks install (they sit above this folder).
namespace PluginValidation {

using Runner = std::function<Task<std::string>(std::string tableName, std::string fieldName, GenControls controls,
                                               std::int64_t objectId, bool isBefore)>;

// The hook's command text; "" when none is registered. Window thread only.
Task<std::string> call(std::string tableName, std::string fieldName, GenControls controls, std::int64_t objectId,
                       bool isBefore);
void setRunner(Runner runner);

}  // namespace PluginValidation

}  // namespace neska
