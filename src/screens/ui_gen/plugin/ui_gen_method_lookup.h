#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/tools/method_parser.h"
#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

// The functions and methods declared in the active sources of one plug-in (the parent id, or
// args "pluginId"), to pick a registration's method name; a read-only detail form.
class UiGenMethodLookup : public GenListForm {
public:
    UiGenMethodLookup();
    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;
    Task<std::int64_t> genFormDelete(GenRequest r) override;
    Task<std::string> genGetDropdownDisplay(GenRequest r) override;

    // The card id of the method at that place of the parse: its name and place hashed, so that
    // two methods of one name keep two cards.
    static std::int64_t cardId(const MethodInfo& method, size_t position);
};

}  // namespace neska
