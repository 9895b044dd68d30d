#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/tools/dyn_value.h"

namespace neska {

// What the session asks often and what changes rarely. Per thread: a background worker
// starts with empty caches and fills its own.
class CacheService {
public:
    // The settings cache: setting values under their keys, preferences under "neska." + name.
    static const std::map<std::string, DynValue>& cacheSettings();
    static std::optional<DynValue> getSetting(const std::string& key);
    static void putSetting(const std::string& key, DynValue value);
    static void removeSetting(const std::string& key);
    static void removeSettingsWithPrefix(std::string_view prefix);

    // Lookup-table name to table id.
    static const std::map<std::string, int64_t>& cacheTableId();
    static std::optional<int64_t> getTableId(const std::string& tableName);
    static void putTableId(const std::string& tableName, int64_t id);

    // Every other per-folder cache of the program registers its clear here at start-up (the
    // dictionary's field maps, counts, sizes, options, settings groups, payment modes,
    // drop-downs, the screen registry, the journal and agent lists...), so that one call reaches
    // them all. The access rights are not among them: they live from login to logout. A clear empties
    // the calling thread's copy of a per-thread cache, or a guarded process-wide one.
    static void registerClear(const std::string& name, std::function<void()> clear);
    static std::vector<std::string> registeredClears();

    // Empties every cache (login, logout, change of language).
    static void clear();
    // Empties the settings cache only.
    static void clearSettings();
};

}  // namespace neska
