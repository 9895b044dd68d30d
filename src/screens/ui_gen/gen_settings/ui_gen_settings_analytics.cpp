/*
 * Builds, checks and saves the settings page of analytics plans for the option key that arrives as
 * the request's parentTableName. The key is looked up in a fixed table, _initialize loads the
 * count and plans into state_, and buildControls turns that state into fields. The field
 * validators hold the same State through a shared pointer and write accepted values back into it,
 * so a rebuild shows the edits. On save, storePlans combines the state with what the fields hold,
 * and the page then reloads from the store.
 */
#include "screens/ui_gen/gen_settings/ui_gen_settings_analytics.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "base/services/session_service.h"
#include "base/services/toast.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/record_id.h"
#include "base/tools/result.h"
#include "base/tools/string_tools.h"
#include "logic/services/count.h"
#include "logic/services/settings/settings.h"
#include "logic/services/use.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_toggle.h"
#include "screens/ui_gen/ui_tools.h"
#include "store/dao_client/analytics_structure_ldao.h"

namespace neska {

namespace {

// Ties an option key to the entity code stored in its plans, the key its plan count is kept under,
// and its page title. The title is passed to TS::l, so it keeps the "number^text" form used by the
// other labels.
struct AnalyticsKeyRow {
    const char* useKey;
    const char* entity;
    const char* countKey;
    const char* title;
};

constexpr AnalyticsKeyRow kAnalyticsKeys[] = {
    {"ANA_ART", "A", "ART_ANA", "715^Settings / Items / Analytics"},
    {"ANA_CUST", "C", "CUST_ANA", "716^Settings / Third parties / Analytics"},
    {"ANA_DOC", "D", "DOC_ANA", "717^Settings / Documents / Analytics"},
    {"ANA_LINE", "L", "LINE_ANA", "718^Settings / Document rows / Analytics"},
    {"ANA_HIST", "H", "HIST_ANA", "719^Settings / Actions / Analytics"},
};
// Upper limit for the count on both ways in: _getCount lowers a larger stored count to it, and
// countValidator does the same to a typed one.
constexpr int kMaxPlans = 9;

// Exact, case-sensitive match on the option key. Callers must handle nullptr, which stands for a
// key outside the table; the returned pointer refers to the constant table and stays valid.
const AnalyticsKeyRow* analyticsRowOf(const std::string& useKey) {
    for (const AnalyticsKeyRow& row : kAnalyticsKeys)
        if (useKey == row.useKey) return &row;
    return nullptr;
}

using StatePtr = std::shared_ptr<UiGenSettingsAnalytics::State>;

void redToast(const std::string& text) { Toast::show(text, {.backgroundColor = Toast::kRed}); }

// A setting that is not a string counts as an empty language, the same as one holding blanks.
std::string storedLanguage(const std::string& key) {
    const DynValue value = Settings::get(key);
    return value.isString() ? StringTools::trim(value.asString()) : std::string();
}

// The company's languages from the first on, up to the first empty one after it.
std::vector<std::string> planLanguages() {
    // The first language is taken even when it is empty, so there is at least one name field per
    // plan. With "F", "" and "N" stored, the loop stops at the second and the result is just "F".
    std::vector<std::string> codes{storedLanguage("COMPANY_LANG1")};
    for (const char* key : {"COMPANY_LANG2", "COMPANY_LANG3"}) {
        std::string code = storedLanguage(key);
        if (code.empty()) break;
        codes.push_back(std::move(code));
    }
    return codes;
}

bool optionWithPlans(const char* useKey, const char* countKey) {
    return Use::get(useKey) && Count::get(countKey) > 0;
}

// Reads a stored level as a number, with 0 for anything that is not one to nine digits: " 2 "
// gives 2, while "", "B1" and "-1" give 0. The length and digit checks come first so that
// std::stoll cannot throw or overflow.
std::int64_t levelNumber(const std::string& level) {
    const std::string text = StringTools::trim(level);
    if (text.empty() || text.size() > 9) return 0;
    for (char c : text)
        if (c < '0' || c > '9') return 0;
    return std::stoll(text);
}

// Validators keep a plan's position and look it up here at each call, because a pointer kept
// between calls would dangle once the vector grows or is reloaded. After a reload the position may
// also lie past the end, hence the nullptr.
AnalyticsStructure* planAt(const StatePtr& state, std::size_t p) {
    return p < state->plans.size() ? &state->plans[p] : nullptr;
}

GenValidate countValidator(StatePtr state) {
    return [state = std::move(state)](GenControls controls, PageRef) {
        const std::int64_t v = Field::integerGet(controls, UiGenSettingsAnalytics::kCount);
        if (v < 0) {
            Field::integerSet(controls, 0, UiGenSettingsAnalytics::kCount);
            redToast(TS::l("722^Cannot be negative"));
            return ready(std::string("{CMD:REFRESH}"));
        }
        // Typing 12 sets both the state and the field to 9, so the page and a later save agree on
        // the count.
        if (v > kMaxPlans) {
            state->planCount = kMaxPlans;
            Field::integerSet(controls, kMaxPlans, UiGenSettingsAnalytics::kCount);
            redToast(TS::l("723^Cannot be > 9"));
            return ready(std::string("{CMD:REFRESH}"));
        }
        // The new count goes into the state before the full refresh is asked for, since
        // buildControls takes the number of plan blocks from there.
        state->planCount = static_cast<int>(v);
        return ready(std::string("{CMD:REFRESH_ALL}"));
    };
}

GenValidate lengthValidator(StatePtr state, std::size_t p, std::string fieldName) {
    return [state = std::move(state), p, fieldName = std::move(fieldName)](GenControls controls, PageRef) {
        const std::int64_t v = Field::integerGet(controls, fieldName);
        if (v <= 0 || v >= 11) {
            redToast(TS::l(v <= 0 ? "726^Length is minimum 1" : "727^Length is maximum 10"));
            Field::integerSet(controls, v <= 0 ? 1 : 10, fieldName);
            return ready(std::string(UiGenSettings::kUpdateControls));
        }
        // An accepted length, 1 to 10, is written to the plan itself. storePlans takes it from
        // there, as readTyped reads just the names and the child flag.
        if (AnalyticsStructure* plan = planAt(state, p)) plan->analyticsIdLength = v;
        return ready(std::string());
    };
}

// The bound is the plan count of the source entity at the time the page was built. With a bound of
// 3 and source "C", typing 2 stores level "2" and file "C"; typing 0 clears both, so the plan
// inherits from nothing.
GenValidate inheritValidator(StatePtr state, std::size_t p, std::string fieldName, std::int64_t bound,
                             std::string source) {
    return [state = std::move(state), p, fieldName = std::move(fieldName), bound,
            source = std::move(source)](GenControls controls, PageRef) {
        const std::int64_t v = Field::integerGet(controls, fieldName);
        if (v < 0 || v > bound) {
            redToast(TS::lArgs("730^Value must be between 0 and {0}", {DynValue(bound)}));
            return ready(std::string());
        }
        if (AnalyticsStructure* plan = planAt(state, p)) {
            plan->fromLevel = v == 0 ? std::string() : std::to_string(v);
            plan->fromFile = v == 0 ? std::string() : source;
        }
        return ready(std::string());
    };
}

GenControlPtr inheritField(const StatePtr& state, std::size_t p, const std::string& name, const char* label,
                           const char* countKey, const char* source) {
    // The position makes the name unique on the page: "fromLevel" for the first plan becomes
    // "fromLevel#0". An empty stored level shows as 0, which inheritValidator turns back into an
    // empty one.
    const std::string fieldName = name + "#" + std::to_string(p);
    GenControlPtr field =
        Field::integerControl(fieldName, TS::l(label), levelNumber(state->plans[p].fromLevel), 100);
    field->validate = inheritValidator(state, p, fieldName, Count::get(countKey), source);
    return field;
}

// What the page's fields hold of plan p, as typed: its names and whether it is a child.
void readTyped(const GenControls& controls, std::size_t p, AnalyticsStructure& plan) {
    // A plan can hold more names than the page shows languages. A name without a field, or a plan
    // without its child field, keeps the value it already had.
    for (std::size_t c = 0; c < plan.names.size(); ++c) {
        const std::string name = "names#" + std::to_string(p) + "#" + std::to_string(c);
        if (Field::getControl(controls, name)) plan.names[c] = StringTools::trim(Field::stringGet(controls, name));
    }
    const std::string child = "isChildOfPreviousLevel#" + std::to_string(p);
    if (Field::getControl(controls, child)) plan.isChildOfPreviousLevel = Field::booleanGet(controls, child);
}

}  // namespace

UiGenSettingsAnalytics::UiGenSettingsAnalytics()
    : UiGenSettingsPage(GenListForms::settingsAnalytics, "720^Settings / ??? / Analytics") {}

Task<std::string> UiGenSettingsAnalytics::genFormGetTitle(GenRequest r) {
    const AnalyticsKeyRow* row = analyticsRowOf(r.parentTableName);
    // A key outside the table falls back to the general title given to the constructor.
    return ready(TS::l(row ? row->title : title_.c_str()));
}

std::string UiGenSettingsAnalytics::_getEntity(const std::string& useKey) {
    const AnalyticsKeyRow* row = analyticsRowOf(useKey);
    return row ? row->entity : "";
}

std::string UiGenSettingsAnalytics::_countKey(const std::string& useKey) {
    const AnalyticsKeyRow* row = analyticsRowOf(useKey);
    return row ? row->countKey : "";
}

int UiGenSettingsAnalytics::_getCount(const std::string& useKey) {
    const std::string key = _countKey(useKey);
    if (key.empty() || !Count::isInCount(key)) return 0;
    const std::int64_t count = Count::get(key);
    // The stored count is brought into the range 0 to 9: -1 gives 0 and 12 gives 9.
    return static_cast<int>(count < 0 ? 0 : (count > kMaxPlans ? kMaxPlans : count));
}

bool UiGenSettingsAnalytics::_initialize(const std::string& useKey) {
    // Loaded aside and moved into *state_ at the very end, so a failed read leaves the previous
    // state untouched. Assigning through the pointer keeps the same State object, which validators
    // already handed out still refer to.
    State loaded;
    loaded.entity = _getEntity(useKey);
    if (loaded.entity.empty()) {
        lastError = TS::l("732^Invalid useKey (parentTableName)");
        return false;
    }
    loaded.parentTableName = useKey;
    loaded.planCount = _getCount(useKey);
    Result<std::vector<AnalyticsStructure>> plans =
        AnalyticsStructureLDAO::getListFilter({{"entity", loaded.entity}, {"deleted", false}});
    if (!plans.ok()) {
        lastError = plans.error();
        return false;
    }
    loaded.plans = std::move(plans.value());
    for (AnalyticsStructure& plan : loaded.plans) AnalyticsStructureLDAO::resize(plan);
    *state_ = std::move(loaded);
    return true;
}

// When all three conditions hold, the count and the code lengths are read-only on the page and
// storePlans leaves the stored count alone. The plans themselves are still saved.
bool UiGenSettingsAnalytics::managed() const {
    return Use::isInUse(state_->parentTableName) && Use::getUseValue(state_->parentTableName).isLogisticsReadOnly &&
           UiGenSettings::isKeptInStep();
}

GenControls UiGenSettingsAnalytics::buildControls(const GenRequest& r) {
    // The state is read from the store just when the key differs from the loaded one; for the same
    // key the edited state is used as it is.
    if (r.parentTableName != state_->parentTableName && !_initialize(r.parentTableName))
        return UiTools::genFormError(lastError);
    lastError.clear();
    GenControls controls = UiGenSettingsToggle::controlsToggle(state_->parentTableName);
    const bool isManaged = managed();
    // Added to the labels of the fields that are locked while the option is managed.
    const std::string owned = isManaged ? " (1)" : "";

    GenControlPtr count = Field::integerControl(kCount, TS::l("721^Count of analytics plans") + owned,
                                                state_->planCount, 100);
    count->isReadOnly = isManaged;
    count->isButtons = !isManaged;
    count->validate = countValidator(state_);
    controls.push_back(std::move(count));

    const std::vector<std::string> languages = planLanguages();
    const std::string& entity = state_->entity;
    for (int n = 1; n <= state_->planCount; ++n) {
        const std::size_t p = static_cast<std::size_t>(n - 1);
        // Raising the count past the loaded plans creates the missing ones in memory. As n rises
        // by one each time, push_back lands exactly at position p; with two plans loaded and a
        // count of 3, the new one gets position 2 and level "3".
        if (p >= state_->plans.size()) {
            Result<AnalyticsStructure> made = AnalyticsStructureLDAO::create();
            if (!made.ok()) {
                controls.push_back(Field::textControl(made.error()));
                break;
            }
            made.value().entity = entity;
            made.value().level = std::to_string(n);
            state_->plans.push_back(std::move(made.value()));
        }
        // The reference is taken after the possible push_back, which may move the vector's
        // elements and would leave an earlier reference dangling.
        AnalyticsStructure& plan = state_->plans[p];
        const std::string at = std::to_string(p);
        Field::beginStick(controls);
        for (std::size_t c = 0; c < languages.size(); ++c) {
            // Makes room for this language before names[c] is read below, so a plan with fewer
            // names than the company has languages gets an empty one.
            if (plan.names.size() <= c) plan.names.resize(c + 1);
            const std::string fieldName = "names#" + at + "#" + std::to_string(c);
            GenControlPtr name = Field::stringControl(
                fieldName, TS::lArgs("724^Name plan {0} {1}", {DynValue(static_cast<std::int64_t>(n)), languages[c]}),
                40, plan.names[c], 100);
            // The lambda holds the State by shared pointer and the plan by position. Both the
            // position and the name index are checked again when it runs, since the plans may have
            // been reloaded since.
            name->validate = [state = state_, p, c, fieldName](GenControls list, PageRef) {
                if (AnalyticsStructure* edited = planAt(state, p); edited && c < edited->names.size())
                    edited->names[c] = StringTools::trim(Field::stringGet(list, fieldName));
                return ready(std::string());
            };
            controls.push_back(std::move(name));
        }
        const std::string lengthName = "analyticsIdLength#" + at;
        GenControlPtr length =
            Field::integerControl(lengthName, TS::l("725^Length of the code") + owned, plan.analyticsIdLength, 100);
        length->isReadOnly = isManaged;
        length->isButtons = !isManaged;
        length->validate = lengthValidator(state_, p, lengthName);
        controls.push_back(std::move(length));

        const std::string childName = "isChildOfPreviousLevel#" + at;
        GenControlPtr child =
            Field::booleanControl(plan.isChildOfPreviousLevel, childName, TS::l("728^Child of previous plan"), 100);
        child->validate = [state = state_, p, childName](GenControls list, PageRef) {
            if (AnalyticsStructure* edited = planAt(state, p))
                edited->isChildOfPreviousLevel = Field::booleanGet(list, childName);
            return ready(std::string());
        };
        controls.push_back(std::move(child));

        // Document plans can inherit from third party plans, and document row plans from third
        // party or item plans. Each field appears just when that option is on and has at least one
        // plan, so its bound is 1 or more.
        if (entity == "D" && optionWithPlans("ANA_CUST", "CUST_ANA"))
            controls.push_back(inheritField(state_, p, "fromLevel", "729^Inheriting from third party level",
                                            "CUST_ANA", "C"));
        if (entity == "L") {
            if (optionWithPlans("ANA_CUST", "CUST_ANA"))
                controls.push_back(inheritField(state_, p, "fromLevelThirdParty",
                                                "729^Inheriting from third party level", "CUST_ANA", "C"));
            if (optionWithPlans("ANA_ART", "ART_ANA"))
                controls.push_back(
                    inheritField(state_, p, "fromLevelItem", "731^Inheriting from item level", "ART_ANA", "A"));
        }
        Field::finishStick(controls);
    }
    return controls;
}

// Runs inside commonSave and answers with an error text, empty on success. It stops at the first
// failure.
std::string UiGenSettingsAnalytics::storePlans(const GenControls& controls) {
    const State& state = *state_;
    // No entity means no plans were loaded, so there is nothing to store and that counts as
    // success.
    if (state.entity.empty()) return "";
    // The count the back office owns stays as it stored it.
    if (!managed()) {
        if (std::string error = Count::saveSync(_countKey(state.parentTableName), state.planCount); !error.empty())
            return error;
    }
    for (std::size_t p = 0; p < state.plans.size(); ++p) {
        // Works on a copy, so a save that fails halfway leaves the state being edited unchanged.
        AnalyticsStructure plan = state.plans[p];
        const bool kept = static_cast<int>(p) < state.planCount;
        // A plan beyond the count that was never stored has nothing to delete.
        if (!kept && isNewRecordId(plan.id)) continue;
        if (kept) {
            // Takes the names and child flag from the fields as they stand at saving, whether or
            // not their validators have passed them on to the state.
            readTyped(controls, p, plan);
            plan.entity = state.entity;
            plan.level = std::to_string(p + 1);
        }
        // With a count of 2 and three stored plans, the first two are saved as levels "1" and "2"
        // and the third is saved as deleted. _initialize filters deleted plans out, so the third
        // does not come back.
        plan.deleted = !kept;
        if (std::string error = AnalyticsStructureLDAO::save(plan); !error.empty()) return error;
    }
    return "";
}

std::int64_t UiGenSettingsAnalytics::save(const GenControls& controls) {
    const std::int64_t answer =
        UiGenSettings::commonSave(*this, controls, [this, &controls] { return storePlans(controls); });
    // What is stored now is the page's state: the plans deleted are gone, the new ones have ids.
    // Should that read fail, the next opening reads again.
    if (answer && !_initialize(state_->parentTableName)) {
        // Clearing the key makes it differ from the one the next request carries, which sends
        // buildControls through _initialize. The error is dropped because the save itself
        // succeeded.
        state_->parentTableName.clear();
        lastError.clear();
    }
    return answer;
}

}  // namespace neska
