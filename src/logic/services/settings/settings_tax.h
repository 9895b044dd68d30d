#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "logic/services/settings/setting.h"

namespace neska {

// The extra taxes and levies that items may carry: up to Count "TAX" of them, each by four keys.
class SettingsTax {
public:
    // The levy types, code to label.
    static Maps::CodeLabels mapTaxes();

    static std::string keyType(int64_t n) { return "TAX_TYP" + std::to_string(n); }
    static std::string keyItem(int64_t n) { return "TAX_ARTID" + std::to_string(n); }
    static std::string keyIsDetail(int64_t n) { return "TAX_DET" + std::to_string(n); }
    static std::string keyIsPriceIncluded(int64_t n) { return "TAX_INCL_IN_VATINCJNL" + std::to_string(n); }

    std::optional<Setting> getSetting(const std::string& key) const;

    // Turns the option of each levy on exactly when one of the defined levies is of its type;
    // "" or the first failure (logged), the options after it left as they were.
    static std::string updateUsedTaxes();
};

}  // namespace neska
