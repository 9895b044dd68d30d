#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/action_type.h"

namespace neska {

// The kinds of follow-up action. The type of code "PEPPOL" that every Peppol follow-up action
// carries is made on first use (getPeppolActionType).
//
// Reads answer a Result (a read that cannot run is its error, never "no type"); saves answer ""
// or the message, the store's error included.
class ActionTypeLDAO {
public:
    static constexpr const char* kPeppolCode = "PEPPOL";

    // A new unsaved type with fresh ids and its names sized to the user languages.
    static Result<ActionType> create();
    [[nodiscard]] static std::string resize(ActionType& type);

    // A found type comes sized.
    static Result<std::optional<ActionType>> getSync(int64_t id);
    static Result<std::optional<ActionType>> get(int64_t id) { return getSync(id); }
    // The not-deleted type with that key; none for an empty key.
    static Result<std::optional<ActionType>> getByActionTypeIdSync(const std::string& actionTypeId);
    // The local id of that key (deleted types included); 0 when none.
    static Result<int64_t> get_idFromActionTypeIdSync(const std::string& actionTypeId);
    static Result<int64_t> get_idFromActionTypeId(const std::string& actionTypeId) {
        return get_idFromActionTypeIdSync(actionTypeId);
    }
    // The key of that local id; "" when there is no such type.
    static Result<std::string> getActionTypeIdFrom_idSync(int64_t id);
    static Result<std::optional<ActionType>> getByExternalIdSync(int64_t externalIntId);
    // The local type that an imported one must overwrite: by server id, then by key.
    static Result<std::optional<ActionType>> getLocalObject(const ActionType& imported);

    [[nodiscard]] static std::string justSaveSync(ActionType& type);
    [[nodiscard]] static std::string justSaveAllSync(std::vector<ActionType>& types);
    // The rights check, then sysUId, key and code.
    [[nodiscard]] static std::string canSave(const ActionType& type);
    // Checked, stamped, stored, and in a cloud folder marked and exported ("histtype").
    [[nodiscard]] static std::string save(ActionType& type, bool callCanSave = true, bool isToSynchronize = true);

    static Result<int64_t> countAll();
    static Result<int64_t> countToSynchronize();
    static Result<std::vector<ActionType>> getToSynchronize();
    static Result<int64_t> getLastExternalIntId();

    // A page of the not-deleted types whose code or names contain the filter, by code (count 0: all).
    static Result<std::vector<ActionType>> getList(int64_t count, const std::string& filter, int64_t offset = 0);

    // The not-deleted type of code "PEPPOL": the local one, else (cloud folder) the server's,
    // stored here unmarked, else a new one, saved. Server failures are not the caller's: the
    // type is then made locally, and a refused save still gives the unsaved type. Only a
    // local read or id draw that cannot run is an error.
    static Result<ActionType> getPeppolActionType();
};

}  // namespace neska
