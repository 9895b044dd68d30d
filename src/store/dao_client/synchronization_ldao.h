#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/tools/result.h"
#include "model/om_client/synchronization.h"
#include "store/services/change_feed.h"

namespace neska {

// The records of the export and import runs of a cloud folder (local-only database, never sent
// to the server): written by the worker that synchronises, read by the main window. Without
// state: each side keeps its own copy of a run and they meet only in the store.
//
// Saves and deletes answer "" or the store's error text (the store logs it too); the run in
// memory goes on either way.
class SynchronizationLDAO {
public:
    // --- One run, as the sync services drive it ---

    // A new stored run of type 1 (export) or 0 (import), status 0.
    static Synchronization newExportSync(bool isStartedManually);
    static Synchronization newImportSync(bool isStartedManually);
    // The run begins: start now, status 1.
    [[nodiscard]] static std::string startSync(Synchronization& run);
    // The index of the table's entry, appended when the run has none of that name yet.
    static int64_t startTableSync(Synchronization& run, const std::string& tableName);
    // One more record synchronised; stored every 100 records of the table, and also when the
    // last save is 10 s old or more, so that the heartbeat of a slow table stays fresh.
    [[nodiscard]] static std::string updateSync(Synchronization& run, int64_t index);
    [[nodiscard]] static std::string endTableSync(Synchronization& run, int64_t index, int64_t elapsedMilliseconds,
                                    const std::string& error = "");
    // The run ends. A succeeded run with no table and no error is deleted, unless started
    // manually: then it is stored with status 5 (nothing).
    [[nodiscard]] static std::string endSync(Synchronization& run, int64_t status, int64_t elapsedMilliseconds = 0);

    // --- Storing ---

    // Stamps lastUpdate, writes the entries into "tablesJson" and stores the run (a new run
    // gets its local id).
    [[nodiscard]] static std::string saveSync(Synchronization& run);
    [[nodiscard]] static std::string deleteSync(const Synchronization& run);
    [[nodiscard]] static std::string deleteAllSync();
    // The heartbeat: lastUpdate = now for that run while its status is 0 or 1, leaving the rest
    // as the worker wrote it.
    [[nodiscard]] static std::string touchSync(int64_t id);

    // --- Reading (entries restored from "tablesJson") ---

    static Result<std::optional<Synchronization>> getSync(int64_t id);
    // The stored state of that run; a run deleted meanwhile gives a substitute with status 5,
    // the run's type, and its start as end and lastUpdate.
    static Result<Synchronization> refreshSync(const Synchronization& run);
    // Newest start first; count 0 means no limit.
    static Result<std::vector<Synchronization>> getList(int64_t offset, int64_t count);

    // A run of that type counts while its status is 0 or 1 and its lastUpdate is within the
    // last maxDurationSeconds: a long run that keeps its heartbeat is never started twice, and
    // one left behind by a crash stops blocking after that time.
    static Result<bool> isSynchronizationRunning(int64_t type, bool log = true, int64_t maxDurationSeconds = 60);
    // Exports (600 s window), then imports (60 s).
    static Result<bool> isAnySynchronizationRunning(bool log = true);
    // The watch of the runs: after each committed change of the runs (either engine announces
    // it on the ChangeFeed), onChange gets the answer of isAnySynchronizationRunning (without
    // log), asked on the thread that deliver hands the call to (the committing one without).
    // A run whose heartbeat stops changes nothing: an indicator polls as well.
    [[nodiscard]] static ChangeSubscription watchAnySynchronizationRunning(std::function<void(bool running)> onChange,
                                                                         ChangeFeed::Deliver deliver = {});
    // A status indicator polls this: a run whose heartbeat stops writes nothing.
    // The current answer of isAnySynchronizationRunning (without log) when it differs from
    // `last`, which then takes it; none while it is unchanged.
    static Result<std::optional<bool>> pollAnySynchronizationRunning(std::optional<bool>& last);

    // --- Texts ---

    static std::string statusToString(int64_t status);
    static std::string typeToString(int64_t type);
    static std::vector<std::string> getListText(const Synchronization& run, bool withErrorMessage = true);
    static std::string getText(const Synchronization& run);
    // The text without the block that starts with a line feed and "[{" and ends with "}]" and
    // a line feed (the server's JSON detail); unchanged when it has none.
    static std::string _shortMessage(std::string_view text);
};

}  // namespace neska
