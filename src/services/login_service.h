#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "om_api/user.h"

namespace neska {

// Opens a company folder for a user, and closes it again. Runs on the main window's thread.
class LoginService {
public:
    // "" or the error. Begins with logout(); every failure ends logged out, with the language and
    // the log settings as they were before the call.
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string login(const std::string& dbName, const std::string& dbToken,
                                           const std::string& password,
                             const std::string& userId, const std::string& prefixId);
    // Empties the session (access, user, groups, POS agent and journal, rights, caches) and closes
    // the folder. The language, company name and country code stay until the next login.
    static void logout();
    // Runs after every logout and every successful login, on the thread that ran it, for what the
    // screens keep of one session (the cached main menu): never on a worker's cache clear.
    static void setSessionChangeHook(std::function<void()> hook);

    // The company's country: the legislation code, else the country setting read through the
    // country table; "BE" when nothing fits.
    static std::string localCountryCode();
    // Maps a country setting (a code or a name) to its code, "BE" when nothing fits.
    static std::string countryCodeOf(const std::string& country);
    // The group codes of a user's list: one per line, empty lines dropped, codes kept as written.
    static std::vector<std::string> userGroups(const std::string& text);

private:
    static std::string loginSteps(const std::string& dbName, const std::string& dbToken, const std::string& password,
                                  const std::string& userId, const std::string& prefixId);
    // The users the server lists when one of them is userId with a fitting password; none when no
    // listed user fits. Throws the user text of a failed request.
    static std::optional<std::vector<User>> listUsersIfLoginOk(const std::string& dbName, const std::string& dbToken,
                                                               const std::string& userId, const std::string& password);
    static void importUser(User user);
    static void choosePosJournal();
};

}  // namespace neska
