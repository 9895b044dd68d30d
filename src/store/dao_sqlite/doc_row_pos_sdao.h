#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/om_api/doc_row.h"
#include "store/dao_sqlite/doc_row_sdao.h"

namespace neska {

// The document rows as the point of sale reads them: the row that a scan adds to.
class DocRowPosSDAO : public BaseSDAO<DocRow> {
public:
    DocRowPosSDAO();

    // The first not-deleted row of the document (storage order) with that item, colour, size,
    // size position and batch or serial number that was not derived from an order row; a
    // missing text counts as "", a missing size position as 0.
    Result<std::optional<DocRow>> findExistingRow(int64_t docId, const std::string& itemId,
                                                  const std::string& colorId, const std::string& size,
                                                  int64_t indexOfSize, const std::string& batchSerialNumber) const;
};

}  // namespace neska
