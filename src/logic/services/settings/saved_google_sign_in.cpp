#include "logic/services/settings/saved_google_sign_in.h"

#include "logic/services/settings/settings_email.h"

namespace neska {

std::unique_ptr<GoogleTokenProvider> SavedGoogleSignIn::provider(const GoogleApiConfig& config) {
    return std::make_unique<GoogleRefreshTokenProvider>(
        config,
        [] {
            const GoogleAuth saved = SettingsEmail::getGoogleAuth();
            return GoogleTokens{saved.accessToken, saved.refreshToken};
        },
        [](const GoogleTokens& fresh) {
            return SettingsEmail::saveGoogleAuth(fresh.accessToken, SettingsEmail::getGoogleAuth().email,
                                                 fresh.refreshToken);
        });
}

}  // namespace neska
