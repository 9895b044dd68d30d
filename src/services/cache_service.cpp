#include "services/cache_service.h"

#include "dao_client/base_ldao.h"

namespace neska {

namespace {

struct Caches {
    std::map<std::string, DynValue> settings;
    std::map<std::string, int64_t> tableIds;
};

Caches& caches() {
    thread_local Caches c;
    return c;
}

}  // namespace

std::map<std::string, DynValue>& CacheService::cacheSettings() { return caches().settings; }

std::optional<DynValue> CacheService::getSetting(const std::string& key) {
    const auto& m = caches().settings;
    auto it = m.find(key);
    if (it == m.end()) return std::nullopt;
    return it->second;
}

void CacheService::putSetting(const std::string& key, DynValue value) { caches().settings[key] = std::move(value); }

void CacheService::removeSetting(const std::string& key) { caches().settings.erase(key); }

void CacheService::removeSettingsWithPrefix(std::string_view prefix) {
    auto& m = caches().settings;
    for (auto it = m.lower_bound(std::string(prefix)); it != m.end() && it->first.compare(0, prefix.size(), prefix) == 0;)
        it = m.erase(it);
}

std::map<std::string, int64_t>& CacheService::cacheTableId() { return caches().tableIds; }

std::optional<int64_t> CacheService::getTableId(const std::string& tableName) {
    const auto& m = caches().tableIds;
    auto it = m.find(tableName);
    if (it == m.end()) return std::nullopt;
    return it->second;
}

void CacheService::putTableId(const std::string& tableName, int64_t id) { caches().tableIds[tableName] = id; }

void CacheService::clear() {
    caches().settings.clear();
    caches().tableIds.clear();
    // The duplicate-test settings belong to the folder too.
    BaseLDAO::clearCache();
}

void CacheService::clearSettings() { caches().settings.clear(); }

}  // namespace neska
