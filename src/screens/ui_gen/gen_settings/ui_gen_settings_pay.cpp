/*
 * Builds and saves the option pages for payments, point of sale and taxes. Payments and taxes
 * repeat a group of controls per level or per tax: a Spec holds the count field, its bounds, the
 * error message and the function that builds one group, and UiGenSettingsGroups works from it. On
 * those two pages buildControls puts the Spec in spec_ and save reads it back, so save relies on
 * buildControls having run on the same page object. Controls of a group are named with its number
 * and "#", which ties them to their level or tax. The point of sale page has no such groups.
 */
#include "screens/ui_gen/gen_settings/ui_gen_settings_pay.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "base/tools/string_tools.h"
#include "logic/services/count.h"
#include "logic/services/settings/setting.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings/settings_pos.h"
#include "logic/services/settings/settings_tax.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_setting.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_toggle.h"
#include "model/om_api/lookup_code.h"
#include "store/dao_client/lookup_code_ldao.h"

namespace neska {

namespace {

// The prefix is the "2#" kind of text for a control of a numbered group and empty elsewhere.
// atDefault becomes true only through the taxes' emptyGroup.
GenControlPtr setting(const std::string& key, const std::string& prefix = "", double width = 100,
                      bool atDefault = false) {
    return FieldSetting::settingControl(key, {.prefixKey = prefix, .widthPercentage = width, .atDefault = atDefault});
}

// A null control passes through unchanged, and a read-only one is not turned into buttons.
GenControlPtr withButtons(GenControlPtr control) {
    if (control && !control->isReadOnly) control->isButtons = true;
    return control;
}

// A stored count as the groups can show it.
int shownCount(std::int64_t stored, int min, int max) {
    // Clamps in 64 bits before narrowing, so a very large stored count cannot wrap when cast to
    // int. With bounds 1 and 9, a stored 12 gives 9 and a stored 0 gives 1.
    return static_cast<int>(std::clamp<std::int64_t>(stored, min, max));
}

// The settings key a control of a group names ("2#@TAX_TYP2" gives TAX_TYP2); none for a separator,
// a title or a frame marker.
std::optional<std::string> settingKeyOf(const GenControl& control) {
    const std::string& name = control.fieldName;
    // Cuts the group number off: in "2#@TAX_TYP2" the hash is at position 1 and the rest is
    // "@TAX_TYP2". A name without a hash is taken whole.
    const std::size_t hash = name.find('#');
    const std::string rest = hash == std::string::npos ? name : name.substr(hash + 1);
    // The marks are compared as strings and removed by their size, because "€" takes more than one
    // byte in UTF-8. The rest of "2#separator" starts with none of them, so it gives no key.
    for (const std::string_view mark : {std::string_view("@"), std::string_view("!"), std::string_view("€")})
        if (StringTools::startsWith(rest, mark)) return rest.substr(mark.size());
    return std::nullopt;
}

// Deletes the stored setting of a removed control; a setting never stored is nothing to delete.
std::string forget(const GenControl& control) {
    const std::optional<std::string> key = settingKeyOf(control);
    // An empty answer means no error, so the caller can pass a whole group here, frame markers
    // included.
    if (!key) return "";
    // A failed lookup is returned as an error and not treated as an absent setting; otherwise the
    // save would go on with the old setting possibly still stored.
    Result<std::optional<LookupCode>> stored = LookupCodeLDAO("PARAM", false).getByCode(*key);
    if (!stored.ok()) return stored.error();
    return stored.value() ? FieldSetting::removeSetting(control) : std::string();
}

}  // namespace

// --- Payments ---

UiGenSettingsOptionsPayment::UiGenSettingsOptionsPayment()
    : UiGenSettingsPage(GenListForms::settingsOptionsPayment, "712^Settings / Options / Payments") {}

// headerKey("FR", 2) gives "REMINDER_HEADER_FR_2". This is the key the text is stored under, so
// another format would no longer find the texts already saved.
std::string UiGenSettingsOptionsPayment::headerKey(const std::string& language, int level) {
    return "REMINDER_HEADER_" + language + "_" + std::to_string(level);
}

std::string UiGenSettingsOptionsPayment::footerKey(const std::string& language, int level) {
    return "REMINDER_FOOTER_" + language + "_" + std::to_string(level);
}

GenControls UiGenSettingsOptionsPayment::_addLevel(const std::vector<CodeName>& languages, int level) {
    // Level 3 gives "3#", and its separator is then named "3#separator".
    const std::string prefix = std::to_string(level) + "#";
    GenControls controls;
    controls.push_back(Field::separator(prefix + "separator", TS::lArgs("714^Level {0}", {DynValue(level)})));
    for (const CodeName& language : languages) {
        // The title of FR in level 3 is named "3#FR": the number ties it to its level and the code
        // keeps the titles of one level distinct.
        controls.push_back(Field::textTitle(language.code + " - " + language.name, {.fieldName = prefix + language.code}));
        Field::beginStick(controls, prefix);
        for (const std::string& key : {headerKey(language.code, level), footerKey(language.code, level)}) {
            GenControlPtr text = setting(key, prefix);
            text->maxLines = 5;
            controls.push_back(std::move(text));
        }
        Field::finishStick(controls, prefix);
    }
    return controls;
}

// Takes the languages by value and moves them into the group function, so the Spec owns its list
// and can build a level long after the caller's copy is gone.
UiGenSettingsGroups::Spec UiGenSettingsOptionsPayment::levels(std::vector<CodeName> languages) {
    UiGenSettingsGroups::Spec spec;
    spec.countField = kCountField;
    spec.min = 1;
    spec.max = kMaxLevels;
    // The message spells out the bounds, so a change of min or kMaxLevels has to be carried into
    // this text as well.
    spec.message = "713^The number of levels must be between 1 and 9";
    spec.group = [languages = std::move(languages)](int level) { return _addLevel(languages, level); };
    return spec;
}

GenControls UiGenSettingsOptionsPayment::buildControls(const GenRequest&) {
    GenControls controls = UiGenSettingsToggle::controlsToggle("PAY");
    // A folder without the table shows its error as one language (the lookup answers it so).
    spec_ = levels(LookupCodeLDAO("LANGUAGE").getListCodeName());
    GenControlPtr count = withButtons(setting("REMINDER_LEVEL_COUNT"));
    // Worked out before the control is moved into the list, since count is null after the move. A
    // control with another name is not the count field and gets no validator.
    const bool isCount = count && count->fieldName == kCountField;
    if (isCount) count->validate = UiGenSettingsGroups::validator(spec_);
    controls.push_back(std::move(count));
    if (!isCount) return controls;  // the count's failure is shown; no groups without it
    // countIn reads the count from the list itself, so the count control must already have been
    // added. A count of 0 shows one level, and one of 12 shows nine.
    UiGenSettingsGroups::appendGroups(controls, spec_,
                                      shownCount(UiGenSettingsGroups::countIn(controls, spec_), 1, kMaxLevels));
    return controls;
}

std::int64_t UiGenSettingsOptionsPayment::save(const GenControls& controls) {
    // The count is checked before anything is written; an error is answered straight away and the
    // stored levels stay as they were.
    if (std::string error = UiGenSettingsGroups::countError(controls, spec_); !error.empty())
        return UiGenSettings::answer(*this, std::move(error));
    return UiGenSettings::commonSave(*this, UiGenSettingsGroups::shownGroups(controls, spec_));
}

// --- Point of sale ---

UiGenSettingsOptionsPos::UiGenSettingsOptionsPos()
    : UiGenSettingsPage(GenListForms::settingsOptionsPos, "661^Settings / Options / POS") {}

// Used as the switch's validator and once at the end of buildControls, so the word "except" and
// both dates follow the switch from the first display on.
void UiGenSettingsOptionsPos::_validateLoyaltyOnDiscount(const GenControls& controls) {
    UiGenSettings::switchShows(controls, FieldSetting::fieldNameString("POS_FIDELITY_ACCEPT_DISCOUNT"),
                               {kExcept, FieldSetting::fieldNameString("POS_FIDELITY_ACCEPT_NODISCOUNT_FROM"),
                                FieldSetting::fieldNameString("POS_FIDELITY_ACCEPT_NODISCOUNT_UNTIL")});
}

GenControls UiGenSettingsOptionsPos::buildControls(const GenRequest&) {
    GenControls controls = UiGenSettingsToggle::controlsToggle("POS");
    controls.push_back(setting("POS_DEFAULTCUSTID"));
    controls.push_back(Field::explanations(TS::l("662^The default counter sale customer can also be defined in the journals. ") +
                                           TS::l("663^In this case, it's the one defined in the journal which will be used.")));

    controls.push_back(Field::separator("", TS::l("664^Search items on specific fields")));
    Field::beginStick(controls);
    // Each pass adds one row of two halves: POS_SEARCH_SOURCE_1 beside POS_SEARCH_NAME_1, then the
    // same pair for 2.
    for (int n = 1; n <= 2; ++n) {
        Field::beginRow(controls);
        controls.push_back(setting("POS_SEARCH_SOURCE_" + std::to_string(n), "", 50));
        controls.push_back(setting("POS_SEARCH_NAME_" + std::to_string(n), "", 50));
        Field::finishRow(controls);
    }
    controls.push_back(setting("pos_hide_full_text_search"));
    Field::finishStick(controls);
    // The explanation is taken from the setting's own definition; a setting that is not found, or
    // has no explanation, adds nothing.
    if (const std::optional<Setting> hide = Settings::getSetting("pos_hide_full_text_search");
        hide && !hide->explanation.empty())
        controls.push_back(Field::explanations(hide->explanation));

    controls.push_back(Field::separator("", TS::l("302^Loyalty card")));
    controls.push_back(setting("POS_FIDELITY_ARTID"));
    controls.push_back(Field::explanations(
        TS::l("665^When the loyalty card is used (full), the discount is added in negative to the sale on this item. ")));
    Field::beginStick(controls);
    controls.push_back(setting("POS_FIDELITY_CANUSEITANYTIME"));
    controls.push_back(setting("POS_FIDELITY_DELFIDELIFDELDOC"));
    Field::beginRow(controls);
    controls.push_back(withButtons(setting("POS_FIDELITY_COUNT", "", 50)));
    controls.push_back(withButtons(setting("POS_FIDELITY_DISCOUNT", "", 50)));
    Field::finishRow(controls);
    GenControlPtr onDiscount = setting("POS_FIDELITY_ACCEPT_DISCOUNT");
    // The validator is attached before the control is moved into the list, as the local pointer is
    // null afterwards.
    onDiscount->validate = UiGenSettings::showHide(&UiGenSettingsOptionsPos::_validateLoyaltyOnDiscount);
    controls.push_back(std::move(onDiscount));
    Field::finishStick(controls);
    Field::beginRow(controls);
    // The text gets a field name only so that it can be hidden with the dates. The two dates take
    // 39 each, 78 together, which leaves 22 of the row for it.
    controls.push_back(Field::textControl(TS::l("666^except"), {.fieldName = kExcept}));
    controls.push_back(setting("POS_FIDELITY_ACCEPT_NODISCOUNT_FROM", "", 39));
    controls.push_back(setting("POS_FIDELITY_ACCEPT_NODISCOUNT_UNTIL", "", 39));
    Field::finishRow(controls);

    controls.push_back(Field::separator());
    controls.push_back(Field::textControl(TS::l("667^Concerning the sales document in which the loyalty discount is granted:")));
    controls.push_back(setting("POS_FIDELITYDISCOUNT_MODE"));

    // Called last because the controls it shows or hides must already be in the list.
    _validateLoyaltyOnDiscount(controls);
    return controls;
}

std::int64_t UiGenSettingsOptionsPos::save(const GenControls& controls) {
    // The refresh depends on a nonzero answer and has to follow the store, or the drop-downs would
    // be rebuilt from the previous settings.
    const std::int64_t answer = UiGenSettings::commonSave(*this, controls);
    // The point of sale reads its drop-downs once; they follow the search settings just stored.
    if (answer) SettingsPos::initialize(true);
    return answer;
}

// --- Taxes ---

UiGenSettingsOptionsTax::UiGenSettingsOptionsTax()
    : UiGenSettingsPage(GenListForms::settingsOptionsTax, "597^Settings / Options / Taxes") {}

// Builds the same controls in both modes; atDefault goes to each of the four settings and changes
// only the values they start with.
GenControls UiGenSettingsOptionsTax::_addTax(int index, bool atDefault) {
    const std::string prefix = std::to_string(index) + "#";
    GenControls controls;
    controls.push_back(Field::separator(prefix + "separator", TS::l("603^Tax") + " " + std::to_string(index)));
    // The frame markers are named by hand with the prefix, "2#stickBegin" and "2#stickEnd" for tax
    // 2, so the frame belongs to the tax as its settings do.
    controls.push_back(Field::stick(prefix + "stickBegin"));
    controls.push_back(setting(SettingsTax::keyType(index), prefix, 100, atDefault));
    controls.push_back(setting(SettingsTax::keyItem(index), prefix, 100, atDefault));
    controls.push_back(setting(SettingsTax::keyIsDetail(index), prefix, 100, atDefault));
    controls.push_back(setting(SettingsTax::keyIsPriceIncluded(index), prefix, 100, atDefault));
    controls.push_back(Field::stick(prefix + "stickEnd"));
    return controls;
}

UiGenSettingsGroups::Spec UiGenSettingsOptionsTax::taxes() {
    UiGenSettingsGroups::Spec spec;
    spec.countField = FieldSetting::fieldNameCount("TAX");
    // Zero is allowed, so the page can show its count with no tax below it.
    spec.min = 0;
    spec.max = kMaxTaxes;
    spec.message = "602^The number of levels must be between 0 and 5";
    spec.group = [](int index) { return _addTax(index, false); };
    // A tax lowered away is deleted by the save: raised again it starts empty.
    spec.emptyGroup = [](int index) { return _addTax(index, true); };
    return spec;
}

GenControls UiGenSettingsOptionsTax::buildControls(const GenRequest&) {
    GenControls controls = UiGenSettingsToggle::controlsToggle("TAX");
    spec_ = taxes();
    GenControlPtr count = FieldSetting::countControl("TAX", TS::l("598^Number of taxes"));
    const bool isCount = count && count->fieldName == spec_.countField;
    // A read-only count cannot be changed on the page, so it needs no validator.
    if (isCount && !count->isReadOnly) count->validate = UiGenSettingsGroups::validator(spec_);
    controls.push_back(std::move(count));
    controls.push_back(Field::explanations(TS::l("599^'Tax with quantities': tax quantity = item quantity, ") +
                                           TS::l("600^otherwise tax quantity = 1 and tax amount = item quantity * tax unit price.")));
    controls.push_back(Field::explanations(TS::l("601^'Price included': the tax is included in the price of the item.")));
    if (!isCount) return controls;  // the count's failure is shown; no groups without it
    // The count is read from the Count service and clamped: a stored 7 shows five taxes, a stored
    // 0 none.
    UiGenSettingsGroups::appendGroups(controls, spec_, shownCount(Count::get("TAX"), 0, kMaxTaxes));
    return controls;
}

std::int64_t UiGenSettingsOptionsTax::save(const GenControls& controls) {
    // Refuses a bad count before the groups are split by it, so no tax is deleted on the strength
    // of an invalid number.
    if (std::string error = UiGenSettingsGroups::countError(controls, spec_); !error.empty())
        return UiGenSettings::answer(*this, std::move(error));
    // With four taxes on the page and the count lowered to 2, taxes 1 and 2 are kept and taxes 3
    // and 4 go to the removed list.
    const GenControls kept = UiGenSettingsGroups::shownGroups(controls, spec_);
    // A count owned by the back office removes nothing: the taxes above it are its own.
    const GenControlPtr count = Field::getControl(controls, spec_.countField);
    // A missing count control also gives an empty list, so nothing is deleted without a count to
    // justify it.
    const GenControls removed =
        count && !count->isReadOnly ? UiGenSettingsGroups::groupsAbove(controls, spec_) : GenControls{};
    // The function uses removed by reference, which works because removed lives until save ends.
    // Its returned text is an error, and an empty one means success.
    std::string error = UiGenSettings::store(kept, [&removed]() -> std::string {
        // The taxes lowered away are forgotten, so that a count raised later shows them empty.
        for (const GenControlPtr& control : removed) {
            // The first failure ends the loop and is returned, so the later taxes and
            // updateUsedTaxes are not reached.
            if (std::string e = forget(*control); !e.empty()) return e;
        }
        // Follows the deletions, so that the tax types in use are determined without the taxes
        // just removed.
        return SettingsTax::updateUsedTaxes();
    });
    // The export starts only after a successful store. Its own error is answered in the same way,
    // although the settings are stored by then.
    if (error.empty()) error = UiGenSettings::startExport();
    return UiGenSettings::answer(*this, std::move(error));
}

}  // namespace neska
