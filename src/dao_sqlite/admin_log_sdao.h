#pragma once

#include <cstdint>

#include "dao_sqlite/base_sdao.h"
#include "om_api/admin_log.h"
#include "tools/date_time.h"

namespace neska {

extern template class BaseSDAO<AdminLog>;

// The administration log of the folder (main database, its own common columns).
class AdminLogSDAO : public BaseSDAO<AdminLog> {
public:
    AdminLogSDAO();

    // The smallest id of the non-deleted entries created at or after that moment; 0 when none.
    Result<int64_t> getFirstIdFromDateSync(const DateTime& from) const;
};

}  // namespace neska
