/*
 * Maps keys to actions, one map per thread. The Registration that add returns stands for its entry
 * by serial, where 0 means it holds none.
 */
#include "screens/simple_form_generator/tap_targets.h"

#include <map>
#include <utility>

namespace neska {

namespace {

struct Entry {
    std::uint64_t serial = 0;
    TapTargets::Action action;
};

// Per thread, like every state of the window side: only the window thread draws controls.
thread_local std::map<std::string, Entry> tTargets;
thread_local std::uint64_t tLastSerial = 0;

}  // namespace

TapTargets::Registration& TapTargets::Registration::operator=(Registration&& other) noexcept {
    if (this != &other) {
        // Must come first, or the entry held so far would stay in the map with no owner.
        release();
        key_ = std::move(other.key_);
        serial_ = std::exchange(other.serial_, 0);
    }
    return *this;
}

void TapTargets::Registration::release() {
    if (serial_ == 0) return;
    auto it = tTargets.find(key_);
    // When add is called twice for a key, releasing the first registration leaves the second one's
    // entry in place.
    if (it != tTargets.end() && it->second.serial == serial_) tTargets.erase(it);
    serial_ = 0;
}

TapTargets::Registration TapTargets::add(std::string key, Action action) {
    const std::uint64_t serial = ++tLastSerial;
    tTargets[key] = Entry{serial, std::move(action)};
    return Registration(std::move(key), serial);
}

TapTargets::Action TapTargets::find(const std::string& key) {
    auto it = tTargets.find(key);
    // Returns a copy, which stays usable after the entry is erased.
    return it == tTargets.end() ? Action() : it->second.action;
}

}  // namespace neska
