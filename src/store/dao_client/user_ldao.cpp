#include "store/dao_client/user_ldao.h"

#include "model/dictionary/tables/dic_user.h"
#include "store/dao/user_dao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/user_sdao.h"
#include "store/objectdb_dao/user_idao.h"

namespace neska {

namespace {

// The import's match keeps the name its error line has always had.
struct UserLocalMatch : TableLDAO<UserLocalMatch, User, UserSDAO, UserIDAO> {
    static constexpr const char* kClassName = "UserIDAO";

    static Result<std::optional<User>> getLocalByKey(const User& imported) {
        return read("getLocalObject", [&](const auto& s) { return s.getByKeySync(imported.userId); });
    }
};

struct UserOps : TableLDAO<UserOps, User, UserSDAO, UserIDAO> {
    static constexpr const char* kClassName = "UserLDAO";
    static constexpr const char* kCollection = "users";

    static Result<std::optional<User>> getLocalObject(const User& imported) {
        return UserLocalMatch::getLocalObject(imported);
    }
    static std::string canSave(const User& user) {
        if (std::string m = RightService::canSaveObj(user); !m.empty()) return m;
        if (user.userId.empty()) return DicUser().required("userId");
        return "";
    }
    static std::string sameKeyMessage(const User& user) {
        return TS::lArgs("1123^Another user with the same key '{0}' already exists", {user.userId});
    }
    static std::optional<std::vector<User>> serverGetList(const std::string& where) {
        return UserDAO::getList(SessionService::apiParam(), where);
    }
    static std::string sameKeyLines(const std::string& text, const User& local, const User& server) {
        return AttachmentLDAO::_add(text, local.userId, server.userId, "userId/userid");
    }
    static std::string serverName(const User& server) { return server.userId; }
    static std::string sameKeyOnServerMessage(const std::string& inner) {
        return TS::lArgs("1122^Another user with the same key already exists on the server.\n{0}", {inner});
    }
    static void serverDeleteOne(const User& user) { UserDAO::deleteOne(user); }
};

}  // namespace

Result<User> UserLDAO::create() { return UserOps::createBase(); }

Result<std::optional<User>> UserLDAO::get(int64_t id) { return UserOps::get(id); }
Result<std::optional<User>> UserLDAO::getSync(int64_t id) { return UserOps::getSync(id); }

Result<std::optional<User>> UserLDAO::getByUserId(const std::string& userId) {
    return UserOps::read("getByUserId", [&](const auto& s) { return s.getByKeySync(userId); });
}

Result<std::optional<User>> UserLDAO::getByExternalId(int64_t externalIntId) {
    return UserOps::getByExternalId(externalIntId);
}
Result<std::optional<User>> UserLDAO::getByExternalIdSync(int64_t externalIntId) {
    return UserOps::getByExternalIdSync(externalIntId);
}
Result<std::optional<User>> UserLDAO::getLocalObject(const User& imported) { return UserOps::getLocalObject(imported); }

std::string UserLDAO::justSaveSync(User& user) { return UserOps::justSaveSync(user); }
std::string UserLDAO::justSaveAllSync(std::vector<User>& users) { return UserOps::justSaveAllSync(users); }
std::string UserLDAO::canSave(const User& user) { return UserOps::canSave(user); }
std::string UserLDAO::save(User& user, bool callCanSave, bool isToSynchronize) {
    return UserOps::save(user, callCanSave, isToSynchronize);
}

Result<std::optional<User>> UserLDAO::getSameKeyObject(const User& user) { return UserOps::getSameKeyObject(user); }
std::string UserLDAO::delete_(User& user) { return UserOps::delete_(user); }
std::string UserLDAO::cloudDelete(const User& user) { return UserOps::cloudDelete(user); }
std::string UserLDAO::undelete(User& user) { return UserOps::undelete(user); }
std::string UserLDAO::canRecreateOnCloud(const User& user) { return UserOps::canRecreateOnCloud(user); }

Result<int64_t> UserLDAO::countAll() { return UserOps::countAll(); }
Result<int64_t> UserLDAO::countToSynchronize() { return UserOps::countToSynchronize(); }
Result<std::vector<User>> UserLDAO::getToSynchronize() { return UserOps::getToSynchronize(); }
Result<int64_t> UserLDAO::getLastExternalIntId() { return UserOps::getLastExternalIntId(); }
Result<std::vector<int64_t>> UserLDAO::getExternalIds() { return UserOps::getExternalIds(); }

Result<std::vector<User>> UserLDAO::getListFilter(int64_t count, const SqlFilterMap& filters, int64_t offset) {
    return UserOps::getListFilter(count, filters, offset);
}
Result<int64_t> UserLDAO::getCountFilter(const SqlFilterMap& filters) { return UserOps::getCountFilter(filters); }

Result<std::vector<User>> UserLDAO::getList(int64_t count, const std::string& search, bool isDeleted, int64_t offset) {
    return UserOps::list("getList", [&](const auto& s) { return s.getList(count, search, isDeleted, offset); });
}

}  // namespace neska
