#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "base/tools/result.h"
#include "logic/email/email_sender.h"
#include "logic/services/settings/settings_email.h"
#include "model/sheet/google_sheets_writer.h"

namespace neska {

enum class LoginProvider { google };

// "LoginProvider.google"
std::string toString(LoginProvider provider);

// What a sign-in asks of the window. The window installs functions that do their work on the
// window thread; the sign-in runs in a background job, which waits for their answer.
struct SignInWindowHooks {
    // true when the system browser took the address.
    std::function<bool(const std::string& address)> openBrowser;
    std::function<void()> bringToFront;
};

// The loopback listener of one sign-in: 127.0.0.1 only, on a port of the system's choice, taking
// GET /auth alone. One listener at a time in the program: a new sign-in closes an unfinished one.
// Blocking: run it in a background job.
class DesktopLoginManager {
public:
    using Params = std::map<std::string, std::string>;

    DesktopLoginManager() = default;
    virtual ~DesktopLoginManager();
    DesktopLoginManager(const DesktopLoginManager&) = delete;
    DesktopLoginManager& operator=(const DesktopLoginManager&) = delete;

    // Opens the address in the system browser through the window's hook; "" when it opened,
    // else "Could not launch " + the address.
    [[nodiscard]] std::string redirect(const std::string& address) const;
    // The query parameters of the first GET /auth that carries this state (any other request is
    // answered and forgotten), the listener closed afterwards; a failure when the time limit
    // passes first, or when a new sign-in takes over.
    Result<Params> listen(const std::string& state);

protected:
    // Closes an earlier listener and opens a new one; its port.
    Result<int> openListener();
    void closeListener();

private:
    int fd_ = -1;
    uint64_t generation_ = 0;
};

// The browser sign-in: the authorization-code grant with PKCE (S256) and a random state, then the
// account's address.
class DesktopOAuthManager : public DesktopLoginManager {
public:
    DesktopOAuthManager(LoginProvider provider, GoogleApiConfig config);

    // The signed-in account with its tokens; a failure when the sign-in cannot be completed. The
    // failure texts never hold a token, the secret, the code or the verifier.
    Result<GoogleAuth> login();

    // Tokens of a completed grant. Never print or log them.
    struct Credentials {
        std::string accessToken;
        std::string refreshToken;
    };
    Result<Credentials> _getOAuth2Client(const std::string& redirectAddress);
    Result<std::string> _getUserEmail(const Credentials& client) const;

    // The scopes asked for, joined with blanks.
    static std::string scopes();

private:
    LoginProvider provider_;
    GoogleApiConfig config_;
};

// The Google account of the e-mail settings: its token, its refresh, the sign-in and the mail
// route through it. Blocking and networked: run it in a background job.
class GoogleSignIn {
public:
    static constexpr const char* kNotAuthenticated = "2309^Not authenticated with Google";
    static constexpr const char* kUnauthorized = "un-authorized";
    static constexpr const char* kNoClient =
        "no Google client is set up: the setting google_oauth_client_id and NESKA_GOOGLE_CLIENT_ID are empty";
    static constexpr const char* kReplyPage = "Authenticated! You can close this tab.";

    // Installed by the window at start-up; without it no browser can be opened.
    static void setWindowHooks(SignInWindowHooks hooks);
    static SignInWindowHooks windowHooks();

    // The addresses, with the client of SavedGoogleSignIn::withClient (the settings
    // "google_oauth_client_id" and "google_oauth_client_secret" first); there is no built-in client.
    static GoogleApiConfig config();
    // Test seam: the addresses used in place of the real ones; none restores them.
    static void setAddressesForTest(std::optional<GoogleApiConfig> config);

    // How long a sign-in waits for the browser's answer: five minutes.
    static std::chrono::milliseconds timeLimit();
    // Test seam: a shorter wait; none restores five minutes.
    static void setTimeLimitForTest(std::optional<std::chrono::milliseconds> limit);

    // The account to send with: the stored one, refreshed on a retry, or signed in.
    static Result<GoogleAuth> getGoogleToken(bool forceSignIn = false, bool retry = false);
    // A new access token for the refresh token (stored beside the unchanged account); none when
    // the token service refuses it; a failure when it cannot be reached.
    static Result<std::optional<std::string>> refreshAccessToken();

    // The mail route through the account: "" once sent, else the text for the user. smtp sends
    // one message through a server description (the common SMTP transport).
    using SmtpSend = std::function<SmtpOutcome(const SmtpServer&, const EmailMessage&)>;
    static std::string sendEmail(const EmailMessage& message, const SmtpSend& smtp);
};

}  // namespace neska
