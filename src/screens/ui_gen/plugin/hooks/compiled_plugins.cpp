#include "screens/ui_gen/plugin/hooks/compiled_plugins.h"

#include "logic/plugin/plugin_register.h"

namespace neska {

std::string CompiledPlugins::validateItemUnit(const GenControls& controls) {
    for (const GenControlPtr& c : controls) {
        if (!c || c->fieldName != "@unit") continue;
        const bool empty = c->value.isNull() || (c->value.is<std::string>() && c->value.get<std::string>().empty());
        return empty ? std::string("Unit is required") : std::string();
    }
    return {};
}

void CompiledPlugins::registerAll() {
    PluginRegister::registerCompiledValidate("Item", "@unit", false,
                                             [](const PluginRegister::Controls& controls, std::int64_t) {
                                                 return validateItemUnit(controls);
                                             });
}

}  // namespace neska
