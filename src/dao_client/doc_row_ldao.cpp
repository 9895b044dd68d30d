#include "dao_client/doc_row_ldao.h"

#include "dao_client/table_ldao.h"
#include "dao_sqlite/table_sdaos.h"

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

}  // namespace neska
