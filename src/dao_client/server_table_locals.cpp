// The local side of the server tables: the server access layer sits below the local data
// access, so the local data access fills in what an import or export stores and reads here,
// when the library loads (before any worker starts).

#include "dao/journal_dao.h"
#include "dao/server_table_engine.h"
#include "dao_client/journal_ldao.h"
#include "dao_client/synchronization_ldao.h"
#include "dao_client/unit_of_work.h"
#include "services/base/open_records.h"

namespace neska {
namespace {

template <typename R, typename L>
LocalTableOps<R> localOpsOf() {
    LocalTableOps<R> ops;
    ops.countAll = [] { return L::countAll(); };
    ops.getLastExternalIntId = [] { return L::getLastExternalIntId(); };
    ops.getLocalObject = [](const R& imported) { return L::getLocalObject(imported); };
    ops.justSaveSync = [](R& record) { return L::justSaveSync(record); };
    ops.justSaveAllSync = [](std::vector<R>& records) { return L::justSaveAllSync(records); };
    ops.getToSynchronize = [] { return L::getToSynchronize(); };
    ops.isOpenForEdit = [](const R& record) { return OpenRecords::isOpen(record.schema().className, record.id); };
    ops.inTransaction = [](const std::function<std::string()>& work) { return UnitOfWork::run(work); };
    return ops;
}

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
