#pragma once

#include <memory>

#include "model/sheet/google_sheets_writer.h"

namespace neska {

// The Google sign-in saved with the e-mail settings (SettingsEmail::getGoogleAuth), as a token
// provider: refreshed with the refresh-token grant, the renewed token saved back beside the
// e-mail address it belongs to.
class SavedGoogleSignIn {
public:
    static std::unique_ptr<GoogleTokenProvider> provider(const GoogleApiConfig& config);

    // The addresses with the installation's Google client: the settings "google_oauth_client_id"
    // and "google_oauth_client_secret"; when the settings name no id, the pair the addresses came
    // with (NESKA_GOOGLE_CLIENT_ID and NESKA_GOOGLE_CLIENT_SECRET). Nothing is built in. The mail
    // sign-in and the Sheets export both take their client here, so that the one saved sign-in
    // is always renewed by the client it was granted to.
    static GoogleApiConfig withClient(GoogleApiConfig addresses);
    // The environment's addresses (GoogleApiConfig::fromEnvironment) with that client.
    static GoogleApiConfig config();
};

}  // namespace neska
