#include "screens/ui_gen/gen_settings/ui_gen_settings_toggle.h"

#include <exception>
#include <memory>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "logic/services/use.h"
#include "screens/simple_form_generator/gen_style.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_setting.h"
#include "screens/ui_gen/gen_list_forms.h"

namespace neska {

namespace {

constexpr ArgbColor kNoteRed = 0xFFFF0000;

}  // namespace

UiGenSettingsToggle::UiGenSettingsToggle() : GenListForm(GenListForms::settingsToggle) {
    UiGenSettings::setStandardFlags(*this);
}

GenControls UiGenSettingsToggle::controlsToggle(const std::string& useKey) {
    GenControls controls;
    try {
        if (!Use::isInUse(useKey)) {
            // The builder's own text, so that the page shows what is wrong rather than nothing.
            controls.push_back(FieldSetting::useControl(useKey));
        } else {
            const bool managed = Use::getUseValue(useKey).isLogisticsReadOnly && UiGenSettings::isKeptInStep();
            const std::string label = UiGenSettings::optionLabel(useKey) + (managed ? " (1)" : "");
            GenControlPtr toggle = FieldSetting::useControl(useKey, label);
            toggle->isReadOnly = managed;
            controls.push_back(std::move(toggle));
            controls.push_back(Field::explanations(UiGenSettings::optionExplanation(useKey)));
            if (managed)
                controls.push_back(Field::textControl(
                    "(1) " + TS::l("604^This option can only be changed in DidAzedu Zuzuridur."),
                    {.textStyle = TextStyle{.color = kNoteRed, .fontSize = 12}}));
        }
    } catch (const std::exception& e) {
        const std::string text = "controlsToggle(" + useKey + ") : " + e.what();
        LogService::error(text);
        controls.push_back(Field::textControl(text));
    }
    controls.push_back(Field::separator());
    return controls;
}

Task<GenControls> UiGenSettingsToggle::genFormGetControlsToggle(std::string useKey) {
    lastError.clear();
    return ready(controlsToggle(useKey));
}

Task<std::string> UiGenSettingsToggle::genFormGetTitle(GenRequest r) {
    const std::string& key = r.parentTableName;
    return ready(Use::isInUse(key) ? UiGenSettings::optionLabel(key) : key);
}

Task<GenControls> UiGenSettingsToggle::genFormGetControls(GenRequest r) {
    return genFormGetControlsToggle(r.parentTableName);
}

Task<std::int64_t> UiGenSettingsToggle::genFormSave(GenRequest r) {
    return ready(UiGenSettings::commonSave(*this, r.controls));
}

UiGenSettingsSwitchPage::UiGenSettingsSwitchPage(std::string formName, std::string title, std::string useKey,
                                                 bool optionOnly)
    : UiGenSettingsPage(std::move(formName), std::move(title)), useKey_(std::move(useKey)), optionOnly_(optionOnly) {}

GenControls UiGenSettingsSwitchPage::buildControls(const GenRequest&) {
    return UiGenSettingsToggle::controlsToggle(useKey_);
}

std::int64_t UiGenSettingsSwitchPage::save(const GenControls& controls) {
    if (optionOnly_) return UiGenSettings::optionOnlySave(*this, controls, useKey_);
    return UiGenSettingsPage::save(controls);
}

std::shared_ptr<UiGenSettingsSwitchPage> UiGenSettingsSwitchPages::attachment() {
    return std::make_shared<UiGenSettingsSwitchPage>("SettingsOptionsAttachment", "652^Settings / Options / Attachments",
                                                     "ALWAYS", false);
}
std::shared_ptr<UiGenSettingsSwitchPage> UiGenSettingsSwitchPages::eCommerce() {
    return std::make_shared<UiGenSettingsSwitchPage>(GenListForms::settingsOptionsECommerce,
                                                     "651^Settings / Options / E-Commerce", "ECOM", false);
}
std::shared_ptr<UiGenSettingsSwitchPage> UiGenSettingsSwitchPages::intrastat() {
    return std::make_shared<UiGenSettingsSwitchPage>(GenListForms::settingsOptionsIntrastat,
                                                     "660^Settings / Options / Intrastat", "INTRASTAT", false);
}
std::shared_ptr<UiGenSettingsSwitchPage> UiGenSettingsSwitchPages::ubl() {
    return std::make_shared<UiGenSettingsSwitchPage>(
        "SettingsOptionsUBL", "668^Settings / Options / Electronic invoice (UBL)", "UBL", true);
}
std::shared_ptr<UiGenSettingsSwitchPage> UiGenSettingsSwitchPages::itemsCompound() {
    return std::make_shared<UiGenSettingsSwitchPage>(GenListForms::settingsItemsCompound,
                                                     "612^Settings / Items / Compound items", "ARTPART", false);
}
std::shared_ptr<UiGenSettingsSwitchPage> UiGenSettingsSwitchPages::itemsSizes() {
    return std::make_shared<UiGenSettingsSwitchPage>(GenListForms::settingsItemsSizes, "554^Settings / Items / Sizes",
                                                     "SIZE", false);
}
std::shared_ptr<UiGenSettingsSwitchPage> UiGenSettingsSwitchPages::pricesCriteria() {
    return std::make_shared<UiGenSettingsSwitchPage>(GenListForms::settingsPricesCriteria,
                                                     "632^Settings / Prices / Discount criteria", "DISCOUNT_CRIT", true);
}

}  // namespace neska
