#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/tools/result.h"
#include "model/om_api/doc_row.h"
#include "store/objectdb_dao/base_idao.h"
#include "store/objectdb_dao/doc_row_idao.h"

namespace neska {

// The document rows as the point of sale reads them in the object database: the twin of
// DocRowPosSDAO (its generic store instantiated with DocRowIDAO's).
class DocRowPosIDAO : public BaseIDAO<DocRow> {
public:
    DocRowPosIDAO();

    // The first not-deleted row of the document (by local id) with that item, colour, size, size
    // position and batch or serial number that was not derived from an order row: the ticket's
    // rows through the index of the document's rows, the rest tested on them.
    Result<std::optional<DocRow>> findExistingRow(int64_t docId, const std::string& itemId,
                                                  const std::string& colorId, const std::string& size,
                                                  int64_t indexOfSize, const std::string& batchSerialNumber) const;
};

}  // namespace neska
