/*
 * Shows and hides the numbered control groups of a page as its count field changes. appendGroups
 * puts all groups up to the maximum on the page and notes, in the map its Spec shares, what
 * visibility the hidden ones had. The validator then checks each new count and lets follow() hide
 * groups or bring them back through that same map. For a save, countError checks the range again,
 * and shownGroups and groupsAbove split the controls at the count. Group membership rests on the
 * number that groupOf reads from the field name.
 */
#include "screens/ui_gen/gen_settings/ui_gen_settings_groups.h"

#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "base/services/translation_service.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings.h"

namespace neska {

namespace {

using OwnVisibility = std::map<const GenControl*, bool>;

// The control of that name among group index's new controls, built once per group.
GenControlPtr emptyControlOf(const UiGenSettingsGroups::Spec& spec, int index, const std::string& fieldName,
                             std::map<int, GenControls>& built) {
    auto at = built.find(index);
    // Calls emptyGroup once per group within one follow() run: the first control asked for fills
    // the cache, its neighbours find it there.
    if (at == built.end()) at = built.emplace(index, spec.emptyGroup(index)).first;
    for (const GenControlPtr& control : at->second)
        if (control && control->fieldName == fieldName) return control;
    return nullptr;
}

// The map's keys are raw control pointers, so this works only on the same control objects that
// appendGroups registered, not on copies of them.
void follow(const GenControls& controls, int count, const UiGenSettingsGroups::Spec& spec) {
    OwnVisibility& own = *spec.hiddenByCount;
    std::map<int, GenControls> built;
    for (const GenControlPtr& control : controls) {
        if (!control) continue;
        const std::optional<int> group = UiGenSettingsGroups::groupOf(control->fieldName);
        if (!group || *group < 1) continue;
        const GenControl* key = control.get();
        if (*group > count) {
            // Keeps the first note. When the count goes from 3 to 2 and then to 1, group 3 is
            // already hidden the second time; noting it again would record false and it would
            // never come back.
            if (!own.count(key)) own.emplace(key, control->isVisible);
            control->isVisible = false;
        } else if (auto it = own.find(key); it != own.end()) {
            const bool visible = it->second;
            own.erase(it);
            // The page's renderers hold this control: it takes the new values in place.
            if (spec.emptyGroup)
                if (GenControlPtr fresh = emptyControlOf(spec, *group, control->fieldName, built)) *control = *fresh;
            // Has to follow the copy above, which overwrites the whole control, its visibility
            // included.
            control->isVisible = visible;
        }
    }
}

// Takes 64 bits so that a huge count is refused here, before the validator narrows it to int.
bool inRange(std::int64_t count, const UiGenSettingsGroups::Spec& spec) {
    return count >= spec.min && count <= spec.max;
}

}  // namespace

std::optional<int> UiGenSettingsGroups::groupOf(const std::string& fieldName) {
    std::size_t digits = 0;
    // Stops after four digits, so stoi below gets at most 9999 and cannot overflow. "12#A" gives
    // 12; "12345#A" has a digit where the '#' must be and belongs to no group.
    while (digits < fieldName.size() && digits < 4 && std::isdigit(static_cast<unsigned char>(fieldName[digits])))
        ++digits;
    if (digits == 0 || digits >= fieldName.size() || fieldName[digits] != '#') return std::nullopt;
    return std::stoi(fieldName.substr(0, digits));
}

int UiGenSettingsGroups::countIn(const GenControls& controls, const Spec& spec) {
    return static_cast<int>(Field::integerGet(controls, spec.countField));
}

void UiGenSettingsGroups::appendGroups(GenControls& controls, const Spec& spec, int count) {
    for (int index = 1; index <= spec.max; ++index) {
        for (GenControlPtr& control : spec.group(index)) {
            if (!control) continue;
            if (index > count) {
                // The pointer is noted before the move below empties it.
                spec.hiddenByCount->emplace(control.get(), control->isVisible);
                control->isVisible = false;
            }
            controls.push_back(std::move(control));
        }
    }
}

GenValidate UiGenSettingsGroups::validator(Spec spec) {
    return [spec = std::move(spec)](GenControls controls, PageRef) {
        const std::int64_t count = Field::integerGet(controls, spec.countField);
        if (!inRange(count, spec)) return ready(TS::l(spec.message));
        follow(controls, static_cast<int>(count), spec);
        return ready(std::string(UiGenSettings::kUpdateControls));
    };
}

std::string UiGenSettingsGroups::countError(const GenControls& controls, const Spec& spec) {
    // A page whose count could not be shown has no count to store.
    if (!Field::getControl(controls, spec.countField)) return "";
    return inRange(Field::integerGet(controls, spec.countField), spec) ? std::string() : TS::l(spec.message);
}

GenControls UiGenSettingsGroups::shownGroups(const GenControls& controls, const Spec& spec) {
    const int count = countIn(controls, spec);
    GenControls out;
    for (const GenControlPtr& control : controls) {
        const std::optional<int> group = control ? groupOf(control->fieldName) : std::nullopt;
        // Controls outside any group stay in, the count field among them.
        if (!group || *group <= count) out.push_back(control);
    }
    return out;
}

GenControls UiGenSettingsGroups::groupsAbove(const GenControls& controls, const Spec& spec) {
    const int count = countIn(controls, spec);
    GenControls out;
    for (const GenControlPtr& control : controls) {
        const std::optional<int> group = control ? groupOf(control->fieldName) : std::nullopt;
        if (group && *group > count) out.push_back(control);
    }
    return out;
}

}  // namespace neska
