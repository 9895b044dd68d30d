/*
 * Describes the VAT codes and ledger accounts proposed by default, one row per key in a constant
 * table. A lookup compares the whole key, builds a descriptor from the row it finds and translates
 * the texts at that moment. The object holds no state, and a key outside the table gives
 * std::nullopt, not an error.
 */
#include "logic/services/settings/settings_accounting.h"

#include "base/services/translation_service.h"

namespace neska {

std::optional<Setting> SettingsAccounting::getSetting(const std::string& key) const {
    struct Row {
        const char* key;
        const char* value;
        const char* label;
        const char* explanation;
        // Becomes the descriptor's tableName: "VAT" for the codes, "ACCOUNT" for the accounts.
        const char* table;
    };
    // The national, community and international rows share their labels, so the explanation is
    // what tells them apart. Codes and account numbers are text, even "21" and "700000".
    static constexpr Row kRows[] = {
        {"DEFAULT_ART_VATID", "21", "2395^Default sales VAT", "2396^Default VAT code for national sales", "VAT"},
        {"DEFAULT_ART_BUYVATID", "M21", "2408^Default purchase VAT", "2409^Default VAT code for national purchases", "VAT"},
        {"DEFAULT_COMMUNITY_VATID", "E", "2395^Default sales VAT", "2410^Default VAT code for community sales", "VAT"},
        {"DEFAULT_COMMUNITY_BUYVATID", "EM21", "2408^Default purchase VAT", "2411^Default VAT code for community purchases", "VAT"},
        {"DEFAULT_INTERNATIONAL_VATID", "X", "2395^Default sales VAT", "2412^Default VAT code for international sales", "VAT"},
        {"DEFAULT_INTERNATIONAL_BUYVATID", "XM", "2408^Default purchase VAT", "2413^Default VAT code for international purchases", "VAT"},
        {"ACCOUNT_NATIONAL_SALE", "700000", "2414^Default sales account", "2415^Default account for national sales", "ACCOUNT"},
        {"ACCOUNT_NATIONAL_PURCHASE", "604000", "2416^Default purchase account", "2417^Default account for national purchases", "ACCOUNT"},
        {"ACCOUNT_COMMUNITY_SALE", "700000", "2414^Default sales account", "2418^Default account for community sales", "ACCOUNT"},
        {"ACCOUNT_COMMUNITY_PURCHASE", "604000", "2416^Default purchase account", "2419^Default account for community purchases", "ACCOUNT"},
        {"ACCOUNT_INTERNATIONAL_SALE", "700000", "2414^Default sales account", "2420^Default account for international sales", "ACCOUNT"},
        {"ACCOUNT_INTERNATIONAL_PURCHASE", "604000", "2416^Default purchase account", "2421^Default account for international purchases", "ACCOUNT"},
    };
    for (const Row& r : kRows) {
        // Compares characters, not pointers, since key is a std::string. "ACCOUNT_COMMUNITY_SALE"
        // skips eight rows, then gives "700000" with the table "ACCOUNT".
        if (key != r.key) continue;
        Setting s = Setting::of(r.value, TS::l(r.label));
        s.explanation = TS::l(r.explanation);
        s.tableName = r.table;
        return s;
    }
    return std::nullopt;
}

}  // namespace neska
