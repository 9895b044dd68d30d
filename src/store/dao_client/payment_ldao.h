#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/payment.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

// The payments kept apart from the documents (server table "pay"), exchanged with the server.
// Only what the import, the export and the table browser use is here. Reads answer a Result: a
// read that cannot run is its error text, never "nothing found".
class PaymentLDAO {
public:
    static Result<int64_t> countToSynchronize();
    static Result<std::vector<Payment>> getToSynchronize();
    // Stored as it is; "" or the store's error.
    [[nodiscard]] static std::string justSaveSync(Payment& payment);
    // An imported batch in one transaction, or none of it.
    [[nodiscard]] static std::string justSaveAllSync(std::vector<Payment>& payments);
    static Result<std::optional<Payment>> getSync(int64_t id);
    // By server id (unless held under another sysUId, logged), else by sysUId; a deleted import
    // by server id alone.
    static Result<std::optional<Payment>> getLocalObject(const Payment& imported);
    // Deleted payments included.
    static Result<int64_t> countAll();
    // 0 when no payment has a server id.
    static Result<int64_t> getLastExternalIntId();
    // In store order; count 0: all.
    static Result<std::vector<Payment>> getListFilter(int64_t count, const SqlFilterMap& filters, int64_t offset = 0);
    static Result<int64_t> getCountFilter(const SqlFilterMap& filters);
};

}  // namespace neska
