/*
 * Keeps a process-wide table of faults that failPuts() and failReads() fill, clear() empties, and
 * putFault() and readFault() look up by table name. One mutex guards both maps, and the atomic
 * flag lets a lookup return before it touches the mutex when nothing is set.
 */
#include "store/services/store_faults.h"

#include <atomic>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace neska {

namespace {

struct PutFault {
    StoreFaults::Put which = StoreFaults::Put::any;
    std::string text;
    std::function<bool(const BaseConvert&)> only;
};

struct Faults {
    std::mutex mutex;
    std::map<std::string, std::vector<PutFault>> puts;  // each one fails the puts it takes
    std::map<std::string, std::string> reads;
};

Faults& faults() {
    static Faults f;
    return f;
}

// Whether any fault is set: the stores' question costs one load outside the tests.
std::atomic<bool> anySet{false};

}  // namespace

void StoreFaults::failPuts(const std::string& table, const std::string& text, Put which,
                           std::function<bool(const BaseConvert&)> only) {
    Faults& f = faults();
    std::lock_guard lock(f.mutex);
    // Faults are kept in the order they were added, and putFault() answers with the first that
    // matches.
    f.puts[table].push_back({which, text, std::move(only)});
    anySet.store(true);
}

void StoreFaults::failReads(const std::string& table, const std::string& text) {
    Faults& f = faults();
    std::lock_guard lock(f.mutex);
    f.reads[table] = text;
    anySet.store(true);
}

void StoreFaults::clear() {
    Faults& f = faults();
    std::lock_guard lock(f.mutex);
    f.puts.clear();
    f.reads.clear();
    anySet.store(false);
}

std::string StoreFaults::putFault(const std::string& table, const BaseConvert& record, bool isInsert) {
    if (!anySet.load()) return "";
    Faults& f = faults();
    std::lock_guard lock(f.mutex);
    auto it = f.puts.find(table);
    if (it == f.puts.end()) return "";
    for (const PutFault& fault : it->second) {
        // A fault for inserts gives true != false on an update and is skipped; one for updates
        // gives false != true on an insert and is skipped too.
        if (fault.which != Put::any && (fault.which == Put::insert) != isInsert) continue;
        // The test runs with the mutex held, so it must not call StoreFaults itself: the mutex is
        // not recursive.
        if (fault.only && !fault.only(record)) continue;
        return fault.text;
    }
    return "";
}

std::string StoreFaults::readFault(const std::string& table) {
    if (!anySet.load()) return "";
    Faults& f = faults();
    std::lock_guard lock(f.mutex);
    auto it = f.reads.find(table);
    return it == f.reads.end() ? "" : it->second;
}

}  // namespace neska
