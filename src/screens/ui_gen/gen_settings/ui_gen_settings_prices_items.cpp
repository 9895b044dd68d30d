/*
 * Builds and saves the settings pages for tariffs, discounted prices, barcodes, optional item
 * fields and item languages. Tariffs and languages are numbered groups driven by a count: a static
 * function describes them in a Spec, which buildControls and save each create afresh, so these
 * pages keep no state between the two calls. Both check the count before storing and pass on only
 * the groups within it. The company languages read from the settings decide which name fields the
 * tariff page shows. The barcode page checks its numbers while they are typed and again on save.
 */
#include "screens/ui_gen/gen_settings/ui_gen_settings_prices_items.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/string_tools.h"
#include "logic/services/count.h"
#include "logic/services/settings/settings.h"
#include "logic/services/use.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_setting.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_toggle.h"

namespace neska {

namespace {

// The prefix ties a setting to its numbered group, as "2#" does for the second one; without it the
// setting stands outside the groups.
void addItemSetting(GenControls& controls, const std::string& key, const std::string& prefix = "") {
    controls.push_back(FieldSetting::settingControl(key, {.prefixKey = prefix, .widthPercentage = 100}));
}

// An option switch inside a page, with the option table's label and explanation.
void addItemOption(GenControls& controls, const std::string& useKey) {
    // For an option not in use the control is made from the key alone, and neither its label nor
    // its explanation is asked for.
    if (!Use::isInUse(useKey)) {
        controls.push_back(FieldSetting::useControl(useKey));
        return;
    }
    // The mark appears only when the option is read-only for logistics and isKeptInStep is true as
    // well.
    const bool managed = Use::getUseValue(useKey).isLogisticsReadOnly && UiGenSettings::isKeptInStep();
    controls.push_back(FieldSetting::useControl(useKey, UiGenSettings::optionLabel(useKey) + (managed ? " (*)" : "")));
    const std::string explanation = UiGenSettings::optionExplanation(useKey);
    if (!explanation.empty()) controls.push_back(Field::explanations(explanation));
}

// The item dictionary names both coefficients alike; their switches add the price each one gives.
std::optional<std::string> fieldSwitchLabel(const std::string& useKey) {
    // Only two keys have a price to add: ART_COEF takes ART_SALE_PRICE and ART_COEFFINAL takes
    // ART_FINAL_PRICE. Other keys give null and so no label of their own.
    const char* price = useKey == "ART_COEF" ? "ART_SALE_PRICE" : useKey == "ART_COEFFINAL" ? "ART_FINAL_PRICE" : nullptr;
    // No value means that useControl is given no label to use. A coefficient that is not in use
    // takes this way too, before its name is looked up.
    if (!price || !Use::isInUse(useKey)) return std::nullopt;
    // If the coefficient is named "Coefficient" and its price "Sale price", the switch reads
    // "Coefficient (Sale price)".
    return Use::getName(useKey) + " (" + Use::getName(price) + ")";
}

// Switches of optional item fields framed together, each labelled after its field.
void addOptionFrame(GenControls& controls, const std::vector<const char*>& useKeys) {
    Field::beginStick(controls);
    // The result of fieldSwitchLabel is passed on even when it holds nothing, so all the keys take
    // the same path.
    for (const char* key : useKeys) controls.push_back(FieldSetting::useControl(key, fieldSwitchLabel(key)));
    Field::finishStick(controls);
}

std::string storedItemText(const std::string& key) {
    // Trimming makes a text of blanks count as empty, which settingsCompanyLanguages relies on to
    // skip an unset language.
    const DynValue value = Settings::get(key);
    return value.isString() ? StringTools::trim(value.asString()) : std::string();
}

int storedItemCount(const std::string& key, int min, int max) {
    // Compares in the type that Count::get returns and narrows only the bounded result. With
    // bounds 0 and 9, a stored 12 gives 9.
    const auto count = Count::get(key);
    return static_cast<int>(count < min ? min : (count > max ? max : count));
}

}  // namespace

std::vector<std::string> settingsCompanyLanguages() {
    // The first language is added without a test, so the result has at least one entry. The other
    // two are added only when filled in: FR, blank and EN give FR and EN.
    std::vector<std::string> codes{storedItemText("COMPANY_LANG1")};
    for (const char* key : {"COMPANY_LANG2", "COMPANY_LANG3"})
        if (std::string code = storedItemText(key); !code.empty()) codes.push_back(std::move(code));
    return codes;
}

// --- Tariffs ---

UiGenSettingsPricesTariff::UiGenSettingsPricesTariff()
    : UiGenSettingsPage(GenListForms::settingsPricesTariff, "646^Settings / Prices / Tariffs") {}

// Tariff 2 with the languages FR and EN gets TARIF_CURRID_2, TARIF_LIB_FR_2 and TARIF_LIB_EN_2,
// all under the prefix "2#". The languages are read again at each call, so a group added later
// uses the settings as they are then.
GenControls UiGenSettingsPricesTariff::_addTariff(int i) {
    const std::string prefix = std::to_string(i) + "#";
    GenControls group;
    Field::beginStick(group, prefix);
    addItemSetting(group, "TARIF_CURRID_" + std::to_string(i), prefix);
    for (const std::string& code : settingsCompanyLanguages())
        addItemSetting(group, "TARIF_LIB_" + code + "_" + std::to_string(i), prefix);
    Field::finishStick(group, prefix);
    return group;
}

UiGenSettingsGroups::Spec UiGenSettingsPricesTariff::tariffGroups() {
    UiGenSettingsGroups::Spec spec;
    spec.countField = FieldSetting::fieldNameCount("ART_TARIF");
    spec.min = 0;
    spec.max = 9;
    // The bounds are written out in this message too, so it has to change along with min and max.
    spec.message = "649^The number of tariffs must be between 0 and 9";
    // _addTariff is static and needs no page object, so the Spec and the validator made from it
    // hold no pointer to the page.
    spec.group = &UiGenSettingsPricesTariff::_addTariff;
    return spec;
}

GenControls UiGenSettingsPricesTariff::buildControls(const GenRequest&) {
    GenControls controls = UiGenSettingsToggle::controlsToggle("TARIF");
    Field::beginStick(controls);
    // These names carry no number, as in TARIF_LIB_FR, and no prefix, so they are not part of the
    // groups that the count governs.
    for (const std::string& code : settingsCompanyLanguages()) addItemSetting(controls, "TARIF_LIB_" + code);
    Field::finishStick(controls);

    Field::beginStick(controls);
    addItemSetting(controls, "IF_TARIF_ZERO");
    for (const char* key : {"TARIF_QTY", "TARIF_BY_SIZE", "TARIF_CATALOGUE", "PRICE_QTY_CONFIRM"})
        addItemOption(controls, key);
    Field::finishStick(controls);
    controls.push_back(Field::explanations(TS::l("647^Same setting than for the price and discount per quantity")));

    const UiGenSettingsGroups::Spec spec = tariffGroups();
    GenControlPtr count = FieldSetting::countControl("ART_TARIF", TS::l("648^Number of additional tariffs"));
    // The validator is attached only when the control returned is really the count field, and
    // before the pointer is moved into the list.
    if (count->fieldName == spec.countField) count->validate = UiGenSettingsGroups::validator(spec);
    controls.push_back(std::move(count));
    // The clamp uses the Spec's own bounds, so the number of groups drawn stays within what the
    // validator accepts.
    UiGenSettingsGroups::appendGroups(controls, spec, storedItemCount("ART_TARIF", spec.min, spec.max));
    return controls;
}

std::int64_t UiGenSettingsPricesTariff::save(const GenControls& controls) {
    const UiGenSettingsGroups::Spec spec = tariffGroups();
    // Stops before anything is written when the count is out of bounds, and answers with the
    // error.
    if (std::string error = UiGenSettingsGroups::countError(controls, spec); !error.empty())
        return UiGenSettings::answer(*this, std::move(error));
    // The tariffs lowered away keep their stored names and currency, for a count raised later.
    return UiGenSettings::commonSave(*this, UiGenSettingsGroups::shownGroups(controls, spec));
}

// --- Discounted prices ---

UiGenSettingsPricesDiscounted::UiGenSettingsPricesDiscounted()
    : UiGenSettingsPage(GenListForms::settingsPricesDiscounted, "555^Settings / Prices / prices discounted") {}

GenControls UiGenSettingsPricesDiscounted::buildControls(const GenRequest&) {
    GenControls controls = UiGenSettingsToggle::controlsToggle("PRICE_DISCOUNTED");
    controls.push_back(Field::explanations(
        TS::l("556^When enabled:\n") +
        TS::l("557^1) you can input a discounted price (VAT included) in the item form,\n") +
        TS::l("558^2) the discounted price will be used in the POS and in the customer delivery journals VAT "
              "included between the dates specified below.")));
    // Both dates are always added, whatever the state of the option above them; this page has no
    // validator of its own.
    addItemSetting(controls, "DISCOUNTED_PRICE_FROM");
    addItemSetting(controls, "DISCOUNTED_PRICE_TO");
    return controls;
}

// --- Barcodes ---

UiGenSettingsItemsBarcode::UiGenSettingsItemsBarcode()
    : UiGenSettingsPage(GenListForms::settingsItemsBarcode, "559^Settings / Items / Barcodes") {}

void UiGenSettingsItemsBarcode::_validateType(const GenControls& controls) {
    // The hint about EAN13 is visible when BARCODE_TYPE holds 2 and hidden for any other value.
    Field::setVisible(controls, kDigitsEan13, Field::integerGet(controls, FieldSetting::fieldNameInt("BARCODE_TYPE")) == 2);
}

std::string UiGenSettingsItemsBarcode::_validateFromTo(const GenControls& controls, const std::string& key) {
    // The limit is read from the form and not from the stored setting, so a length just typed
    // applies at once to the numbers below it.
    const std::int64_t digits = Field::integerGet(controls, FieldSetting::fieldNameInt("SIZE_BARCODE_LEN"));
    // The number is taken as text, so leading zeros count as digits; blanks around it do not.
    const std::string typed = StringTools::trim(Field::stringGet(controls, FieldSetting::fieldNameInt(key)));
    // The size is cast to a signed type so that it compares correctly with digits, which is
    // signed. With a limit of 8, "12345678" passes and "123456789" is refused with "must be <= 8";
    // an equal length is accepted.
    if (static_cast<std::int64_t>(typed.size()) > digits)
        return TS::lArgs("561^The number of digits must be <= {0}", {DynValue(digits)});
    return "";
}

GenControls UiGenSettingsItemsBarcode::buildControls(const GenRequest&) {
    GenControls controls = UiGenSettingsToggle::controlsToggle("BARCODE");
    Field::beginStick(controls);
    addItemSetting(controls, "BARCODE_TYPE");
    // The control is looked up by name because addItemSetting returns nothing; without a match no
    // validator is set.
    if (GenControlPtr type = Field::getControl(controls, FieldSetting::fieldNameInt("BARCODE_TYPE")))
        type->validate = UiGenSettings::showHide(&UiGenSettingsItemsBarcode::_validateType);
    // The same setting as the length of the barcode field: the field name stores it as that length.
    addItemSetting(controls, "SIZE_BARCODE_LEN");
    Field::finishStick(controls);

    Field::beginStick(controls);
    for (const char* key : kNumberKeys) {
        addItemSetting(controls, key);
        // Each number gets its own validator, which keeps its own std::string copy of the key, as
        // one check serves all the fields and must know which one it reads.
        if (GenControlPtr number = Field::getControl(controls, FieldSetting::fieldNameInt(key)))
            number->validate = [key = std::string(key)](GenControls list, PageRef) {
                // The check itself gives its answer immediately; ready turns that text into what a
                // validator returns.
                return ready(_validateFromTo(list, key));
            };
    }
    Field::finishStick(controls);
    controls.push_back(Field::explanations(TS::l("560^For EAN13, input numbers on 13 digits."), kDigitsEan13));
    addItemSetting(controls, "BARCODE_TYPE_EAN13_CHECK");
    return controls;
}

std::int64_t UiGenSettingsItemsBarcode::save(const GenControls& controls) {
    // The form's Save does not run the page's validators again: a number refused there is refused here.
    for (const char* key : kNumberKeys)
        if (std::string error = _validateFromTo(controls, key); !error.empty())
            return UiGenSettings::answer(*this, std::move(error));
    // Reached only when every number passed; the first one refused has already ended the save with
    // its message, and nothing was stored.
    return UiGenSettingsPage::save(controls);
}

// --- Optional item fields ---

UiGenSettingsItemsFields::UiGenSettingsItemsFields()
    : UiGenSettingsPage(GenListForms::settingsItemsFields, "562^Settings / Items / Optional fields") {}

GenControls UiGenSettingsItemsFields::buildControls(const GenRequest&) {
    GenControls controls = UiGenSettingsToggle::controlsToggle("ART_FIELDS");
    // The switches are named after the fields they show; one explanation says what they all do.
    controls.push_back(Field::explanations(
        TS::l("3710^Each switch below shows its field in the item form; a field switched off is not shown there.")));
    // Each call makes one frame, and the order of the keys is the order of the switches in it.
    // Moving a key to another frame changes its place on the page but not the option it switches.
    addOptionFrame(controls, {"ART_TEMPLATE", "ART_MEMO"});
    Field::addSeparator(controls, TS::l("530^Categories"));
    addOptionFrame(controls, {"ART_MAIN_SUP", "ART_BUYARTID", "ART_FAMILY", "ART_UNIT"});
    Field::addSeparator(controls, TS::l("471^Purchase"));
    addOptionFrame(controls,
                   {"ART_BUYQTY", "ART_BUYDELAY", "ART_BUY_PRICE", "BUYPRICEVATI", "ART_DISCOUNT", "ART_EXPENSES"});
    Field::addSeparator(controls, TS::l("472^Sale"));
    // Both coefficients stand in this frame, so it is here that fieldSwitchLabel adds the name of
    // a price to tell them apart.
    addOptionFrame(controls, {"ART_COEF", "ART_SALE_PRICE", "ART_COEFFINAL", "ART_FINAL_PRICE"});
    addOptionFrame(controls, {"ART_SALEQTY", "ART_SALEDISC", "ART_DISCEXCL", "ART_OUTGDISC"});
    Field::addSeparator(controls, TS::l("302^Loyalty card"));
    addOptionFrame(controls, {"ART_FIDEL", "ART_FIDELDISC"});
    Field::addSeparator(controls, TS::l("424^Inventory"));
    addOptionFrame(controls, {"ART_MINQTY", "ART_MAXQTY", "ART_ROTATION", "ART_WARDELAY"});
    Field::addSeparator(controls, TS::l("546^Accounting"));
    addOptionFrame(controls, {"ART_PURCHASE_NATIONAL", "ART_PURCHASE_COMMUNITY", "ART_PURCHASE_INTERNATIONAL"});
    addOptionFrame(controls, {"ART_SALE_NATIONAL", "ART_SALE_COMMUNITY", "ART_SALE_INTERNATIONAL"});
    return controls;
}

// --- Item languages ---

UiGenSettingsItemsLanguages::UiGenSettingsItemsLanguages()
    : UiGenSettingsPage(GenListForms::settingsItemsLanguages, "657^Settings / Items / Languages") {}

// One setting per group is enough here, so there is no frame: language 2 is ART_LANG2 under the
// prefix "2#".
GenControls UiGenSettingsItemsLanguages::_addLanguage(int i) {
    GenControls group;
    addItemSetting(group, "ART_LANG" + std::to_string(i), std::to_string(i) + "#");
    return group;
}

UiGenSettingsGroups::Spec UiGenSettingsItemsLanguages::languageGroups() {
    UiGenSettingsGroups::Spec spec;
    spec.countField = FieldSetting::fieldNameCount("ART_LANG");
    // At least one language is required, whereas the tariffs may go down to zero.
    spec.min = 1;
    spec.max = 9;
    spec.message = "659^The number of languages must be between 1 and 9";
    spec.group = &UiGenSettingsItemsLanguages::_addLanguage;
    return spec;
}

GenControls UiGenSettingsItemsLanguages::buildControls(const GenRequest&) {
    GenControls controls = UiGenSettingsToggle::controlsToggle("ART_LANG_TRUE");
    // Group 0: before the languages, never hidden by the count.
    addItemSetting(controls, "USE_MEMO_LANG", "0#");
    const UiGenSettingsGroups::Spec spec = languageGroups();
    GenControlPtr count = FieldSetting::countControl("ART_LANG", TS::l("658^Number of languages"));
    // Tests the name first, so that a control other than the count is shown without a validator.
    if (count->fieldName == spec.countField) count->validate = UiGenSettingsGroups::validator(spec);
    controls.push_back(std::move(count));
    // A stored count of 0 is raised to the minimum, so the first language is shown even before a
    // count has been saved.
    UiGenSettingsGroups::appendGroups(controls, spec, storedItemCount("ART_LANG", spec.min, spec.max));
    return controls;
}

std::int64_t UiGenSettingsItemsLanguages::save(const GenControls& controls) {
    const UiGenSettingsGroups::Spec spec = languageGroups();
    if (std::string error = UiGenSettingsGroups::countError(controls, spec); !error.empty())
        return UiGenSettings::answer(*this, std::move(error));
    // Languages above the count are left out of what is passed on to commonSave, so this save does
    // not write them.
    return UiGenSettings::commonSave(*this, UiGenSettingsGroups::shownGroups(controls, spec));
}

}  // namespace neska
