#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/contact.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

// The contact persons of third parties. They come in with the server import, go back with the
// export, and are listed and counted by the table browser; nothing else writes them locally.
class ContactLDAO {
public:
    static Result<int64_t> countToSynchronize();
    static Result<std::vector<Contact>> getToSynchronize();
    // The local contact that an imported one must overwrite: by server id, then by contactId.
    static Result<std::optional<Contact>> getLocalObject(const Contact& imported);
    // Stored as it is: no checks, no time stamp.
    [[nodiscard]] static std::string justSaveSync(Contact& contact);
    // All contacts in one transaction, or none of them.
    [[nodiscard]] static std::string justSaveAllSync(std::vector<Contact>& contacts);
    static Result<int64_t> countAll();
    static Result<int64_t> getLastExternalIntId();
    // In storage order (count 0: all).
    static Result<std::vector<Contact>> getListFilter(int64_t count, const SqlFilterMap& filters, int64_t offset = 0);
    // The contacts that the filter map selects.
    static Result<int64_t> getCountFilter(const SqlFilterMap& filters);
};

}  // namespace neska
