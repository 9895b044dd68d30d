#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/table_last_sync.h"
#include "model/om_client/synchronization.h"
#include "store/dao/server_table_engine.h"

namespace neska {

struct ApiParam;

// One server table of the import order, built anew for every run.
struct TableToImport {
    bool isImportedFirst = false;  // imported in the calling thread by a first full import
    bool isFrequent = false;       // taken by every run, not only by those that ask for all tables
    ImportFunction importFunction; // empty: the table cannot be imported yet
    bool initialImportPending = false;
    TableLastSync tableLastSync;

    // A later run reads the table's bookmark from the settings; a version 0 empties the filter.
    TableToImport(bool isImportedFirst, bool isFrequent, const std::string& code, ImportFunction importFunction,
                  bool isInitial, const std::string& filter);

    const std::string& code() const { return tableLastSync.tableName; }
};

// The import half of the synchronisation of a cloud folder: brings the server's changes into the
// local database table by table, in a background worker per run.
class SyncServiceImport {
public:
    // Why the last importAll started nothing (read and emptied by the synchronisation screen).
    static std::string lastSyncMessage();
    static void setLastSyncMessage(const std::string& text);

    // None outside a cloud folder or when refused (reason in lastSyncMessage). Otherwise the
    // worker's run as it started; for a first full import whose first group failed, that run.
    static std::optional<Synchronization> importAll(bool isForce = false, bool withNotFrequentFiles = true);
    static bool isInitialImportRunning();

    // "" or the failure of the server's counts.
    [[nodiscard]] static std::string getSyncInfo(std::vector<TableToImport>& list, bool takeFirst, bool takeLater,
                                   bool withNotFrequentFiles, bool isInitial, const ApiParam& apiParam,
                                   Synchronization& run);
    static std::vector<TableToImport> _listTables(bool isInitial);
    // Never fails: the outcome is the run record (status 2, 3, or 4 when cancelled).
    static void _importFiles(const ApiParam& apiParam, bool takeFirst, bool takeLater, bool isInitial,
                             std::vector<TableToImport>& list, Synchronization& run, bool withNotFrequentFiles,
                             const std::atomic<bool>* cancelled = nullptr);
    static int64_t _getMaxDurationForImport(const std::vector<TableToImport>& list);
    static bool _exportDisabled();

    // The import timer (over the installed TimerHost).
    static void initTimerImport();
    static void disableTimerImport();
    static void _timerImportAll();
    static bool hasTimerImport();

    // Sets the cancel flag of every running import worker and waits until they have ended.
    static void cancelRunning();

    // Option getters of the export's table choice.
    static bool usePos();
    static bool useAna();
    static bool useSiz();
    static bool useSta();
    static bool usePri();
    static bool useMin();
    static bool useKit();
    static bool useCol();
    static bool useSer();
    static bool useBar();
    static bool usePay();

    // Tests: replaces the import function of a table (an empty function restores it), sets the
    // worker's heartbeat interval, and resets the timer's run counter and last time.
    static void setImportFunctionForTest(const std::string& code, ImportFunction function);
    static void setHeartbeatIntervalForTest(std::chrono::milliseconds interval);
    static void resetTimerForTest();
    // Tests: every replaced import function restored, the heartbeat's default, the timer reset.
    static void resetForTest();

private:
    static bool _isImportAllowed(bool isForce, const std::vector<TableToImport>& list);
    static bool _importDisabled();
};

}  // namespace neska
