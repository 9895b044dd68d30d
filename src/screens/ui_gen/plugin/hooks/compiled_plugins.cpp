/*
 * Supplies the built-in check that an item has a unit and registers it with the plug-in register,
 * where the validate hook finds it.
 */
#include "screens/ui_gen/plugin/hooks/compiled_plugins.h"

#include <cstdint>

#include "logic/plugin/plugin_register.h"

namespace neska {

std::string CompiledPlugins::validateItemUnit(const GenControls& controls) {
    for (const GenControlPtr& c : controls) {
        // Null controls are skipped. The first "@unit" control settles the answer, so later ones
        // are not looked at.
        if (!c || c->fieldName != "@unit") continue;
        // A unit picked from its list holds the code's id, 0 while none is chosen.
        const bool empty = c->value.isNull() || (c->value.is<std::string>() && c->value.get<std::string>().empty()) ||
                           (c->value.is<std::int64_t>() && c->value.get<std::int64_t>() == 0);
        return empty ? std::string("Unit is required") : std::string();
    }
    return {};
}

void CompiledPlugins::registerAll() {
    // The false selects the run after the field's own check. The object id is ignored because the
    // check reads the controls alone.
    PluginRegister::registerCompiledValidate("Item", "@unit", false,
                                             [](const PluginRegister::Controls& controls, std::int64_t) {
                                                 return validateItemUnit(controls);
                                             });
}

}  // namespace neska
