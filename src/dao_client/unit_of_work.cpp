#include "dao_client/unit_of_work.h"

#include "services/store/sqlite_service.h"
#include "services/store/sync_service_export.h"

namespace neska {

std::string UnitOfWork::run(const std::function<std::string()>& work) {
    return SqliteService::runInFolderTransaction(work);
}

bool UnitOfWork::isOpen() { return SqliteService::inTransaction(); }

void UnitOfWork::requestExport(const std::string& serverTable) {
    SqliteService::afterCommit([serverTable] { SyncServiceExport::exportAll(serverTable); }, "export " + serverTable);
}

}  // namespace neska
