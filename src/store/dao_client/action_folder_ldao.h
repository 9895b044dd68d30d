#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/action_folder.h"

namespace neska {

// The folders and sales opportunities that group follow-up actions. They come from the server
// import: there is no save of one's own here.
//
// Reads answer a Result (a read that cannot run is its error, never "no folder").
class ActionFolderLDAO {
public:
    // A new unsaved folder with fresh ids.
    static Result<ActionFolder> create();

    static Result<std::optional<ActionFolder>> getSync(int64_t id);
    // The not-deleted folder with that key; none for an empty key.
    static Result<std::optional<ActionFolder>> getByActionFolderIdSync(const std::string& actionFolderId);
    // The local id of that key (deleted folders included); 0 when none.
    static Result<int64_t> get_idFromActionFolderIdSync(const std::string& actionFolderId);
    static Result<int64_t> get_idFromActionFolderId(const std::string& actionFolderId) {
        return get_idFromActionFolderIdSync(actionFolderId);
    }
    // The key of that local id; "" for id 0 (not looked up) and when there is no such folder.
    static Result<std::string> getActionFolderIdFrom_idSync(int64_t id);
    static Result<std::optional<ActionFolder>> getByExternalIdSync(int64_t externalIntId);
    // The local folder that an imported one must overwrite: by server id, then by key.
    static Result<std::optional<ActionFolder>> getLocalObject(const ActionFolder& imported);

    [[nodiscard]] static std::string justSaveSync(ActionFolder& folder);
    [[nodiscard]] static std::string justSaveAllSync(std::vector<ActionFolder>& folders);

    static Result<int64_t> countAll();
    static Result<int64_t> countToSynchronize();
    static Result<std::vector<ActionFolder>> getToSynchronize();
    static Result<int64_t> getLastExternalIntId();

    // A page of the not-deleted folders whose text1, reason of loss or success, or key contains
    // the filter, by text1 (count 0: all).
    static Result<std::vector<ActionFolder>> getList(int64_t count, const std::string& filter, int64_t offset = 0);
};

}  // namespace neska
