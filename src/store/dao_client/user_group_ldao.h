#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/user_group.h"
#include "model/services/maps.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

// The user groups of a company folder. A group that access rights or users still name cannot
// be deleted.
//
// Reads answer a Result (a read that cannot run is its error, never "no group"); saves and
// deletes answer "" or the message, the store's error included.
class UserGroupLDAO {
public:
    // A new unsaved group with a fresh sysUId and its names sized; no code is drawn.
    static Result<UserGroup> create();
    // Sizes the names to the user languages; "" or the error.
    [[nodiscard]] static std::string resize(UserGroup& group);

    // Found groups come sized.
    static Result<std::optional<UserGroup>> get(int64_t id);
    static Result<std::optional<UserGroup>> getByUserGroupIdSync(const std::string& userGroupId);
    static Result<std::optional<UserGroup>> getByExternalIdSync(int64_t externalIntId);
    // The local group that an imported one must overwrite: by server id, then by code.
    static Result<std::optional<UserGroup>> getLocalObject(const UserGroup& imported);

    [[nodiscard]] static std::string justSaveSync(UserGroup& group);
    [[nodiscard]] static std::string justSaveAllSync(std::vector<UserGroup>& groups);
    // The rights check, then the code.
    [[nodiscard]] static std::string canSave(const UserGroup& group);
    [[nodiscard]] static std::string save(UserGroup& group, bool callCanSave = true, bool isToSynchronize = true);

    // Another not-deleted group with the same code.
    static Result<std::optional<UserGroup>> getSameKeyObject(const UserGroup& group);
    // Soft delete after the rights and the references (access rights, users), first on the
    // server when it has the group; a deleted group is undeleted.
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string delete_(UserGroup& group);
    [[nodiscard]] static std::string cloudDelete(const UserGroup& group);
    [[nodiscard]] static std::string undelete(UserGroup& group);
    [[nodiscard]] static std::string canRecreateOnCloud(const UserGroup& group);

    static Result<int64_t> countAll();
    static Result<int64_t> countToSynchronize();
    static Result<std::vector<UserGroup>> getToSynchronize();
    static Result<int64_t> getLastExternalIntId();
    static Result<std::vector<int64_t>> getExternalIds();
    // By code (count 0: all).
    static Result<std::vector<UserGroup>> getListFilter(int64_t count, const SqlFilterMap& filters,
                                                        int64_t offset = 0);
    static Result<int64_t> getCountFilter(const SqlFilterMap& filters);

    struct ListOptions {
        int64_t count = 0;
        std::string filter{};  // looked for in the code and the names
        bool isDeleted = false;
        int64_t offset = 0;
    };
    // The groups whose deleted flag is isDeleted, by code.
    static Result<std::vector<UserGroup>> getList(const ListOptions& options);
    static Result<std::vector<UserGroup>> getList() { return getList(ListOptions{}); }
    // Each not-deleted group's code with its first name, by code.
    static Result<Maps::CodeLabels> getMap();

    // The text with one more line "ú label = value" when the local and server values agree,
    // else the text unchanged.
    static std::string _add(const std::string& text, const std::string& localValue, const std::string& serverValue,
                            const std::string& label);
};

}  // namespace neska
