// The dashboard's statistics: the stored record, the year range, the start guard and the worker.

#include <any>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "base/services/background_worker.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/tools/date_time.h"
#include "base/tools/dyn_value.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/result.h"
#include "base/tools/stack_trace.h"
#include "logic/business_logic/base_bl.h"
#include "logic/business_logic/tasks_bl.h"
#include "logic/services/isolate_tools.h"
#include "logic/services/settings_service.h"
#include "screens/ui_gen/dashboard/stat_dash_board.h"
#include "screens/ui_gen/dashboard/ui_gen_dashboard.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/doc_ldao.h"
#include "store/services/sqlite_service.h"
#include "store/services/store/sync_and_store_service.h"

namespace neska {

namespace {

// A bad text stays stored until the next save and is read at every tick: say it once per text.
bool firstTimeSeen(const std::string& text) {
    static std::mutex mutex;
    // Keyed by the whole text, so a different bad text is logged again while a repeated one stays
    // silent. The set lives as long as the program and is guarded by the mutex above.
    static std::set<std::string> seen;
    std::lock_guard<std::mutex> lock(mutex);
    return seen.insert(text).second;
}

// Held by the running worker from the start it was let through until its end.
std::atomic<bool> workerRunning{false};

std::mutex hookMutex;
// A static inside the function is built at first use, so a caller does not depend on the order in
// which globals are initialised. Hold hookMutex while using the returned reference.
std::function<void(IsolateArgs&)>& startHook() {
    static std::function<void(IsolateArgs&)> hook;
    return hook;
}

// A failed save is only logged: the computation goes on, and a later save writes the whole record
// again.
void saveLogged(const StatDashBoard& record) {
    if (std::string e = UiGenDashboard::saveStat(record); !e.empty()) LogService::error("Error in saveStat:\n" + e);
}

}  // namespace

StatDashBoard UiGenDashboard::getStat(int64_t yearFrom, int64_t yearTo) {
    // A stored value that is not a string is treated like a missing one, without a log entry.
    const DynValue stored = SettingsService::getSettingIsolateSync(kSettingDashboard, std::string());
    const std::string text = stored.isString() ? stored.asString() : std::string();
    if (text.empty()) return StatDashBoard(yearFrom, yearTo);
    Result<StatDashBoard> read = StatDashBoard::fromJson(text);
    if (read.ok()) return std::move(read).value();
    if (firstTimeSeen(text)) LogService::exception("Error in getStat:\n" + text + "\n" + read.error());
    return StatDashBoard(yearFrom, yearTo);
}

std::string UiGenDashboard::saveStat(const StatDashBoard& record) {
    return SettingsService::saveSettingIsolateSync(kSettingDashboard, record.toJson());
}

std::pair<int64_t, int64_t> UiGenDashboard::computeYearFromTo() {
    Result<std::optional<DateTime>> first = DocLDAO::getFirstDateOfDocuments();
    // A failed read gives the same (0, 0) as a folder without documents; the turnover step then
    // skips its query because yearFrom is 0.
    if (!first.ok() || !first.value()) return {0, 0};
    const int64_t firstYear = first.value()->year();
    Result<std::optional<DateTime>> last = DocLDAO::getLastDateOfDocuments();
    if (!last.ok() || !last.value()) return {firstYear, firstYear};
    const int64_t yearTo = last.value()->year();
    // Documents from 2022 to 2024 differ by 2 and keep 2022 as the start; from 2019 to 2024 the
    // difference is 5, so the range becomes 2022 to 2024.
    return {yearTo - firstYear < 3 ? firstYear : yearTo - 2, yearTo};
}

bool UiGenDashboard::isComputing() { return workerRunning.load(); }

void UiGenDashboard::setWorkerStartHookForTest(std::function<void(IsolateArgs&)> hook) {
    std::lock_guard<std::mutex> lock(hookMutex);
    startHook() = std::move(hook);
}

void UiGenDashboard::_computeAll(bool force) {
    // The folder is open when its SQLite databases and, on the object database, that one are.
    if (!SqliteService::isOpen() || (!SessionService::isSqlite() && !SyncAndStoreService::isOpen())) return;
    // A tick while this program's worker runs reads nothing more than the record it shows.
    if (!force && workerRunning.load()) return;
    // A forced call skips this check and the one above, but not the exchange below, so it still
    // cannot start a second worker.
    if (!force && !DocLDAO::updated()) return;
    // Read before the guard below, so a forced call made during a computation still picks up what
    // the worker has saved so far.
    stat = getStat(stat.yearFrom, stat.yearTo);
    // Tests and sets the flag in one step, so of two callers arriving together just one goes on.
    // From here on the flag must be cleared on each way out: by the worker's end, or by the catch
    // below when the start throws.
    if (workerRunning.exchange(true)) {
        LogService::debugPrint("Already computing");
        return;
    }
    try {
        // Cleared before the worker reads the documents, not after: a change made during the
        // computation marks them again, and a later tick recomputes.
        if (std::string e = DocLDAO::setUpdated(false); !e.empty()) LogService::error("Error in _computeAll:\n" + e);
        StatDashBoard record(stat.yearFrom, stat.yearTo);
        record.computing();
        stat = record;
        // Saved before the worker starts; done afterwards, this write could replace figures the
        // worker had already stored.
        saveLogged(record);

        IsolateArgs args = IsolateTools::createArgsFromEnvironment();
        // The map holds a copy, so the worker never touches `stat`; its results come back through
        // the saved setting.
        args["stat"] = record;
        // The registry is read on the window thread; the worker gets its own copy of the task.
        const auto& tasks = TasksBL::map();
        if (auto it = tasks.find(GenListForms::processOrderToSupplier); it != tasks.end())
            args["orderToSupplier"] = it->second;
        BackgroundWorker::start("dashboard statistics", [args = std::move(args)]() mutable {
            // Declared first in the worker, so it is destroyed last: the flag drops after the
            // stores are closed below, and also when an exception leaves the body.
            struct Release {
                ~Release() { workerRunning = false; }
            } release;
            try {
                std::function<void(IsolateArgs&)> hook;
                {
                    std::lock_guard<std::mutex> lock(hookMutex);
                    // Copied under the lock and called outside it, so a slow hook does not block
                    // setWorkerStartHookForTest.
                    hook = startHook();
                }
                if (hook) hook(args);
                _computeIsolate(args);
            } catch (const std::exception& e) {
                LogService::exception(std::string("Error in _computeIsolate:\n") + e.what(), currentStackTrace());
            } catch (...) {
                LogService::exception("Error in _computeIsolate:\nunknown exception", currentStackTrace());
            }
            SqliteService::close();
            SyncAndStoreService::close();
        });
    } catch (const std::exception& e) {
        // No worker started: the next tick may try again.
        workerRunning = false;
        LogService::exception(std::string("Error in _computeAll:\n") + e.what(), currentStackTrace());
    }
}

void UiGenDashboard::_computeIsolate(const IsolateArgs& args) {
    LogService::debugPrint("_computeAll started");
    if (std::string e = IsolateTools::restoreEnvironmentFromArgs(args); !e.empty()) {
        LogService::error("Error in _computeIsolate:\n" + e);
        return;
    }
    auto statAt = args.find("stat");
    // The pointer form of any_cast gives null for a value of another type instead of throwing, so
    // a wrong type and a missing key end in the same error.
    const StatDashBoard* given = statAt == args.end() ? nullptr : std::any_cast<StatDashBoard>(&statAt->second);
    if (!given) {
        LogService::error("Error in _computeIsolate:\nthe argument map holds no record under \"stat\"");
        return;
    }
    StatDashBoard record = *given;
    std::optional<BaseBL> orderToSupplier;
    if (auto it = args.find("orderToSupplier"); it != args.end()) {
        if (const BaseBL* task = std::any_cast<BaseBL>(&it->second)) orderToSupplier = *task;
    }
    const auto started = std::chrono::steady_clock::now();
    try {
        // The years are read afresh because the given record carries those of the previous record,
        // which may be (0, 0) or out of date. They must be set before the steps, which size their
        // rows and lists from them.
        const std::pair<int64_t, int64_t> years = computeYearFromTo();
        record.yearFrom = years.first;
        record.yearTo = years.second;
        _computeTitles(record);
        _computeTurnover(record, DateTime::now());
        _computeOrders(record);
        _computeDeliveries(record);
        _computeToSendToPeppol(record);
        _computeStock(record, orderToSupplier);
    } catch (const std::exception& e) {
        // A step that throws skips the ones after it; what the earlier steps put in the record is
        // kept and saved below.
        LogService::exception(std::string("Error in _computeIsolate:\n") + e.what(), currentStackTrace());
    } catch (...) {
        LogService::exception("Error in _computeIsolate:\nunknown exception", currentStackTrace());
    }
    // Outside the try, so the flags are cleared after a failed step too. A step may also return
    // early without saving, which makes this last save necessary.
    record.computingTO = false;
    record.computingToDeliver = false;
    record.computingToInvoice = false;
    record.computingStock = false;
    record.dateLastCompute = DateTime::now();
    saveLogged(record);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    // listTO is still empty when a step before the turnover threw, and back() on an empty vector
    // is undefined. Otherwise its last entry is the newest year's turnover.
    LogService::debugPrint("_computeAll yearFrom: " + std::to_string(record.yearFrom) +
                           ", yearTo: " + std::to_string(record.yearTo) + ", ca: " +
                           (record.listTO.empty() ? std::string("none")
                                                  : NumericTools::formatFixed(record.listTO.back(), 2)) +
                           " done in " + std::to_string(elapsed) + " ms");
}

}  // namespace neska
