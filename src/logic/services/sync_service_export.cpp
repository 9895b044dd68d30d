/*
 * Sends the locally changed records to the server and then imports. exportAll decides on the
 * calling thread whether an export may start, counts what is waiting, takes the folder's lease and
 * saves the run; a worker then goes through _exportFromIsolate, which posts table by table and
 * closes with an import. A request that meets a running synchronisation is kept as a single
 * pending retry, guarded by a mutex, and later requests merge with it. A separate periodic timer
 * asks for exports at the set frequency.
 */
#include "logic/services/sync_service_export.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "store/dao/base_dao.h"
#include "store/dao/doc_rows_payments_dao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/sync_tables.h"
#include "store/dao_client/synchronization_ldao.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/timer_host.h"
#include "base/services/translation_service.h"
#include "logic/services/heartbeat.h"
#include "logic/services/isolate_tools.h"
#include "logic/services/settings_service.h"
#include "logic/services/sync_guard.h"
#include "logic/services/sync_timer.h"
#include "logic/services/sync_service_import.h"
#include "logic/services/use.h"
#include "base/tools/ignore_error.h"
#include "base/tools/string_tools.h"

namespace neska {

namespace {

// Serves both as the text of the exception that leaves the table loop and as the message stored
// with the run.
constexpr const char* kExportCancelled = "export cancelled";

// Each thread has its own copies, so the counter and the name tell only of requests made on the
// thread that reads them.
thread_local int64_t tRequestCount = 0;
thread_local std::string tLastStartApiName;

// A record that failed a check the fix option could repair: the user is offered the fix.
void noteFixable() {
    // Handed to the table steps as a callback. A failed save is only logged, so the export itself
    // goes on.
    if (std::string e = SettingsService::saveSettingIsolateSync("synchronization_are_fixable_issues", DynValue(true));
        !e.empty())
        LogService::error(e);
}

// The steps in the order of their entries in the run.
const std::vector<const SyncTableEntry*>& shownSteps() {
    // Sorted once, at the first call, and shared from then on.
    static const std::vector<const SyncTableEntry*> shown = [] {
        std::vector<const SyncTableEntry*> v = SyncTables::exportSteps();
        std::sort(v.begin(), v.end(),
                  [](const SyncTableEntry* a, const SyncTableEntry* b) { return a->exportShown < b->exportShown; });
        return v;
    }();
    return shown;
}

// A step without options always takes part; otherwise one option in use is enough.
bool anyOption(const SyncTableEntry& entry) {
    if (entry.exportOptions.empty()) return true;
    for (const char* option : entry.exportOptions)
        if (Use::get(option)) return true;
    return false;
}

// Read from the store, 0 when nothing is stored. Further down, 1 stops an export that is not
// forced and 9 lets it take the documents too.
int64_t exportSetting() { return SettingsService::getIntSettingIsolateSync("synchronize_export_automatic", 0); }

// A request waiting for its retry keeps what it asked for; a second request joins it.
ExportAllOptions merged(const ExportAllOptions& a, const ExportAllOptions& b) {
    // Starts as a copy of b, so the start table of b wins and that of a only fills a gap.
    ExportAllOptions m = b;
    m.isForce = a.isForce || b.isForce;
    m.isTransaction = a.isTransaction || b.isTransaction;
    // An empty list stands for all tables, so joining it with any list must give all tables again.
    if (a.only.empty() || b.only.empty()) {
        m.only.clear();
    } else {
        // Adds what is not there yet: a with {A, B} and b with {B, C} give {B, C, A}.
        for (const std::string& code : a.only)
            if (std::find(m.only.begin(), m.only.end(), code) == m.only.end()) m.only.push_back(code);
    }
    if (m.startApiName.empty()) m.startApiName = a.startApiName;
    return m;
}

// The one pending retry: an id of 0 means that no timer runs, and options are present only while a
// request waits. The host is kept so that the timer is cancelled on the host that started it.
struct RetryTimer {
    std::shared_ptr<TimerHost> host;
    int64_t id = 0;
    std::optional<ExportAllOptions> options;
};
// Touch it only with retryMutex held.
RetryTimer& retryTimer() {
    static RetryTimer timer;
    return timer;
}
// A save may ask for an export from any thread that commits.
std::mutex& retryMutex() {
    static std::mutex m;
    return m;
}

// The pending request, taken off its timer.
std::optional<ExportAllOptions> takeRetryLocked() {
    // The caller holds retryMutex, which is not recursive; that is why this is split from
    // takeRetry.
    RetryTimer& timer = retryTimer();
    if (timer.host && timer.id != 0) timer.host->cancel(timer.id);
    timer.host.reset();
    timer.id = 0;
    std::optional<ExportAllOptions> options = std::move(timer.options);
    // Needed after the move: a moved-from optional still counts as holding a value.
    timer.options.reset();
    return options;
}

std::optional<ExportAllOptions> takeRetry() {
    std::lock_guard lock(retryMutex());
    return takeRetryLocked();
}

// Keeps at most one retry. A waiting request is taken off its timer and merged, and the delay
// starts anew with the seconds of the latest call.
void scheduleRetry(const ExportAllOptions& options, int64_t seconds) {
    std::lock_guard lock(retryMutex());
    std::optional<ExportAllOptions> pending = takeRetryLocked();
    const ExportAllOptions next = pending ? merged(*pending, options) : options;
    std::shared_ptr<TimerHost> host = TimerHost::installed();
    // Without a host there is nothing to wait on, so no request stays pending.
    if (!host) {
        LogService::info("No timer host: no export retry");
        return;
    }
    RetryTimer& timer = retryTimer();
    timer.host = host;
    timer.options = next;
    // The timer is periodic but fires for one export: takeRetry cancels it before anything else.
    // The lock is gone again when exportAll runs, which matters because exportAll takes it itself.
    // If another request took the options over in the meantime, nothing happens.
    timer.id = host->startPeriodic(seconds * 1000, [] {
        std::optional<ExportAllOptions> options = takeRetry();
        if (options) SyncServiceExport::exportAll(*options);
    });
}

SyncTimer& exportTimer() {
    static SyncTimer timer("export");
    return timer;
}

// A static object, as the workers keep a pointer to it while they run.
SyncWorkers& runningExports() {
    static SyncWorkers workers("export");
    return workers;
}

}  // namespace

std::optional<Synchronization> SyncServiceExport::exportAll(const std::string& startApiName) {
    ExportAllOptions options;
    options.startApiName = startApiName;
    return exportAll(options);
}

std::optional<Synchronization> SyncServiceExport::exportAllForce() {
    ExportAllOptions options;
    options.isForce = true;
    return exportAll(options);
}

int64_t SyncServiceExport::requestCount() { return tRequestCount; }
std::string SyncServiceExport::lastStartApiName() { return tLastStartApiName; }

void SyncServiceExport::_addToSync(Synchronization& run, const std::string& code, bool option, int64_t count,
                                   const std::vector<std::string>& only) {
    // Adds no entry for a table with nothing to send, nor for one outside a non-empty only list.
    // An empty list lets every table through.
    if (!option || count <= 0) return;
    if (!only.empty() && std::find(only.begin(), only.end(), code) == only.end()) return;
    run.tables.emplace_back(code, count);
}

bool SyncServiceExport::_isSyncAllowed(const ExportAllOptions& options, const std::vector<TableToImport>& list) {
    // The setting is looked up only for a request that is not forced, since force overrides it.
    return _isSyncAllowed(options, list, !options.isForce && SyncServiceImport::_exportDisabled());
}

// Checks the setting, then a running export, then a running import. A stored run in the way
// schedules a retry, while a disabled export or a failed lookup refuses without one.
bool SyncServiceExport::_isSyncAllowed(const ExportAllOptions& options, const std::vector<TableToImport>& list,
                                       bool exportDisabled) {
    if (!options.isForce && exportDisabled) {
        LogService::info("-> synchronize is not enabled");
        return false;
    }
    // Kind 1 is an export, kind 0 below an import.
    Result<bool> exporting = SynchronizationLDAO::isSynchronizationRunning(1);
    if (!exporting.ok()) {
        LogService::error(exporting.error());
        return false;
    }
    if (exporting.value()) {
        SyncServiceImport::setLastSyncMessage(TS::l("2783^Export is running, trying again in 10 seconds"));
        LogService::info("-> " + SyncServiceImport::lastSyncMessage());
        scheduleRetry(options, 10);
        return false;
    }
    // How long an import may count as running depends on the tables it covers, hence the list.
    Result<bool> importing =
        SynchronizationLDAO::isSynchronizationRunning(0, true, SyncServiceImport::_getMaxDurationForImport(list));
    if (!importing.ok()) {
        LogService::error(importing.error());
        return false;
    }
    if (importing.value()) {
        SyncServiceImport::setLastSyncMessage(TS::l("2784^Import is running, trying again in 30 seconds"));
        LogService::info("-> " + SyncServiceImport::lastSyncMessage());
        scheduleRetry(options, 30);
        return false;
    }
    LogService::info("-> synchronization is allowed");
    return true;
}

// Returns the run that was started, the result of the import started in its place, or nothing when
// the request was refused, postponed or failed. The run returned for an export is a copy from the
// moment of the start; the worker's progress does not show in it.
std::optional<Synchronization> SyncServiceExport::exportAll(const ExportAllOptions& asked) {
    if (!SessionService::isDbCloud()) return std::nullopt;
    ++tRequestCount;
    tLastStartApiName = asked.startApiName;
    LogService::info("");
    LogService::info(std::string("exportAll(isForce: ") + (asked.isForce ? "true" : "false") +
                     ", startApiName: " + asked.startApiName + ", only: [" + StringTools::join(asked.only, ", ") +
                     "], fromIsolate: false)");
    // Clears the message of an earlier request, so that what is read afterwards belongs to this
    // one.
    SyncServiceImport::setLastSyncMessage("");
    // A waiting retry is replaced by this request, which takes over what the retry asked for.
    std::optional<ExportAllOptions> pending = takeRetry();
    // The new request goes second, so its start table takes precedence over the one of the waiting
    // retry.
    const ExportAllOptions options = pending ? merged(*pending, asked) : asked;

    Result<int64_t> journals = JournalLDAO::countAllSync();
    if (!journals.ok()) {
        LogService::error(journals.error());
        return std::nullopt;
    }
    // A folder without journals has not had its first import, so that import goes first.
    if (journals.value() == 0) {
        LogService::info("-> " + TS::l("2781^Initial import not finished, export not allowed, starting import"));
        return SyncServiceImport::importAll(options.isForce);
    }
    // Read once: whether the export may start and whether it takes the documents.
    const int64_t automatic = options.isForce ? 0 : exportSetting();
    // Only the tables' kinds matter to the import's window: the list of a first import has them
    // without reading every table's bookmark.
    if (!_isSyncAllowed(options, SyncServiceImport::_listTables(true), automatic == 1)) return std::nullopt;

    // A setting of 0 exports the other tables but leaves the documents out; 9 or a forced request
    // includes them.
    const bool withDocuments = options.isForce || automatic == 9;
    Synchronization counted;
    // Follows the shown order, which becomes the order of the entries in the run.
    for (const SyncTableEntry* step : shownSteps()) {
        const std::string& code = step->exportEntry();
        const bool option = step->exportsDocuments ? withDocuments : anyOption(*step);
        if (!option) continue;
        Result<int64_t> count = step->countToSynchronize();
        // A table that cannot be counted is left out of this run, and the others still go.
        if (!count.ok()) {
            LogService::error(count.error());
            continue;
        }
        _addToSync(counted, code, true, count.value(), options.only);
    }

    if (counted.tables.empty()) {
        // Records the empty export as a run of its own, ended with status 5, before the import
        // takes over.
        Synchronization nothing = SynchronizationLDAO::newExportSync(options.isForce);
        // Logged by the store; the run goes on from its record in memory.
        ignoreError(SynchronizationLDAO::endSync(nothing, 5));
        LogService::info("-> " + TS::l("2782^Nothing to export, starting import"));
        return SyncServiceImport::importAll(options.isForce);
    }

    // The check of the stored runs and this point are not one step, so two threads can both get
    // here. The lease lets one of them through and the other is put back for 10 seconds.
    std::shared_ptr<const SyncGuard::Lease> lease = SyncGuard::tryAcquire(SyncGuard::folderKey());
    if (!lease) {
        SyncServiceImport::setLastSyncMessage(TS::l("2783^Export is running, trying again in 10 seconds"));
        LogService::info("-> " + SyncServiceImport::lastSyncMessage());
        scheduleRetry(options, 10);
        return std::nullopt;
    }

    Synchronization run = SynchronizationLDAO::newExportSync(options.isForce);
    run.tables = std::move(counted.tables);
    // Moves the asked table to the front by a swap: entries A, B, C with C asked become C, B, A.
    // An unknown name changes nothing. Only the entries move; the worker posts in the order of
    // exportSteps.
    if (!options.startApiName.empty() && run.tables.front().tableName != options.startApiName) {
        for (size_t i = 1; i < run.tables.size(); ++i)
            if (run.tables[i].tableName == options.startApiName) {
                std::swap(run.tables[0], run.tables[i]);
                break;
            }
    }
    // Saved before the worker starts. On failure the return drops the lease, which frees the
    // folder.
    if (std::string e = SynchronizationLDAO::saveSync(run); !e.empty()) {
        LogService::error(e);
        return std::nullopt;
    }

    // Copied because the worker outlives the local options.
    const bool isTransaction = options.isTransaction;
    runningExports().start(
        IsolateTools::createArgsFromEnvironment(), run, std::move(lease),
        {.heartbeat = [] { return Heartbeat::kDefaultInterval; },
         .restoreFailure =
             [](const std::string& error) {
                 return TS::lArgs("3110^Cannot restore environment in isolate:\n{0}", {error});
             },
         .work =
             [isTransaction](Synchronization& running, const std::atomic<bool>* cancelled) {
                 // The bookmarks of the closing import are read when it starts.
                 std::vector<TableToImport> list = SyncServiceImport::_listTables(false);
                 // The connection data comes from the session that the worker has just restored.
                 _exportFromIsolate(SessionService::apiParam(), isTransaction, list, running, cancelled);
             }});
    return run;
}

// Runs on the worker's thread. A failing table does not stop the others; a cancel does, and also
// skips the closing import. In every other case the import follows, even after a failed export.
void SyncServiceExport::_exportFromIsolate(const ApiParam& apiParam, bool isTransaction,
                                           std::vector<TableToImport>& list, Synchronization& run,
                                           const std::atomic<bool>* cancelled) {
    const SyncRunWatch watch(cancelled);
    bool anyFailed = false;
    try {
        // The fix applies to one export: it is read here and switched off again before the first
        // table is posted.
        const DynValue fixSetting = SettingsService::getSettingIsolateSync("synchronization_fix_issues", DynValue(false));
        const bool fix = fixSetting.isBool() && fixSetting.asBool();
        if (fix) {
            if (std::string e = SettingsService::saveSettingIsolateSync("synchronization_fix_issues", DynValue(false));
                !e.empty())
                LogService::error(e);
        }
        // Cleared for each run; noteFixable sets it again when a record of this run could be
        // repaired.
        if (std::string e = SettingsService::saveSettingIsolateSync("synchronization_are_fixable_issues", DynValue(false));
            !e.empty())
            LogService::error(e);
        // Logged by the store; the run goes on from its record in memory.
        ignoreError(SynchronizationLDAO::startSync(run));

        for (const SyncTableEntry* step : SyncTables::exportSteps()) {
            const std::string& code = step->exportEntry();
            // The entries counted at the start decide which steps run, so a table without an entry
            // is passed over.
            if (!SyncTables::entryOf(run, code)) continue;
            // Looked at before each table; the throw leads to the outer handler, which ends the
            // run as cancelled.
            if (watch.isCancelled()) throw std::runtime_error(kExportCancelled);
            std::string error;
            // Keeps an exception within its table: it becomes that entry's error and the loop goes
            // on.
            try {
                error = step->exportsDocuments ? _exportDocuments(apiParam, run, isTransaction, fix)
                                               : step->post(apiParam, fix, run, &noteFixable);
            } catch (const std::exception& e) {
                error = BaseDAO::cleanExceptionMessage(e.what());
                LogService::exception(error);
                SyncTables::noteEntryError(run, code, error);
            }
            // A table that failed keeps its records marked; the later tables still go.
            if (!error.empty()) anyFailed = true;
        }
    } catch (const std::exception& e) {
        // With the flag set, whatever was thrown is taken as the effect of the cancel, since an
        // aborted request can surface as an ordinary error.
        if (watch.isCancelled()) {
            watch.endCancelled(run, "Export", kExportCancelled);
            return;
        }
        anyFailed = true;
        // An error already noted on the run is kept, as it came first.
        if (run.errorMessage.empty()) run.errorMessage = BaseDAO::cleanExceptionMessage(e.what());
    }
    if (anyFailed) {
        // One failed table makes the whole run end with status 3; without any it ends with status
        // 2.
        watch.endFailed(run);
    } else {
        // Logged by the store; the run goes on from its record in memory.
        ignoreError(SynchronizationLDAO::endSync(run, 2, watch.elapsed()));
    }

    // The import gets a record of its own, so its outcome does not alter that of the export.
    Synchronization importRun = SynchronizationLDAO::newImportSync(run.isStartedManually);
    try {
        // Watches the same cancel flag, so a logout stops this part too.
        SyncServiceImport::_importFiles(apiParam, true, true, false, list, importRun, false, cancelled);
    } catch (const std::exception& e) {
        importRun.errorMessage = BaseDAO::cleanExceptionMessage(e.what());
        LogService::exception(importRun.errorMessage);
        // Logged by the store; the run goes on from its record in memory.
        ignoreError(SynchronizationLDAO::endSync(importRun, 3));
    }
}

// Posts the marked documents and returns the first error, or "" when there was none. The same text
// is noted on the documents' entry in the run. Documents without a journal are set apart first and
// do not hold back the rest.
std::string SyncServiceExport::_exportDocuments(const ApiParam& apiParam, Synchronization& run, bool isTransaction,
                                                bool fix) {
    const std::string code = DocRowsPaymentsDAO::apiName();
    Result<std::vector<Doc>> docs = DocLDAO::getToSynchronize();
    if (!docs.ok()) {
        SyncTables::noteEntryError(run, code, docs.error());
        return docs.error();
    }
    LogService::info("");
    LogService::info("Export " + std::to_string(docs.value().size()) + " documents");
    // A document without its journal cannot be numbered by the server: it keeps its mark with
    // the reason and the others go.
    std::vector<Doc> sendable;
    // Holds the reason of the first document set apart, for use when the post itself brings no
    // error.
    std::string firstError;
    for (const Doc& doc : docs.value()) {
        std::shared_ptr<const Journal> journal = doc.journal();
        LogService::info("  " + (journal ? journal->journalId : std::string("?")) + " #" + std::to_string(doc.id) +
                         " Nr " + std::to_string(doc.number) + " updateType = " + std::to_string(doc.updateType));
        if (journal) {
            sendable.push_back(doc);
            continue;
        }
        // A copy, as the loop sees the documents as const.
        Doc marked = doc;
        marked.readStamp = 0;  // the export's mark follows its own rules
        marked.synchronizeError = "Journal " + doc.journalId + " not found";
        LogService::error(TS::lArgs("2785^Error exporting document {0}:\n{1}",
                                    {DocLDAO::getJnlNumber(doc), marked.synchronizeError}));
        if (firstError.empty()) firstError = marked.synchronizeError;
        // If the reason cannot be saved, this is logged and the next document follows.
        if (std::string e = DocLDAO::justSaveSync(marked); !e.empty()) LogService::error(e);
    }
    // Completes the documents for sending; a failure here ends the step before anything is posted.
    Result<std::vector<DocRowsPayments>> whole = DocRowsPaymentsDAO::withChildren(sendable);
    if (!whole.ok()) {
        SyncTables::noteEntryError(run, code, whole.error());
        return whole.error();
    }
    std::optional<std::vector<DocRowsPayments>> answer =
        DocRowsPaymentsDAO::postList(apiParam, fix, isTransaction, whole.value(), run);
    auto [failed, error] = _getError(answer);
    if (answer) {
        // Logs the first refused document only; the answer still holds the errors of the others.
        for (const DocRowsPayments& d : *answer)
            if (!d.doc.synchronizeError.empty()) {
                LogService::error(TS::lArgs("2785^Error exporting document {0}:\n{1}",
                                            {DocLDAO::getJnlNumber(d.doc), d.doc.synchronizeError}));
                break;
            }
    } else {
        // No answer at all means the request as a whole failed: the reason is then the one on the
        // run's entry, or plain "error" if that is empty.
        const SyncTable* entry = SyncTables::entryOf(run, code);
        error = entry && !entry->errorMessage.empty() ? entry->errorMessage : std::string("error");
    }
    // With no failure among the posted documents, the first missing journal still counts as this
    // table's error; if there was none, the result is empty.
    if (!failed) error = firstError;
    SyncTables::noteEntryError(run, code, error);
    return error;
}

std::optional<ExportAllOptions> SyncServiceExport::pendingRetry() {
    // The options are copied out under the lock, so the caller's copy does not change with the
    // pending request.
    std::lock_guard lock(retryMutex());
    return retryTimer().options;
}

void SyncServiceExport::cancelRunning() {
    // The retry goes first, so that it does not start a new export while the running ones are
    // being waited for.
    takeRetry();
    runningExports().cancelAll();
}

void SyncServiceExport::initTimerExport() {
    // Stops the old timer first, so a new call applies changed settings, and a period of 0 or a
    // disabled export leaves no timer running.
    disableTimerExport();
    const int64_t period = SettingsService::getSyncFrequency();
    if (period > 0 && SettingsService::isExportEnabled()) exportTimer().start(period, [] { _timerExportAll(); });
}

void SyncServiceExport::disableTimerExport() { exportTimer().stop(); }

bool SyncServiceExport::hasTimerExport() { return exportTimer().running(); }

void SyncServiceExport::_timerExportAll() {
    // A tick leads to an export only when the timer says that one is due.
    if (exportTimer().due()) exportAll();
}

void SyncServiceExport::resetForTest() {
    takeRetry();
    exportTimer().resetForTest();
}

}  // namespace neska
