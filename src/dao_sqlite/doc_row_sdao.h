#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dao_sqlite/base_sdao.h"
#include "om_api/doc_row.h"

namespace neska {

extern template class BaseSDAO<DocRow>;

// The document rows. The queries by document go through the index on (doc_id, rowOrder).
class DocRowSDAO : public BaseSDAO<DocRow> {
public:
    DocRowSDAO();

    // The not-deleted rows of the document of that local id, by rowOrder.
    Result<std::vector<DocRow>> getListOfDocSync(int64_t docId) const;
    // The not-deleted rows derived from the row of that key, in storage order.
    Result<std::vector<DocRow>> getByDocRowId2Sync(const std::string& docRowId) const;
    // The number of not-deleted rows of the document of that local id.
    Result<int64_t> countSync(int64_t docId) const;
    // Whether the document of that local id has no not-deleted row (stops at the first).
    Result<bool> isEmptySync(int64_t docId) const;
};

}  // namespace neska
