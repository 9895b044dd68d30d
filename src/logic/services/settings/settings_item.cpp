/*
 * Turns an item settings key into a freshly built default Setting, or std::nullopt when the key is
 * not handled here. Fixed keys are compared whole, language keys by their prefix.
 */
#include "logic/services/settings/settings_item.h"

#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"

namespace neska {

namespace {

Setting integer(int64_t value, const char* label) {
    Setting s = Setting::of(value, TS::l(label));
    s.isInteger = true;
    return s;
}

}  // namespace

std::optional<Setting> SettingsItem::getSetting(const std::string& key) const {
    if (key == keyUseMemoLanguage) return Setting::of(false, TS::l("2340^Manage one comment per language"));
    if (key == keyBarcodeType) {
        Setting s = integer(1, "51^Type");
        s.valueLabels = Maps::barcodeTypes();
        return s;
    }
    if (key == keyBarcodeLength) {
        Setting s = integer(8, "2341^# digits");
        s.isLogisticsReadOnly = true;
        return s;
    }
    if (key == keyBarcodeFirstNumber) return integer(1000, "2342^First number");
    // The largest number of eight digits, in step with the default barcode length of 8.
    if (key == keyBarcodeLastNumber) return integer(99999999, "2343^Last number");
    if (key == keyBarcodeEan13Check) return Setting::of(true, TS::l("2344^Check EAN13"));
    // The 8 is the length of "ART_LANG", so "ART_LANG2" is labelled with "2"; it has to change
    // together with the prefix.
    if (StringTools::startsWith(key, prefixKeyLanguage)) {
        Setting s = Setting::of("", TS::lArgs("2345^Language {0}", {StringTools::substring(key, 8)}));
        s.tableName = "LANGUAGE";
        return s;
    }
    return std::nullopt;
}

}  // namespace neska
