#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "model/om_api/admin_log.h"
#include "store/dao_sqlite/base_sdao.h"

namespace neska {

extern template class BaseSDAO<AdminLog>;

// The administration log of the folder (main database, its own common columns).
class AdminLogSDAO : public BaseSDAO<AdminLog> {
public:
    AdminLogSDAO();

    // The smallest id of the non-deleted entries created at or after that moment; 0 when none.
    Result<int64_t> getFirstIdFromDateSync(const DateTime& from) const;

    // The oldest non-deleted entry from that id on with exactly that level and message.
    Result<std::optional<AdminLog>> getRepeatSync(int64_t level, const std::string& message, int64_t fromId) const;

    // A page of entries, newest first: that deleted flag, a level of at least minLevel, created at
    // or after fromDate when given, an id above aboveId when given, and the search text in the
    // message when not empty (ASCII letters in either case). count 0: all (the offset counts only
    // with a count).
    Result<std::vector<AdminLog>> getListSync(const std::optional<DateTime>& fromDate, int64_t count,
                                              const std::string& search, bool isDeleted, int64_t minLevel,
                                              int64_t offset, std::optional<int64_t> aboveId) const;

    // Every entry removed; "" or the error text.
    [[nodiscard]] std::string deleteAllEntriesSync() const;
};

}  // namespace neska
