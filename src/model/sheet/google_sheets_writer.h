#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/tools/dyn_value.h"
#include "base/tools/result.h"

namespace neska {

// Where the requests of the Google Sheets writer and of its sign-in go, and their limits.
struct GoogleApiConfig {
    std::string driveUrl = "https://www.googleapis.com/";      // + "drive/v3/files"
    std::string sheetsUrl = "https://sheets.googleapis.com/";  // + "v4/spreadsheets/<id>/values/A1"
    std::string tokenUrl = "https://oauth2.googleapis.com/token";
    std::string docsUrl = "https://docs.google.com/";          // + "spreadsheets/d/<id>", for the browser
    // The browser sign-in, the signed-in account's address and the mail submission server.
    std::string authUrl = "https://accounts.google.com/o/oauth2/v2/auth";
    std::string userInfoUrl = "https://openidconnect.googleapis.com/v1/userinfo";
    std::string smtpHost = "smtp.gmail.com";
    int smtpPort = 465;
    // The program's Google client, for the refresh-token grant. Holds a secret: never log it.
    std::string clientId;
    std::string clientSecret;
    // A CA bundle (PEM) trusted in place of the system's store; the system's when empty.
    std::string caCertPath;
    // Each request, the token's included, gives up after these; nothing waits for ever.
    int64_t connectTimeoutMs = 15'000;
    int64_t requestTimeoutMs = 60'000;

    // The defaults above, each replaced by its variable when set: NESKA_GOOGLE_DRIVE_URL,
    // NESKA_GOOGLE_SHEETS_URL, NESKA_GOOGLE_TOKEN_URL, NESKA_GOOGLE_DOCS_URL, NESKA_GOOGLE_AUTH_URL,
    // NESKA_GOOGLE_USERINFO_URL, NESKA_GOOGLE_SMTP_HOST, NESKA_GOOGLE_CLIENT_ID,
    // NESKA_GOOGLE_CLIENT_SECRET.
    static GoogleApiConfig fromEnvironment();
    // "" when every address is "https://" followed by a host; otherwise which one is not. Tokens
    // never travel in the clear, not even to this machine.
    std::string check() const;
};

// Where the writer gets its bearer token. Implementations hold tokens: never print or log them.
class GoogleTokenProvider {
public:
    virtual ~GoogleTokenProvider() = default;
    // The access token to send now; a failure when there is none to be had.
    virtual Result<std::string> accessToken(const std::atomic<bool>* cancel) = 0;
    // A new access token in place of the one that the service refused.
    virtual Result<std::string> refreshedToken(const std::atomic<bool>* cancel) = 0;
};

// A sign-in as it is saved. Holds tokens: never print or log them.
struct GoogleTokens {
    std::string accessToken;
    std::string refreshToken;
};

// The saved sign-in, refreshed with the refresh-token grant at the token address. The browser
// sign-in is not available here: without a saved refresh token there is no token.
class GoogleRefreshTokenProvider : public GoogleTokenProvider {
public:
    using Load = std::function<GoogleTokens()>;
    // Keeps the refreshed sign-in; "" when kept, else why (the token is still used).
    using Save = std::function<std::string(const GoogleTokens&)>;

    GoogleRefreshTokenProvider(GoogleApiConfig config, Load load, Save save);

    // How a refresh that never reached the token service fails (the text goes on after it).
    static constexpr const char* kUnreachable = "the Google token service: ";

    // The saved access token; refreshed first when it is empty or "un-authorized".
    Result<std::string> accessToken(const std::atomic<bool>* cancel) override;
    // Network: may call the token address; run it on a worker.
    Result<std::string> refreshedToken(const std::atomic<bool>* cancel) override;

private:
    GoogleApiConfig config_;
    Load load_;
    Save save_;
};

// What the writer writes: the title row, then the rows in order. A cell is a text, an integer, a
// decimal, a boolean, a date-time or nothing; a control cell is handed over as its label text.
struct GoogleSheetInput {
    std::vector<std::string> titles;
    std::vector<std::vector<DynValue>> rows;
};

// The writer's answer.
struct GoogleSheetResponse {
    std::string googleSheetUrl;  // the new spreadsheet's web address; "" on failure
    std::string error;           // "" on success; otherwise "2307^Failed to create Google Sheet", translated
    std::string reason;          // why it failed, for the log and the debug output; never a token

    bool ok() const { return error.empty(); }
    // "Response: " + address + ", " + error
    std::string toString() const;
};

// Writes a sheet into a new spreadsheet "turnover_per_item_per_month" in the Drive folder
// "neska/stat" of the signed-in user (both folders made on first use), from cell A1.
class GoogleSheet {
public:
    static constexpr const char* kSpreadsheetName = "turnover_per_item_per_month";

    // Blocking, network: run it on a worker. Never throws. A refused token (401) is refreshed once
    // and the refused request sent again; every other failure ends the write, so that no folder or
    // spreadsheet is made twice. A set cancel flag ends it within about a second.
    static GoogleSheetResponse write(const GoogleSheetInput& sheet, GoogleTokenProvider& tokens,
                                     const GoogleApiConfig& config, const std::atomic<bool>* cancel = nullptr);

    // The Drive query of a folder of that name directly inside that parent ("root" for the top).
    static std::string folderQuery(std::string_view name, std::string_view parentId);
    // An id that may go into an address or a query: letters, digits, "-" and "_" only.
    static bool isSafeId(std::string_view id);
    // The body of the values request: {"values": [titles, rows...]}.
    static std::string valuesJson(const GoogleSheetInput& sheet);
};

}  // namespace neska
