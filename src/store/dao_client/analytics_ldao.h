#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/analytics.h"
#include "model/om_client/code_name.h"
#include "model/services/maps.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

// The analytic codes of each entity and level. The key of a code is its entity, level and code,
// and its parent's code too when its level is a child of the previous one: two parents may then
// each have a code of the same name.
//
// Reads answer a Result: a read that cannot run (a level among them, so that no duplicate key gets
// through on a failed look) is its error text, never "nothing found". Saves and deletes answer
// "" or the message, the store's error included.
class AnalyticsLDAO {
public:
    // A new unsaved code with a fresh sysUId, its names sized; the error when the sysUId cannot
    // be checked.
    static Result<Analytics> create();
    static void resize(Analytics& code);

    static Result<std::optional<Analytics>> get(int64_t id);
    static Result<std::optional<Analytics>> getBySysUIdSync(const std::string& sysUId);
    static Result<std::optional<Analytics>> getByExternalIdSync(int64_t externalIntId);
    static Result<std::optional<Analytics>> getByExternalId(int64_t externalIntId);
    // By server id (unless held under another sysUId, logged), else by sysUId; a deleted import
    // by server id alone.
    static Result<std::optional<Analytics>> getLocalObject(const Analytics& imported);
    [[nodiscard]] static std::string justSaveSync(Analytics& code);
    [[nodiscard]] static std::string justSaveAllSync(std::vector<Analytics>& codes);

    // The rights check, then the code, the entity and the level must be given.
    [[nodiscard]] static std::string canSave(const Analytics& code);
    // Checked, stamped, stored, and in a cloud folder marked and exported ("anacode").
    [[nodiscard]] static std::string save(Analytics& code, bool callCanSave = true, bool isToSynchronize = true);
    // Another not-deleted code with the same key.
    static Result<std::optional<Analytics>> getSameKeyObject(const Analytics& code);
    // Soft delete, on the server first when it has the code; a deleted code is undeleted.
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string delete_(Analytics& code);
    [[nodiscard]] static std::string cloudDelete(const Analytics& code);
    [[nodiscard]] static std::string undelete(Analytics& code);
    [[nodiscard]] static std::string canRecreateOnCloud(const Analytics& code);

    static Result<int64_t> countAll();
    static Result<int64_t> countToSynchronize();
    static Result<std::vector<Analytics>> getToSynchronize();
    static Result<int64_t> getLastExternalIntId();
    static Result<std::vector<int64_t>> getExternalIds();
    // By entity, level, code and parent; count 0: all.
    static Result<std::vector<Analytics>> getListFilter(int64_t count, const SqlFilterMap& filters, int64_t offset = 0);
    static Result<int64_t> getCountFilter(const SqlFilterMap& filters);

    struct ListOptions {
        int64_t count = 0;  // 0: all (the offset then counts for nothing)
        std::string filter{};  // a text one of the names contains, ignoring case; taken as it is
        bool isDeleted = false;
        int64_t offset = 0;
        std::string parentId{};  // "" : the codes of every parent
    };
    // A page of the codes of one entity and level, by code.
    static Result<std::vector<Analytics>> getList(const std::string& entity, const std::string& level,
                                                  const ListOptions& options);
    static Result<std::vector<Analytics>> getList(const std::string& entity, const std::string& level) {
        return getList(entity, level, ListOptions{});
    }
    // The not-deleted codes of one entity and level under one parent, by code.
    static Result<std::vector<Analytics>> getListChild(const std::string& entity, const std::string& level,
                                                       const std::string& parentId);

    // A pick list: an empty pair first, then the not-deleted codes of that entity and level (the
    // children of parentId when it is given) by code, each with its first name (the code when that
    // is empty). When they cannot be read, one pair ("ERROR", why) instead.
    static std::vector<CodeName> getListCodeName(const std::string& entity, const std::string& level,
                                                 const std::string& parentId = "");
    // The same codes, each mapped to itself, the empty one first; ("ERROR", why) likewise.
    static Maps::CodeLabels getMap(const std::string& entity, const std::string& level,
                                   const std::string& parentId = "");

    // "entity-level-code", and "-parent" when the level is a child of the previous one.
    static std::string keyText(const Analytics& code, bool isChild);
};

}  // namespace neska
