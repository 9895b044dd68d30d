#include "dao_sqlite/doc_row_sdao.h"

#include "dictionary/tables/dic_doc_row.h"

namespace neska {

template class BaseSDAO<DocRow>;

DocRowSDAO::DocRowSDAO() : BaseSDAO(std::make_shared<DicDocRow>(), [] { return DocRow(); }) {}

Result<std::vector<DocRow>> DocRowSDAO::getListOfDocSync(int64_t docId) const {
    return getListFilterSync(
        {.filters = {{"doc_id", docId}, {"deleted", false}}, .sortProperties = {SqlSortProperty::asc("rowOrder")}});
}

Result<std::vector<DocRow>> DocRowSDAO::getByDocRowId2Sync(const std::string& docRowId) const {
    return getListFilterSync({.filters = {{"docRowId2", docRowId}, {"deleted", false}}});
}

Result<int64_t> DocRowSDAO::countSync(int64_t docId) const {
    return getCountFilterSync({{"doc_id", docId}, {"deleted", false}});
}

Result<bool> DocRowSDAO::isEmptySync(int64_t docId) const {
    Result<int64_t> n = getCountFilterSync({{"doc_id", docId}, {"deleted", false}}, 1);
    if (!n.ok()) return failure(n.error());
    return n.value() == 0;
}

}  // namespace neska
