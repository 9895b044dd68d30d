#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace neska {

struct User;

// The users' password hash, in the six-digit form the server stores.
class UserPassword {
public:
    // The hash constants of the deployment: K an offset and M a modulus, both of six digits,
    // M < K and K - M + 1 of six digits, so that every hash has six digits (never 0).
    static constexpr int64_t kDefaultK = 987654;
    static constexpr int64_t kDefaultM = 876543;
    static constexpr const char* kEnvK = "NESKA_PASSWORD_HASH_K";
    static constexpr const char* kEnvM = "NESKA_PASSWORD_HASH_M";
    // The protected-store key of the master password's hash.
    static constexpr const char* kMasterKey = "neska.master_password_hash";

    // (K, M) from the environment; a missing or unusable pair gives the defaults (logged).
    static std::pair<int64_t, int64_t> hashConstants();
    static int64_t encryptUserPassword(const std::string& userId, const std::string& password);
    // A hash of 0 is no password; else the master password, when one is set, or the hash of the
    // password must match.
    static bool checkPassWord(const std::string& userId, const std::string& password, const User& user);

    // Stores the master password's hash ("" turns it off). "" or the error.
    [[nodiscard]] static std::string setMasterPassword(const std::string& password);
    // Whether a master password is set and this is it.
    static bool isMasterPassword(const std::string& password);
};

}  // namespace neska
