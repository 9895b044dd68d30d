#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/purchase_voucher.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

// The purchase (gift) vouchers (table "purvouch"), only listed and counted here, for the table
// browser. Reads answer a Result: a read that cannot run is its error text, never "nothing found".
class PurchaseVoucherLDAO {
public:
    // In store order; count 0: all.
    static Result<std::vector<PurchaseVoucher>> getListFilter(int64_t count, const SqlFilterMap& filters,
                                                              int64_t offset = 0);
    static Result<int64_t> getCountFilter(const SqlFilterMap& filters);
};

}  // namespace neska
