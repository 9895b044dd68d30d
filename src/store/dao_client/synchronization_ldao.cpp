/*
 * Keeps the record of an export or import run up to date in memory and in the local store, and
 * reads it back for display and for checks on running work. A run is created, marked started, then
 * walked table by table: startTableSync returns an index that updateSync and endTableSync need,
 * and endSync closes the run. The caller owns the Synchronization object throughout, and nearly
 * all changes reach the store through saveSync, which stamps lastUpdate and rebuilds the tables
 * text. Reads go the other way through withSyncTables, so that a run comes back with both its
 * entries and their text. Write methods return an error text, empty on success, while reads return
 * a Result.
 */
#include "store/dao_client/synchronization_ldao.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

#include "base/services/date_tools.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/ignore_error.h"
#include "base/tools/string_tools.h"
#include "model/services/maps.h"
#include "store/dao_client/process_ldao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/synchronization_sdao.h"
#include "store/objectdb_dao/synchronization_idao.h"
#include "store/services/change_feed.h"

namespace neska {

namespace {

constexpr const char* kSyncClass = "SynchronizationLDAO";
// The base class picks the store of the engine in use. SQLite and object database stores are
// different types, which is why the lambdas handed to it take their store as const auto&: each
// must compile against both.
struct SyncOps : TableLDAO<SyncOps, Synchronization, SynchronizationSDAO, SynchronizationIDAO> {
    static constexpr const char* kClassName = "SynchronizationLDAO";
};

// A write of the engine in use; its exception is its text.
template <typename F>
std::string syncWrite(const char* operation, F&& f) {
    try {
        std::string e = SyncOps::onEngine([&](const auto& store) -> std::string { return f(store); });
        if (!e.empty()) LogService::error(std::string(kSyncClass) + "." + operation + ": " + e);
        return e;
    } catch (const std::exception& e) {
        // An exception ends here, so callers of the delete and touch methods have a single error
        // path: the returned text.
        LogService::error(std::string(kSyncClass) + "." + operation + ": " + e.what());
        return e.what();
    }
}

// A table's progress is stored every that many records...
constexpr int64_t kSyncSaveEvery = 100;
// ...and also once the stored copy is that old, so that its lastUpdate stays a heartbeat.
constexpr int64_t kSyncSaveAfterMs = 10'000;

// The run is saved at once with status 0, before any work. Type 1 is an export and type 0 an
// import, as the two callers below pass them.
Synchronization newSyncRun(int64_t type, bool isStartedManually) {
    Synchronization run;
    run.type = type;
    run.start = DateTime::now();
    run.lastUpdate = run.start;
    run.isStartedManually = isStartedManually;
    run.status = 0;
    // Logged by the store; the run goes on from its record in memory.
    ignoreError(SynchronizationLDAO::saveSync(run));
    return run;
}

// The sign is tested before the cast, since a negative index would turn into a huge unsigned one.
// An index from startTableSync stays valid as long as entries are only appended to the run, as
// they are here.
bool validSyncIndex(const Synchronization& run, int64_t index) {
    return index >= 0 && static_cast<size_t>(index) < run.tables.size();
}

std::string badSyncIndex(const Synchronization& run, int64_t index) {
    std::string text = "SynchronizationLDAO: no table entry " + std::to_string(index) + " in the run " +
                       std::to_string(run.id);
    LogService::error(text);
    return text;
}

// The entries come back from their stored column; a column that cannot be read is the read's
// error, never a run without tables.
Result<std::optional<Synchronization>> withSyncTables(Result<std::optional<Synchronization>> read) {
    // A failed read and a run that does not exist both pass through unchanged, so the code below
    // can rely on having a run.
    if (!read.ok() || !read.value()) return read;
    Synchronization run = std::move(*std::move(read).value());
    // The object database keeps the entries themselves: the text is made from them, as stored
    // beside them on SQLite.
    if (!SessionService::isSqlite()) {
        // Both engines thus hand out runs with the list and its text filled, and callers need not
        // know which one served them.
        run.tablesJson = run.tablesToJsonText();
        return std::optional<Synchronization>(std::move(run));
    }
    if (std::string e = run.tablesFromJsonText(run.tablesJson); !e.empty()) {
        std::string text = "SynchronizationLDAO: the tables of the run " + std::to_string(run.id) +
                           " cannot be read: " + e;
        LogService::error(text);
        return failure(text);
    }
    return std::optional<Synchronization>(std::move(run));
}

// Pads with spaces up to the width as StringTools::length counts it. A text already that long is
// returned whole, never cut, so a long table name pushes its columns to the right; the early
// return also keeps width - n positive for the cast.
std::string syncPadRight(const std::string& text, int64_t width) {
    const int64_t n = StringTools::length(text);
    return n >= width ? text : text + std::string(static_cast<size_t>(width - n), ' ');
}

std::string syncPadLeft(const std::string& text, int64_t width) {
    const int64_t n = StringTools::length(text);
    return n >= width ? text : std::string(static_cast<size_t>(width - n), ' ') + text;
}

// The total is shown only when there is one: 5 of 20 gives "5/20", and 5 with a total of 0 gives
// "5".
std::string syncCount(int64_t synced, int64_t toSync) {
    std::string text = std::to_string(synced);
    if (toSync >= 1) text += "/" + std::to_string(toSync);
    return text;
}

// The map's keys are text, so the code is compared as text. A code without a label gives the
// translated "unknown" instead of failing, which keeps a listing readable.
std::string syncCodeLabel(const Maps::CodeLabels& labels, int64_t code) {
    const std::string key = std::to_string(code);
    for (const auto& [c, label] : labels)
        if (c == key) return label;
    return TS::l("1456^unknown");
}

}  // namespace

Synchronization SynchronizationLDAO::newExportSync(bool isStartedManually) { return newSyncRun(1, isStartedManually); }

Synchronization SynchronizationLDAO::newImportSync(bool isStartedManually) { return newSyncRun(0, isStartedManually); }

std::string SynchronizationLDAO::startSync(Synchronization& run) {
    // Replaces the start set at creation, so time spent between creating and starting the run does
    // not count in its duration.
    run.start = DateTime::now();
    run.status = 1;
    return saveSync(run);
}

int64_t SynchronizationLDAO::startTableSync(Synchronization& run, const std::string& tableName) {
    run.synchronizingTable = tableName;
    auto found = std::find_if(run.tables.begin(), run.tables.end(),
                              [&](const SyncTable& t) { return t.tableName == tableName; });
    // Taken before the append, which may move the entries and invalidate the iterator. It is right
    // in both cases: with three entries and an unknown name, found is end(), the index is 3, and
    // the new entry lands at 3. A table already in the run gets its entry back with its counts
    // kept and only its start renewed.
    const auto index = static_cast<int64_t>(found - run.tables.begin());
    if (found == run.tables.end()) run.tables.emplace_back(tableName);
    run.tables[static_cast<size_t>(index)].start = DateTime::now();
    // Logged by the store; the run goes on from its record in memory.
    ignoreError(saveSync(run));
    return index;
}

// Called once per synchronised record. It counts in memory and usually returns without a write, so
// the stored counts may lag until the next save; endTableSync writes the remainder.
std::string SynchronizationLDAO::updateSync(Synchronization& run, int64_t index) {
    if (!validSyncIndex(run, index)) return badSyncIndex(run, index);
    SyncTable& entry = run.tables[static_cast<size_t>(index)];
    run.countSynced += 1;
    entry.countSynced += 1;
    // The age is measured from the last saveSync, which stamps lastUpdate even when its write then
    // fails. For a table's records 1 to 99 nothing is written unless ten seconds have passed, and
    // record 100 is saved in any case.
    const bool stale = !run.lastUpdate ||
                       DateTime::now().millisecondsSinceEpoch() - run.lastUpdate->millisecondsSinceEpoch() >=
                           kSyncSaveAfterMs;
    if (entry.countSynced % kSyncSaveEvery != 0 && !stale) return "";
    return saveSync(run);
}

std::string SynchronizationLDAO::endTableSync(Synchronization& run, int64_t index, int64_t elapsedMilliseconds,
                                              const std::string& error) {
    // Cleared before the index is checked, so the run stops naming a current table even when the
    // index is refused; that refusal returns without a save.
    run.synchronizingTable.clear();
    if (!validSyncIndex(run, index)) return badSyncIndex(run, index);
    SyncTable& entry = run.tables[static_cast<size_t>(index)];
    entry.done = true;
    entry.end = DateTime::now();
    entry.errorMessage = error;
    entry.elapsedMilliseconds = elapsedMilliseconds;
    return saveSync(run);
}

std::string SynchronizationLDAO::endSync(Synchronization& run, int64_t status, int64_t elapsedMilliseconds) {
    run.end = DateTime::now();
    run.elapsedMilliseconds = elapsedMilliseconds;
    run.status = status;
    // Only a run ending with status 2, without a table entry and without an error, counts as
    // having found nothing. A manual one is kept with status 5, so the person who started it sees
    // an outcome; refreshSync reports that same status for a run whose record is gone.
    if (status == 2 && run.tables.empty() && run.errorMessage.empty()) {
        // An automatic run that found nothing would only clutter the list.
        if (!run.isStartedManually) return deleteSync(run);
        run.status = 5;
    }
    return saveSync(run);
}

// Both derived fields must be set before the write: lastUpdate, which updateSync and the displayed
// duration rely on, and tablesJson, which would otherwise still hold the entries of an earlier
// save.
std::string SynchronizationLDAO::saveSync(Synchronization& run) {
    run.lastUpdate = DateTime::now();
    LogService::verbose("save sync " + std::to_string(run.id) + " - " + (run.isStartedManually ? "manually" : "") +
                        " - " + std::to_string(run.type) + " - " + std::to_string(run.status));
    // The SQLite store writes the column, not the list; the object database the entries.
    run.tablesJson = run.tablesToJsonText();
    return SyncOps::justSaveSync(run);
}

std::string SynchronizationLDAO::deleteSync(const Synchronization& run) {
    return syncWrite("deleteSync", [&](const auto& s) { return s.deleteRunSync(run.id); });
}

std::string SynchronizationLDAO::deleteAllSync() {
    return syncWrite("deleteAllSync", [](const auto& s) { return s.deleteAllRunsSync(); });
}

std::string SynchronizationLDAO::touchSync(int64_t id) {
    return syncWrite("touchSync", [&](const auto& s) { return s.touchSync(id); });
}

Result<std::optional<Synchronization>> SynchronizationLDAO::getSync(int64_t id) {
    return withSyncTables(SyncOps::read("getSync", [&](const auto& s) { return s.getSync(id); }));
}

// Lets a holder of an older copy follow the run. When the record no longer exists, as after
// endSync deletes an empty automatic run, the answer is a finished run with status 5 instead of an
// error, so that whoever waits for the end gets one. The given copy is not changed.
Result<Synchronization> SynchronizationLDAO::refreshSync(const Synchronization& run) {
    Result<std::optional<Synchronization>> stored = getSync(run.id);
    if (!stored.ok()) return failure(stored.error());
    if (stored.value()) return std::move(*std::move(stored).value());
    Synchronization gone;
    gone.status = 5;
    gone.type = run.type;
    gone.end = run.start;
    gone.lastUpdate = run.start;
    return gone;
}

Result<std::vector<Synchronization>> SynchronizationLDAO::getList(int64_t offset, int64_t count) {
    Result<std::vector<Synchronization>> runs = SyncOps::list("getList", [&](const auto& s) {
        // Paging runs from the latest start backwards, so offset 0 is the newest run.
        return s.getListFilterSync({.count = count, .offset = offset, .sortProperties = {SqlSortProperty::desc("start")}});
    });
    if (!runs.ok()) return runs;
    std::vector<Synchronization> out = std::move(runs).value();
    for (Synchronization& run : out) {
        // Each run is moved out, completed and moved back into its place. One run whose tables
        // cannot be read makes the whole list fail.
        Result<std::optional<Synchronization>> read = withSyncTables(std::optional<Synchronization>(std::move(run)));
        if (!read.ok()) return failure(read.error());
        run = std::move(*std::move(read).value());
    }
    return out;
}

Result<bool> SynchronizationLDAO::isSynchronizationRunning(int64_t type, bool log, int64_t maxDurationSeconds) {
    // The store gets the limit as a point in time: with 600 it is ten minutes before now.
    const DateTime since = DateTime::now().addSeconds(-maxDurationSeconds);
    Result<int64_t> running =
        SyncOps::number("isSynchronizationRunning", [&](const auto& s) { return s.countRunningSync(type, since); });
    if (!running.ok()) return failure(running.error());
    const int64_t count = running.value();
    if (log)
        LogService::info("isSynchronizationRunning(" + std::to_string(type) +
                         ", maxDurationSeconds: " + std::to_string(maxDurationSeconds) + ") => " +
                         std::to_string(count));
    return count > 0;
}

Result<bool> SynchronizationLDAO::isAnySynchronizationRunning(bool log) {
    Result<bool> exporting = isSynchronizationRunning(1, log, 600);
    // A failure and a true both end the question here; imports are asked about only when no export
    // is running. Exports use a limit of 600 seconds, imports the declared default.
    if (!exporting.ok() || exporting.value()) return exporting;
    return isSynchronizationRunning(0, log);
}

ChangeSubscription SynchronizationLDAO::watchAnySynchronizationRunning(std::function<void(bool running)> onChange,
                                                                    ChangeFeed::Deliver deliver) {
    return ChangeFeed::subscribe(
        {"Synchronization"},
        [onChange = std::move(onChange)](const ChangeSet&) {
            // Asked again on the thread that hears it: its own store of the folder.
            Result<bool> running = isAnySynchronizationRunning(false);
            // A failed read calls nothing, so the listener keeps its last answer. Unlike the poll
            // below, this reports after each change heard, even when the answer is the same as
            // before.
            if (running.ok()) onChange(running.value());
        },
        std::move(deliver));
}

// The caller keeps last between calls; starting it empty makes the first successful poll report.
// Answers of false, false, true give false, nothing, true. A failed read leaves last as it was, so
// no change is lost.
Result<std::optional<bool>> SynchronizationLDAO::pollAnySynchronizationRunning(std::optional<bool>& last) {
    Result<bool> now = isAnySynchronizationRunning(false);
    if (!now.ok()) return failure(now.error());
    if (last && *last == now.value()) return std::optional<bool>();
    last = now.value();
    return std::optional<bool>(now.value());
}

std::string SynchronizationLDAO::statusToString(int64_t status) {
    return syncCodeLabel(Maps::synchronizationStatus(), status);
}

std::string SynchronizationLDAO::typeToString(int64_t type) { return syncCodeLabel(Maps::synchronizationTypes(), type); }

std::vector<std::string> SynchronizationLDAO::getListText(const Synchronization& run, bool withErrorMessage) {
    std::vector<std::string> lines;
    lines.push_back(typeToString(run.type) + "  " + (run.isStartedManually ? TS::l("1164^(started manually)") : ""));
    if (withErrorMessage && !run.errorMessage.empty()) {
        lines.push_back(_shortMessage(run.errorMessage));
        lines.emplace_back();
    }
    const std::string tablesLabel = TS::l("1165^Tables");
    const std::string recordsLabel = TS::l("1166^Records");
    const std::string startedLabel = TS::l("1167^Started");
    const std::string lastLabel = run.end ? TS::l("1169^Duration") : TS::l("1168^Updated");
    // The labels are translated, so the column width is that of the longest one in the current
    // language.
    int64_t w = 0;
    for (const std::string* label : {&tablesLabel, &recordsLabel, &startedLabel, &lastLabel})
        w = std::max(w, StringTools::length(*label));
    auto labelled = [w](const std::string& label, const std::string& value) {
        return syncPadRight(label, w) + ": " + value;
    };
    lines.push_back(labelled(tablesLabel, std::to_string(run.tables.size())));
    lines.push_back(labelled(recordsLabel, syncCount(run.countSynced, run.countToSync)));
    lines.push_back(labelled(startedLabel, DateTools::elapsedTime(run.start)));
    if (!run.end) {
        lines.push_back(labelled(lastLabel, DateTools::elapsedTime(run.lastUpdate)));
    } else {
        // The duration runs from start to the last save, which endSync makes right after setting
        // end. If either time is absent, -1 is passed on.
        const int64_t ms = run.lastUpdate && run.start
                               ? run.lastUpdate->millisecondsSinceEpoch() - run.start->millisecondsSinceEpoch()
                               : -1;
        lines.push_back(labelled(lastLabel, ProcessLDAO::_elapsedTime(ms)));
    }
    return lines;
}

std::string SynchronizationLDAO::getText(const Synchronization& run) {
    std::string text;
    for (const std::string& line : getListText(run, false)) text += line + "\n";
    text += "\n";
    text += syncPadRight(TS::l("402^Table"), 8) + " " + syncPadLeft(TS::l("1166^Records"), 11) + " \n";
    text += std::string(20, '-') + "\n";
    for (const SyncTable& entry : run.tables) {
        // An unfinished table has no mark, a finished one "V", and one finished with an error "X".
        const std::string mark = !entry.done ? "" : entry.errorMessage.empty() ? "V" : "X";
        text += syncPadRight(entry.tableName, 16) + " " +
                syncPadLeft(syncCount(entry.countSynced, entry.countToSync), 11) + " " + mark + "\n";
        // The service moves a table's detail into the run's error; it is shown under that table.
        if (!entry.errorMessage.empty()) text += "\n" + run.errorMessage + "\n";
    }
    return text;
}

// Cuts the first block that opens with "[{" on a new line and closes with "}]" at a line's end,
// together with the newline on each side: "a\n[{1}]\n\nb" becomes "a\nb". Without a complete block
// the text is returned unchanged.
std::string SynchronizationLDAO::_shortMessage(std::string_view text) {
    const size_t from = text.find("\n[{");
    if (from == std::string_view::npos) return std::string(text);
    const size_t to = text.find("}]\n", from + 3);
    if (to == std::string_view::npos) return std::string(text);
    std::string out(text.substr(0, from));
    out += text.substr(to + 3);
    return out;
}

}  // namespace neska
