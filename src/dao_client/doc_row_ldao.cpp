#include "dao_client/doc_row_ldao.h"

#include "dao_client/table_ldao.h"
#include "dao_sqlite/table_sdaos.h"
#include "om_api/doc.h"

namespace neska {

namespace {

struct DocRowOps : TableLDAO<DocRowOps, DocRow, DocRowSDAO> {
    static constexpr const char* kClassName = "DocRowLDAO";
    static constexpr const char* kCollection = "docRows";
};

}  // namespace

Result<std::vector<DocRow>> DocRowLDAO::getListFilter(const SqlFilterMap& filters, int64_t count, int64_t offset,
                                                      const std::optional<std::vector<SqlSortProperty>>& sortProperties) {
    return DocRowOps::list("getListFilter", [&](const DocRowSDAO& s) {
        return s.getListFilterSync({.count = count,
                                    .filters = filters,
                                    .offset = offset,
                                    .sortProperties = sortProperties.value_or(
                                        std::vector<SqlSortProperty>{BaseLDAO::sqlSortDesc("date")})});
    });
}

Result<std::vector<DocRow>> DocRowLDAO::getListOfDoc(const Doc& doc) {
    if (doc.id < 1) return std::vector<DocRow>{};
    return DocRowOps::list("getListOfDoc", [&](const DocRowSDAO& s) {
        return s.getListFilterSync({.filters = {{"doc_id", doc.id}, {"deleted", false}},
                                    .sortProperties = {BaseLDAO::sqlSortAsc("rowOrder")}});
    });
}

}  // namespace neska
