#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "model/om_api/admin_log.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<AdminLog>;

// The administration log of the folder in the object database: the twin of AdminLogSDAO. A
// repeat is found through the index level_message (the message hashed, checked on the record),
// the first entry of a day through the index created.
class AdminLogIDAO : public BaseIDAO<AdminLog> {
public:
    AdminLogIDAO();

    // The smallest id of the non-deleted entries created at or after that moment; 0 when none.
    Result<int64_t> getFirstIdFromDateSync(const DateTime& from) const;
    // The oldest non-deleted entry from that id on with exactly that level and message.
    Result<std::optional<AdminLog>> getRepeatSync(int64_t level, const std::string& message, int64_t fromId) const;
    // A page of entries, newest first (ties: the later written first), as AdminLogSDAO::getListSync.
    Result<std::vector<AdminLog>> getListSync(const std::optional<DateTime>& fromDate, int64_t count,
                                              const std::string& search, bool isDeleted, int64_t minLevel,
                                              int64_t offset, std::optional<int64_t> aboveId) const;
    // Every entry removed; "" or the error text.
    [[nodiscard]] std::string deleteAllEntriesSync() const;
};

}  // namespace neska
