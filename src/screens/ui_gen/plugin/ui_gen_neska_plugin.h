#pragma once

#include <string>

#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

struct NeskaPlugin;

// The plug-in records list: the installation's developer-mode switch above one card per plug-in.
// The record form is not built here yet: it answers as the base screen.
class UiGenNeskaPlugin : public GenListForm {
public:
    // The switch's field, named as the preference it stores.
    static constexpr const char* kDeveloperMode = "isDeveloperMode";

    UiGenNeskaPlugin();
    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenControls> genListFirstControls(GenRequest r) override;
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;

    static GenCardPtr _getGenCard(const NeskaPlugin& plugin);
};

}  // namespace neska
