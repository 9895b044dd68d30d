/*
 * Describes tariff and discounted price settings from their keys. Several keys carry a variable
 * part after a fixed prefix, so the lookup matches the prefix and then splits the key at "_" to
 * put that part into the label. Keys that do not split as expected still get a label, with blanks
 * or "?" in place of what is missing.
 */
#include "logic/services/settings/settings_price.h"

#include <cctype>

#include "base/services/translation_service.h"
#include "base/tools/date_time.h"
#include "base/tools/string_tools.h"

namespace neska {

namespace {

// The parts of a key between its "_" characters.
std::vector<std::string> parts(const std::string& key) { return StringTools::split(key, "_"); }

// An index past the last part gives an empty string instead of reading out of range. For
// "TARIF_CURRID_2" index 2 is "2".
std::string part(const std::string& key, size_t index) {
    const std::vector<std::string> p = parts(key);
    return index < p.size() ? p[index] : "";
}

// The limit of 18 digits keeps the later std::stoll within int64_t. The cast to unsigned char is
// needed because std::isdigit is undefined for negative values.
bool isWholeNumber(const std::string& s) {
    if (s.empty() || s.size() > 18) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// The number of parts selects the label: "TARIF_LIB_A" has three and names base tariff A,
// "TARIF_LIB_A_2" has four and names tariff 2 in A. "TARIF_LIB_A_x" becomes tariff ? in A.
std::string tariffLabel(const std::string& key) {
    const std::vector<std::string> p = parts(key);
    if (p.size() == 3) return TS::lArgs("2321^Name of base tariff {0}", {p[2]});
    // A tariff number that is no number gets the same "?" as a key of another shape.
    if (p.size() == 4 && isWholeNumber(p[3]))
        return TS::lArgs("2322^Name of tariff {0} in {1}", {DynValue(std::stoll(p[3])), p[2]});
    return TS::lArgs("2322^Name of tariff {0} in {1}", {"?", p.size() > 2 ? p[2] : ""});
}

}  // namespace

Maps::CodeLabels SettingsPrice::ifZero() {
    return {{"1", TS::l("2326^Take the base price")},
            {"2", TS::l("2327^Ask to take the base price")},
            {"3", TS::l("2328^Keep the price at zero")}};
}

std::optional<Setting> SettingsPrice::getSetting(const std::string& key) const {
    if (key == keyIfTariffZero) {
        Setting s = Setting::of(1, TS::l("2320^If tariff is zero"));
        s.isInteger = true;
        s.valueLabels = ifZero();
        return s;
    }
    if (key == keyDiscountedPriceFrom)
        return Setting::of(DateTime::now(), TS::l("2324^Discounted price used from"));
    // Both dates are taken from the clock at the time of the call, so the default period starts
    // now and ends 365 days later, and moves with each lookup.
    if (key == keyDiscountedPriceTo)
        return Setting::of(DateTime::now().addDays(365), TS::l("2325^Discounted price used until"));
    if (StringTools::startsWith(key, prefixKeyTariffName)) return Setting::of("", tariffLabel(key));
    if (StringTools::startsWith(key, prefixKeyTariffCurrency)) {
        Setting s = Setting::of("", TS::l("276^Currency") + " " + part(key, 2));
        s.tableName = "CURRENCY";
        return s;
    }
    // "DISCOUNT_FIELD_1" is labelled with "Field" and "1".
    if (StringTools::startsWith(key, prefixKeyDiscountField))
        return Setting::of("", TS::l("2323^Field") + " " + part(key, 2));
    return std::nullopt;
}

}  // namespace neska
