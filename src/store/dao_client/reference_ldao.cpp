#include "store/dao_client/reference_ldao.h"

#include "base/services/date_tools.h"
#include "model/dictionary/tables/dic_access_right.h"
#include "model/dictionary/tables/dic_doc.h"
#include "model/dictionary/tables/dic_item.h"
#include "model/dictionary/tables/dic_third_party.h"
#include "model/dictionary/tables/dic_user.h"
#include "model/dictionary/tables/dic_user_group.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/doc_sdao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/dao_sqlite/user_sdao.h"
#include "store/objectdb_dao/access_right_idao.h"
#include "store/objectdb_dao/doc_idao.h"
#include "store/objectdb_dao/item_idao.h"
#include "store/objectdb_dao/reference_idao.h"
#include "store/objectdb_dao/user_idao.h"

namespace neska {

namespace {

// One more than the refusal counts, so that it can say "more than 20".
constexpr int64_t kReferenceReadLimit = 21;
constexpr size_t kReferenceCountLimit = 20;
constexpr size_t kReferenceListed = 5;

// The reads of the referring tables, on the engine in use and logged under this class.
template <typename R, typename Store, typename ObjectStore>
struct ReferenceReads : TableLDAO<ReferenceReads<R, Store, ObjectStore>, R, Store, ObjectStore> {
    static constexpr const char* kClassName = "ReferenceLDAO";
    static constexpr const char* kCollection = "";
};

using ReferenceDocReads = ReferenceReads<Doc, DocSDAO, DocIDAO>;
using ReferenceItemReads = ReferenceReads<Item, ItemSDAO, ItemIDAO>;
using ReferenceRightReads = ReferenceReads<AccessRight, AccessRightSDAO, AccessRightIDAO>;
using ReferenceUserReads = ReferenceReads<User, UserSDAO, UserIDAO>;

// The rights of a group, on either engine.
Result<std::vector<AccessRight>> rightsOfGroup(const AccessRightSDAO& s, const UserGroup& userGroup) {
    return s.getListFilterSync({.count = kReferenceReadLimit,
                                .filters = {{"userGroupId", userGroup.userGroupId}, {"deleted", false}},
                                .sortProperties = {SqlSortProperty::asc("accessRightId")}});
}
Result<std::vector<AccessRight>> rightsOfGroup(const AccessRightIDAO&, const UserGroup& userGroup) {
    return ReferenceIDAO::userGroupByAccessRight(userGroup);
}

// The users whose group list holds the group's code somewhere, on either engine.
Result<std::vector<User>> usersNamingGroup(const UserSDAO& s, const UserGroup& userGroup) {
    return s.getListFilterSync({.filters = {{"userGroupList?", userGroup.userGroupId}, {"deleted", false}},
                                .sortProperties = {SqlSortProperty::asc("userId")}});
}
Result<std::vector<User>> usersNamingGroup(const UserIDAO&, const UserGroup& userGroup) {
    return ReferenceIDAO::userGroupByUser(userGroup);
}

// Both refusals, an empty line between them.
std::string referenceJoined(const std::string& first, const std::string& second) {
    if (first.empty()) return second;
    if (second.empty()) return first;
    return first + "\n\n" + second;
}

}  // namespace

std::string ReferenceLDAO::refThirdParty(const ThirdParty& thirdParty) {
    Result<std::vector<Doc>> docs = thirdPartyByDoc(thirdParty);
    if (!docs.ok()) return docs.error();
    const std::string byDocs = message(docs.value(), DicThirdParty(), thirdParty.name, DicDoc(), "\n");
    Result<std::vector<Item>> items = thirdPartyByItem(thirdParty);
    if (!items.ok()) return items.error();
    const std::string byItems = message(items.value(), DicThirdParty(), thirdParty.name, DicItem());
    return referenceJoined(byDocs, byItems);
}

std::string ReferenceLDAO::refUserGroup(const UserGroup& userGroup) {
    Result<std::vector<AccessRight>> rights = userGroupByAccessRight(userGroup);
    if (!rights.ok()) return rights.error();
    const std::string byRights = message(rights.value(), DicUserGroup(), userGroup.userGroupId, DicAccessRight());
    Result<std::vector<User>> users = userGroupByUser(userGroup);
    if (!users.ok()) return users.error();
    const std::string byUsers = message(users.value(), DicUserGroup(), userGroup.userGroupId, DicUser());
    return referenceJoined(byRights, byUsers);
}

Result<std::vector<Doc>> ReferenceLDAO::thirdPartyByDoc(const ThirdParty& thirdParty) {
    return ReferenceDocReads::list("thirdPartyByDoc", [&](const auto& s) {
        return s.getListFilterSync({.count = kReferenceReadLimit,
                                    .filters = {{"thirdPartyId", thirdParty.thirdPartyId}, {"deleted", false}},
                                    .sortProperties = {SqlSortProperty::desc("date")}});
    });
}

Result<std::vector<Item>> ReferenceLDAO::thirdPartyByItem(const ThirdParty& thirdParty) {
    return ReferenceItemReads::list("thirdPartyByItem", [&](const auto& s) {
        return s.getListFilterSync({.count = kReferenceReadLimit,
                                    .filters = {{"supplierThirdPartyId", thirdParty.thirdPartyId}, {"deleted", false}},
                                    .sortProperties = {SqlSortProperty::asc("itemId")}});
    });
}

Result<std::vector<AccessRight>> ReferenceLDAO::userGroupByAccessRight(const UserGroup& userGroup) {
    return ReferenceRightReads::list("userGroupByAccessRight",
                                     [&](const auto& s) { return rightsOfGroup(s, userGroup); });
}

Result<std::vector<User>> ReferenceLDAO::userGroupByUser(const UserGroup& userGroup) {
    Result<std::vector<User>> users =
        ReferenceUserReads::list("userGroupByUser", [&](const auto& s) { return usersNamingGroup(s, userGroup); });
    if (!users.ok()) return users;
    // The text search also finds a code inside another one ("ADM" in "ADMIN"): only a whole
    // line of the list names the group.
    std::vector<User> out;
    for (User& user : std::move(users).value()) {
        if (!user.userGroupList) continue;
        for (const std::string& entry : StringTools::split(*user.userGroupList, "\r\n")) {
            if (entry == userGroup.userGroupId) {
                out.push_back(std::move(user));
                break;
            }
        }
    }
    return out;
}

std::string ReferenceLDAO::message(const std::vector<std::string>& descriptions, const DicTable& referenced,
                                   const std::string& name, const DicTable& referring, const std::string& sep) {
    if (descriptions.empty()) return "";
    std::string count;
    std::string what;
    std::string list;
    if (descriptions.size() == 1) {
        count = "1";
        what = referring.getSingular(true);
        list = descriptions.front();
    } else {
        count = descriptions.size() > kReferenceCountLimit
                    ? TS::lArgs("3048^more than {0}", {static_cast<int64_t>(kReferenceCountLimit)})
                    : std::to_string(descriptions.size());
        what = referring.getPlural();
        for (size_t i = 0; i < descriptions.size() && i < kReferenceListed; ++i) {
            if (i > 0) list += sep + "  ";
            list += descriptions[i];
        }
        if (descriptions.size() > kReferenceListed) list += sep + "...";
    }
    return TS::lArgs("1102^{0} '{1}' is referenced by {2} {3}:\n{4}",
                     {referenced.getSingular(), name, count, what, list});
}

std::string ReferenceLDAO::_toString(const ThirdParty& thirdParty) { return thirdParty.name; }

std::string ReferenceLDAO::_toString(const Item& item) {
    return item.itemId + " - " + (item.names.empty() ? std::string() : item.names.front());
}

std::string ReferenceLDAO::_toString(const Doc& doc) {
    return DocLDAO::getJnlNumber(doc) + " - " + DateTools::ddMMyy(doc.date) + " - " + doc.thirdPartyName;
}

// The code and the name only: nothing of the user's secrets.
std::string ReferenceLDAO::_toString(const User& user) { return user.userId + " - " + user.name; }

std::string ReferenceLDAO::_toString(const AccessRight& right) { return right.accessRightId + " - " + right.userGroupId; }

std::string ReferenceLDAO::_toString(const BaseOM& record) { return record.toString(); }

}  // namespace neska
