#include "store/dao_sqlite/process_data_sdao.h"

#include "model/dictionary/tables/dic_process_data.h"

namespace neska {

template class BaseSDAO<ProcessData>;

ProcessDataSDAO::ProcessDataSDAO() : BaseSDAO(std::make_shared<DicProcessData>(), [] { return ProcessData(); }) {}

void ProcessDataSDAO::deleteAllProcessDataSync(int64_t processId) const {
    std::string e =
        SqliteService::tryExecuteSqlSync("DELETE FROM " + quotedTable() + " WHERE [processId] = ?", {processId}, true);
    if (!e.empty()) throw SqlStoreError(e);
}

}  // namespace neska
