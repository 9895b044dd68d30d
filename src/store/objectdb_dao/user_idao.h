#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/om_api/user.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<User>;

// The users of the folder in the object database: the twin of UserSDAO. A stored user that lacks
// a property reads the constructor's value (a missing password hash is 0, no password).
class UserIDAO : public BaseIDAO<User> {
public:
    UserIDAO();

    // The users with that deleted flag, by user id; the search text is looked for in the id, the
    // name and the e-mail address.
    Result<std::vector<User>> getList(int64_t count, const std::string& search, bool deleted, int64_t offset) const;
};

}  // namespace neska
