#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace neska {

struct User;

// The users' passwords. A cloud folder keeps the six-digit hash that the server stores and
// checks. A folder whose users no peer reads (local-only or bridged to DBF files) keeps a salted
// key from a memory-hard function instead ("scrypt$<log2 N>$<r>$<p>$<salt>$<key>", both in hex), and
// the six-digit field then holds kKeyedHash, which no password hashes to.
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
    // The six-digit field of a user whose password is kept as a salted key.
    static constexpr int64_t kKeyedHash = -1;
    // The cost of a new key: N = 2^15, r = 8 (32 MiB of memory), p = 1.
    static constexpr int kKeyLogN = 15;
    static constexpr int kKeyR = 8;
    static constexpr int kKeyP = 1;
    // The costs a stored key may ask for, read from the folder (which another program may have
    // written): those of a new key, N up to one step either way (64 MiB at most), r and p as written.
    static constexpr int kKeyLogNLeast = kKeyLogN - 1;
    static constexpr int kKeyLogNMost = kKeyLogN + 1;

    // (K, M) from the environment; a missing or unusable pair gives the defaults (logged).
    static std::pair<int64_t, int64_t> hashConstants();
    static int64_t encryptUserPassword(const std::string& userId, const std::string& password);
    // A hash of 0 is no password; else the master password, when one is set, or the password
    // must match: the user's salted key when it has one, else the six-digit hash.
    static bool checkPassWord(const std::string& userId, const std::string& password, const User& user);

    // Whether the open folder keeps salted keys: a local-only or DBF-bridged one.
    static bool keepsKeys();
    // Gives the user this password (trimmed; empty removes it) in the open folder's form: a
    // salted key where the folder keeps them, else the six-digit hash. "" or the error.
    [[nodiscard]] static std::string setPassword(User& user, const std::string& userId, const std::string& password);
    // Whether the user should be moved to a salted key at this login with the password that was
    // just accepted: the folder keeps keys, the user has a six-digit hash, and the password is
    // not the master password.
    static bool needsKey(const User& user, const std::string& password);
    // A new salted key of the password (trimmed), or "" when the engine cannot make one.
    static std::string makeKey(const std::string& password);
    // Whether the password (trimmed) gives the stored key; a key that cannot be read, or that asks
    // for other costs than those above, matches nothing (without being worked out).
    static bool keyMatches(const std::string& key, const std::string& password);
    // Why the user's stored key cannot be checked ("" when it can, or when the user has none, or
    // when the password is the master password, which opens every user).
    static std::string refusedKey(const User& user, const std::string& password);

    // Stores the master password's hash ("" turns it off). "" or the error.
    [[nodiscard]] static std::string setMasterPassword(const std::string& password);
    // Whether a master password is set and this is it.
    static bool isMasterPassword(const std::string& password);
};

}  // namespace neska
