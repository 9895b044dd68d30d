#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/om_api/user.h"
#include "store/dao_sqlite/base_sdao.h"

namespace neska {

extern template class BaseSDAO<User>;

// The users of the folder.
class UserSDAO : public BaseSDAO<User> {
public:
    UserSDAO();

    // The users with that deleted flag, by user id; the search text is looked for in the id, the
    // name and the e-mail address.
    Result<std::vector<User>> getList(int64_t count, const std::string& search, bool deleted, int64_t offset) const;
};

}  // namespace neska
