/*
 * Holds the price settings keys, builders for those with a variable part, and the lookup that
 * describes them.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "logic/services/settings/setting.h"

namespace neska {

// Tariffs, their currencies and discounted prices.
class SettingsPrice {
public:
    // This prefix and the two others contain exactly two "_", so the variable part is the third
    // piece of a split key; the labels depend on that.
    const std::string prefixKeyTariffName = "TARIF_LIB_";
    const std::string prefixKeyTariffCurrency = "TARIF_CURRID_";
    const std::string keyIfTariffZero = "IF_TARIF_ZERO";
    const std::string prefixKeyDiscountField = "DISCOUNT_FIELD_";
    const std::string keyDiscountedPriceFrom = "DISCOUNTED_PRICE_FROM";
    const std::string keyDiscountedPriceTo = "DISCOUNTED_PRICE_TO";

    std::optional<Setting> getSetting(const std::string& key) const;

    // An underscore in name changes how the key is read: "A" gives a base tariff, "A_2" is
    // labelled as tariff 2 in A.
    std::string keyTariffBaseName(const std::string& name) const { return prefixKeyTariffName + name; }
    std::string keyTariffCurrency(int64_t n) const { return prefixKeyTariffCurrency + std::to_string(n); }
    // The choices of "IF_TARIF_ZERO", translated at each call.
    static Maps::CodeLabels ifZero();
};

}  // namespace neska
