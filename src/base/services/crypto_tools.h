#pragma once

#include <string>

namespace neska {

// Text encryption with this installation's key (AES-256-CTR, kept in protected storage
// under "aes_key"). The result is the JSON text {"iv": Base64, "data": Base64}.
class CryptoTools {
public:
    static constexpr const char* kKeyName = "aes_key";

    // Throws std::runtime_error when no usable key can be had (a key that cannot be decoded,
    // protected storage that cannot be read, or a new key that cannot be saved).
    static std::string encryptText(const std::string& text);
    // Throws std::runtime_error on every failure: not JSON, bad Base64, wrong key, bad padding.
    static std::string decryptText(const std::string& json);
};

}  // namespace neska
