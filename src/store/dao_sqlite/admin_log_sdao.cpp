#include "store/dao_sqlite/admin_log_sdao.h"

#include "model/dictionary/tables/dic_admin_log.h"
#include "store/services/change_feed.h"

namespace neska {

template class BaseSDAO<AdminLog>;

AdminLogSDAO::AdminLogSDAO() : BaseSDAO(std::make_shared<DicAdminLog>(), [] { return AdminLog(); }) {}

Result<int64_t> AdminLogSDAO::getFirstIdFromDateSync(const DateTime& from) const {
    return selectNumber("SELECT MIN(id) as firstId FROM " + quotedTable() + " WHERE [created] >= ? AND [deleted] = 0",
                        {from.millisecondsSinceEpoch()}, "firstId");
}

Result<std::optional<AdminLog>> AdminLogSDAO::getRepeatSync(int64_t level, const std::string& message,
                                                           int64_t fromId) const {
    // "=" on a text is an exact, case-sensitive comparison in SQLite.
    Result<std::vector<AdminLog>> found =
        getListFilterSync({.count = 1,
                           .filters = {{"deleted", false}, {"id>=", fromId}, {"level", level}, {"message", message}},
                           .sortProperties = {SqlSortProperty::asc("id")}});
    if (!found.ok()) return failure(found.error());
    if (found->empty()) return std::nullopt;
    return std::move(found->front());
}

Result<std::vector<AdminLog>> AdminLogSDAO::getListSync(const std::optional<DateTime>& fromDate, int64_t count,
                                                        const std::string& search, bool isDeleted, int64_t minLevel,
                                                        int64_t offset, std::optional<int64_t> aboveId) const {
    SqlFilterMap filters{{"deleted", isDeleted}, {"level>=", minLevel}};
    if (fromDate) filters.set("created>=", *fromDate);
    if (aboveId) filters.set("id>", *aboveId);
    // Entries of the same millisecond keep the order they were written in.
    return getListFilterSync({.count = count,
                              .filters = std::move(filters),
                              .listSearchProperties = {"message"},
                              .offset = offset,
                              .search = search,
                              .sortProperties = {SqlSortProperty::desc("created"), SqlSortProperty::desc("id")}});
}

std::string AdminLogSDAO::deleteAllEntriesSync() const {
    std::string e = SqliteService::tryExecuteSqlSync("DELETE FROM " + quotedTable(), {}, isLocal());
    if (e.empty()) ChangeNotes::wholeTable(tableName(), isLocal());
    return e;
}

}  // namespace neska
