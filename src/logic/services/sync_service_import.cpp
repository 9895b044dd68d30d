/*
 * Brings the server's changes to a cloud folder into the local store, one table at a time.
 * importAll refuses or admits a run, builds the table list with its filters and saved marks, and
 * hands it to _importFiles, which asks the server for counts, calls each table's import function
 * and saves new marks. A folder without journals is filled in two runs: the first group on the
 * caller's thread, the rest in a worker. One lease per folder spans both. Refusals leave their
 * reason in the shared last message, and timer runs go through importAll too.
 */
#include "logic/services/sync_service_import.h"

#include <atomic>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "base/services/cache_service.h"
#include "base/services/internet_service.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/ignore_error.h"
#include "logic/services/count.h"
#include "logic/services/field_size.h"
#include "logic/services/heartbeat.h"
#include "logic/services/isolate_tools.h"
#include "logic/services/settings_service.h"
#include "logic/services/sync_guard.h"
#include "logic/services/sync_timer.h"
#include "logic/services/use.h"
#include "model/om_api/agent_pos.h"
#include "model/om_api/analytics.h"
#include "model/om_api/attachment.h"
#include "model/om_api/barcode.h"
#include "model/om_api/batch_serial.h"
#include "model/om_api/color_grid.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item_component.h"
#include "model/om_api/item_min_stock.h"
#include "model/om_api/item_price.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/payment.h"
#include "model/om_api/size_grid.h"
#include "model/om_api/status.h"
#include "store/dao/base_dao.h"
#include "store/dao_client/attachment_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/sync_tables.h"
#include "store/dao_client/synchronization_ldao.h"
#include "store/dao_client/table_last_sync_ldao.h"

namespace neska {

namespace {


// Guards the last message and the test functions, which callers, workers and tests may touch from
// different threads. It is not recursive, so no function that takes it may be called while it is
// held.
std::mutex& importStateMutex() {
    static std::mutex m;
    return m;
}

std::string& lastMessageSlot() {
    static std::string text;
    return text;
}

std::map<std::string, ImportFunction>& testFunctions() {
    static std::map<std::string, ImportFunction> functions;
    return functions;
}

// Milliseconds, atomic because a test may change it while importAll reads it. A worker keeps the
// value read when it was started.
std::atomic<int64_t> importHeartbeatMs{Heartbeat::kDefaultInterval.count()};

// Only the tables whose server access can import into the store get a function.
ImportFunction importFunctionOf(const std::string& code) {
    {
        // The inner block ends the lock before the table lookup below. A test function wins over
        // the table's own one and is copied out under the lock.
        std::lock_guard lock(importStateMutex());
        auto it = testFunctions().find(code);
        if (it != testFunctions().end()) return it->second;
    }
    const SyncTableEntry* entry = SyncTables::find(code);
    // An empty function is the mark of a table that cannot be imported. It stays in the list, and
    // the run tests for it before it imports, counts or saves anything for the table.
    if (!entry || !entry->importInStore) return {};
    return entry->importInStore;
}

// The running import workers, so that a logout can stop them and wait for their end.
SyncWorkers& runningWorkers() {
    static SyncWorkers workers("import");
    return workers;
}

// The import timer and its run counter live as long as the program.
SyncTimer& importTimer() {
    static SyncTimer timer("import");
    return timer;
}
// Counts only the timer runs that were due; calls of importAll from elsewhere do not move it.
int64_t& importTimerRuns() {
    static int64_t runs = 0;
    return runs;
}

// A missing setting and one that holds something other than a bool both count as false.
bool importBoolSetting(const std::string& key) {
    DynValue v = SettingsService::getSettingIsolateSync(key, DynValue(false));
    return v.isBool() && v.asBool();
}

// Turns the error text of a failed save into an exception, so that a mark that could not be stored
// ends the run as failed instead of being lost unnoticed.
void importSaveOrThrow(const std::string& key, const DynValue& value) {
    if (std::string e = SettingsService::saveSettingIsolateSync(key, value); !e.empty()) throw std::runtime_error(e);
}

// Lines up the log columns; a text longer than the width is kept whole, so nothing is cut from a
// large number.
std::string importPadRight(std::string text, size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string importDateText(const std::optional<DateTime>& d) { return d ? d->toIso8601() : std::string("null"); }

// Whether the server is asked about the table in this run: frequent tables always, the others only
// when the caller wants them.
bool importIsAsked(const TableToImport& t, bool withNotFrequentFiles) { return withNotFrequentFiles || t.isFrequent; }

// Whether the table belongs to the group or groups this pass handles. An initial import takes the
// two groups in separate passes, a later import takes both in one.
bool importIsTaken(const TableToImport& t, bool takeFirst, bool takeLater) {
    return t.isImportedFirst ? takeFirst : takeLater;
}

// Empty when the session carries no cloud access.
std::string importSessionPrefix() {
    const auto& access = SessionService::apiParam().cloudDbAccess;
    return access ? access->prefixId : std::string();
}

// A prefix that could change what the filter says never goes into it: _importFiles refuses
// such a run before it sends anything.
std::string importRunFilter() {
    const std::string prefix = importSessionPrefix();
    if (!BaseDAO::accessPrefixError(prefix).empty()) return "";
    // With the prefix A1 this gives T.[S_MODUID] NOT LIKE 'A1%', which leaves out the records
    // whose id begins with the folder's own prefix.
    return "T.[S_MODUID] NOT LIKE '" + prefix + "%'";
}

// The options of the table's entry that let the export send it: true at the first one set.
template <typename R>
bool exportOptionOf() {
    const SyncTableEntry* entry = SyncTables::ofRecord(R::recordSchema());
    // A record type without an entry in the table list counts as having no option set.
    if (!entry) return false;
    for (const char* option : entry->exportOptions)
        if (Use::get(option)) return true;
    return false;
}

}  // namespace

// Loads the marks that the last successful import of this table left in the settings: the date to
// continue from and the change tracking version. Both are read when the list is built, so a list
// must not be kept for a later run.
TableToImport::TableToImport(bool isImportedFirst_, bool isFrequent_, const std::string& code,
                             ImportFunction importFunction_, bool isInitial, const std::string& filter)
    : isImportedFirst(isImportedFirst_),
      isFrequent(isFrequent_),
      importFunction(std::move(importFunction_)),
      tableLastSync(code, !isInitial, std::nullopt) {
    tableLastSync.filter = filter;
    // An initial import ignores saved marks, so that leftovers in the settings cannot narrow what
    // is fetched.
    if (isInitial) return;
    DynValue date = SettingsService::getSettingIsolateSync(BaseDAO::keyLastModDate(code), DynValue(std::nullopt));
    if (date.isDateTime()) tableLastSync.lastUpdate = date.asDateTime();
    tableLastSync.changeTrackingVersion =
        SettingsService::getIntSettingIsolateSync(BaseDAO::keyLastChangeTrackingVersion(code), 0);
    // Version 0 means that no version was saved for the table yet. Its filter is then dropped, so
    // records under the folder's own prefix are fetched as well.
    if (tableLastSync.changeTrackingVersion == 0) tableLastSync.filter.clear();
}

std::string SyncServiceImport::lastSyncMessage() {
    std::lock_guard lock(importStateMutex());
    return lastMessageSlot();
}

void SyncServiceImport::setLastSyncMessage(const std::string& text) {
    std::lock_guard lock(importStateMutex());
    lastMessageSlot() = text;
}

// The list keeps the order of the table entries, and the run imports in that order. Tables
// switched off by their option are left out entirely, so their marks stay as they were.
std::vector<TableToImport> SyncServiceImport::_listTables(bool isInitial) {
    // An initial import has no prefix filter: the folder's own records have to come back from the
    // server too.
    const std::string s = isInitial ? std::string() : importRunFilter();
    std::vector<TableToImport> list;
    for (const SyncTableEntry* entry : SyncTables::importList()) {
        if (entry->importOption && !Use::get(entry->importOption)) continue;
        std::string filter = entry->unfiltered ? std::string() : s;
        // The table's own condition is joined with AND only when there is a prefix filter;
        // otherwise it stands alone, so the filter never starts with a stray AND.
        if (entry->importCondition) filter = s.empty() ? std::string(entry->importCondition) : s + " AND " + entry->importCondition;
        list.emplace_back(entry->importedFirst, entry->frequent, entry->code, importFunctionOf(entry->code), isInitial,
                          filter);
    }
    return list;
}

// Only the value 1 switches it off; a missing setting reads as 0 and leaves automatic import on.
bool SyncServiceImport::_importDisabled() {
    return SettingsService::getIntSettingIsolateSync("synchronize_import_automatic", 0) == 1;
}

bool SyncServiceImport::_exportDisabled() {
    return SettingsService::getIntSettingIsolateSync("synchronize_export_automatic", 0) == 1;
}

// A table of the later group with its full import still pending raises the limit from 60 to 600,
// so that a long first fill is not taken for a dead run as early as a normal one.
int64_t SyncServiceImport::_getMaxDurationForImport(const std::vector<TableToImport>& list) {
    for (const TableToImport& t : list)
        if (!t.isImportedFirst && importBoolSetting(BaseDAO::keyIsInitialImport(t.code()))) return 600;
    return 60;
}

// Checks go from the cheap settings to the run records, and the first refusal sets the message.
// Force passes over the settings only, never over a running export or import.
bool SyncServiceImport::_isImportAllowed(bool isForce, const std::vector<TableToImport>& list) {
    // Import is refused only when both automatic directions are off; with export still on, an
    // unforced import goes ahead.
    if (!isForce && _exportDisabled() && _importDisabled()) {
        setLastSyncMessage(TS::l("2466^Import is not enabled"));
        LogService::verbose("-> " + lastSyncMessage());
        return false;
    }
    Result<bool> exporting = SynchronizationLDAO::isSynchronizationRunning(1);
    // A failed read of the run records counts as a running export, and likewise for the import
    // below: when the state is unknown, nothing is started.
    if (!exporting.ok() || exporting.value()) {
        setLastSyncMessage(TS::l("2467^Export is running, try again later"));
        LogService::info("-> " + lastSyncMessage());
        return false;
    }
    Result<bool> importing = SynchronizationLDAO::isSynchronizationRunning(0, true, _getMaxDurationForImport(list));
    if (!importing.ok() || importing.value()) {
        setLastSyncMessage(TS::l("2468^Import is running, try again later"));
        LogService::info("-> " + lastSyncMessage());
        return false;
    }
    return true;
}

bool SyncServiceImport::isInitialImportRunning() { return importBoolSetting(BaseDAO::keyIsInitialImport(SyncTables::codeOf<Payment>())); }

// Asks the server for the counts of the tables this pass takes, writes them into the list and adds
// the tables with work to the run. Returns an empty text on success, else the error; on an error
// the list and the run are unchanged.
std::string SyncServiceImport::getSyncInfo(std::vector<TableToImport>& list, bool takeFirst, bool takeLater,
                                           bool withNotFrequentFiles, bool isInitial, const ApiParam& apiParam,
                                           Synchronization& run) {
    std::vector<TableLastSync> asked;
    for (const TableToImport& t : list)
        if (importIsTaken(t, takeFirst, takeLater) && importIsAsked(t, withNotFrequentFiles)) asked.push_back(t.tableLastSync);
    Result<std::vector<TableLastSync>> answered = TableLastSyncLDAO::getList(asked, apiParam);
    if (!answered.ok()) return answered.error();
    for (const TableLastSync& got : answered.value()) {
        // Answers are matched by table name, not by position, and a name that is not in the list
        // is ignored.
        for (TableToImport& t : list) {
            if (t.code() != got.tableName) continue;
            t.tableLastSync.count = got.count;
            t.tableLastSync.maxSqlId = got.maxSqlId;
            // A table that cannot be imported yet keeps no pending full import.
            if (!t.isImportedFirst && t.importFunction)
                t.initialImportPending = isInitial || importBoolSetting(BaseDAO::keyIsInitialImport(t.code()));
            // A pending full import is listed even with count 0, because the loop in _importFiles
            // calls its import function in that case too.
            if (t.importFunction && (got.count != 0 || t.initialImportPending))
                run.tables.emplace_back(t.code(), got.count);
        }
    }
    return "";
}

// Runs one pass over the list and ends the run record as finished (2), failed (3) or cancelled
// (4). Errors from a table stop the pass, so the tables after it keep their old marks and are
// taken by the next run; what earlier tables saved stays.
void SyncServiceImport::_importFiles(const ApiParam& apiParam, bool takeFirst, bool takeLater, bool isInitial,
                                     std::vector<TableToImport>& list, Synchronization& run,
                                     bool withNotFrequentFiles, const std::atomic<bool>* cancelled) {
    const SyncRunWatch watch(cancelled);
    try {
        // The run's server filter holds the prefix of the folder access.
        if (!isInitial)
            if (std::string e = BaseDAO::accessPrefixError(importSessionPrefix()); !e.empty()) throw std::runtime_error(e);
        for (const TableToImport& t : list) {
            const auto& b = t.tableLastSync;
            LogService::verbose("**** " + importPadRight(b.tableName, 10) + " ct=" +
                                importPadRight(std::to_string(b.changeTrackingVersion), 7) + " lastUpdate=" +
                                importPadRight(importDateText(b.lastUpdate), 23) + " maxSqlId=" +
                                importPadRight(std::to_string(b.maxSqlId), 7) + " filter=" + b.filter);
        }
        bool anyAsked = false;
        for (const TableToImport& t : list)
            if (importIsTaken(t, takeFirst, takeLater) && importIsAsked(t, withNotFrequentFiles)) anyAsked = true;
        // The version is read before the counts: what changes between the two reads is then
        // counted by the next run instead of being passed over.
        int64_t currentVersion = 0;
        // When no table is asked about, the server's version is not read and stays 0, so no saved
        // version can be replaced below.
        if (anyAsked) {
            Result<int64_t> version = TableLastSyncLDAO::getChangeTrackingCurrentVersion(apiParam);
            if (!version.ok()) throw std::runtime_error(version.error());
            currentVersion = version.value();
        }
        // Has to come before startSync, so that the run is recorded with its tables and their
        // counts.
        if (std::string e = getSyncInfo(list, takeFirst, takeLater, withNotFrequentFiles, isInitial, apiParam, run);
            !e.empty())
            throw std::runtime_error(e);
        for (const SyncTable& entry : run.tables)
            LogService::verbose("**** " + entry.tableName + " count=" + std::to_string(entry.countToSync));
        // Logged by the store; the run goes on from its record in memory.
        ignoreError(SynchronizationLDAO::startSync(run));
        if (anyAsked) LogService::info("**** change tracking current version " + std::to_string(currentVersion));

        for (TableToImport& t : list) {
            if (!importIsTaken(t, takeFirst, takeLater)) continue;
            // Checked before each table; the exception is turned into a cancelled run by the
            // handlers below. Within a table, the import function gets the same flag.
            if (watch.isCancelled()) throw std::runtime_error(kImportCancelled);
            TableLastSync& b = t.tableLastSync;
            std::optional<LastModification> lastModification;
            // Stays empty on an initial import, and the import function then gets a null pointer:
            // there is no earlier state to continue from.
            if (!isInitial) lastModification.emplace(b.changeTrackingVersion, b.lastUpdate);
            // Example: count 0 with a pending full import is still imported, while count 0 without
            // one is skipped, and so is any count without an import function.
            const bool imported = t.importFunction && (b.count != 0 || t.initialImportPending);
            if (imported) {
                LogService::info("");
                LogService::info("-------------- import " + importPadRight(b.tableName, 10) + " count=" +
                                 std::to_string(b.count) + " maxSqlId=" + std::to_string(b.maxSqlId) +
                                 " --------------");
                // The arguments point to objects of this pass, lastModification among them, which
                // lives only until the end of this table's turn. An import function must not keep
                // them.
                ImportArgs args;
                args.apiParam = &apiParam;
                args.sync = &run;
                args.maxSqlId = b.maxSqlId;
                args.lastModification = lastModification ? &*lastModification : nullptr;
                args.filter = b.filter;
                args.cancelled = cancelled;
                const std::optional<DateTime> last = t.importFunction(args);
                // Saved after the import has returned, so an import that throws does not leave the
                // mark behind.
                if (b.tableName == SyncTables::codeOf<Doc>() || b.tableName == SyncTables::codeOf<DocRow>()) importSaveOrThrow("no_cache_doc_updated", true);
                if (b.tableName == SyncTables::codeOf<LookupCode>()) importSaveOrThrow("synchronize_settings_imported", true);
                if (!t.initialImportPending && last) {
                    // One millisecond past the newest imported change: a last date of 10:00:00.250
                    // is saved as 10:00:00.251, so the next run begins after it. The date only
                    // moves forward; an equal or later saved date is kept. A pending full import
                    // saves no date here.
                    const DateTime next = last->addMilliseconds(1);
                    if (!b.lastUpdate || *b.lastUpdate < next) importSaveOrThrow(BaseDAO::keyLastModDate(b.tableName), next);
                }
            } else {
                LogService::verbose("     skip   " + importPadRight(b.tableName, 10) + " count=" + std::to_string(b.count) +
                                    " maxSqlId=" + std::to_string(b.maxSqlId));
                // The files that earlier runs could not bring are asked for again all the same.
                if (b.tableName == SyncTables::codeOf<Attachment>() && t.importFunction) AttachmentLDAO::downloadPending(apiParam, cancelled);
            }
            // A table that cannot be imported keeps its version, so that nothing is passed over
            // once it can.
            if (t.importFunction && importIsAsked(t, withNotFrequentFiles) && b.changeTrackingVersion < currentVersion)
                importSaveOrThrow(BaseDAO::keyLastChangeTrackingVersion(b.tableName), currentVersion);
            // These caches may have been filled while the folder was still empty. They are dropped
            // as soon as this table's turn is over, so that the tables after it work with the
            // imported values.
            if (isInitial && b.tableName == SyncTables::codeOf<LookupTable>()) {
                CacheService::clear();
                Use::clearCache();
                FieldSize::clearCache();
                Count::clearCache();
            }
        }
        // Logged by the store; the run goes on from its record in memory.
        ignoreError(SynchronizationLDAO::endSync(run, 2, watch.elapsed()));
    } catch (const std::exception& e) {
        // The flag decides, not the exception: any error that comes up after a cancel is recorded
        // as a cancel, since stopping midway can cause errors of its own.
        if (watch.isCancelled()) {
            watch.endCancelled(run, "Import", kImportCancelled);
            return;
        }
        run.errorMessage = InternetService::exceptionErrorMessage(e, "");
        watch.endFailed(run);
    } catch (...) {
        // For exceptions not derived from std::exception, which carry no text to report. Nothing
        // may escape, as the run would otherwise stay recorded as running.
        run.errorMessage = watch.isCancelled() ? kImportCancelled : "import failed";
        // Logged by the store; the run goes on from its record in memory.
        ignoreError(SynchronizationLDAO::endSync(run, watch.isCancelled() ? 4 : 3, watch.elapsed()));
    }
}

// Returns nothing when the import is refused, else the record of the run that was started, or of
// the failed first run of an initial import. A returned record therefore does not mean that the
// import is done.
std::optional<Synchronization> SyncServiceImport::importAll(bool isForce, bool withNotFrequentFiles) {
    if (!SessionService::isDbCloud()) return std::nullopt;
    setLastSyncMessage("");
    Result<int64_t> journals = JournalLDAO::countAllSync();
    // A store without a single journal is taken as never filled. If the count itself fails, the
    // import is refused rather than treated as initial.
    const bool isInitial = journals.ok() && journals.value() == 0;
    LogService::info("");
    LogService::info(std::string("importAll(isForce: ") + (isForce ? "true" : "false") +
                     ", withNotFrequentFiles: " + (withNotFrequentFiles ? "true" : "false") + ") " +
                     (isInitial ? "(initial)" : ""));
    if (!journals.ok()) {
        setLastSyncMessage(journals.error());
        return std::nullopt;
    }
    std::vector<TableToImport> list = _listTables(isInitial);
    // An initial import skips these checks, so the switches for automatic runs do not hold it
    // back; the lease below still applies to it.
    if (!isInitial && !_isImportAllowed(isForce, list)) return std::nullopt;
    // Taken before any work and handed on to the worker, so a second import of the same folder is
    // refused between the two passes as well. Each early return below gives up this function's
    // hold on it.
    std::shared_ptr<const SyncGuard::Lease> lease = SyncGuard::tryAcquire(SyncGuard::folderKey());
    if (!lease) {
        setLastSyncMessage(TS::l("2468^Import is running, try again later"));
        LogService::info("-> " + lastSyncMessage());
        return std::nullopt;
    }

    if (isInitial) {
        Synchronization first = SynchronizationLDAO::newImportSync(isForce);
        try {
            // Runs on the caller's thread and returns only when the first group is done, so the
            // caller waits for it. The later tables are not touched in this pass.
            _importFiles(SessionService::apiParam(), true, false, true, list, first, withNotFrequentFiles);
            // A failed first group leaves the folder without its codes and journals: nothing
            // more may be built on it.
            if (first.status == 3) return first;
            // Saved before the worker starts: if the second pass breaks off, getSyncInfo finds the
            // flag in the next run and still asks for the table's full import.
            for (const TableToImport& t : list)
                if (!t.isImportedFirst && t.importFunction) importSaveOrThrow(BaseDAO::keyIsInitialImport(t.code()), true);
        } catch (const std::exception& e) {
            // Reached above all when a flag could not be saved. The worker is then not started,
            // since an interrupted full import could not be recognised later.
            first.errorMessage = e.what();
            // Logged by the store; the run goes on from its record in memory.
            ignoreError(SynchronizationLDAO::endSync(first, 3));
            return first;
        }
    }

    Synchronization run = SynchronizationLDAO::newImportSync(isForce);
    const std::chrono::milliseconds beat(importHeartbeatMs.load());
    runningWorkers().start(
        IsolateTools::createArgsFromEnvironment(), run, std::move(lease),
        {.heartbeat = [beat] { return beat; },
         .restoreFailure = [](const std::string& error) { return error; },
         .work =
             [list = std::move(list), isInitial, withNotFrequentFiles](Synchronization& running,
                                                                        const std::atomic<bool>* cancelled) mutable {
                 try {
                     // After the first pass of an initial import only the later group is left; an
                     // ordinary import takes both groups here.
                     _importFiles(SessionService::apiParam(), !isInitial, true, isInitial, list, running,
                                  withNotFrequentFiles, cancelled);
                 } catch (const std::exception& e) {
                     running.errorMessage = BaseDAO::cleanExceptionMessage(e.what());
                     LogService::exception(running.errorMessage);
                     // Logged by the store; the run goes on from its record in memory.
                     ignoreError(SynchronizationLDAO::endSync(running, 3));
                 }
             }});
    return run;
}

// Reaches the runs in workers only; the first pass of an initial import is on its caller's thread.
void SyncServiceImport::cancelRunning() { runningWorkers().cancelAll(); }

void SyncServiceImport::initTimerImport() {
    // Stopped first, so that a call after changed settings also switches the timer off when it is
    // no longer wanted.
    disableTimerImport();
    const int64_t period = SettingsService::getSyncFrequency();
    // No import timer while export is enabled: each export run already ends with an import of the
    // frequent tables.
    const bool wanted = period > 0 && SettingsService::isImportEnabled() && !SettingsService::isExportEnabled();
    if (wanted) importTimer().start(period, [] { _timerImportAll(); });
}

void SyncServiceImport::disableTimerImport() { importTimer().stop(); }

bool SyncServiceImport::hasTimerImport() { return importTimer().running(); }

void SyncServiceImport::_timerImportAll() {
    if (!importTimer().due()) return;
    // Every 4th timer run takes the tables that are not imported every time.
    bool withNotFrequent = false;
    if (++importTimerRuns() >= 4) {
        // Runs one to three take the frequent tables, the fourth takes all and starts the count
        // again. The count is reset before importAll, so a refused fourth run still uses up its
        // turn.
        importTimerRuns() = 0;
        withNotFrequent = true;
    }
    importAll(false, withNotFrequent);
}

// This and the functions below tell whether at least one export option of the record's table is
// set; the import option plays no part.
bool SyncServiceImport::usePos() { return exportOptionOf<AgentPos>(); }
bool SyncServiceImport::useAna() { return exportOptionOf<Analytics>(); }
bool SyncServiceImport::useSiz() { return exportOptionOf<SizeGrid>(); }
bool SyncServiceImport::useSta() { return exportOptionOf<Status>(); }
bool SyncServiceImport::usePri() { return exportOptionOf<ItemPrice>(); }
bool SyncServiceImport::useMin() { return exportOptionOf<ItemMinStock>(); }
bool SyncServiceImport::useKit() { return exportOptionOf<ItemComponent>(); }
bool SyncServiceImport::useCol() { return exportOptionOf<ColorGrid>(); }
bool SyncServiceImport::useSer() { return exportOptionOf<BatchSerial>(); }
bool SyncServiceImport::useBar() { return exportOptionOf<Barcode>(); }
bool SyncServiceImport::usePay() { return exportOptionOf<Payment>(); }

// An empty function removes the override. Functions are copied into the list when a run is
// prepared, so a change affects only runs started later.
void SyncServiceImport::setImportFunctionForTest(const std::string& code, ImportFunction function) {
    std::lock_guard lock(importStateMutex());
    if (function) testFunctions()[code] = std::move(function);
    else testFunctions().erase(code);
}

void SyncServiceImport::setHeartbeatIntervalForTest(std::chrono::milliseconds interval) {
    importHeartbeatMs = interval.count();
}

void SyncServiceImport::resetTimerForTest() {
    importTimer().resetForTest();
    importTimerRuns() = 0;
}

// Puts back the test functions, the heartbeat and the timer state; the last message is kept.
void SyncServiceImport::resetForTest() {
    {
        std::lock_guard lock(importStateMutex());
        testFunctions().clear();
    }
    importHeartbeatMs = Heartbeat::kDefaultInterval.count();
    resetTimerForTest();
}

}  // namespace neska
