/*
 * Describes the stock settings through a chain of exact key comparisons, ending in std::nullopt
 * for a key of another group. Settings that store a number chosen from a list are built by
 * integer, which receives the choices from Maps. The valuation settings differ mainly in the list
 * they offer.
 */
#include "logic/services/settings/settings_inventory.h"

#include "base/services/translation_service.h"

namespace neska {

namespace {

// The valuation methods each kind of stock may use ("11", the settings themselves, is never offered).
Maps::CodeLabels noInventory() { return Maps::getStockValueTypes(true, false); }
// Passes the second flag instead of the first; the two flags are what sets the three lists apart.
Maps::CodeLabels noProd() { return Maps::getStockValueTypes(false, true); }
Maps::CodeLabels prod() { return Maps::getStockValueTypes(false, false); }

// Marks the value as a whole number and attaches its choices. The labels are taken by value and
// moved, so a list made in the call is not copied again.
Setting integer(int64_t value, const char* label, Maps::CodeLabels labels) {
    Setting s = Setting::of(value, TS::l(label));
    s.isInteger = true;
    s.valueLabels = std::move(labels);
    return s;
}

}  // namespace

std::optional<Setting> SettingsInventory::getSetting(const std::string& key) const {
    if (key == "ART_STOCK_TYPE")
        return integer(1, "2329^Stock management by default (when creating a new item)", Maps::stockTypes());
    if (key == "STOCK_MAIN") {
        Setting s = Setting::of("A", TS::l("2330^Default warehouse"));
        s.tableName = "STOCK";
        return s;
    }
    // Built without integer because a count of days is free and has no list of choices.
    if (key == "ART_DEFAULTROTATION") {
        Setting s = Setting::of(0, TS::l("2331^Default count of days to compute the stock in days"));
        s.isInteger = true;
        return s;
    }
    // Journal codes separated by a carriage return.
    if (key == "STOCKINDAY_JNLLIST") return Setting::of("", "");
    // The eight kinds of stock below start from code 1, so a change in a list must keep that code
    // meaningful for them.
    if (key == "ART_VALUE_TYPE_OUT") return integer(1, "2332^Out of stock", noInventory());
    if (key == "ART_VALUE_TYPE_DEF") return integer(1, "2333^In stock", noProd());
    if (key == "ART_VALUE_TYPE_LOT") return integer(1, "2235^Batch", noProd());
    if (key == "ART_VALUE_TYPE_SER") return integer(1, "2334^Serial", noProd());
    if (key == "ART_VALUE_TYPE_SET") return integer(1, "2335^Production", prod());
    if (key == "ART_VALUE_TYPE_SYS") return integer(1, "2336^System", prod());
    if (key == "ART_VALUE_TYPE_KIT") return integer(1, "2337^Kit linked", prod());
    if (key == "ART_VALUE_TYPE_BIZ") return integer(1, "2338^Kit business", prod());
    // Has no label, but being described makes the key known: a read without a stored value gives
    // "" instead of the "not found" error.
    if (key == "ART_VALUE_CUSTOM") return Setting::of("", "");
    if (key == "ART_VALUE_PROPRICE")
        return integer(1, "2339^Coming from the", Maps::stockValueCostProductionTypes());
    return std::nullopt;
}

}  // namespace neska
