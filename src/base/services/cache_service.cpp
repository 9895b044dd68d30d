#include "base/services/cache_service.h"

#include <mutex>
#include <utility>
#include <vector>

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

struct Clears {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::function<void()>>> list;
};

Clears& clears() {
    static Clears c;
    return c;
}

}  // namespace

const std::map<std::string, DynValue>& CacheService::cacheSettings() { return caches().settings; }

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

const std::map<std::string, int64_t>& CacheService::cacheTableId() { return caches().tableIds; }

std::optional<int64_t> CacheService::getTableId(const std::string& tableName) {
    const auto& m = caches().tableIds;
    auto it = m.find(tableName);
    if (it == m.end()) return std::nullopt;
    return it->second;
}

void CacheService::putTableId(const std::string& tableName, int64_t id) { caches().tableIds[tableName] = id; }

void CacheService::registerClear(const std::string& name, std::function<void()> clear) {
    if (!clear) return;
    Clears& c = clears();
    std::lock_guard lock(c.mutex);
    for (auto& [n, f] : c.list) {
        if (n == name) {
            f = std::move(clear);
            return;
        }
    }
    c.list.emplace_back(name, std::move(clear));
}

std::vector<std::string> CacheService::registeredClears() {
    Clears& c = clears();
    std::lock_guard lock(c.mutex);
    std::vector<std::string> names;
    for (const auto& entry : c.list) names.push_back(entry.first);
    return names;
}

void CacheService::clear() {
    caches().settings.clear();
    caches().tableIds.clear();
    std::vector<std::function<void()>> toRun;
    {
        Clears& c = clears();
        std::lock_guard lock(c.mutex);
        for (const auto& entry : c.list) toRun.push_back(entry.second);
    }
    // Run outside the lock: a clear may itself log or read a setting.
    for (const auto& f : toRun) f();
}

void CacheService::clearSettings() { caches().settings.clear(); }

}  // namespace neska
