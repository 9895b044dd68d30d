#pragma once

#include <string>

#include "base/tools/result.h"
#include "logic/services/settings_service.h"

namespace neska {

// A text setting of the folder read as the item screens read them: "" when absent or not a text.
struct ItemSettingsText {
    static std::string get(const std::string& key) {
        const DynValue v = SettingsService::getSettingIsolateSync(key, DynValue(std::string()));
        return v.isString() ? v.asString() : std::string();
    }
};

// The folder's currency code.
std::string itemFolderCurrency();
// What one unit of the currency is worth in the folder's: 1 for the folder's own (or none), 0 for
// a currency that is unknown or has no rate, so that nothing is converted with it.
Result<double> itemRateFor1Currency(const std::string& code);

}  // namespace neska
