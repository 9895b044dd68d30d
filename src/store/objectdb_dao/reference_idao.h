#pragma once

#include <vector>

#include "base/tools/result.h"
#include "model/om_api/access_right.h"
#include "model/om_api/user.h"
#include "model/om_api/user_group.h"

namespace neska {

// The reads of the object database asked before a user group is deleted: which records still
// name it; it writes nothing. The third parties' references (documents, items) wait for the
// object stores of those tables: on this engine the data access answers that none is available.
class ReferenceIDAO {
public:
    // The not-deleted access rights of the group (exactly its code), by right code, at most 21:
    // the refusal says "more than 20" from 21 on.
    static Result<std::vector<AccessRight>> userGroupByAccessRight(const UserGroup& userGroup);
    // The not-deleted users whose group list contains the group's code anywhere (case-sensitive),
    // by user code: the preselection of the caller's whole-line test.
    static Result<std::vector<User>> userGroupByUser(const UserGroup& userGroup);
};

}  // namespace neska
