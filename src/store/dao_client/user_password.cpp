#include "store/dao_client/user_password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/secure_storage.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "model/om_api/user.h"

namespace neska {

namespace {

std::optional<int64_t> sixDigitsFromEnv(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    std::string_view text(v);
    int64_t n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n < 100000 || n > 999999) return std::nullopt;
    return n;
}

std::string toHex(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        hex += kHex[b >> 4];
        hex += kHex[b & 0x0f];
    }
    return hex;
}

// The bytes of lower-case hex digits; "" for anything else.
std::string fromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return {};
    auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0) return {};
        bytes += static_cast<char>(high << 4 | low);
    }
    return bytes;
}

// Salted so that the stored value is not a bare digest of a common word.
std::string masterDigest(const std::string& password) {
    const std::string input = "neska-master-password:" + password;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
    return "sha256:" + toHex(std::string_view(reinterpret_cast<const char*>(digest), length));
}

constexpr size_t kSaltBytes = 16;
constexpr size_t kKeyBytes = 32;
std::optional<int> smallNumber(std::string_view text, int low, int high) {
    int n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n < low || n > high) return std::nullopt;
    return n;
}

// The key of the password over the salt at that cost, or "" when the engine refuses.
std::string scryptKey(const std::string& password, const std::string& salt, int logN, int r, int p) {
    const uint64_t n = uint64_t{1} << logN;
    // The engine's own bound: 128 * r * (N + p + 2) bytes, with room.
    const uint64_t maxMemory = 128ull * static_cast<uint64_t>(r) * (n + static_cast<uint64_t>(p) + 2) + (1u << 20);
    std::string key(kKeyBytes, '\0');
    if (EVP_PBE_scrypt(password.data(), password.size(), reinterpret_cast<const unsigned char*>(salt.data()),
                       salt.size(), n, static_cast<uint64_t>(r), static_cast<uint64_t>(p), maxMemory,
                       reinterpret_cast<unsigned char*>(key.data()), key.size()) != 1)
        return {};
    return key;
}

}  // namespace

std::pair<int64_t, int64_t> UserPassword::hashConstants() {
    const bool anySet = std::getenv(kEnvK) || std::getenv(kEnvM);
    if (!anySet) return {kDefaultK, kDefaultM};
    const std::optional<int64_t> k = sixDigitsFromEnv(kEnvK);
    const std::optional<int64_t> m = sixDigitsFromEnv(kEnvM);
    if (k && m && *m < *k && *k - *m + 1 >= 100000) return {*k, *m};
    LogService::error(std::string(kEnvK) + " and " + kEnvM +
                      " must both be six-digit numbers with K - M + 1 of six digits; the defaults are used");
    return {kDefaultK, kDefaultM};
}

int64_t UserPassword::encryptUserPassword(const std::string& userId, const std::string& password) {
    const auto& access = SessionService::apiParam().cloudDbAccess;
    const std::string salt = access ? StringTools::trim(access->serialNumber) : std::string();
    const std::u16string s =
        StringTools::toUtf16(salt + StringTools::trim(userId) + StringTools::trim(password));
    const int64_t n = static_cast<int64_t>(s.size());
    int64_t sum = 0;
    for (int64_t i = 1; i <= n; ++i) sum += i * (n + static_cast<int64_t>(s[static_cast<size_t>(i - 1)]) - i);
    const auto [k, m] = hashConstants();
    return k - (sum % m);
}

bool UserPassword::checkPassWord(const std::string& userId, const std::string& password, const User& user) {
    if (user.passwordHash == 0 && user.passwordKey.empty()) return true;
    if (isMasterPassword(password)) return true;
    if (!user.passwordKey.empty()) return keyMatches(user.passwordKey, password);
    // A keyed user whose key is gone has no password that fits.
    if (user.passwordHash == kKeyedHash) return false;
    return encryptUserPassword(userId, password) == user.passwordHash;
}

bool UserPassword::keepsKeys() { return SessionService::isDbLocalOnly() || SessionService::isDbDbf(); }

std::string UserPassword::setPassword(User& user, const std::string& userId, const std::string& password) {
    if (StringTools::trim(password).empty()) {
        user.passwordHash = 0;
        user.passwordKey.clear();
        return "";
    }
    if (!keepsKeys()) {
        user.passwordHash = encryptUserPassword(userId, password);
        user.passwordKey.clear();
        return "";
    }
    std::string key = makeKey(password);
    if (key.empty()) return "The password's key could not be made";
    user.passwordKey = std::move(key);
    user.passwordHash = kKeyedHash;
    return "";
}

bool UserPassword::needsKey(const User& user, const std::string& password) {
    return keepsKeys() && user.passwordKey.empty() && user.passwordHash != 0 && user.passwordHash != kKeyedHash &&
           !isMasterPassword(password);
}

std::string UserPassword::makeKey(const std::string& password) {
    std::string salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), static_cast<int>(salt.size())) != 1) return {};
    const std::string key = scryptKey(StringTools::trim(password), salt, kKeyLogN, kKeyR, kKeyP);
    if (key.empty()) return {};
    return "scrypt$" + std::to_string(kKeyLogN) + "$" + std::to_string(kKeyR) + "$" + std::to_string(kKeyP) + "$" +
           toHex(salt) + "$" + toHex(key);
}

namespace {

struct StoredKey {
    int logN = 0;
    std::string salt;
    std::string key;
};

// The parts of a stored key whose costs this program accepts; none for any other.
std::optional<StoredKey> readKey(const std::string& text) {
    const std::vector<std::string> parts = StringTools::split(text, "$");
    if (parts.size() != 6 || parts[0] != "scrypt") return std::nullopt;
    const std::optional<int> logN = smallNumber(parts[1], UserPassword::kKeyLogNLeast, UserPassword::kKeyLogNMost);
    const std::optional<int> r = smallNumber(parts[2], UserPassword::kKeyR, UserPassword::kKeyR);
    const std::optional<int> p = smallNumber(parts[3], UserPassword::kKeyP, UserPassword::kKeyP);
    if (!logN || !r || !p) return std::nullopt;
    StoredKey stored{*logN, fromHex(parts[4]), fromHex(parts[5])};
    if (stored.salt.empty() || stored.key.size() != kKeyBytes) return std::nullopt;
    return stored;
}

}  // namespace

bool UserPassword::keyMatches(const std::string& key, const std::string& password) {
    const std::optional<StoredKey> stored = readKey(key);
    if (!stored) return false;
    const std::string typed = scryptKey(StringTools::trim(password), stored->salt, stored->logN, kKeyR, kKeyP);
    return typed.size() == stored->key.size() &&
           CRYPTO_memcmp(typed.data(), stored->key.data(), stored->key.size()) == 0;
}

std::string UserPassword::refusedKey(const User& user, const std::string& password) {
    if (user.passwordKey.empty() || readKey(user.passwordKey) || isMasterPassword(password)) return "";
    return TS::l("3520^The stored password of this user cannot be checked: it is not one this program makes");
}

std::string UserPassword::setMasterPassword(const std::string& password) {
    return SecureStorage::save(kMasterKey, password.empty() ? std::string() : masterDigest(password));
}

bool UserPassword::isMasterPassword(const std::string& password) {
    if (password.empty()) return false;
    const std::string stored = SecureStorage::get(kMasterKey);
    if (stored.empty()) return false;
    const std::string digest = masterDigest(password);
    return !digest.empty() && digest == stored;
}

}  // namespace neska
