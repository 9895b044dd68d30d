#include "dao_client/user_password.h"

#include "om_api/user.h"

namespace neska {

int64_t UserPassword::encryptUserPassword(const std::string&, const std::string&) { return 0; }

bool UserPassword::checkPassWord(const std::string&, const std::string&, const User& user) {
    return user.passwordHash == 0;
}

}  // namespace neska
