#pragma once

#include <cstdint>
#include <string>

namespace neska {

// The access-point credentials of the current environment and the bearer token obtained with
// them, held in memory only (never written to a file or a log) and per thread: the window and
// each background worker load their own and never share a token. Emptied together, on every
// thread, when the environment changes, so that the next request loads those of the chosen one.
class ZaviviCredentials {
public:
    struct Values {
        std::string clientId;
        std::string clientSecret;
        std::string certificate;
        std::string privateKey;
        std::string certificatePassword;
        std::string certificateFolder;
        std::string lastError;

        // The password is not part of it: a key may have none.
        bool isLoaded() const {
            return !clientId.empty() && !clientSecret.empty() && !certificate.empty() && !privateKey.empty();
        }
    };

    struct Token {
        std::string accessToken;
        int64_t expiresIn = 0;     // seconds, as the token answer gave it
        int64_t receivedAtMs = 0;  // on the request clock
        // Empty, or less than 60 s of its lifetime left.
        bool toRenew(int64_t nowMs) const {
            return accessToken.empty() || nowMs - receivedAtMs > (expiresIn - 60) * 1000;
        }
    };

    // Those of the calling thread.
    static Values get();
    static void set(Values values);
    // Empties all seven and the token, of every thread.
    static void clear();

    static Token token();
    static void setToken(Token token);

    // The credentials, fetched from the maker's server for the company's Peppol environment
    // unless already loaded; "" or the reason they are not there.
    // Network: may call the server; run it as a background job.
    static std::string load(int64_t connectTimeoutMs, int64_t timeoutMs);
};

}  // namespace neska
