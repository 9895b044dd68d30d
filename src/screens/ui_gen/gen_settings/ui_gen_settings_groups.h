#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "screens/simple_form_generator/gen_control.h"

namespace neska {

// Repeated groups driven by a count: a count field, then one group of controls per index, every
// control of group i named "i#" and its own name. All groups up to the highest count are built
// with the page and those above the count are hidden, so that a count change writes nothing, a
// group lowered away keeps what was typed in it and shows it again when the count rises (or,
// with an emptyGroup, shows it new), and a Cancel leaves the store as it was. Only the groups up to the count are stored by the save.
class UiGenSettingsGroups {
public:
    struct Spec {
        std::string countField;  // e.g. "!COUNT_TAX"
        int min = 0;
        int max = 0;
        std::string message;                       // numbered text of a count out of range
        std::function<GenControls(int index)> group;  // the controls of group index
        // Where given, group index as a new one (every setting at its default): a group that
        // the count shows again takes these values, for a page whose save deletes the settings
        // of the groups above the count.
        std::function<GenControls(int index)> emptyGroup;
        // What the controls' own rules made of the visibility of those hidden by the count; one
        // per page opening, shared by the copies of the spec that its validator keeps.
        std::shared_ptr<std::map<const GenControl*, bool>> hiddenByCount =
            std::make_shared<std::map<const GenControl*, bool>>();
    };

    // The group a field name belongs to ("3#!TAX_TYP3" gives 3); none outside any group.
    static std::optional<int> groupOf(const std::string& fieldName);
    // The count as the page's field holds it.
    static int countIn(const GenControls& controls, const Spec& spec);
    // Appends the groups 1 to spec.max, those above count hidden.
    static void appendGroups(GenControls& controls, const Spec& spec, int count);
    // The count field's validator: outside the range the message; otherwise the groups follow the
    // count and the page is redrawn. A control hidden by another rule inside a shown group keeps
    // its own visibility.
    static GenValidate validator(Spec spec);
    // What the save answers for the count: "" in range, otherwise the validator's message, so that
    // a count refused on the page is never stored (the form's Save does not run the validators).
    static std::string countError(const GenControls& controls, const Spec& spec);
    // The controls the save stores: all but those of the groups above the count.
    static GenControls shownGroups(const GenControls& controls, const Spec& spec);
    // The controls of the groups above the count (those whose settings a page may delete).
    static GenControls groupsAbove(const GenControls& controls, const Spec& spec);
};

}  // namespace neska
