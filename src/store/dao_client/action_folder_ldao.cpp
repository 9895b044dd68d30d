/*
 * Gives access to the local action folders by binding their record and stores to the shared
 * TableLDAO code. Most calls pass straight through; creating a folder, the lookups by key and the
 * searched list add their own steps. Errors travel back inside the Result, apart from the two
 * import writes, which answer a text.
 */
#include "store/dao_client/action_folder_ldao.h"

#include "store/dao/action_folder_dao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/action_folder_idao.h"

namespace neska {

namespace {

struct ActionFolderOps : TableLDAO<ActionFolderOps, ActionFolder, ActionFolderSDAO, ActionFolderIDAO> {
    static constexpr const char* kClassName = "ActionFolderLDAO";
    static constexpr const char* kCollection = "actionFolders";
    // Follows the server descriptor: deletions are posted as records just when the table has no
    // server delete of its own.
    static bool postsDeletions() { return !ActionFolderDAO::descriptor().hasServerDelete; }

    // Uses the public lookup, so an imported folder with an empty key matches nothing and a
    // deleted local folder is not found by key.
    static Result<std::optional<ActionFolder>> getLocalByKey(const ActionFolder& imported) {
        return ActionFolderLDAO::getByActionFolderIdSync(imported.actionFolderId);
    }
};

}  // namespace

Result<ActionFolder> ActionFolderLDAO::create() {
    Result<ActionFolder> made = ActionFolderOps::createBase();
    if (!made.ok()) return made;
    ActionFolder folder = std::move(made).value();
    // The key is drawn separately from the base record; if either step fails, the error is
    // returned and no half-made folder gets out.
    Result<std::string> id = ActionFolderOps::drawId();
    if (!id.ok()) return failure(id.error());
    folder.actionFolderId = std::move(id).value();
    return folder;
}

Result<std::optional<ActionFolder>> ActionFolderLDAO::getSync(int64_t id) { return ActionFolderOps::getSync(id); }

Result<std::optional<ActionFolder>> ActionFolderLDAO::getByActionFolderIdSync(const std::string& actionFolderId) {
    // Answers without a read, so an empty key cannot pick up a folder stored without one.
    if (actionFolderId.empty()) return std::optional<ActionFolder>();
    return ActionFolderOps::read("getByActionFolderIdSync",
                                 [&](const auto& s) { return s.getByKeySync(actionFolderId); });
}

Result<int64_t> ActionFolderLDAO::get_idFromActionFolderIdSync(const std::string& actionFolderId) {
    return ActionFolderOps::number("get_idFromActionFolderIdSync",
                                   [&](const auto& s) { return s.get_idFromKeySync(actionFolderId); });
}

Result<std::string> ActionFolderLDAO::getActionFolderIdFrom_idSync(int64_t id) {
    // Id 0 stands for "no folder", as in get_idFromActionFolderIdSync, and gives an empty key
    // without a read.
    if (id == 0) return std::string();
    return ActionFolderOps::guarded<std::string>("getActionFolderIdFrom_idSync",
                                                 [&](const auto& s) { return s.getKeyFrom_idSync(id); });
}

Result<std::optional<ActionFolder>> ActionFolderLDAO::getByExternalIdSync(int64_t externalIntId) {
    return ActionFolderOps::getByExternalIdSync(externalIntId);
}
Result<std::optional<ActionFolder>> ActionFolderLDAO::getLocalObject(const ActionFolder& imported) {
    return ActionFolderOps::getLocalObject(imported);
}

std::string ActionFolderLDAO::justSaveSync(ActionFolder& folder) { return ActionFolderOps::justSaveSync(folder); }
std::string ActionFolderLDAO::justSaveAllSync(std::vector<ActionFolder>& folders) {
    return ActionFolderOps::justSaveAllSync(folders);
}

Result<int64_t> ActionFolderLDAO::countAll() { return ActionFolderOps::countAll(); }
Result<int64_t> ActionFolderLDAO::countToSynchronize() { return ActionFolderOps::countToSynchronize(); }
Result<std::vector<ActionFolder>> ActionFolderLDAO::getToSynchronize() { return ActionFolderOps::getToSynchronize(); }
Result<int64_t> ActionFolderLDAO::getLastExternalIntId() { return ActionFolderOps::getLastExternalIntId(); }

Result<std::vector<ActionFolder>> ActionFolderLDAO::getList(int64_t count, const std::string& filter, int64_t offset) {
    return ActionFolderOps::list("getList", [&](const auto& s) {
        // The deleted filter always applies, while the search text may match any one of the three
        // properties. Designated initialisers must follow the order in which the struct declares
        // its fields, so keep that order when adding one.
        return s.getListFilterSync({.count = count,
                                    .filters = {{"deleted", false}},
                                    .listSearchProperties = {"text1", "reasonLossSuccess", "actionFolderId"},
                                    .offset = offset,
                                    .search = filter,
                                    .sortProperties = {BaseLDAO::sqlSortAsc("text1")}});
    });
}

}  // namespace neska
