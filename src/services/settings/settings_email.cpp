#include "services/settings/settings_email.h"

#include "services/settings_service.h"
#include "tools/string_tools.h"

namespace neska {

namespace {

std::string text(const std::string& key, const char* defaultValue) {
    const DynValue v = SettingsEmail::getSettingSync(key, DynValue(defaultValue));
    return v.isString() ? v.asString() : defaultValue;
}

}  // namespace

std::string SettingsEmail::_key(const std::string& key) {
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
    c.password = text("email_settings_email_smtp_password", "");
    return c;
}

std::string SettingsEmail::saveSmtp(const std::string& driver, const std::string& host, const std::string& port,
                                    const std::string& encryption, const std::string& user,
                                    const std::string& password) {
    saveSetting("email_settings_email_smtp_driver", driver);
    saveSetting("email_settings_email_smtp_host", host);
    saveSetting("email_settings_email_smtp_port", port);
    saveSetting("email_settings_email_smtp_encryption", encryption);
    saveSetting("email_settings_email_smtp_user", user);
    saveSetting("email_settings_email_smtp_password", password);
    return "";
}

GoogleAuth SettingsEmail::getGoogleAuth() {
    GoogleAuth a;
    a.accessToken = text("email_settings_gmail_token", "");
    a.email = text("email_settings_gmail_email", "");
    a.refreshToken = text("email_settings_gmail_refresh_token", "");
    return a;
}

std::string SettingsEmail::saveGoogleAuth(const std::string& accessToken, const std::string& email,
                                          const std::string& refreshToken) {
    saveSetting("email_settings_gmail_email", email);
    saveSetting("email_settings_gmail_token", accessToken);
    saveSetting("email_settings_gmail_refresh_token", refreshToken);
    return "";
}

}  // namespace neska
