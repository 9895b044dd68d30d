#include "dao_client/doc_list_ldao.h"

#include "dao_client/table_ldao.h"
#include "dao_sqlite/table_sdaos.h"

namespace neska {

namespace {

struct DocListOps : TableLDAO<DocListOps, Doc, DocSDAO> {
    static constexpr const char* kClassName = "DocListLDAO";
    static constexpr const char* kCollection = "docs";
};

}  // namespace

Result<std::vector<Doc>> DocListLDAO::getListFilter(int64_t count, const SqlFilterMap& filters, int64_t offset,
                                                    const std::optional<std::vector<SqlSortProperty>>& sortProperties) {
    return DocListOps::list("getListFilter", [&](const DocSDAO& s) {
        return s.getListFilterSync({.count = count,
                                    .filters = filters,
                                    .offset = offset,
                                    .sortProperties = sortProperties.value_or(
                                        std::vector<SqlSortProperty>{BaseLDAO::sqlSortDesc("date")})});
    });
}

}  // namespace neska
