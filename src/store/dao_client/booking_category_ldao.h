#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/booking_category.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

// The booking categories, read by the table browser only.
class BookingCategoryLDAO {
public:
    // By third-party category, then item category; count 0: all.
    static Result<std::vector<BookingCategory>> getListFilter(int64_t count, const SqlFilterMap& filters,
                                                              int64_t offset = 0);
    static Result<int64_t> getCountFilter(const SqlFilterMap& filters);
};

}  // namespace neska
