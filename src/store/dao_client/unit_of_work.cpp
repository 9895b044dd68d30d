#include "store/dao_client/unit_of_work.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/services/session_service.h"
#include "store/services/sqlite_service.h"
#include "store/services/store/sync_and_store_service.h"

namespace neska {

std::string UnitOfWork::run(const std::function<std::string()>& work) {
    if (SessionService::isSqlite()) return SqliteService::runInFolderTransaction(work);
    // On the object database: one write transaction of the thread's database.
    if (!SyncAndStoreService::current()) return SyncAndStoreService::notOpenedText();
    return SyncAndStoreService::get().write(work);
}

bool UnitOfWork::isOpen() { return SqliteService::inTransaction() || ObjectDb::inWriteTransaction(); }

namespace {
// Installed once at start-up, before any worker starts.
std::function<void(const std::string&)>& exportStarter() {
    static std::function<void(const std::string&)> starter;
    return starter;
}

thread_local int exportsHeld = 0;
thread_local std::vector<std::string> exportsWaiting;

void startExport(const std::string& serverTable) {
    if (exportsHeld > 0) {
        if (std::find(exportsWaiting.begin(), exportsWaiting.end(), serverTable) == exportsWaiting.end())
            exportsWaiting.push_back(serverTable);
        return;
    }
    if (const auto& start = exportStarter()) start(serverTable);
}
}  // namespace

UnitOfWork::ExportsAtEnd::ExportsAtEnd() { ++exportsHeld; }

UnitOfWork::ExportsAtEnd::~ExportsAtEnd() {
    if (--exportsHeld > 0) return;
    std::vector<std::string> waiting = std::move(exportsWaiting);
    exportsWaiting.clear();
    for (const std::string& table : waiting) startExport(table);
}

std::function<void(const std::string&)> UnitOfWork::setExportStarter(
    std::function<void(const std::string& serverTable)> starter) {
    return std::exchange(exportStarter(), std::move(starter));
}

void UnitOfWork::requestExport(const std::string& serverTable) {
    if (ObjectDb::inWriteTransaction()) {
        ObjectDb::afterCommit([serverTable] { startExport(serverTable); }, "export " + serverTable);
        return;
    }
    SqliteService::afterCommit(
        [serverTable] { startExport(serverTable); },
        "export " + serverTable);
}

}  // namespace neska
