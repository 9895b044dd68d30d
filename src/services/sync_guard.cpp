#include "services/sync_guard.h"

#include <mutex>
#include <set>

#include "services/base/file_tools.h"
#include "services/base/session_service.h"

namespace neska {

namespace {
std::mutex& syncGuardMutex() {
    static std::mutex m;
    return m;
}
std::set<std::string>& syncGuardHeldKeys() {
    static std::set<std::string> keys;
    return keys;
}
}  // namespace

SyncGuard::Lease::~Lease() {
    std::lock_guard lock(syncGuardMutex());
    syncGuardHeldKeys().erase(key_);
}

std::shared_ptr<const SyncGuard::Lease> SyncGuard::tryAcquire(const std::string& key) {
    std::lock_guard lock(syncGuardMutex());
    if (!syncGuardHeldKeys().insert(key).second) return nullptr;
    return std::make_shared<const Lease>(key);
}

bool SyncGuard::isHeld(const std::string& key) {
    std::lock_guard lock(syncGuardMutex());
    return syncGuardHeldKeys().count(key) > 0;
}

std::string SyncGuard::folderKey() {
    const std::string name = SessionService::dbName();
    return (FileTools::getDbDir(name) / (name + ".db")).lexically_normal().string();
}

}  // namespace neska
