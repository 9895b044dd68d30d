#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/user.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

// The users of a company folder. The password hash is stored as given and never written to a
// log line or a text: the user's text form names the user by code only.
//
// Reads answer a Result (a read that cannot run is its error, never "no user"); saves and
// deletes answer "" or the message, the store's error included.
class UserLDAO {
public:
    // A new unsaved user with a fresh sysUId; no code is drawn.
    static Result<User> create();

    static Result<std::optional<User>> get(int64_t id);
    static Result<std::optional<User>> getSync(int64_t id);
    // The not-deleted user with that code.
    static Result<std::optional<User>> getByUserId(const std::string& userId);
    static Result<std::optional<User>> getByExternalId(int64_t externalIntId);
    static Result<std::optional<User>> getByExternalIdSync(int64_t externalIntId);
    // The local user that an imported one must overwrite: by server id, then by code.
    static Result<std::optional<User>> getLocalObject(const User& imported);

    [[nodiscard]] static std::string justSaveSync(User& user);
    [[nodiscard]] static std::string justSaveAllSync(std::vector<User>& users);
    // The rights check, then the code.
    [[nodiscard]] static std::string canSave(const User& user);
    [[nodiscard]] static std::string save(User& user, bool callCanSave = true, bool isToSynchronize = true);

    // Another not-deleted user with the same code.
    static Result<std::optional<User>> getSameKeyObject(const User& user);
    // Soft delete, first on the server when it has the user; a deleted user is undeleted.
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string delete_(User& user);
    [[nodiscard]] static std::string cloudDelete(const User& user);
    [[nodiscard]] static std::string undelete(User& user);
    [[nodiscard]] static std::string canRecreateOnCloud(const User& user);

    static Result<int64_t> countAll();
    static Result<int64_t> countToSynchronize();
    static Result<std::vector<User>> getToSynchronize();
    static Result<int64_t> getLastExternalIntId();
    static Result<std::vector<int64_t>> getExternalIds();
    // In storage order (count 0: all).
    static Result<std::vector<User>> getListFilter(int64_t count, const SqlFilterMap& filters, int64_t offset = 0);
    static Result<int64_t> getCountFilter(const SqlFilterMap& filters);
    // The users whose deleted flag is isDeleted, by code; the search text is looked for in the
    // code, the name and the e-mail address (count 0: all).
    static Result<std::vector<User>> getList(int64_t count = 0, const std::string& search = "", bool isDeleted = false,
                                             int64_t offset = 0);
};

}  // namespace neska
