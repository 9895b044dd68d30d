/*
 * Builds the parameter controls that several task forms use and writes their values back to the
 * settings. Each builder asks remembered() for a start value, tests its type and passes the
 * finished control through limited(), which gives them all the same maximum width.
 * saveValueControls() is the way back: it stores under settingKey(), the key the builders read, so
 * a saved value is the start value when a form for the same task code is next built.
 */
#include "screens/ui_gen/gen_business_logic/ui_gen_control_common_bl.h"

#include <cstddef>
#include <cstdint>

#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "logic/services/count.h"
#include "logic/services/settings_service.h"
#include "model/dictionary/dic_field.h"
#include "model/dictionary/dic_table.h"
#include "model/dictionary/tables/dic_doc.h"
#include "model/dictionary/tables/dic_doc_row.h"
#include "model/dictionary/tables/dic_item.h"
#include "model/om_api/analytics_structure.h"
#include "model/om_api/journal.h"
#include "screens/simple_form_generator/gen_value.h"
#include "screens/ui_gen/field/field.h"
#include "store/dao_client/analytics_structure_ldao.h"
#include "store/dao_client/journal_ldao.h"

namespace neska {

namespace {

constexpr double kCommonParameterWidth = 600;

// Falls back to the raw field name when the dictionary table has no such field, so a choice still
// has a text to show.
std::string labelOf(const DicTable& table, const char* fieldName) {
    const DicField* f = table.field(fieldName);
    return f ? f->label : std::string(fieldName);
}

// The result is a DynValue of whatever type comes back, so each caller tests the type before
// unpacking it and uses its own default when it does not fit.
DynValue remembered(const std::string& taskCode, const std::string& fieldName, const DynValue& fallback) {
    if (taskCode.empty()) return fallback;
    return SettingsService::getSettingIsolateSync(UiGenControlCommonBL::settingKey(taskCode, fieldName), fallback);
}

// Changes the control in place and returns the same pointer, so it can wrap a builder call or be
// called just for its effect.
GenControlPtr limited(GenControlPtr control) {
    control->maxWidth = kCommonParameterWidth;
    return control;
}

}  // namespace

// Task code "X" and field "journals" give "task_X_journals". A change of this format loses sight
// of every value stored so far.
std::string UiGenControlCommonBL::settingKey(const std::string& taskCode, const std::string& fieldName) {
    return "task_" + taskCode + "_" + fieldName;
}

GenControlPtr UiGenControlCommonBL::controlBoolean(const std::string& fieldName, const std::string& label,
                                                   const std::string& taskCode) {
    const DynValue v = remembered(taskCode, fieldName, DynValue(false));
    return limited(Field::booleanControl(v.isBool() && v.asBool(), fieldName, label));
}

GenControlPtr UiGenControlCommonBL::controlTextField(const std::string& label, const std::string& taskCode) {
    const DynValue v = remembered(taskCode, "itemIdStartsWith", DynValue(std::string()));
    return limited(Field::stringControl("itemIdStartsWith", label, 100, v.isString() ? v.asString() : std::string()));
}

GenControlPtr UiGenControlCommonBL::controlColumn(const std::string& label, const std::string& taskCode) {
    Field::Items items;
    for (auto& [key, text] : mapColumn()) items.emplace(key, text);
    const std::string first = mapColumnDocument().front().first;
    const DynValue v = remembered(taskCode, "first_column", DynValue(first));
    std::string chosen = v.isString() ? v.asString() : first;
    // A remembered key can drop out of the choices: "I.analyticsIds#3" is offered while ART_ANA is
    // 4, but with 3 the list ends at "#2", and the first document choice is taken instead.
    if (!items.count(chosen)) chosen = first;
    return limited(Field::dropdownNameControl(chosen, "first_column", std::move(items), label));
}

GenControlPtr UiGenControlCommonBL::controlDate(const std::string& fieldName, const std::string& label,
                                                const std::string& taskCode) {
    const DateTime now = DateTime::now();
    const DynValue v = remembered(taskCode, fieldName, DynValue(now));
    return limited(Field::dateControl(v.isDateTime() ? v.asDateTime() : now, fieldName, label));
}

GenControls UiGenControlCommonBL::controlsJournals(const std::string& taskCode,
                                                   const std::vector<std::string>& journalTypes) {
    const std::string label = TS::l("226^Filter on journals");
    Result<std::vector<Journal>> journals = JournalLDAO::getJournalsOfTypesSync(journalTypes);
    // A failed read yields one text control with the error in place of the pop-up, so the caller
    // can still build its form.
    if (!journals.ok()) return {limited(Field::textControl(label + ": " + journals.error()))};
    Field::Items items;
    for (const Journal& j : journals.value()) items.emplace(j.journalId, j.name);
    const DynValue v = remembered(taskCode, "journals", DynValue(std::string()));
    GenControls out = Field::multiCodeSelectControl("journals", v.isString() ? v.asString() : std::string(),
                                                    std::move(items), label);
    for (auto& c : out) limited(c);
    return out;
}

UiGenControlCommonBL::Choices UiGenControlCommonBL::mapColumnDocument() {
    const DicDoc doc;
    // The order matters, as controlColumn takes the front entry for its default. The keys are what
    // gets stored, so a renamed key makes a remembered choice fall back to that default.
    return {{"D.date#f=yyyy.MM.dd", labelOf(doc, "date")},
            {"R.month", TS::l("224^Month")},
            {"D.thirdPartyName", labelOf(doc, "thirdPartyName")}};
}

UiGenControlCommonBL::Choices UiGenControlCommonBL::mapColumnItem() {
    Choices out = {{"R.itemId", labelOf(DicDocRow(), "itemId")},
                   {"S.name", TS::l("225^Item supplier")},
                   {"I.familyCode", labelOf(DicItem(), "familyCode")}};
    const int64_t levels = Count::get("ART_ANA");
    // Keys count from 0, but the levels read and the fallback names count from 1: i = 0 gives
    // "I.analyticsIds#0", reads level "1" and is called "Analytics 1" when that has no name. A
    // count of 0 adds nothing.
    for (int64_t i = 0; i < levels; ++i) {
        Result<AnalyticsStructure> level = AnalyticsStructureLDAO::getByEntityLevelCreateSync("A", std::to_string(i + 1));
        std::string name = level.ok() && !level.value().names.empty() ? level.value().names.front()
                                                                       : "Analytics " + std::to_string(i + 1);
        out.emplace_back("I.analyticsIds#" + std::to_string(i), std::move(name));
    }
    return out;
}

UiGenControlCommonBL::Choices UiGenControlCommonBL::mapColumn() {
    Choices out = mapColumnDocument();
    for (auto& choice : mapColumnItem()) out.push_back(std::move(choice));
    return out;
}

std::string UiGenControlCommonBL::columnLabel(const std::string& key) {
    // The whole list is built again on each call, with one structure read per analytics level.
    for (const auto& [k, label] : mapColumn())
        if (k == key) return label;
    return {};
}

// Stops at the first failure; values stored before it stay stored.
std::string UiGenControlCommonBL::saveValueControls(const GenControls& controls, const std::string& taskCode) {
    if (taskCode.empty()) return {};
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const GenControl& c = *controls[i];
        if (c.fieldName.empty() || c.fieldName.rfind("base.", 0) == 0) continue;
        // Stays empty when the control holds another type than its kind expects; nothing is
        // written then and the earlier setting remains.
        std::optional<DynValue> value;
        const GenValue& v = c.value;
        switch (c.controlType) {
        case GenControlType::textField:
        case GenControlType::dropdown:
            if (v.is<std::string>()) value = DynValue(v.get<std::string>());
            break;
        case GenControlType::dateTimePicker:
            if (v.is<DateTime>()) value = DynValue(v.get<DateTime>());
            break;
        case GenControlType::switchBox:
            if (v.is<bool>()) value = DynValue(v.get<bool>());
            break;
        case GenControlType::popupForm:
            // The next popupForm control is taken as the end of the group. With a group at 0 to 3,
            // the inner loop leaves i at 3 and the outer ++i goes on at 4, so the closing control
            // is not read as a new group.
            if (v.is<std::string>()) value = DynValue(v.get<std::string>());
            // The group's own switches are kept only as the joined codes.
            while (++i < controls.size() && controls[i]->controlType != GenControlType::popupForm) {
            }
            break;
        default:
            break;
        }
        if (!value) continue;
        if (std::string e = SettingsService::saveSettingIsolateSync(settingKey(taskCode, c.fieldName), *value);
            !e.empty())
            return e;
    }
    return {};
}

}  // namespace neska
