#include "services/settings/settings_journal.h"

#include "services/base/translation_service.h"
#include "tools/string_tools.h"

namespace neska {

std::optional<Setting> SettingsJournal::getSetting(const std::string& key) const {
    if (!StringTools::startsWith(key, prefixKeyLanguage)) return std::nullopt;
    Setting s = Setting::of("", TS::lArgs("2345^Language {0}", {StringTools::substring(key, 8)}));
    s.tableName = "LANGUAGE";
    return s;
}

}  // namespace neska
