#pragma once

#include <cstdint>
#include <string>

namespace neska {

struct User;

// The users' password hash, in the six-digit form the server stores.
class UserPassword {
public:
    static int64_t encryptUserPassword(const std::string& userId, const std::string& password);
    // A hash of 0 is no password; else the hash of the password must match.
    static bool checkPassWord(const std::string& userId, const std::string& password, const User& user);
};

}  // namespace neska
