#include "store/objectdb_dao/admin_log_idao.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

#include "model/dictionary/tables/dic_admin_log.h"

namespace neska {

template class BaseIDAO<AdminLog>;

AdminLogIDAO::AdminLogIDAO() : BaseIDAO(std::make_shared<DicAdminLog>()) {}

Result<int64_t> AdminLogIDAO::getFirstIdFromDateSync(const DateTime& from) const {
    return attempt<int64_t>("getFirstIdFromDateSync", [&] {
        ObjectDbQuery q = ObjectDbQuery::walk(IndexRange::equalTo("created").lower(DynValue(from), true));
        q.filter = ObjectDbFilter::where({"deleted", ObjectDbOp::equal, DynValue(false), true});
        // The entries of the day come by moment: each one's deletion mark alone is read.
        int64_t first = 0;
        AdminLog entry;
        db().scanMatches(collection(), q, {}, entry, [&](BaseConvert&) {
            if (first == 0 || entry.id < first) first = entry.id;
            return true;
        });
        return first;
    });
}

Result<std::optional<AdminLog>> AdminLogIDAO::getRepeatSync(int64_t level, const std::string& message,
                                                           int64_t fromId) const {
    return attempt<std::optional<AdminLog>>("getRepeatSync", [&]() -> std::optional<AdminLog> {
        // The entries of one level and message come by local id.
        ObjectDbQuery q = ObjectDbQuery::walk(IndexRange::equalTo("level_message", {DynValue(level), DynValue(message)}));
        q.filter = ObjectDbFilter::andGroup({ObjectDbFilter::where({"deleted", ObjectDbOp::equal, DynValue(false), true}),
                                             ObjectDbFilter::where({"id", ObjectDbOp::greaterOrEqual, DynValue(fromId), true})});
        q.limit = 1;
        std::vector<AdminLog> found = db().find<AdminLog>(q);
        if (found.empty()) return std::nullopt;
        return std::move(found.front());
    });
}

Result<std::vector<AdminLog>> AdminLogIDAO::getListSync(const std::optional<DateTime>& fromDate, int64_t count,
                                                        const std::string& search, bool isDeleted, int64_t minLevel,
                                                        int64_t offset, std::optional<int64_t> aboveId) const {
    SqlFilterMap filters{{"deleted", isDeleted}, {"level>=", minLevel}};
    if (fromDate) filters.set("created>=", *fromDate);
    if (aboveId) filters.set("id>", *aboveId);
    Result<std::vector<AdminLog>> all =
        getListFilterSync({.filters = std::move(filters), .listSearchProperties = {"message"}, .search = search});
    if (!all.ok()) return all;
    std::vector<AdminLog> entries = std::move(all).value();
    // Newest first; entries of the same moment the later written first, as on SQLite.
    std::sort(entries.begin(), entries.end(), [](const AdminLog& a, const AdminLog& b) {
        if (a.created != b.created) return b.created < a.created;
        return a.id > b.id;
    });
    // An offset counts only with a count.
    if (count <= 0) return entries;
    const auto from = static_cast<size_t>(std::clamp<int64_t>(offset, 0, static_cast<int64_t>(entries.size())));
    const auto to = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(from) + count,
                                                          static_cast<int64_t>(entries.size())));
    return std::vector<AdminLog>(std::make_move_iterator(entries.begin() + static_cast<std::ptrdiff_t>(from)),
                                 std::make_move_iterator(entries.begin() + static_cast<std::ptrdiff_t>(to)));
}

std::string AdminLogIDAO::deleteAllEntriesSync() const {
    try {
        db().clear(collection());
        return "";
    } catch (const std::exception& e) {
        return failed("deleteAllEntriesSync", e.what());
    }
}

}  // namespace neska
