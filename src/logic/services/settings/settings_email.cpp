/*
 * Reads and saves the e-mail account, with the store's error text as the result of a save and an
 * empty text for success. Ordinary settings pass through _key, which picks the upper or lower case
 * key from "email_setting_type" at each call. Passwords and tokens bypass that choice: readSecret
 * and saveSecret work on the lower case key and look at the upper case one only for an older copy.
 * The SMTP and Google methods combine both paths.
 */
#include "logic/services/settings/settings_email.h"

#include <stdexcept>

#include "base/services/crypto_tools.h"
#include "base/services/log_service.h"
#include "base/tools/string_tools.h"
#include "logic/services/settings_service.h"

namespace neska {

namespace {

// The default serves twice: for a key without a value and for a stored value that is not text. It
// must not be null, since it is turned into a std::string.
std::string text(const std::string& key, const char* defaultValue) {
    const DynValue v = SettingsEmail::getSettingSync(key, DynValue(defaultValue));
    return v.isString() ? v.asString() : defaultValue;
}

// Marks a stored secret as encrypted, so that readSecret can tell it from one kept as plain text.
constexpr const char* kEncrypted = "enc:";

}  // namespace

// A secret is kept on this device only and encrypted with this installation's key: it never
// reaches the folder's other devices, the server or an export in the clear.
std::string SettingsEmail::readSecret(const std::string& key) {
    const std::string local = StringTools::toLower(key);
    DynValue v = SettingsService::getSettingIsolateSync(local, DynValue(""));
    std::string stored = v.isString() ? v.asString() : "";
    if (stored.empty()) {
        // A copy written in the clear by an earlier version stays readable until saved again.
        v = SettingsService::getSettingIsolateSync(StringTools::toUpper(key), DynValue(""));
        return v.isString() ? v.asString() : "";
    }
    // Without the mark the text is returned as it is; decrypting it would fail.
    if (!StringTools::startsWith(stored, kEncrypted)) return stored;
    try {
        return CryptoTools::decryptText(stored.substr(std::string(kEncrypted).size()));
    } catch (const std::exception& e) {
        // A failed decryption gives the caller the same empty text as a missing secret; only the
        // log tells the two apart.
        LogService::error("The setting " + local + " cannot be decrypted on this device: " + e.what());
        return "";
    }
}

std::string SettingsEmail::saveSecret(const std::string& key, const std::string& value) {
    std::string stored;
    // An empty value is stored as empty text without the mark, which is how a secret is erased.
    if (!value.empty()) {
        try {
            stored = kEncrypted + CryptoTools::encryptText(value);
        } catch (const std::exception& e) {
            const std::string error = "The setting " + StringTools::toLower(key) + " cannot be encrypted: " + e.what();
            LogService::error(error);
            // Leaves before anything is written, so the previous secret stays in place.
            return error;
        }
    }
    if (std::string e = SettingsService::saveSettingIsolateSync(StringTools::toLower(key), DynValue(stored)); !e.empty())
        return e;
    // Clear a shared copy in the clear, so that the next export empties it on the server too.
    const std::string shared = StringTools::toUpper(key);
    // An erased secret depends on this step too: readSecret falls back to the upper case key when
    // the lower case one is empty, and would return the old value again. The new copy is written
    // first, so a failure there leaves the shared one untouched.
    const DynValue old = SettingsService::getSettingIsolateSync(shared, DynValue(""));
    if (old.isString() && !old.asString().empty()) return SettingsService::saveSettingIsolateSync(shared, DynValue(""));
    return "";
}

std::string SettingsEmail::_key(const std::string& key) {
    // Read straight from SettingsService: going through getSettingSync would call _key again
    // without end.
    const DynValue type = SettingsService::getSettingIsolateSync("email_setting_type", DynValue("shared"));
    const bool shared = type.isString() && type.asString() == "shared";
    return shared ? StringTools::toUpper(key) : StringTools::toLower(key);
}

DynValue SettingsEmail::getSettingSync(const std::string& key, const DynValue& defaultValue) {
    return SettingsService::getSettingIsolateSync(_key(key), defaultValue);
}

std::string SettingsEmail::saveSetting(const std::string& key, const DynValue& value) {
    return SettingsService::saveSettingIsolateSync(_key(key), value);
}

SmtpCredentials SettingsEmail::getSmtp() {
    SmtpCredentials c;
    c.host = text("email_settings_email_smtp_host", "");
    c.driver = text("email_settings_email_smtp_driver", "smtp");
    c.port = text("email_settings_email_smtp_port", "587");
    c.encryption = text("email_settings_email_smtp_encryption", "");
    c.user = text("email_settings_email_smtp_user", "");
    c.password = readSecret("email_settings_email_smtp_password");
    return c;
}

std::string SettingsEmail::saveSmtp(const std::string& driver, const std::string& host, const std::string& port,
                                    const std::string& encryption, const std::string& user,
                                    const std::string& password) {
    // The first pair spells out its type because the bare braces after it cannot be deduced. The
    // pairs refer to the parameters and copy no text.
    for (const auto& [key, value] : {std::pair<const char*, const std::string&>{"email_settings_email_smtp_driver", driver},
                                     {"email_settings_email_smtp_host", host},
                                     {"email_settings_email_smtp_port", port},
                                     {"email_settings_email_smtp_encryption", encryption},
                                     {"email_settings_email_smtp_user", user}}) {
        // The first error ends the save; keys written before it keep their new values and the
        // password is not touched.
        if (std::string e = saveSetting(key, value); !e.empty()) return e;
    }
    return saveSecret("email_settings_email_smtp_password", password);
}

GoogleAuth SettingsEmail::getGoogleAuth() {
    GoogleAuth a;
    a.accessToken = readSecret("email_settings_gmail_token");
    a.email = text("email_settings_gmail_email", "");
    a.refreshToken = readSecret("email_settings_gmail_refresh_token");
    return a;
}

std::string SettingsEmail::saveGoogleAuth(const std::string& accessToken, const std::string& email,
                                          const std::string& refreshToken) {
    // The address follows the shared or device choice, while both tokens go through saveSecret. An
    // error stops the sequence before the next value.
    if (std::string e = saveSetting("email_settings_gmail_email", email); !e.empty()) return e;
    if (std::string e = saveSecret("email_settings_gmail_token", accessToken); !e.empty()) return e;
    return saveSecret("email_settings_gmail_refresh_token", refreshToken);
}

}  // namespace neska
