#include "dao_sqlite/doc_row_pos_sdao.h"

#include "dictionary/tables/dic_doc_row.h"

namespace neska {

DocRowPosSDAO::DocRowPosSDAO() : BaseSDAO(std::make_shared<DicDocRow>(), [] { return DocRow(); }) {}

Result<std::optional<DocRow>> DocRowPosSDAO::findExistingRow(int64_t docId, const std::string& itemId,
                                                             const std::string& colorId, const std::string& size,
                                                             int64_t indexOfSize,
                                                             const std::string& batchSerialNumber) const {
    // The document's index of rows by item finds the few rows of the item at once, however long
    // the ticket; the rest is checked on them. A missing code counts as "" (only then IFNULL).
    const std::string item = itemId.empty() ? "IFNULL([itemId], '') = ?" : "[itemId] = ?";
    return first("SELECT * FROM " + quotedTable() + " WHERE [doc_id] = ? AND [deleted] = 0 AND " + item +
                     " AND IFNULL([colorId], '') = ? AND IFNULL([size], '') = ? AND IFNULL([indexOfSize], 0) = ? AND "
                     "IFNULL([batchSerialNumber], '') = ? AND IFNULL([docRowId2], '') = '' ORDER BY [id] LIMIT 1",
                 {docId, itemId, colorId, size, indexOfSize, batchSerialNumber});
}

}  // namespace neska
