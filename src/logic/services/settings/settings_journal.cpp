/*
 * Recognises journal language keys by their prefix and labels them with whatever follows its 8
 * characters: "JNL_LANG3" is labelled with "3".
 */
#include "logic/services/settings/settings_journal.h"

#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"

namespace neska {

std::optional<Setting> SettingsJournal::getSetting(const std::string& key) const {
    if (!StringTools::startsWith(key, prefixKeyLanguage)) return std::nullopt;
    Setting s = Setting::of("", TS::lArgs("2345^Language {0}", {StringTools::substring(key, 8)}));
    s.tableName = "LANGUAGE";
    return s;
}

}  // namespace neska
