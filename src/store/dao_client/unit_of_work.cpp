#include "store/dao_client/unit_of_work.h"

#include "store/services/sqlite_service.h"

namespace neska {

std::string UnitOfWork::run(const std::function<std::string()>& work) {
    return SqliteService::runInFolderTransaction(work);
}

bool UnitOfWork::isOpen() { return SqliteService::inTransaction(); }

namespace {
// Installed once at start-up, before any worker starts.
std::function<void(const std::string&)>& exportStarter() {
    static std::function<void(const std::string&)> starter;
    return starter;
}
}  // namespace

void UnitOfWork::setExportStarter(std::function<void(const std::string& serverTable)> starter) {
    exportStarter() = std::move(starter);
}

void UnitOfWork::requestExport(const std::string& serverTable) {
    SqliteService::afterCommit(
        [serverTable] {
            if (const auto& start = exportStarter()) start(serverTable);
        },
        "export " + serverTable);
}

}  // namespace neska
