#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

// The screen "GenListForms": the table names under which screens are registered now, to pick the
// screen a plug-in's list form or hook names. Card ids are the names' PluginCardId.
class UiGenGenListForms : public GenListForm {
public:
    UiGenGenListForms();

    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::string> genGetDropdownDisplay(GenRequest r) override;

    // The names containing the filter (lower case), sorted, paged as the list pages them.
    static std::vector<std::string> names(const std::vector<std::string>& registered, const std::string& filter,
                                          int offset, int count);
    // The first registered name whose id is that id.
    static std::optional<std::string> nameOf(std::int64_t id);
};

// The form "JsonView": a text handed over in args "jsonContent", shown to read and select; it has
// no save, so nothing typed there is stored.
class UiGenJsonView : public GenListForm {
public:
    static constexpr const char* kField = "registerCode";

    UiGenJsonView();

    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
};

}  // namespace neska
