#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/doc_payment.h"
#include "store/dao_sqlite/base_sdao.h"

namespace neska {

extern template class BaseSDAO<DocPayment>;

// The payment lines of the documents.
class DocPaymentSDAO : public BaseSDAO<DocPayment> {
public:
    DocPaymentSDAO();

    // The not-deleted lines of the document with that local id, in the order they were first
    // stored.
    Result<std::vector<DocPayment>> getListByDocSync(int64_t docId) const;
    // Removes the line's row for good: "" (also when there was none) or the store's error.
    [[nodiscard]] std::string removeSync(int64_t id) const;
};

}  // namespace neska
