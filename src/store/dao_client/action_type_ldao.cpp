/*
 * Keeps the kinds of follow-up action in the local store and makes the Peppol kind when it is
 * first needed. The public methods hand the store work to ActionTypeOps, which takes its shared
 * reads and saves from TableLDAO and supplies what is particular to this table. An import passes
 * through getLocalObject, with getLocalByKey leading back to the public read by key.
 * getPeppolActionType joins the parts: local read, then server, then create and save.
 */
#include "store/dao_client/action_type_ldao.h"

#include <exception>

#include "base/services/folder_hooks.h"
#include "model/dictionary/tables/dic_action_type.h"
#include "store/dao/action_type_dao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/action_type_idao.h"

namespace neska {

namespace {

// The table's side of TableLDAO, which receives this struct as its own template argument and so
// can reach the members below without virtual calls. Their names and signatures must therefore
// stay as the base expects them.
struct ActionTypeOps : TableLDAO<ActionTypeOps, ActionType, ActionTypeSDAO, ActionTypeIDAO> {
    static constexpr const char* kClassName = "ActionTypeLDAO";
    static constexpr const char* kCollection = "actionTypes";
    static bool postsDeletions() { return !ActionTypeDAO::descriptor().hasServerDelete; }

    // An imported type with an empty key matches nothing here, because the read by key answers
    // none for it.
    static Result<std::optional<ActionType>> getLocalByKey(const ActionType& imported) {
        return ActionTypeLDAO::getByActionTypeIdSync(imported.actionTypeId);
    }
    // The first failing check decides the message, so a user without the right sees that refusal
    // before any missing field.
    static std::string canSave(const ActionType& type) {
        if (std::string m = RightService::canSaveObj(type); !m.empty()) return m;
        if (type.sysUId.empty()) return "sysUId is mandatory";
        if (type.actionTypeId.empty()) return "actionTypeId is mandatory";
        if (type.code.empty()) return DicActionType().required("code");
        return "";
    }
};

// A company language setting that holds a language.
bool actionTypeLanguageSet(const std::string& key) {
    // A value of blanks only counts as not set, and so does one that is not a string.
    const DynValue value = FolderHooks::setting(key, true);
    return value.isString() && !StringTools::trim(value.asString()).empty();
}

}  // namespace

Result<ActionType> ActionTypeLDAO::create() {
    Result<ActionType> made = ActionTypeOps::createBase();
    if (!made.ok()) return made;
    ActionType type = std::move(made).value();
    // The key is drawn separately from the ids of createBase, and a failed draw ends the creation:
    // no type leaves here without a key.
    Result<std::string> id = ActionTypeOps::drawId();
    if (!id.ok()) return failure(id.error());
    type.actionTypeId = std::move(id).value();
    if (std::string e = resize(type); !e.empty()) return failure(e);
    return type;
}

std::string ActionTypeLDAO::resize(ActionType& type) { return DicActionType().resize(type, {}); }

Result<std::optional<ActionType>> ActionTypeLDAO::getSync(int64_t id) {
    Result<std::optional<ActionType>> found = ActionTypeOps::getSync(id);
    // Not found is a success with an empty optional and must return before resize, which needs a
    // record to work on.
    if (!found.ok() || !found.value()) return found;
    if (std::string e = resize(*found.value()); !e.empty()) return failure(e);
    return found;
}

Result<std::optional<ActionType>> ActionTypeLDAO::getByActionTypeIdSync(const std::string& actionTypeId) {
    // Answered without a read, so an empty key can never match a stored type whose own key is
    // empty.
    if (actionTypeId.empty()) return std::optional<ActionType>();
    return ActionTypeOps::read("getByActionTypeIdSync",
                               [&](const auto& s) { return s.getByKeySync(actionTypeId); });
}

Result<int64_t> ActionTypeLDAO::get_idFromActionTypeIdSync(const std::string& actionTypeId) {
    return ActionTypeOps::number("get_idFromActionTypeIdSync",
                                 [&](const auto& s) { return s.get_idFromKeySync(actionTypeId); });
}

Result<std::string> ActionTypeLDAO::getActionTypeIdFrom_idSync(int64_t id) {
    return ActionTypeOps::guarded<std::string>("getActionTypeIdFrom_idSync",
                                               [&](const auto& s) { return s.getKeyFrom_idSync(id); });
}

Result<std::optional<ActionType>> ActionTypeLDAO::getByExternalIdSync(int64_t externalIntId) {
    return ActionTypeOps::getByExternalIdSync(externalIntId);
}
Result<std::optional<ActionType>> ActionTypeLDAO::getLocalObject(const ActionType& imported) {
    return ActionTypeOps::getLocalObject(imported);
}

std::string ActionTypeLDAO::justSaveSync(ActionType& type) { return ActionTypeOps::justSaveSync(type); }
std::string ActionTypeLDAO::justSaveAllSync(std::vector<ActionType>& types) {
    return ActionTypeOps::justSaveAllSync(types);
}
std::string ActionTypeLDAO::canSave(const ActionType& type) { return ActionTypeOps::canSave(type); }
std::string ActionTypeLDAO::save(ActionType& type, bool callCanSave, bool isToSynchronize) {
    return ActionTypeOps::save(type, callCanSave, isToSynchronize);
}

Result<int64_t> ActionTypeLDAO::countAll() { return ActionTypeOps::countAll(); }
Result<int64_t> ActionTypeLDAO::countToSynchronize() { return ActionTypeOps::countToSynchronize(); }
Result<std::vector<ActionType>> ActionTypeLDAO::getToSynchronize() { return ActionTypeOps::getToSynchronize(); }
Result<int64_t> ActionTypeLDAO::getLastExternalIntId() { return ActionTypeOps::getLastExternalIntId(); }

Result<std::vector<ActionType>> ActionTypeLDAO::getList(int64_t count, const std::string& filter, int64_t offset) {
    return ActionTypeOps::list("getList", [&](const auto& s) {
        return s.getListFilterSync({.count = count,
                                    .filters = {{"deleted", false}},
                                    .listSearchProperties = {"code", "names"},
                                    .offset = offset,
                                    .search = filter,
                                    .sortProperties = {BaseLDAO::sqlSortAsc("code")}});
    });
}

Result<ActionType> ActionTypeLDAO::getPeppolActionType() {
    Result<std::vector<ActionType>> local = ActionTypeOps::list("getPeppolActionType", [](const auto& s) {
        return s.getListFilterSync({.count = 1, .filters = {{"code", kPeppolCode}, {"deleted", false}}});
    });
    // An unreadable store must stop here: taken for an empty one, it would lead to a second type
    // with the same code.
    if (!local.ok()) return failure(local.error());
    if (!local->empty()) {
        ActionType found = std::move(local->front());
        if (std::string error = resize(found); !error.empty()) return failure(error);
        return found;
    }

    // Outside a cloud folder the server is not asked. No answer, an empty list and a thrown
    // exception all fall through to the local creation below.
    if (SessionService::isDbCloud()) {
        try {
            std::optional<std::vector<ActionType>> onServer =
                ActionTypeDAO::getList(SessionService::apiParam(), "code = 'PEPPOL'");
            if (onServer && !onServer->empty()) {
                ActionType type = std::move(onServer->front());
                // The server's own record: stored here as it is, nothing to send back.
                if (std::string m = save(type, false, false); !m.empty())
                    LogService::warning("ActionTypeLDAO.getPeppolActionType: " + m);
                return type;
            }
        } catch (const std::exception& e) {
            LogService::warning(std::string("ActionTypeLDAO.getPeppolActionType: ") + e.what());
        }
    }

    Result<ActionType> made = create();
    if (!made.ok()) return made;
    ActionType type = std::move(made).value();
    type.code = kPeppolCode;
    type.hideAction = false;
    type.hideDescription = false;
    type.hideLinkedDocuments = false;
    type.hideBilling = true;
    type.hideStartStopWatch = true;
    type.hideThirdParty = true;
    type.hideTimesheet = true;
    type.isTimerStarted = false;
    // The sizes are tested because resize decides how many names there are. With three names,
    // COMPANY_LANG2 blank and COMPANY_LANG3 set, names[0] and names[2] become "Peppol" and
    // names[1] stays as create() left it.
    if (!type.names.empty()) type.names[0] = "Peppol";
    if (type.names.size() >= 2 && actionTypeLanguageSet("COMPANY_LANG2")) type.names[1] = "Peppol";
    if (type.names.size() >= 3 && actionTypeLanguageSet("COMPANY_LANG3")) type.names[2] = "Peppol";
    // Saved with the default arguments, so unlike the server's record this one is checked and
    // marked for export in a cloud folder. If the save fails, the next call finds no local type
    // and may draw new ids: the key returned here is then not a lasting one.
    if (std::string m = save(type); !m.empty()) LogService::warning("ActionTypeLDAO.getPeppolActionType: " + m);
    return type;
}

}  // namespace neska
