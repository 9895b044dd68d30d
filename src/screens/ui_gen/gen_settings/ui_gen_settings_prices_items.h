#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_groups.h"

namespace neska {

// The codes of the company's languages: the first always (even empty), the second and third
// while their code is not empty.
std::vector<std::string> settingsCompanyLanguages();

// Tariffs: the tariff option, the base-tariff names per company language, what a zero tariff
// does, and the additional tariffs (a currency and the names of each), as many as the count.
class UiGenSettingsPricesTariff : public UiGenSettingsPage {
public:
    UiGenSettingsPricesTariff();
    // The controls of tariff i, each named "i#" and its own name.
    static GenControls _addTariff(int i);
    static UiGenSettingsGroups::Spec tariffGroups();

protected:
    GenControls buildControls(const GenRequest& r) override;
    std::int64_t save(const GenControls& controls) override;
};

// Discounted prices: the option and the days between which the discounted price is used.
class UiGenSettingsPricesDiscounted : public UiGenSettingsPage {
public:
    UiGenSettingsPricesDiscounted();

protected:
    GenControls buildControls(const GenRequest& r) override;
};

// Barcodes: the option, the type, the number of digits and the range of numbers.
class UiGenSettingsItemsBarcode : public UiGenSettingsPage {
public:
    static constexpr const char* kDigitsEan13 = "digitsEAN13";
    static constexpr const char* kNumberKeys[] = {"BARCODE_FIRST_NUM", "BARCODE_LAST_NUM"};

    UiGenSettingsItemsBarcode();
    // The EAN13 explanation is shown while the type is EAN13.
    static void _validateType(const GenControls& controls);
    // "" or why the number in the field of key has more digits than the barcode allows.
    static std::string _validateFromTo(const GenControls& controls, const std::string& key);

protected:
    GenControls buildControls(const GenRequest& r) override;
    // Refuses, storing nothing, a first or last number that the validator refuses.
    std::int64_t save(const GenControls& controls) override;
};

// Optional item fields: one switch per field of the item form.
class UiGenSettingsItemsFields : public UiGenSettingsPage {
public:
    UiGenSettingsItemsFields();

protected:
    GenControls buildControls(const GenRequest& r) override;
};

// Item languages: one comment per language, and the languages of the items, as many as the count.
class UiGenSettingsItemsLanguages : public UiGenSettingsPage {
public:
    UiGenSettingsItemsLanguages();
    static GenControls _addLanguage(int i);
    static UiGenSettingsGroups::Spec languageGroups();

protected:
    GenControls buildControls(const GenRequest& r) override;
    std::int64_t save(const GenControls& controls) override;
};

}  // namespace neska
