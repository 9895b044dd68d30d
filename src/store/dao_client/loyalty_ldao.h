#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/loyalty.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

// The entries of the customers' loyalty cards (server table "fidel"), one per document that earns
// or uses loyalty, keyed by that document's journal and number; exchanged with the server. Reads
// answer a Result: a read that cannot run is its error text, never "nothing found".
class LoyaltyLDAO {
public:
    static Result<int64_t> countToSynchronize();
    static Result<std::vector<Loyalty>> getToSynchronize();
    // Stored as it is; "" or the store's error.
    [[nodiscard]] static std::string justSaveSync(Loyalty& entry);
    // An imported batch in one transaction, or none of it.
    [[nodiscard]] static std::string justSaveAllSync(std::vector<Loyalty>& entries);
    // By server id (unless held under another sysUId, logged), else by journal and number among
    // the entries not deleted; a deleted import by server id alone.
    static Result<std::optional<Loyalty>> getLocalObject(const Loyalty& imported);
    // Deleted entries included.
    static Result<int64_t> countAll();
    // 0 when no entry has a server id.
    static Result<int64_t> getLastExternalIntId();
    // In store order; count 0: all.
    static Result<std::vector<Loyalty>> getListFilter(int64_t count, const SqlFilterMap& filters, int64_t offset = 0);
    static Result<int64_t> getCountFilter(const SqlFilterMap& filters);
    // The customer's entries still open and not deleted, in store order.
    static Result<std::vector<Loyalty>> getOpenOfThirdPartyId(const std::string& thirdPartyId);
};

}  // namespace neska
