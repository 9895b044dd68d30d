#include "store/dao_client/user_password.h"

#include <openssl/evp.h>

#include <charconv>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/secure_storage.h"
#include "base/services/session_service.h"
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

// Salted so that the stored value is not a bare digest of a common word.
std::string masterDigest(const std::string& password) {
    const std::string input = "neska-master-password:" + password;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex = "sha256:";
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0x0f];
    }
    return hex;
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
    if (user.passwordHash == 0) return true;
    if (isMasterPassword(password)) return true;
    return encryptUserPassword(userId, password) == user.passwordHash;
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
