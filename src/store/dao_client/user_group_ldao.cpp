#include "store/dao_client/user_group_ldao.h"

#include "base/services/network_guard.h"
#include "model/dictionary/tables/dic_user_group.h"
#include "store/dao/user_group_dao.h"
#include "store/dao_client/reference_ldao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/user_group_idao.h"

namespace neska {

namespace {

struct UserGroupOps : TableLDAO<UserGroupOps, UserGroup, UserGroupSDAO, UserGroupIDAO> {
    static constexpr const char* kClassName = "UserGroupLDAO";
    static constexpr const char* kCollection = "userGroups";

    static Result<std::optional<UserGroup>> getLocalByKey(const UserGroup& imported) {
        return read("getLocalObject", [&](const auto& s) { return s.getByKeySync(imported.userGroupId); });
    }
    static std::vector<SqlSortProperty> fixedSort() { return {BaseLDAO::sqlSortAsc("userGroupId")}; }
    static std::string canSave(const UserGroup& group) {
        if (std::string m = RightService::canSaveObj(group); !m.empty()) return m;
        if (group.userGroupId.empty()) return DicUserGroup().required("userGroupId");
        return "";
    }
    static std::string tableRefusals(const UserGroup& group) { return ReferenceLDAO::refUserGroup(group); }
    static std::string sameKeyMessage(const UserGroup& group) {
        return TS::lArgs("1305^Another userGroup with the same key '{0}' already exists", {group.userGroupId});
    }
    static void serverDeleteOne(const UserGroup& group) { UserGroupDAO::deleteOne(group); }

    // As every table's, but each line the group's own way (UserGroupLDAO::_add).
    static std::string canRecreateOnCloud(const UserGroup& group) {
        NetworkGuard::enter("UserGroupLDAO", "canRecreateOnCloud");
        if (SessionService::isDbLocalOnly()) return "";
        if (SessionService::isDbDbf()) return TS::l("1118^Cannot undelete in DBF mode");
        const std::string where = "[sqlid] = " + std::to_string(group.externalIntId) +
                                  " OR [uuid] = " + serverTextLiteral(group.sysUId) +
                                  " OR [ugroupid] = " + serverTextLiteral(group.userGroupId) + " ";
        try {
            std::optional<std::vector<UserGroup>> found = UserGroupDAO::getList(SessionService::apiParam(), where);
            if (!found || found->empty()) return "";
            const UserGroup& server = found->front();
            std::string list;
            list = UserGroupLDAO::_add(list, std::to_string(group.externalIntId), std::to_string(server.externalIntId),
                                       "externalIntId/sqlid");
            list = UserGroupLDAO::_add(list, group.sysUId, server.sysUId, "sysUID/uuid");
            list = UserGroupLDAO::_add(list, group.userGroupId, server.userGroupId, "userGroupId/ugroupid");
            const std::string inner = TS::lArgs("1119^{0} has the same key:\n{1}", {server.userGroupId, list});
            return TS::lArgs("1304^Another user group with the same key already exists on the server.\n{0}", {inner});
        } catch (const std::exception& e) {
            return e.what();
        }
    }
};

Result<std::optional<UserGroup>> userGroupSized(Result<std::optional<UserGroup>> found) {
    if (!found.ok() || !found.value()) return found;
    UserGroup group = std::move(*std::move(found).value());
    if (std::string e = UserGroupLDAO::resize(group); !e.empty()) return failure(e);
    return std::optional<UserGroup>(std::move(group));
}

}  // namespace

Result<UserGroup> UserGroupLDAO::create() {
    Result<UserGroup> group = UserGroupOps::createBase();
    if (!group.ok()) return group;
    UserGroup made = std::move(group).value();
    if (std::string e = resize(made); !e.empty()) return failure(e);
    return made;
}

std::string UserGroupLDAO::resize(UserGroup& group) { return DicUserGroup().resize(group, {}); }

Result<std::optional<UserGroup>> UserGroupLDAO::get(int64_t id) { return userGroupSized(UserGroupOps::getSync(id)); }

Result<std::optional<UserGroup>> UserGroupLDAO::getByUserGroupIdSync(const std::string& userGroupId) {
    return UserGroupOps::read("getByUserGroupIdSync",
                              [&](const auto& s) { return s.getByKeySync(userGroupId); });
}
Result<std::optional<UserGroup>> UserGroupLDAO::getByExternalIdSync(int64_t externalIntId) {
    return UserGroupOps::getByExternalIdSync(externalIntId);
}
Result<std::optional<UserGroup>> UserGroupLDAO::getLocalObject(const UserGroup& imported) {
    return UserGroupOps::getLocalObject(imported);
}

std::string UserGroupLDAO::justSaveSync(UserGroup& group) { return UserGroupOps::justSaveSync(group); }
std::string UserGroupLDAO::justSaveAllSync(std::vector<UserGroup>& groups) {
    return UserGroupOps::justSaveAllSync(groups);
}
std::string UserGroupLDAO::canSave(const UserGroup& group) { return UserGroupOps::canSave(group); }
std::string UserGroupLDAO::save(UserGroup& group, bool callCanSave, bool isToSynchronize) {
    return UserGroupOps::save(group, callCanSave, isToSynchronize);
}

Result<std::optional<UserGroup>> UserGroupLDAO::getSameKeyObject(const UserGroup& group) {
    return UserGroupOps::getSameKeyObject(group);
}
std::string UserGroupLDAO::delete_(UserGroup& group) { return UserGroupOps::delete_(group); }
std::string UserGroupLDAO::cloudDelete(const UserGroup& group) { return UserGroupOps::cloudDelete(group); }
std::string UserGroupLDAO::undelete(UserGroup& group) { return UserGroupOps::undelete(group); }
std::string UserGroupLDAO::canRecreateOnCloud(const UserGroup& group) {
    return UserGroupOps::canRecreateOnCloud(group);
}

Result<int64_t> UserGroupLDAO::countAll() { return UserGroupOps::countAll(); }
Result<int64_t> UserGroupLDAO::countToSynchronize() { return UserGroupOps::countToSynchronize(); }
Result<std::vector<UserGroup>> UserGroupLDAO::getToSynchronize() { return UserGroupOps::getToSynchronize(); }
Result<int64_t> UserGroupLDAO::getLastExternalIntId() { return UserGroupOps::getLastExternalIntId(); }
Result<std::vector<int64_t>> UserGroupLDAO::getExternalIds() { return UserGroupOps::getExternalIds(); }

Result<std::vector<UserGroup>> UserGroupLDAO::getListFilter(int64_t count, const SqlFilterMap& filters,
                                                            int64_t offset) {
    return UserGroupOps::getListFilter(count, filters, offset);
}
Result<int64_t> UserGroupLDAO::getCountFilter(const SqlFilterMap& filters) {
    return UserGroupOps::getCountFilter(filters);
}

Result<std::vector<UserGroup>> UserGroupLDAO::getList(const ListOptions& options) {
    return UserGroupOps::list("getList", [&](const auto& s) {
        return s.getListFilterSync({.count = options.count,
                                    .filters = {{"deleted", options.isDeleted}},
                                    .listSearchProperties = {"userGroupId", "names"},
                                    .offset = options.offset,
                                    .search = options.filter,
                                    .sortProperties = UserGroupOps::fixedSort()});
    });
}

Result<Maps::CodeLabels> UserGroupLDAO::getMap() {
    Result<std::vector<UserGroup>> groups = getList();
    if (!groups.ok()) return failure(groups.error());
    Maps::CodeLabels out;
    for (const UserGroup& g : groups.value()) out.emplace_back(g.userGroupId, g.names.empty() ? "" : g.names.front());
    return out;
}

std::string UserGroupLDAO::_add(const std::string& text, const std::string& localValue,
                                const std::string& serverValue, const std::string& label) {
    if (localValue != serverValue) return text;
    return text + (text.empty() ? "" : "\n") + "\u00fa " + label + " = " + localValue;
}

}  // namespace neska
