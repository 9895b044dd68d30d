#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "logic/plugin/interpreter/plugin_host_value.h"
#include "logic/plugin/plugin_register.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_menu_item.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

// The hook calls of the screens. A compiled-in callback runs at once on the window thread; a
// plug-in function runs in its plug-in's runtime on a worker (one call at a time per runtime),
// its controls and entries crossing as JSON. Called on the window thread.
namespace PluginHooks {

// The validate hook's command text, "" when none is registered. A failing plug-in writes a
// console line and answers its error's text, which the field shows.
Task<std::string> callValidate(std::string tableName, std::string fieldName, GenControls controls,
                               std::int64_t objectId, bool isBefore);
// The refusal of the save, "" to go on; a failing plug-in (missing runtime included) writes a
// console line and lets the save go on.
Task<std::string> callCanSave(std::string tableName, GenControls controls, std::int64_t objectId);
Task<std::string> callBeforeSave(std::string tableName, GenControls controls, std::string recordJson);
// The controls the afterBuildUI hook of the table and kind answers, its host callbacks put back;
// the given controls when none is registered or the plug-in fails inside (console line). A
// missing runtime is thrown, with its console line.
Task<GenControls> callAfterBuildUI(std::string tableName, PluginUiType uiType, GenControls controls);
// The menu the buildMenu hook answers; the given entries when none is registered or the plug-in
// fails inside (console line). A missing runtime is thrown, with its console line.
Task<std::vector<GenMenuItem>> callBuildMenu(std::string menuName, std::vector<GenMenuItem> items);

// Runs the plug-in function with the values on the calling thread: its answer, or the text of why
// it failed (no runtime, an error inside, a limit). Any thread but the window's.
Result<plugin_vm::HostValue> runNow(const std::string& pluginCode, const std::string& function,
                                    const std::vector<plugin_vm::HostValue>& values);
// The same on a worker; resumes on the window thread.
Task<Result<plugin_vm::HostValue>> run(std::string pluginCode, std::string function,
                                       std::vector<plugin_vm::HostValue> values);
// The controls as a plug-in receives them: their JSON maps, made on the calling thread.
plugin_vm::HostValue controlsValue(const GenControls& controls);
// Makes the form engine's validation run plug-in functions through callValidate.
void install();
// Whether the runtime of the code can be had (loaded or loadable).
bool hasRuntime(const std::string& pluginCode);

}  // namespace PluginHooks

}  // namespace neska
