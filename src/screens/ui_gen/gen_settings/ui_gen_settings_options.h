#pragma once

#include <cstdint>
#include <string>

#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings.h"

namespace neska {

// Inventory: the stock option, the defaults of new items, the stock in days (journals and
// rotation shown only while it is on) and the valuation methods.
class UiGenSettingsOptionsInventory : public UiGenSettingsPage {
public:
    static constexpr const char* kJournals = "STOCKINDAY_JNLLIST";
    static constexpr const char* kTextJournal = "textJournal";
    static constexpr const char* kTextRotation = "textRotation";

    UiGenSettingsOptionsInventory();
    // The stock-in-days switch shows or hides the journals, the rotation and their explanations.
    static void _validateStockInDay(const GenControls& controls);

protected:
    GenControls buildControls(const GenRequest& r) override;
    std::int64_t save(const GenControls& controls) override;
};

// Orders: the order option, back-to-back, the options the back office owns and the warehouses
// warned of a stock under its minimum.
class UiGenSettingsOptionsOrder : public UiGenSettingsPage {
public:
    static constexpr const char* kWarehouses = "LIST_STOCK_MIN";

    UiGenSettingsOptionsOrder();

protected:
    GenControls buildControls(const GenRequest& r) override;
    std::int64_t save(const GenControls& controls) override;
};

// Accounting: the accounting option and the default VAT codes and accounts, national, community
// and international.
class UiGenSettingsOptionsAccounting : public UiGenSettingsPage {
public:
    UiGenSettingsOptionsAccounting();

protected:
    GenControls buildControls(const GenRequest& r) override;
};

// Projects: the project option and the opportunities.
class UiGenSettingsOptionsProject : public UiGenSettingsPage {
public:
    UiGenSettingsOptionsProject();

protected:
    GenControls buildControls(const GenRequest& r) override;
    std::int64_t save(const GenControls& controls) override;
};

}  // namespace neska
