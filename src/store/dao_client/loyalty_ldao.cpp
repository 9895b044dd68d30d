/*
 * Connects the loyalty entries' public calls to the shared table code. Each LoyaltyLDAO method
 * forwards to LoyaltyOps, which inherits the common reads and writes from TableLDAO and adds what
 * is particular to this table: its name in messages, its deletion rule and its match by document.
 * No state is kept here.
 */
#include "store/dao_client/loyalty_ldao.h"

#include "store/dao/loyalty_dao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/loyalty_idao.h"

namespace neska {

namespace {

struct LoyaltyOps : TableLDAO<LoyaltyOps, Loyalty, LoyaltySDAO, LoyaltyIDAO> {
    static constexpr const char* kClassName = "LoyaltyLDAO";
    // Derived from the table's descriptor, so the answer flips with hasServerDelete and needs no
    // second setting here.
    static bool postsDeletions() { return !LoyaltyDAO::descriptor().hasServerDelete; }

    // A deleted entry of the same document is history: the import makes a new one.
    static Result<std::optional<Loyalty>> getLocalByKey(const Loyalty& imported) {
        // The generic parameter lets one body serve whichever store type read passes in.
        return read("getLocalObject", [&](const auto& s) -> Result<std::optional<Loyalty>> {
            // With count 1, if two undeleted entries share a journal and number, the first the
            // store returns is taken.
            Result<std::vector<Loyalty>> found = s.getListFilterSync(
                {.count = 1,
                 .filters = {{"journalId", imported.journalId}, {"number", imported.number}, {"deleted", false}}});
            if (!found.ok()) return failure(found.error());
            // Must come before front(), which is undefined on an empty vector.
            if (found->empty()) return std::nullopt;
            return std::move(found->front());
        });
    }
};

}  // namespace

Result<int64_t> LoyaltyLDAO::countToSynchronize() { return LoyaltyOps::countToSynchronize(); }
Result<std::vector<Loyalty>> LoyaltyLDAO::getToSynchronize() { return LoyaltyOps::getToSynchronize(); }
std::string LoyaltyLDAO::justSaveSync(Loyalty& entry) { return LoyaltyOps::justSaveSync(entry); }
std::string LoyaltyLDAO::justSaveAllSync(std::vector<Loyalty>& entries) { return LoyaltyOps::justSaveAllSync(entries); }
Result<std::optional<Loyalty>> LoyaltyLDAO::getLocalObject(const Loyalty& imported) {
    return LoyaltyOps::getLocalObject(imported);
}
Result<int64_t> LoyaltyLDAO::countAll() { return LoyaltyOps::countAll(); }
Result<int64_t> LoyaltyLDAO::getLastExternalIntId() { return LoyaltyOps::getLastExternalIntId(); }
Result<std::vector<Loyalty>> LoyaltyLDAO::getListFilter(int64_t count, const SqlFilterMap& filters, int64_t offset) {
    return LoyaltyOps::getListFilter(count, filters, offset);
}
Result<int64_t> LoyaltyLDAO::getCountFilter(const SqlFilterMap& filters) {
    return LoyaltyOps::getCountFilter(filters);
}
Result<std::vector<Loyalty>> LoyaltyLDAO::getOpenOfThirdPartyId(const std::string& thirdPartyId) {
    // Count 0 sets no limit, so a customer with 30 open entries gets all 30.
    return LoyaltyOps::getListFilter(0, {{"thirdPartyId", thirdPartyId}, {"isOpen", true}, {"deleted", false}});
}

}  // namespace neska
