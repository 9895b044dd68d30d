#include "store/dao_client/contact_ldao.h"

#include "store/dao/contact_dao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/contact_idao.h"

namespace neska {

namespace {

struct ContactOps : TableLDAO<ContactOps, Contact, ContactSDAO, ContactIDAO> {
    static constexpr const char* kClassName = "ContactLDAO";
    static bool postsDeletions() { return !ContactDAO::descriptor().hasServerDelete; }
    // One local contact per server id: an import whose server id a local contact of another
    // sysUId holds takes that contact over (logged), never a second one nor one of another key.
    static constexpr bool kServerIdMatchWins = true;

    static Result<std::optional<Contact>> getLocalByKey(const Contact& imported) {
        if (imported.contactId.empty()) return std::optional<Contact>();
        return read("getLocalObject", [&](const auto& s) { return s.getByKeySync(imported.contactId); });
    }
};

}  // namespace

Result<int64_t> ContactLDAO::countToSynchronize() { return ContactOps::countToSynchronize(); }
Result<std::vector<Contact>> ContactLDAO::getToSynchronize() { return ContactOps::getToSynchronize(); }
Result<std::optional<Contact>> ContactLDAO::getLocalObject(const Contact& imported) {
    return ContactOps::getLocalObject(imported);
}
std::string ContactLDAO::justSaveSync(Contact& contact) { return ContactOps::justSaveSync(contact); }
std::string ContactLDAO::justSaveAllSync(std::vector<Contact>& contacts) { return ContactOps::justSaveAllSync(contacts); }
Result<int64_t> ContactLDAO::countAll() { return ContactOps::countAll(); }
Result<int64_t> ContactLDAO::getLastExternalIntId() { return ContactOps::getLastExternalIntId(); }
Result<std::vector<Contact>> ContactLDAO::getListFilter(int64_t count, const SqlFilterMap& filters, int64_t offset) {
    return ContactOps::getListFilter(count, filters, offset);
}
Result<int64_t> ContactLDAO::getCountFilter(const SqlFilterMap& filters) { return ContactOps::getCountFilter(filters); }

}  // namespace neska
