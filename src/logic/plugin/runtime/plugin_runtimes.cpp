/*
 * Keeps loaded plug-in runtimes in one process-wide map behind a mutex, filled by get on a miss
 * and emptied by clear.
 */
#include "logic/plugin/runtime/plugin_runtimes.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "base/services/session_service.h"
#include "logic/plugin/interpreter/plugin_vm.h"
#include "logic/plugin/runtime/compile_and_save_plugin_code.h"

namespace neska {

namespace {

struct Cache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<plugin_vm::Runtime>> runtimes;  // by folder and code
};

Cache& cache() {
    static Cache c;
    return c;
}

}  // namespace

Result<std::shared_ptr<plugin_vm::Runtime>> PluginRuntimes::get(const std::string& code) {
    // The folder's name is part of the key, so the same code in two folders gets two entries.
    const std::string key = SessionService::dbName() + "\n" + code;
    Cache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (auto it = c.runtimes.find(key); it != c.runtimes.end()) return it->second;
    // Loaded with the mutex held: a second thread asking for the same code waits and then finds
    // the entry, though requests for other codes wait too.
    auto loaded = PluginCompilation::loadRuntime(code);
    if (!loaded.ok()) return failure(loaded.error());
    c.runtimes.emplace(key, loaded.value());
    return loaded.value();
}

void PluginRuntimes::clear() {
    Cache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.runtimes.clear();
}

size_t PluginRuntimes::size() {
    Cache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.runtimes.size();
}

}  // namespace neska
