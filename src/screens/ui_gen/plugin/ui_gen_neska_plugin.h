#pragma once

#include <cstdint>
#include <string>

#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

struct NeskaPlugin;

// The plug-in records: the installation's developer-mode switch above one card per plug-in; the
// form edits a plug-in and shows its registrations in two sheets (hooks, list forms), each row
// editable through the registration form and deletable in place. Every stored change reloads
// the plug-in runtimes.
class UiGenNeskaPlugin : public GenListForm {
public:
    // The switch's field, named as the preference it stores.
    static constexpr const char* kDeveloperMode = "isDeveloperMode";
    static constexpr const char* kFunctionsSheet = "pluginFunctionsSheet";
    static constexpr const char* kListFormSheet = "listFormSheet";

    UiGenNeskaPlugin();
    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenControls> genListFirstControls(GenRequest r) override;
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;
    Task<std::int64_t> genFormDelete(GenRequest r) override;

    static GenCardPtr _getGenCard(const NeskaPlugin& plugin);
    // Refills both sheets of the shown controls from the plug-in's memo.
    static void updateUIControls(const NeskaPlugin& plugin, const GenControls& controls);
    // Removes every registration of the same identity as the given one (JSON text) and stores the
    // plug-in: "" or why not.
    static std::string _deletePluginFunction(const std::string& registration, std::int64_t pluginId);
};

}  // namespace neska
