#pragma once

#include <string>

#include "screens/simple_form_generator/gen_control.h"

namespace neska {

// The plug-ins built into the program. Each registers its compiled-in callbacks.
namespace CompiledPlugins {

// Registers every compiled-in plug-in (the loader does, after the plug-in records).
void registerAll();

// The sample's check of the item form, after the unit's own check ("Item.@unit.a"): "Unit is
// required" when the first control of field "@unit" is empty (no value, "", or the 0 of a unit
// picked from its list); "" otherwise or without one.
std::string validateItemUnit(const GenControls& controls);

}  // namespace CompiledPlugins

}  // namespace neska
