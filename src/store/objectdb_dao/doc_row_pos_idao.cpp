/*
 * Finds one row among those of a single document. An index walk narrows the read to the document,
 * a group of equalities tests its rows, and the match with the lowest local id is picked in
 * memory.
 */
#include "store/objectdb_dao/doc_row_pos_idao.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "model/dictionary/tables/dic_doc_row.h"
#include "store/objectdb_dao/object_db.h"
#include "store/objectdb_dao/object_db_filter.h"

namespace neska {

namespace {

ObjectDbFilter posRowIs(const char* field, DynValue value) {
    return ObjectDbFilter::where({field, ObjectDbOp::equal, std::move(value), true});
}

}  // namespace

DocRowPosIDAO::DocRowPosIDAO() : BaseIDAO(std::make_shared<DicDocRow>()) {}

Result<std::optional<DocRow>> DocRowPosIDAO::findExistingRow(int64_t docId, const std::string& itemId,
                                                             const std::string& colorId, const std::string& size,
                                                             int64_t indexOfSize,
                                                             const std::string& batchSerialNumber) const {
    // Only the first part of the index is given, so the walk covers the document's rows at every
    // position.
    ObjectDbQuery q = ObjectDbQuery::walk(IndexRange::equalTo("doc_id_rowOrder", {DynValue(docId)}));
    // An empty argument is still a condition: an empty colorId is compared like any other value,
    // not dropped.
    q.filter = ObjectDbFilter::andGroup({posRowIs("deleted", DynValue(false)), posRowIs("itemId", DynValue(itemId)),
                                         posRowIs("colorId", DynValue(colorId)), posRowIs("size", DynValue(size)),
                                         posRowIs("indexOfSize", DynValue(indexOfSize)),
                                         posRowIs("batchSerialNumber", DynValue(batchSerialNumber)),
                                         posRowIs("docRowId2", DynValue(std::string()))});
    // No limit is set, because the first match by position may not be the answer: with id 9 at
    // position 1 and id 4 at position 2, the row returned is 4.
    Result<std::vector<DocRow>> rows = typed(findRecords("findExistingRow", q));
    if (!rows.ok()) return failure(rows.error());
    // This must precede the search below, whose result on an empty list could not be dereferenced.
    if (rows->empty()) return std::nullopt;
    // The walk gives them by position; SQLite's first is the lowest local id.
    auto first = std::min_element(rows->begin(), rows->end(), [](const DocRow& a, const DocRow& b) { return a.id < b.id; });
    return std::move(*first);
}

}  // namespace neska
