#pragma once

#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/access_right.h"
#include "model/om_api/doc.h"
#include "model/om_api/item.h"
#include "model/om_api/third_party.h"
#include "model/om_api/user.h"
#include "model/om_api/user_group.h"

namespace neska {

class DicTable;

// Whether other records still name a third party or a user group, asked before it is deleted,
// and the wording of the refusal. A reference that cannot be read refuses the delete with the
// read's error: a failed look is never "not referenced".
class ReferenceLDAO {
public:
    // "" when no document or item names the third party, else the refusal (or the read's error).
    [[nodiscard]] static std::string refThirdParty(const ThirdParty& thirdParty);
    // "" when no access right or user names the group, else the refusal (or the read's error).
    [[nodiscard]] static std::string refUserGroup(const UserGroup& userGroup);

    // The not-deleted documents of the third party, newest first, at most 21.
    static Result<std::vector<Doc>> thirdPartyByDoc(const ThirdParty& thirdParty);
    // The not-deleted items that the third party supplies, by code, at most 21.
    static Result<std::vector<Item>> thirdPartyByItem(const ThirdParty& thirdParty);
    // The not-deleted rights of the group, by code, at most 21.
    static Result<std::vector<AccessRight>> userGroupByAccessRight(const UserGroup& userGroup);
    // The not-deleted users that list the group as one whole line of their group list, by code.
    static Result<std::vector<User>> userGroupByUser(const UserGroup& userGroup);

    // The refusal for one kind of referring record, from their one-line descriptions: "" for
    // none; the count ("more than 20" from 21 on) and the first five, "..." after them.
    static std::string message(const std::vector<std::string>& descriptions, const DicTable& referenced,
                               const std::string& name, const DicTable& referring, const std::string& sep = ", ");
    template <typename R>
    static std::string message(const std::vector<R>& records, const DicTable& referenced, const std::string& name,
                               const DicTable& referring, const std::string& sep = ", ") {
        std::vector<std::string> descriptions;
        descriptions.reserve(records.size());
        for (const R& record : records) descriptions.push_back(_toString(record));
        return message(descriptions, referenced, name, referring, sep);
    }

    // The one-line description of a referring record.
    static std::string _toString(const ThirdParty& thirdParty);
    static std::string _toString(const Item& item);
    static std::string _toString(const Doc& doc);
    static std::string _toString(const User& user);
    static std::string _toString(const AccessRight& right);
    static std::string _toString(const BaseOM& record);
};

}  // namespace neska
