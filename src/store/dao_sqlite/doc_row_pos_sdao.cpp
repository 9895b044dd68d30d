#include "store/dao_sqlite/doc_row_pos_sdao.h"

#include "model/dictionary/tables/dic_doc_row.h"

namespace neska {

DocRowPosSDAO::DocRowPosSDAO() : BaseSDAO(std::make_shared<DicDocRow>(), [] { return DocRow(); }) {}

Result<std::optional<DocRow>> DocRowPosSDAO::findExistingRow(int64_t docId, const std::string& itemId,
                                                             const std::string& colorId, const std::string& size,
                                                             int64_t indexOfSize,
                                                             const std::string& batchSerialNumber) const {
    // The document's rows of the item come from the index of the document's rows alone (asked
    // apart, so that the planner never walks the item's rows of every document instead); only
    // those few are read and checked. A missing code counts as "" (only then IFNULL).
    const std::string item = itemId.empty() ? "IFNULL([itemId], '') = ?" : "[itemId] = ?";
    return first("SELECT * FROM " + quotedTable() + " WHERE [id] IN (SELECT [id] FROM " + quotedTable() +
                     " WHERE [doc_id] = ? AND [deleted] = 0 AND " + item +
                     ") AND IFNULL([colorId], '') = ? AND IFNULL([size], '') = ? AND IFNULL([indexOfSize], 0) = ? AND "
                     "IFNULL([batchSerialNumber], '') = ? AND IFNULL([docRowId2], '') = '' ORDER BY [id] LIMIT 1",
                 {docId, itemId, colorId, size, indexOfSize, batchSerialNumber});
}

}  // namespace neska
