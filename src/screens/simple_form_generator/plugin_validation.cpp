/*
 * Looks up the validate hook registered for a field and runs it: a compiled-in callback directly,
 * otherwise the installed runner, whose task is awaited. Without a runner the answer is a message
 * naming the method. setRunner and call share a single runner slot.
 */
#include "screens/simple_form_generator/plugin_validation.h"

#include <utility>

#include "logic/plugin/plugin_register.h"

namespace neska {

namespace {

// The static is created on first use, so a runner can be installed whatever the order in which
// units are initialised.
PluginValidation::Runner& runnerSlot() {
    static PluginValidation::Runner runner;
    return runner;
}

}  // namespace

Task<std::string> PluginValidation::call(std::string tableName, std::string fieldName, GenControls controls,
                                         std::int64_t objectId, bool isBefore) {
    auto entry = PluginRegister::find(PluginEvent::validate, PluginRegister::validateKey(tableName, fieldName, isBefore));
    if (!entry) co_return std::string();
    if (entry->validate) co_return entry->validate(controls, objectId);
    // A copy: the runner may be replaced while it runs.
    Runner runner = runnerSlot();
    if (!runner) co_return std::string("No plug-in runner for " + entry->methodName);
    co_return co_await runner(std::move(tableName), std::move(fieldName), std::move(controls), objectId, isBefore);
}

void PluginValidation::setRunner(Runner runner) { runnerSlot() = std::move(runner); }

}  // namespace neska
