/*
 * Reads and permanently deletes the payment lines of documents, as a thin layer over the shared
 * table store that is instantiated here for DocPayment.
 */
#include "store/dao_sqlite/doc_payment_sdao.h"

#include <memory>

#include "base/tools/record_id.h"
#include "model/dictionary/tables/dic_doc_payment.h"
#include "store/services/change_feed.h"
#include "store/services/sqlite_service.h"

namespace neska {

template class BaseSDAO<DocPayment>;

DocPaymentSDAO::DocPaymentSDAO() : BaseSDAO(std::make_shared<DicDocPayment>(), [] { return DocPayment(); }) {}

Result<std::vector<DocPayment>> DocPaymentSDAO::getListByDocSync(int64_t docId) const {
    // A head never saved has no lines: no read.
    if (isNewRecordId(docId)) return std::vector<DocPayment>{};
    return getListFilterSync({.filters = {{"doc_id", docId}, {"deleted", false}}});
}

std::string DocPaymentSDAO::removeSync(int64_t id) const {
    std::string e = SqliteService::tryExecuteSqlSync("DELETE FROM " + quotedTable() + " WHERE [id] = ?", {id}, isLocal());
    // The change is noted only once the DELETE has succeeded; a failed statement returns its error
    // and announces nothing.
    if (e.empty()) ChangeNotes::row(tableName(), id, isLocal());
    return e;
}

}  // namespace neska
