/*
 * Counts the live handles of each record in one map, keyed by class name and id, behind one mutex.
 * Constructing a handle adds one and releasing it takes one away; an entry is erased at zero, so
 * isOpen only tests for presence.
 */
#include "base/services/open_records.h"

#include <map>
#include <mutex>
#include <utility>

namespace neska {
namespace {

std::mutex& openMutex() {
    static std::mutex m;
    return m;
}

std::map<std::pair<std::string, int64_t>, int>& openCounts() {
    static std::map<std::pair<std::string, int64_t>, int> counts;
    return counts;
}

}  // namespace

OpenRecords::Handle::Handle(std::string className, int64_t id) : className_(std::move(className)), id_(id), held_(true) {
    std::lock_guard lock(openMutex());
    ++openCounts()[{className_, id_}];
}

OpenRecords::Handle::Handle(Handle&& other) noexcept
    : className_(std::move(other.className_)), id_(other.id_), held_(other.held_) {
    // The count moves along unchanged; the emptied handle must not subtract it again.
    other.held_ = false;
}

OpenRecords::Handle& OpenRecords::Handle::operator=(Handle&& other) noexcept {
    if (this != &other) {
        release();
        className_ = std::move(other.className_);
        id_ = other.id_;
        held_ = other.held_;
        other.held_ = false;
    }
    return *this;
}

OpenRecords::Handle::~Handle() { release(); }

void OpenRecords::Handle::release() {
    if (!held_) return;
    // Makes a second release, such as the destructor's after an explicit one, do nothing.
    held_ = false;
    std::lock_guard lock(openMutex());
    auto it = openCounts().find({className_, id_});
    if (it != openCounts().end() && --it->second <= 0) openCounts().erase(it);
}

bool OpenRecords::isOpen(std::string_view className, int64_t id) {
    std::lock_guard lock(openMutex());
    return openCounts().count({std::string(className), id}) > 0;
}

}  // namespace neska
