/*
 * Connects the saved sign-in and the client settings to the token provider of the Google
 * interface. Both are read from the settings when needed and nothing is kept here.
 */
#include "logic/services/settings/saved_google_sign_in.h"

#include <string>
#include <utility>

#include "base/tools/dyn_value.h"
#include "base/tools/string_tools.h"
#include "logic/services/settings/settings_email.h"
#include "logic/services/settings_service.h"

namespace neska {

namespace {

// A value that is not a string counts as unset, and so does one of blanks only, since it is
// trimmed to "".
std::string savedSignInSetting(const char* key) {
    const DynValue v = SettingsService::getSettingIsolateSync(key, DynValue(""));
    return v.isString() ? StringTools::trim(v.asString()) : std::string();
}

}  // namespace

std::unique_ptr<GoogleTokenProvider> SavedGoogleSignIn::provider(const GoogleApiConfig& config) {
    // The first callback loads the tokens and the second stores renewed ones; each goes to the
    // settings when called, not when the provider is made.
    return std::make_unique<GoogleRefreshTokenProvider>(
        config,
        [] {
            const GoogleAuth saved = SettingsEmail::getGoogleAuth();
            return GoogleTokens{saved.accessToken, saved.refreshToken};
        },
        [](const GoogleTokens& fresh) {
            // The tokens carry no e-mail address, so the saved one is read again and written back
            // with them.
            return SettingsEmail::saveGoogleAuth(fresh.accessToken, SettingsEmail::getGoogleAuth().email,
                                                 fresh.refreshToken);
        });
}

GoogleApiConfig SavedGoogleSignIn::withClient(GoogleApiConfig addresses) {
    // The id and its secret go together: a secret of one client never goes with the id of another.
    if (std::string id = savedSignInSetting("google_oauth_client_id"); !id.empty()) {
        addresses.clientId = std::move(id);
        // Replaced even when the setting is empty: a saved id without a secret goes with "", not
        // with the secret passed in.
        addresses.clientSecret = savedSignInSetting("google_oauth_client_secret");
    }
    return addresses;
}

GoogleApiConfig SavedGoogleSignIn::config() { return withClient(GoogleApiConfig::fromEnvironment()); }

}  // namespace neska
