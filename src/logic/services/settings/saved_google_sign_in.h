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
};

}  // namespace neska
