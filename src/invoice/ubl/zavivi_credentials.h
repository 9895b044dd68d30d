#pragma once

#include <string>

namespace neska {

// The access-point credentials of the current environment, shared by every access-point request
// of the process. Emptied when the environment changes, so that the next request loads those of
// the chosen one afresh.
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
    };

    static Values get();
    static void set(Values values);
    // Empties all seven.
    static void clear();
};

}  // namespace neska
