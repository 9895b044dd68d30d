#pragma once

#include <cstdint>
#include <string>

#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

// A list screen served by a plug-in: each operation runs the static function "className.operation"
// of the plug-in's library on a worker (see PluginHooks::run), with the operation's values in a
// fixed order, and reads its answer back. Any failure (no runtime, an error inside the plug-in,
// an answer of another kind) writes a debug line and a console line (the title writes none) and
// answers what GenListForm answers. Registered by the plug-in loader, never folder specific.
class GenListFormPlugin : public GenListForm {
public:
    GenListFormPlugin(std::string tableName, std::string className, std::string pluginCode);

    // The plug-in class whose static functions serve the screen, and the plug-in's code.
    const std::string className;
    const std::string pluginCode;

    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenControls> genListFirstControls(GenRequest r) override;
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    Task<std::string> genListNavigateBack(GenRequest r) override;
    Task<GenControls> genPreviewGetControls(GenRequest r) override;
    Task<std::string> genGetDropdownDisplay(GenRequest r) override;
    Task<std::string> genGetSearchCode(GenRequest r) override;
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;
    Task<std::int64_t> genFormDelete(GenRequest r) override;
    Task<std::string> genFormNavigateBack(GenRequest r) override;
};

}  // namespace neska
