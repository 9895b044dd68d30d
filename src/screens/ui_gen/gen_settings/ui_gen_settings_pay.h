#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/om_client/code_name.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_groups.h"

namespace neska {

// Payments: the payment option and, per reminder level, a header and a footer in every language
// of the folder. The levels follow their count without writing; the save stores the levels up to
// the count and leaves the texts of the levels above it as they are stored.
class UiGenSettingsOptionsPayment : public UiGenSettingsPage {
public:
    static constexpr const char* kCountField = "!REMINDER_LEVEL_COUNT";
    static constexpr int kMaxLevels = 9;

    UiGenSettingsOptionsPayment();

    static std::string headerKey(const std::string& language, int level);
    static std::string footerKey(const std::string& language, int level);
    // The group of one level: its separator, then per language its name and a frame of the
    // header and the footer, every control named level + "#".
    static GenControls _addLevel(const std::vector<CodeName>& languages, int level);
    static UiGenSettingsGroups::Spec levels(std::vector<CodeName> languages);

protected:
    GenControls buildControls(const GenRequest& r) override;
    std::int64_t save(const GenControls& controls) override;

private:
    UiGenSettingsGroups::Spec spec_;
};

// Point of sale: the counter-sale customer, the two item-search drop-downs and the loyalty card.
// The save rebuilds the point of sale's search drop-downs from what it stored.
class UiGenSettingsOptionsPos : public UiGenSettingsPage {
public:
    static constexpr const char* kExcept = "except";

    UiGenSettingsOptionsPos();
    // The dates in which discounted sales do not count are shown only while such sales count.
    static void _validateLoyaltyOnDiscount(const GenControls& controls);

protected:
    GenControls buildControls(const GenRequest& r) override;
    std::int64_t save(const GenControls& controls) override;
};

// Taxes: the tax option and up to five extra taxes of items. The save stores the taxes up to the
// count, deletes the settings of those above it and sets the options of the tax types in use,
// all in one transaction.
class UiGenSettingsOptionsTax : public UiGenSettingsPage {
public:
    static constexpr int kMaxTaxes = 5;

    UiGenSettingsOptionsTax();

    // atDefault: every setting of the tax at its default, as a new tax starts.
    static GenControls _addTax(int index, bool atDefault);
    static UiGenSettingsGroups::Spec taxes();

protected:
    GenControls buildControls(const GenRequest& r) override;
    std::int64_t save(const GenControls& controls) override;

private:
    UiGenSettingsGroups::Spec spec_;
};

}  // namespace neska
