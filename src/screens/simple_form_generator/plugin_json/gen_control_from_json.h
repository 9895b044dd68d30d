#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/tools/result.h"
#include "model/sheet/header_layout.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/plugin_json/plugin_json.h"

namespace neska {

class NeskaSheet;

// The readers of what a plug-in hands back. Keys in any order; a missing or null key takes its
// fixed default; enumeration names compare exactly. A bad object fails the whole read with its
// text: no half-built object, no exception. Nesting beyond kPluginJsonMaxDepth levels fails.
// Rebuilt objects carry no host callbacks and no screen key.

Result<GenControlPtr> controlFromJson(const PluginJson& json);
Result<GenControls> controlsFromJson(const PluginJson& json);
// A JSON text holding a list of control objects (at most kPluginJsonMaxTextSize bytes).
Result<GenControls> controlsFromJsonString(std::string_view text);

// A value: a map with "isSelected" a button value, with "icon" an icon, with "type" "pie" or
// "line" a chart's map; a text holding a button or icon map as JSON is decoded too, and a text
// starting with an ISO date and time to the second is a date-time. Every other text stays text.
// A list or other map, which a value cannot hold, is kept as its compact JSON text.
Result<GenValue> deserializeValue(const PluginJson& json);
// "#" and hexadecimal digits; six digits are opaque. none (and a warning line) for anything else.
std::optional<ArgbColor> parseColor(const PluginJson& json);
// null or {}: black, size 16.
Result<TextStyle> textStyleFromJson(const PluginJson& json);
// none for null, {}, or an object without "icon"; an unknown code point is none with a warning.
Result<std::optional<GenIcon>> iconFromJson(const PluginJson& json);

Result<std::optional<GenCardPtr>> genCardFromJson(const PluginJson& json);
Result<std::shared_ptr<NeskaSheet>> neskaSheetFromJson(const PluginJson& json);
Result<std::optional<HeaderLayout>> headerLayoutFromJson(const PluginJson& json);

// Where the readers' warning lines go besides the debug console; empty: the console alone.
void setPluginJsonWarningListener(std::function<void(const std::string&)> listener);

}  // namespace neska
