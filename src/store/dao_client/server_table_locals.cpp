// The local side of the server tables: the server access layer sits below the local data
// access, so the local data access fills in what an import or export stores and reads here,
// when the library loads (before any worker starts).

#include "store/dao/journal_dao.h"
#include "store/dao/server_table_engine.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/server_table_locals.h"
#include "store/dao_client/synchronization_ldao.h"

namespace neska {
namespace {

[[maybe_unused]] const bool installed = [] {
    SyncProgress& progress = SyncProgress::hooks();
    progress.startTableSync = [](Synchronization& run, const std::string& table) {
        return SynchronizationLDAO::startTableSync(run, table);
    };
    progress.updateSync = [](Synchronization& run, int64_t index) { return SynchronizationLDAO::updateSync(run, index); };
    progress.endTableSync = [](Synchronization& run, int64_t index, int64_t ms, const std::string& error) {
        return SynchronizationLDAO::endTableSync(run, index, ms, error);
    };
    JournalDAO::descriptor().local = localOpsOf<Journal, JournalLDAO>();
    return true;
}();

}  // namespace
}  // namespace neska
