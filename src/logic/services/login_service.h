#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/user.h"

namespace neska {

struct ApiParam;

// One login taken step by step, for a window: the session is per thread, so every step that sets
// it runs on the window's thread, and only the server's steps (a cloud folder's user list, its
// first import) run on a worker, between start()/resume() and the next resume():
//
//   LoginRun run(dbName, dbToken, password, userId, prefixId);
//   for (auto step = run.start(); step != LoginRun::Step::done; step = run.resume())
//       <on a worker> run.runServerStep();
//   run.error();  // "" once logged in
//
// Every failure ends logged out, with the language and the log settings as they were before.
class LoginRun {
public:
    enum class Step {
        done,         // finished: error() tells how
        serverUsers,  // a cloud folder's user list is to be fetched, and its users stored
        firstImport,  // a cloud folder without journals takes its first data from the server
    };

    LoginRun(std::string dbName, std::string dbToken, std::string password, std::string userId,
             std::string prefixId);
    ~LoginRun();
    LoginRun(const LoginRun&) = delete;
    LoginRun& operator=(const LoginRun&) = delete;

    // Window thread: the logout, the checks, the folder and its local user.
    Step start();
    // Worker: the server's step that start() or resume() asked for; never throws. Storing the
    // listed users is part of it: a save in a cloud folder may start an import there and then.
    void runServerStep();
    // Window thread: takes what the server's step brought and goes on.
    Step resume();
    // Window thread: ends the run logged out with that error (the job failed, the page went).
    void fail(const std::string& error);

    bool isDone() const;
    // How long this try should wait before start(), for the failures of the same user before it.
    std::chrono::milliseconds delay() const;
    // "" once logged in; else why not.
    const std::string& error() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Failed logins for one user name of one folder slow down its next tries: from the third failure
// in a row, each try waits before it is checked, one second doubling to half a minute; a login
// that succeeds starts again from nothing. Kept for the process, under a lock.
class LoginThrottle {
public:
    // The failures in a row after which tries wait.
    static constexpr int kFreeTries = 3;
    static constexpr std::chrono::milliseconds kFirstDelay{1000};
    static constexpr std::chrono::milliseconds kLongestDelay{30000};

    // How long a try for this user should wait before it is checked.
    static std::chrono::milliseconds delayFor(const std::string& dbName, const std::string& userId);
    static void failed(const std::string& dbName, const std::string& userId);
    static void succeeded(const std::string& dbName, const std::string& userId);
    // The failures in a row now counted for this user.
    static int failures(const std::string& dbName, const std::string& userId);
    // Forgets every count (tests).
    static void clear();
};

// Opens a company folder for a user, and closes it again. Runs on the main window's thread.
class LoginService {
public:
    // "" or the error: the whole LoginRun on the calling thread (headless runs, tests). Begins with
    // logout(); every failure ends logged out, with the language and the log settings as they
    // were before the call.
    // Network: may call the server; a window runs a LoginRun instead.
    [[nodiscard]] static std::string login(const std::string& dbName, const std::string& dbToken,
                                           const std::string& password,
                             const std::string& userId, const std::string& prefixId);
    // Empties the session (access, user, groups, POS agent and journal, rights, caches) and closes
    // the folder. The language, company name and country code stay until the next login.
    static void logout();
    // Runs after every logout and every successful login, on the thread that ran it, for what the
    // screens keep of one session (the cached main menu): never on a worker's cache clear.
    static void setSessionChangeHook(std::function<void()> hook);
    // Runs once a login has accepted its user, on the login's thread: the screens of the previous
    // folder go and this folder's are made.
    static void setFolderScreensHook(std::function<void()> hook);
    // Takes the text-replacement trigger character that a login read.
    static void setTriggerCharHook(std::function<void(const std::string& trigger)> hook);

    // The open folder's text-replacement trigger character (":" when none is stored, or when it
    // cannot be read: then logged as an error), handed to the trigger-character hook.
    static std::string loadTriggerChar();

    // The company's country: the legislation code, else the country setting read through the
    // country table; "BE" when nothing fits.
    static std::string localCountryCode();
    // Maps a country setting (a code or a name) to its code, "BE" when nothing fits.
    static std::string countryCodeOf(const std::string& country);
    // The group codes of a user's list: one per line, empty lines dropped, codes kept as written.
    static std::vector<std::string> userGroups(const std::string& text);

private:
    friend class LoginRun;
    // The users the server lists when one of them is userId with a fitting password; none when no
    // listed user fits. Throws the user text of a failed request.
    static std::optional<std::vector<User>> listUsersIfLoginOk(const std::string& dbName, const std::string& dbToken,
                                                               const std::string& userId, const std::string& password,
                                                               const ApiParam& apiParam);
    static void importUser(User user);
    static void choosePosJournal();
};

}  // namespace neska
