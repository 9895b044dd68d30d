#pragma once

#include <cstdint>
#include <string>

#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

// The form that adds a registration to a plug-in (the parent id), or changes the one handed over
// in args "editData", in the list kept in the plug-in's memo; args "functionType" is the event.
// A save stores the plug-in at once and reloads the runtimes. It has no list and deletes nothing:
// a registration is deleted from the plug-in's form.
class UiGenPluginFunction : public GenListForm {
public:
    static constexpr const char* kTableName = "PluginFunction";

    UiGenPluginFunction();
    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenControls> genListFirstControls(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;
    Task<std::int64_t> genFormDelete(GenRequest r) override;
};

}  // namespace neska
