/*
 * Describes the four settings of each numbered levy and keeps the levies' use options in step with
 * them. Keys are matched by prefix, so one description serves all numbers, while updateUsedTaxes
 * reads the stored types number by number.
 */
#include "logic/services/settings/settings_tax.h"

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "logic/services/count.h"
#include "logic/services/settings/settings.h"
#include "logic/services/use.h"

namespace neska {

// Code and label must stay equal: updateUsedTaxes switches options off by label and on by code.
Maps::CodeLabels SettingsTax::mapTaxes() {
    return {{"BEBAT", "BEBAT"}, {"RECUPEL", "RECUPEL"}, {"FOSTPLUS", "FOSTPLUS"}, {"AUVIBEL", "AUVIBEL"},
            {"REPROBEL", "REPROBEL"}};
}

std::optional<Setting> SettingsTax::getSetting(const std::string& key) const {
    // "TAX_TYP1" and "TAX_TYP12" both match here and get the same description.
    if (StringTools::startsWith(key, "TAX_TYP")) {
        Setting s = Setting::of("", TS::l("51^Type"));
        s.valueLabels = mapTaxes();
        return s;
    }
    if (StringTools::startsWith(key, "TAX_ARTID")) {
        Setting s = Setting::of("", TS::l("2364^Item linked to the tax"));
        s.tableName = "Item";
        return s;
    }
    if (StringTools::startsWith(key, "TAX_DET")) return Setting::of(false, TS::l("2365^Tax with quantities"));
    if (StringTools::startsWith(key, "TAX_INCL_IN_VATINCJNL")) return Setting::of(false, TS::l("2366^Price included"));
    return std::nullopt;
}

std::string SettingsTax::updateUsedTaxes() {
    auto failed = [](const std::string& e) {
        LogService::error("SettingsTax.updateUsedTaxes: " + e);
        return e;
    };
    const Maps::CodeLabels taxes = mapTaxes();
    // Everything goes off first, so a levy type that is no longer defined ends up off.
    for (const auto& [code, label] : taxes) {
        if (std::string e = Use::save(label, false); !e.empty()) return failed(e);
    }
    const int64_t count = Count::get("TAX");
    // Levies are numbered from 1; with a count of 0 all options stay off.
    for (int64_t n = 1; n <= count; ++n) {
        const DynValue type = Settings::get(keyType(n));
        // A levy without a type switches nothing on.
        if (!type.isString() || type.asString().empty()) continue;
        for (const auto& [code, label] : taxes)
            if (code == type.asString())
                if (std::string e = Use::save(code, true); !e.empty()) return failed(e);
    }
    return "";
}

}  // namespace neska
