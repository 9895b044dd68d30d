/*
 * Lists a document's payment lines through the base's filtered read and erases single lines by
 * local id, with store exceptions logged and returned as text.
 */
#include "store/objectdb_dao/doc_payment_idao.h"

#include <exception>
#include <memory>

#include "base/services/log_service.h"
#include "base/tools/record_id.h"
#include "model/dictionary/tables/dic_doc_payment.h"

namespace neska {

// The header declares this instantiation extern, so the base's members for DocPayment are emitted
// here; without it they would not link.
template class BaseIDAO<DocPayment>;

DocPaymentIDAO::DocPaymentIDAO() : BaseIDAO(std::make_shared<DicDocPayment>()) {}

Result<std::vector<DocPayment>> DocPaymentIDAO::getListByDocSync(int64_t docId) const {
    // A head never saved has no lines: no read.
    if (isNewRecordId(docId)) return std::vector<DocPayment>{};
    return getListFilterSync({.filters = {{"doc_id", docId}, {"deleted", false}}});
}

std::string DocPaymentIDAO::removeSync(int64_t id) const {
    try {
        db().remove(collection(), id);
        return "";
    } catch (const std::exception& e) {
        const std::string text = e.what();
        LogService::error("removeSync in " + collection() + ": " + text);
        return text;
    }
}

}  // namespace neska
