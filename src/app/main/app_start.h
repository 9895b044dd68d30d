#pragma once

#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/services/cloud_db_access.h"
#include "base/tools/date_time.h"

namespace neska {

struct InitAppData {
    std::string initialRoute;  // "/login" or "/initialize"
    // The first start opened its folder already: the window opens what a login opens.
    bool sessionOpen = false;
};

// --name=value arguments; anything else is ignored.
std::map<std::string, std::string> getNamedArgs(const std::vector<std::string>& arguments);

// "/login" when a last folder is remembered and the first access's token has no expiry or has not expired.
std::string chooseInitialRoute(const std::optional<std::string>& lastDb, const std::vector<CloudDbAccess>& accesses,
                               const DateTime& now);

// Reads the device identity into the session and chooses the first route.
// Returns the error text in place of the data when there is no device id.
struct InitAppResult {
    std::optional<InitAppData> data;
    std::string error;
};
InitAppResult initAppData();

// While the folder list is empty: lists dbName as a local-only folder, remembers it as the last
// folder and logs in to it as ADMIN (its first user), then remembers ADMIN as the last user.
// "" or the error; with a list, nothing is done.
[[nodiscard]] std::string openFirstFolder(const std::string& dbName);
// The start data of a first start on dbName (scripts/run): openFirstFolder, then initAppData,
// with the session marked open when the login went through. Its failure is logged.
InitAppResult firstFolderStart(const std::string& dbName);

// Language and country of a platform locale name such as "fr_BE".
std::string platformLocaleLanguage(const std::string& localeName);
std::string platformLocaleCountry(const std::string& localeName);

// Exit statuses of the program; the headless run answers with them.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;        // start-up or the run failed, or nothing could be sent
constexpr int kExitBadArguments = 2;  // a headless argument is missing or wrong (named on stderr)

// The headless sending after start-up: the arguments checked (2, each wrong one on stderr), the
// login to the folder as the user with the password kept for unattended runs in the protected
// store, then DbfTools::sendDocsToPeppolWithoutUI; 0 when every due document was sent, else 1
// with the reason on stderr and in the log.
int runHeadlessSending(const std::map<std::string, std::string>& named);
// --storeUnattendedPassword=1 --folder=FOLDER --user=USER: the first line of `in` becomes the
// password of that user for unattended runs, kept in the protected store (never on the command
// line or in the log). 0, 1 when it cannot be kept, 2 for wrong arguments.
int storeUnattendedPassword(const std::map<std::string, std::string>& named, std::istream& in);

// The program: start-up, then the headless sending or the main window. Returns the exit status.
// installHooks wires the lower layers' hooks; it lives above this folder, so the entry point hands it in.
int runMain(int argc, char** argv, void (*installHooks)());

}  // namespace neska
