#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/doc_payment.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<DocPayment>;

// The payment lines of the documents in the object database: the twin of DocPaymentSDAO. Beside
// the common indexes: docPaymentId (hashed), doc_id (the lines of a document, by local id within
// it), number_journalId and number2_journalId2 (the number in order, the journal hashed).
// getByExternalIdSync finds a deleted line too, as on SQLite: an import of its server id
// overwrites it instead of adding a twin.
class DocPaymentIDAO : public BaseIDAO<DocPayment> {
public:
    DocPaymentIDAO();

    // The not-deleted lines of the document with that local id, in the order they were first
    // stored, through the index doc_id.
    Result<std::vector<DocPayment>> getListByDocSync(int64_t docId) const;
    // Removes the line for good: "" (also when there was none) or the store's error.
    [[nodiscard]] std::string removeSync(int64_t id) const;
};

}  // namespace neska
