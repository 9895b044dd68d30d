#pragma once

#include <string>

#include "base/tools/dyn_value.h"

namespace neska {

// The SMTP account as read. Holds a password: never print or log it.
struct SmtpCredentials {
    std::string host;
    std::string driver;
    std::string port;
    std::string encryption;
    std::string user;
    std::string password;
};

// A Google sign-in. Holds tokens: never print or log them.
struct GoogleAuth {
    std::string accessToken;
    std::string email;
    std::string refreshToken;
};

// The account with which e-mail is sent. The device setting "email_setting_type" decides where
// it lives: "shared" (the default) keeps every key in upper case, a setting that every device of
// the company receives; any other value keeps the keys in lower case, on this device only.
// The password and the tokens are the exception: always on this device only, encrypted.
class SettingsEmail {
public:
    static DynValue getSettingSync(const std::string& key, const DynValue& defaultValue);
    [[nodiscard]] static std::string saveSetting(const std::string& key, const DynValue& value);

    static SmtpCredentials getSmtp();
    [[nodiscard]] static std::string saveSmtp(const std::string& driver, const std::string& host,
                                              const std::string& port,
                                const std::string& encryption, const std::string& user, const std::string& password);
    static GoogleAuth getGoogleAuth();
    [[nodiscard]] static std::string saveGoogleAuth(const std::string& accessToken, const std::string& email,
                                      const std::string& refreshToken);

    // A secret setting: read from this device's encrypted copy; saved encrypted, lower case.
    static std::string readSecret(const std::string& key);
    [[nodiscard]] static std::string saveSecret(const std::string& key, const std::string& value);

private:
    static std::string _key(const std::string& key);
};

}  // namespace neska
