/*
 * Supplies the table-independent half of the master-data screens, which the MasterDataFlow
 * template and the forms call into. A filter text is split into a deleted flag and a search, and
 * the controls of a form get their closing buttons and the callbacks that fill the names from the
 * code. Deletes go through a job runner that picks a background or a direct run. MasterDataShown
 * keeps one flag per record id, which has to be remembered when a record is shown so that a later
 * check can compare it with the stored state.
 */
#include "screens/ui_gen/master_data/master_data_flow.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_dictionary.h"

namespace neska {

namespace {

Task<std::string> masterDataText(std::string text) { co_return text; }

// A null control and a value that is not text both read as empty, so callers need no check of
// their own.
std::string masterDataTextOf(const GenControlPtr& control) {
    return control && control->value.is<std::string>() ? control->value.get<std::string>() : std::string();
}

}  // namespace

// The comparison is exact and case-sensitive: "deleted" gives {true, ""}, while "Deleted" or
// "deleted x" stays a search among the live records.
std::pair<bool, std::string> MasterDataCommon::deletedFilter(const std::string& filter) {
    if (filter == "deleted") return {true, ""};
    return {false, filter};
}

std::string MasterDataCommon::formTitle(std::int64_t objectId, const std::string& singular) {
    if (objectId == 0) return TS::l("43^add");
    return TS::l("44^modify") + " " + singular;
}

void MasterDataCommon::addButtons(GenControls& controls, bool isDeleted, bool isNew, bool deleteOnNew) {
    if (isDeleted) {
        GenControlPtr undelete = GenControl::buttonDelete();
        undelete->label = TS::l("75^Undelete");
        controls.push_back(std::move(undelete));
        return;
    }
    Field::beginRow(controls);
    controls.push_back(GenControl::buttonSave());
    GenControlPtr remove = GenControl::buttonDelete();
    if (isNew && !deleteOnNew) remove->isReadOnly = true;
    controls.push_back(std::move(remove));
    Field::finishRow(controls, {.label = "buttons"});
}

// The lambda captures its settings by value because it runs long after this call has returned. For
// a typed " ab1 " the control gets "AB1" first, and the names are then filled from that same
// cleaned value.
GenValidate MasterDataCommon::codeValidate(std::string codeFieldName, int languageCount, std::string languageKey) {
    return [codeFieldName, languageCount, languageKey](GenControls controls, PageRef) {
        const GenControlPtr code = Field::getControl(controls, codeFieldName);
        if (!code) return masterDataText("");
        const std::string value = StringTools::toUpper(StringTools::trim(masterDataTextOf(code)));
        code->value = GenValue(value);
        FieldDictionary::setControlsLanguage(controls, languageCount, languageKey, value);
        return masterDataText("{CMD:UPDATE_CONTROLS}");
    };
}

// Unlike codeValidate, this passes the code on as it stands and leaves the code control unchanged.
GenValidate MasterDataCommon::nameValidate(std::string codeFieldName, int languageCount, std::string languageKey) {
    return [codeFieldName, languageCount, languageKey](GenControls controls, PageRef) {
        const GenControlPtr code = Field::getControl(controls, codeFieldName);
        if (!code) return masterDataText("");
        FieldDictionary::setControlsLanguage(controls, languageCount, languageKey, masterDataTextOf(code));
        return masterDataText("{CMD:UPDATE_CONTROLS}");
    };
}

void MasterDataCommon::attachCodeAndNames(const GenControls& controls, const std::string& codeFieldName,
                                          int languageCount, std::string languageKey) {
    if (GenControlPtr code = Field::getControl(controls, codeFieldName))
        code->validate = codeValidate(codeFieldName, languageCount, languageKey);
    std::vector<GenControlPtr> names;
    for (const GenControlPtr& c : controls)
        if (c && FieldDictionary::getJustFieldNameOfControl(c->fieldName) == "names") names.push_back(c);
    // Writing the bound as i + 1 < size keeps an empty list from wrapping the unsigned size. With
    // three names, indexes 0 and 1 get the callback; the last has no next name to fill.
    for (size_t i = 0; i + 1 < names.size(); ++i) names[i]->validate = nameValidate(codeFieldName, languageCount, languageKey);
}

// Without a page context the job runs in place even in a cloud folder, since there is no page to
// carry it. Either way the caller gets the job's own answer.
Task<std::string> MasterDataCommon::runServerJob(PageRef context, std::function<std::string()> job) {
    if (SessionService::isDbCloud() && context.get()) {
        const std::string answer = co_await context.background<std::string>(std::move(job));
        co_return answer;
    }
    co_return job();
}

// A result of 0 does not tell an absent key from a stored 0 or unreadable text. The text " 12 "
// gives 12.
std::int64_t MasterDataCommon::argInteger(const GenArgs& args, const std::string& key) {
    const auto at = args.find(key);
    if (at == args.end()) return 0;
    const DynValue& v = at->second;
    if (v.isInt()) return v.asInt();
    if (v.isDouble()) return NumericTools::toInt(v.asDouble());
    if (v.isString()) return NumericTools::parseInt(StringTools::trim(v.asString())).value_or(0);
    return 0;
}

// --- What was shown ---

void MasterDataShown::remember(std::int64_t id, bool isDeleted) {
    if (id > 0) shown_[id] = isDeleted;
}

void MasterDataShown::forget(std::int64_t id) { shown_.erase(id); }

// If id 7 was remembered as live and is now deleted, false meets true and the delete stops. The
// check leaves the memory untouched, so a repeated press is refused until the record is remembered
// again.
std::string MasterDataShown::check(std::int64_t id, bool isDeletedNow, const std::string& recordName) const {
    auto at = shown_.find(id);
    const bool shownDeleted = at != shown_.end() && at->second;
    if (shownDeleted == isDeletedNow) return "";
    const std::string what = recordName + " id " + std::to_string(id);
    return isDeletedNow ? "The " + what + " is already deleted." : "The " + what + " is not deleted any more.";
}

}  // namespace neska
