#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/om_api/analytics_structure.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings.h"

namespace neska {

// The analytics plans of one entity, named by the option key the menu passes: the option, the
// number of plans and per plan its names, code length, parent and inheritance.
//
// The plans being edited stay in the page between openings for the same key (a count change
// rebuilds the page from them); another key reloads them from the store. Save stores the option,
// the count and the plans in one transaction, the plans marked for export in a cloud folder.
// Plans beyond a lowered count are deleted by the save; until then raising the count again
// brings them back as they were.
class UiGenSettingsAnalytics : public UiGenSettingsPage {
public:
    static constexpr const char* kCount = "count";

    struct State {
        std::string parentTableName;
        std::string entity;
        int planCount = 0;
        // Position p holds plan p + 1.
        std::vector<AnalyticsStructure> plans;
    };

    UiGenSettingsAnalytics();

    Task<std::string> genFormGetTitle(GenRequest r) override;

    // The entity code and the count key of an option key; empty for a key outside the table.
    static std::string _getEntity(const std::string& useKey);
    static std::string _countKey(const std::string& useKey);
    // The stored count of plans of a key (0 outside the table).
    static int _getCount(const std::string& useKey);
    // Loads the state of a key; false (lastError set) for a key without entity or a failed read.
    bool _initialize(const std::string& useKey);

    const State& state() const { return *state_; }

protected:
    GenControls buildControls(const GenRequest& r) override;
    std::int64_t save(const GenControls& controls) override;

private:
    bool managed() const;
    std::string storePlans(const GenControls& controls);

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace neska
