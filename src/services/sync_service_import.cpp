#include "services/sync_service_import.h"

#include <atomic>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "dao/access_right_dao.h"
#include "dao/action_dao.h"
#include "dao/action_folder_dao.h"
#include "dao/action_type_dao.h"
#include "dao/agent_pos_dao.h"
#include "dao/analytics_dao.h"
#include "dao/analytics_structure_dao.h"
#include "dao/attachment_dao.h"
#include "dao/barcode_dao.h"
#include "dao/base_dao.h"
#include "dao/batch_serial_dao.h"
#include "dao/color_dao.h"
#include "dao/color_grid_dao.h"
#include "dao/contact_dao.h"
#include "dao/custom_field_dao.h"
#include "dao/custom_table_dao.h"
#include "dao/discount_dao.h"
#include "dao/doc_dao.h"
#include "dao/doc_payment_dao.h"
#include "dao/doc_row_dao.h"
#include "dao/inventory_dao.h"
#include "dao/item_component_dao.h"
#include "dao/item_dao.h"
#include "dao/item_min_stock_dao.h"
#include "dao/item_price_dao.h"
#include "dao/journal_dao.h"
#include "dao/lookup_code_dao.h"
#include "dao/lookup_table_dao.h"
#include "dao/loyalty_dao.h"
#include "dao/payment_dao.h"
#include "dao/size_grid_dao.h"
#include "dao/status_dao.h"
#include "dao/third_party_dao.h"
#include "dao/user_dao.h"
#include "dao/user_group_dao.h"
#include "dao_client/attachment_ldao.h"
#include "dao_client/journal_ldao.h"
#include "dao_client/synchronization_ldao.h"
#include "dao_client/table_last_sync_ldao.h"
#include "services/base/cache_service.h"
#include "services/base/internet_service.h"
#include "services/base/log_service.h"
#include "services/base/session_service.h"
#include "services/base/translation_service.h"
#include "services/count.h"
#include "services/field_size.h"
#include "services/heartbeat.h"
#include "services/isolate_tools.h"
#include "services/settings_service.h"
#include "services/sync_guard.h"
#include "services/sync_timer.h"
#include "services/use.h"

namespace neska {

namespace {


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

std::atomic<int64_t> importHeartbeatMs{Heartbeat::kDefaultInterval.count()};

// Only the tables whose server access can import into the store get a function.
ImportFunction importFunctionOf(const std::string& code) {
    {
        std::lock_guard lock(importStateMutex());
        auto it = testFunctions().find(code);
        if (it != testFunctions().end()) return it->second;
    }
    using Import = std::optional<DateTime> (*)(ImportArgs&);
    static const std::map<std::string, Import, std::less<>> imports = {
        {"codes", &LookupTableDAO::importInStore},   {"incodes", &LookupCodeDAO::importInStore},
        {"anacode", &AnalyticsDAO::importInStore},   {"anastru", &AnalyticsStructureDAO::importInStore},
        {"field", &CustomFieldDAO::importInStore},   {"table", &CustomTableDAO::importInStore},
        {"status", &StatusDAO::importInStore},       {"jnl", &JournalDAO::importInStore},
        {"user", &UserDAO::importInStore},           {"ugroup", &UserGroupDAO::importInStore},
        {"rights", &AccessRightDAO::importInStore},  {"dochead", &DocDAO::importInStore},
        {"docdet", &DocRowDAO::importInStore},       {"docpay", &DocPaymentDAO::importInStore},
        {"pay", &PaymentDAO::importInStore},         {"fidel", &LoyaltyDAO::importInStore},
        {"color", &ColorDAO::importInStore},         {"colrange", &ColorGridDAO::importInStore},
        {"discount", &DiscountDAO::importInStore},   {"histtype", &ActionTypeDAO::importInStore},
        {"category", &SizeGridDAO::importInStore},   {"agentpos", &AgentPosDAO::importInStore},
        {"art", &ItemDAO::importInStore},            {"price", &ItemPriceDAO::importInStore},
        {"artpart", &ItemComponentDAO::importInStore}, {"stkmin", &ItemMinStockDAO::importInStore},
        {"barcode", &BarcodeDAO::importInStore},     {"lotser", &BatchSerialDAO::importInStore},
        {"stk", &InventoryDAO::importInStore},       {"cust", &ThirdPartyDAO::importInStore},
        {"pers", &ContactDAO::importInStore},        {"hist", &ActionDAO::importInStore},
        {"histfolder", &ActionFolderDAO::importInStore}, {"attach", &AttachmentDAO::importInStore},
    };
    auto it = imports.find(code);
    if (it == imports.end()) return {};
    return it->second;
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
int64_t& importTimerRuns() {
    static int64_t runs = 0;
    return runs;
}

bool importBoolSetting(const std::string& key) {
    DynValue v = SettingsService::getSettingIsolateSync(key, DynValue(false));
    return v.isBool() && v.asBool();
}

void importSaveOrThrow(const std::string& key, const DynValue& value) {
    if (std::string e = SettingsService::saveSettingIsolateSync(key, value); !e.empty()) throw std::runtime_error(e);
}

std::string importPadRight(std::string text, size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string importDateText(const std::optional<DateTime>& d) { return d ? d->toIso8601() : std::string("null"); }

bool importIsAsked(const TableToImport& t, bool withNotFrequentFiles) { return withNotFrequentFiles || t.isFrequent; }

bool importIsTaken(const TableToImport& t, bool takeFirst, bool takeLater) {
    return t.isImportedFirst ? takeFirst : takeLater;
}

std::string importSessionPrefix() {
    const auto& access = SessionService::apiParam().cloudDbAccess;
    return access ? access->prefixId : std::string();
}

// A prefix that could change what the filter says never goes into it: _importFiles refuses
// such a run before it sends anything.
std::string importRunFilter() {
    const std::string prefix = importSessionPrefix();
    if (!BaseDAO::accessPrefixError(prefix).empty()) return "";
    return "T.[S_MODUID] NOT LIKE '" + prefix + "%'";
}

bool importAnyUse(std::initializer_list<const char*> options) {
    for (const char* option : options)
        if (Use::get(option)) return true;
    return false;
}

}  // namespace

TableToImport::TableToImport(bool isImportedFirst_, bool isFrequent_, const std::string& code,
                             ImportFunction importFunction_, bool isInitial, const std::string& filter)
    : isImportedFirst(isImportedFirst_),
      isFrequent(isFrequent_),
      importFunction(std::move(importFunction_)),
      tableLastSync(code, !isInitial, std::nullopt) {
    tableLastSync.filter = filter;
    if (isInitial) return;
    DynValue date = SettingsService::getSettingIsolateSync(BaseDAO::keyLastModDate(code), DynValue(std::nullopt));
    if (date.isDateTime()) tableLastSync.lastUpdate = date.asDateTime();
    tableLastSync.changeTrackingVersion =
        SettingsService::getIntSettingIsolateSync(BaseDAO::keyLastChangeTrackingVersion(code), 0);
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

std::vector<TableToImport> SyncServiceImport::_listTables(bool isInitial) {
    const std::string s = isInitial ? std::string() : importRunFilter();
    const std::string codesFilter = s.empty() ? std::string("tableid <> 9") : s + " AND tableid <> 9";
    struct Row {
        const char* code;
        bool first;
        bool frequent;
    };
    static const Row kRows[] = {
        {"codes", true, false},     {"incodes", true, true},     {"rights", true, false},
        {"agentpos", true, false},  {"anacode", true, false},    {"anastru", true, false},
        {"field", true, false},     {"table", true, false},      {"category", true, false},
        {"status", true, false},    {"user", true, false},       {"ugroup", true, false},
        {"histtype", true, false},  {"jnl", true, false},        {"cust", false, true},
        {"pers", false, true},      {"fidel", false, false},     {"art", false, true},
        {"price", false, true},     {"stkmin", false, false},    {"artpart", false, false},
        {"colrange", false, false}, {"color", false, false},     {"lotser", false, true},
        {"stk", false, true},       {"barcode", false, false},   {"attach", false, true},
        {"histfolder", false, false}, {"hist", false, true},     {"dochead", false, true},
        {"docdet", false, true},    {"docpay", false, true},     {"pay", false, false},
    };
    std::vector<TableToImport> list;
    for (const Row& row : kRows) {
        const std::string code = row.code;
        const std::string filter = code == "incodes" ? codesFilter : code == "stk" ? std::string() : s;
        list.emplace_back(row.first, row.frequent, code, importFunctionOf(code), isInitial, filter);
    }
    if (Use::get("DISCOUNT_CRIT"))
        list.emplace_back(true, false, "discount", importFunctionOf("discount"), isInitial, s);
    return list;
}

bool SyncServiceImport::_importDisabled() {
    return SettingsService::getIntSettingIsolateSync("synchronize_import_automatic", 0) == 1;
}

bool SyncServiceImport::_exportDisabled() {
    return SettingsService::getIntSettingIsolateSync("synchronize_export_automatic", 0) == 1;
}

int64_t SyncServiceImport::_getMaxDurationForImport(const std::vector<TableToImport>& list) {
    for (const TableToImport& t : list)
        if (!t.isImportedFirst && importBoolSetting(BaseDAO::keyIsInitialImport(t.code()))) return 600;
    return 60;
}

bool SyncServiceImport::_isImportAllowed(bool isForce, const std::vector<TableToImport>& list) {
    if (!isForce && _exportDisabled() && _importDisabled()) {
        setLastSyncMessage(TS::l("2466^Import is not enabled"));
        LogService::verbose("-> " + lastSyncMessage());
        return false;
    }
    Result<bool> exporting = SynchronizationLDAO::isSynchronizationRunning(1);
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

bool SyncServiceImport::isInitialImportRunning() { return importBoolSetting(BaseDAO::keyIsInitialImport("pay")); }

std::string SyncServiceImport::getSyncInfo(std::vector<TableToImport>& list, bool takeFirst, bool takeLater,
                                           bool withNotFrequentFiles, bool isInitial, const ApiParam& apiParam,
                                           Synchronization& run) {
    std::vector<TableLastSync> asked;
    for (const TableToImport& t : list)
        if (importIsTaken(t, takeFirst, takeLater) && importIsAsked(t, withNotFrequentFiles)) asked.push_back(t.tableLastSync);
    Result<std::vector<TableLastSync>> answered = TableLastSyncLDAO::getList(asked, apiParam);
    if (!answered.ok()) return answered.error();
    for (const TableLastSync& got : answered.value()) {
        for (TableToImport& t : list) {
            if (t.code() != got.tableName) continue;
            t.tableLastSync.count = got.count;
            t.tableLastSync.maxSqlId = got.maxSqlId;
            // A table that cannot be imported yet keeps no pending full import.
            if (!t.isImportedFirst && t.importFunction)
                t.initialImportPending = isInitial || importBoolSetting(BaseDAO::keyIsInitialImport(t.code()));
            if (t.importFunction && (got.count != 0 || t.initialImportPending))
                run.tables.emplace_back(t.code(), got.count);
        }
    }
    return "";
}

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
        if (anyAsked) {
            Result<int64_t> version = TableLastSyncLDAO::getChangeTrackingCurrentVersion(apiParam);
            if (!version.ok()) throw std::runtime_error(version.error());
            currentVersion = version.value();
        }
        if (std::string e = getSyncInfo(list, takeFirst, takeLater, withNotFrequentFiles, isInitial, apiParam, run);
            !e.empty())
            throw std::runtime_error(e);
        for (const SyncTable& entry : run.tables)
            LogService::verbose("**** " + entry.tableName + " count=" + std::to_string(entry.countToSync));
        SynchronizationLDAO::startSync(run);
        if (anyAsked) LogService::info("**** change tracking current version " + std::to_string(currentVersion));

        for (TableToImport& t : list) {
            if (!importIsTaken(t, takeFirst, takeLater)) continue;
            if (watch.isCancelled()) throw std::runtime_error(kImportCancelled);
            TableLastSync& b = t.tableLastSync;
            std::optional<LastModification> lastModification;
            if (!isInitial) lastModification.emplace(b.changeTrackingVersion, b.lastUpdate);
            const bool imported = t.importFunction && (b.count != 0 || t.initialImportPending);
            if (imported) {
                LogService::info("");
                LogService::info("-------------- import " + importPadRight(b.tableName, 10) + " count=" +
                                 std::to_string(b.count) + " maxSqlId=" + std::to_string(b.maxSqlId) +
                                 " --------------");
                ImportArgs args;
                args.apiParam = &apiParam;
                args.sync = &run;
                args.maxSqlId = b.maxSqlId;
                args.lastModification = lastModification ? &*lastModification : nullptr;
                args.filter = b.filter;
                args.cancelled = cancelled;
                const std::optional<DateTime> last = t.importFunction(args);
                if (b.tableName == "dochead" || b.tableName == "docdet") importSaveOrThrow("no_cache_doc_updated", true);
                if (b.tableName == "incodes") importSaveOrThrow("synchronize_settings_imported", true);
                if (!t.initialImportPending && last) {
                    const DateTime next = last->addMilliseconds(1);
                    if (!b.lastUpdate || *b.lastUpdate < next) importSaveOrThrow(BaseDAO::keyLastModDate(b.tableName), next);
                }
            } else {
                LogService::verbose("     skip   " + importPadRight(b.tableName, 10) + " count=" + std::to_string(b.count) +
                                    " maxSqlId=" + std::to_string(b.maxSqlId));
                // The files that earlier runs could not bring are asked for again all the same.
                if (b.tableName == "attach" && t.importFunction) AttachmentLDAO::downloadPending(apiParam, cancelled);
            }
            // A table that cannot be imported keeps its version, so that nothing is passed over
            // once it can.
            if (t.importFunction && importIsAsked(t, withNotFrequentFiles) && b.changeTrackingVersion < currentVersion)
                importSaveOrThrow(BaseDAO::keyLastChangeTrackingVersion(b.tableName), currentVersion);
            if (isInitial && b.tableName == "codes") {
                CacheService::clear();
                Use::clearCache();
                FieldSize::clearCache();
                Count::clearCache();
            }
        }
        SynchronizationLDAO::endSync(run, 2, watch.elapsed());
    } catch (const std::exception& e) {
        if (watch.isCancelled()) {
            watch.endCancelled(run, "Import", kImportCancelled);
            return;
        }
        // The run record is what the user reads: the marks of the layers below go.
        run.errorMessage = DaoException::withoutMarks(InternetService::exceptionErrorMessage(e, ""));
        for (SyncTable& entry : run.tables) entry.errorMessage = DaoException::withoutMarks(entry.errorMessage);
        watch.endFailed(run);
    } catch (...) {
        run.errorMessage = watch.isCancelled() ? kImportCancelled : "import failed";
        SynchronizationLDAO::endSync(run, watch.isCancelled() ? 4 : 3, watch.elapsed());
    }
}

std::optional<Synchronization> SyncServiceImport::importAll(bool isForce, bool withNotFrequentFiles) {
    if (!SessionService::isDbCloud()) return std::nullopt;
    setLastSyncMessage("");
    Result<int64_t> journals = JournalLDAO::countAllSync();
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
    if (!isInitial && !_isImportAllowed(isForce, list)) return std::nullopt;
    std::shared_ptr<const SyncGuard::Lease> lease = SyncGuard::tryAcquire(SyncGuard::folderKey());
    if (!lease) {
        setLastSyncMessage(TS::l("2468^Import is running, try again later"));
        LogService::info("-> " + lastSyncMessage());
        return std::nullopt;
    }

    if (isInitial) {
        Synchronization first = SynchronizationLDAO::newImportSync(isForce);
        try {
            _importFiles(SessionService::apiParam(), true, false, true, list, first, withNotFrequentFiles);
            // A failed first group leaves the folder without its codes and journals: nothing
            // more may be built on it.
            if (first.status == 3) return first;
            for (const TableToImport& t : list)
                if (!t.isImportedFirst && t.importFunction) importSaveOrThrow(BaseDAO::keyIsInitialImport(t.code()), true);
        } catch (const std::exception& e) {
            first.errorMessage = DaoException::withoutMarks(e.what());
            SynchronizationLDAO::endSync(first, 3);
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
                     _importFiles(SessionService::apiParam(), !isInitial, true, isInitial, list, running,
                                  withNotFrequentFiles, cancelled);
                 } catch (const std::exception& e) {
                     running.errorMessage = BaseDAO::cleanExceptionMessage(e.what());
                     LogService::exception(running.errorMessage);
                     SynchronizationLDAO::endSync(running, 3);
                 }
             }});
    return run;
}

void SyncServiceImport::cancelRunning() { runningWorkers().cancelAll(); }

void SyncServiceImport::initTimerImport() {
    disableTimerImport();
    const int64_t period = SettingsService::getSyncFrequency();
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
        importTimerRuns() = 0;
        withNotFrequent = true;
    }
    importAll(false, withNotFrequent);
}

bool SyncServiceImport::usePos() { return importAnyUse({"POS"}); }
bool SyncServiceImport::useAna() { return importAnyUse({"ANA_ART", "ANA_CUST", "ANA_DOC", "ANA_LINE"}); }
bool SyncServiceImport::useSiz() { return importAnyUse({"SIZE"}); }
bool SyncServiceImport::useSta() { return importAnyUse({"STATUS"}); }
bool SyncServiceImport::usePri() { return importAnyUse({"DISCOUNT", "PRICE_QTY"}); }
bool SyncServiceImport::useMin() { return importAnyUse({"MINQTY_BY_COLOR", "MINQTY_BY_STKID"}); }
bool SyncServiceImport::useKit() { return importAnyUse({"ARTPART"}); }
bool SyncServiceImport::useCol() { return importAnyUse({"COLOR"}); }
bool SyncServiceImport::useSer() { return importAnyUse({"LOTSER"}); }
bool SyncServiceImport::useBar() { return importAnyUse({"BARCODE"}); }
bool SyncServiceImport::usePay() { return importAnyUse({"PAY"}); }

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

void SyncServiceImport::resetForTest() {
    {
        std::lock_guard lock(importStateMutex());
        testFunctions().clear();
    }
    importHeartbeatMs = Heartbeat::kDefaultInterval.count();
    resetTimerForTest();
}

}  // namespace neska
