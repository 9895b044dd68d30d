#include "store/dao_sqlite/cash_drawer_sdao.h"

#include <memory>
#include <string>
#include <utility>

#include "model/dictionary/tables/dic_doc.h"

namespace neska {

CashDrawerSDAO::CashDrawerSDAO() : BaseSDAO(std::make_shared<DicDoc>(), [] { return Doc(); }) {}

// Two documents of the same instant: the one stored last wins.
Result<std::optional<Doc>> CashDrawerSDAO::latestOf(SqlFilterValue posOperations) const {
    Result<std::vector<Doc>> found = getListFilterSync(
        {.count = 1,
         .filters = {{"deleted", false}, {"posOperation", std::move(posOperations)}},
         .sortProperties = {SqlSortProperty::desc("date"), SqlSortProperty::desc("id")}});
    if (!found.ok()) return failure(found.error());
    if (found->empty()) return std::nullopt;
    return std::move(found->front());
}

Result<std::optional<Doc>> CashDrawerSDAO::cashDrawerGetLastOpening() const { return latestOf(std::string("FC")); }

Result<bool> CashDrawerSDAO::cashDrawerIsOpen() const {
    Result<std::optional<Doc>> last = latestOf(std::vector<std::string>{"FC", "CL"});
    if (!last.ok()) return failure(last.error());
    return last.value() && last.value()->posOperation == "FC";
}

Result<std::vector<Doc>> CashDrawerSDAO::getDocumentsForStats(const DateTime& date) const {
    return getListFilterSync({.filters = {{"deleted", false}, {"date>", date}, {"isNew", false}}});
}

Result<std::vector<Doc>> CashDrawerSDAO::getDocumentsAfterDate(const DateTime& date) const {
    return getListFilterSync({.filters = {{"deleted", false}, {"date>", date}}});
}

}  // namespace neska
