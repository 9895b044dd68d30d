/*
 * Prepares a user, a device or field sizes and opens the matching settings form with the openers
 * shared by the settings states. Each preparation is passed as a function and runs inside the
 * opener, after the demo folder is open and before the window exists. User and device data go into
 * SessionService, while field sizes and the user record are also stored in the folder.
 */
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QWidget>

#include "app/main/app_config.h"
#include "base/services/session_service.h"
#include "base/tools/result.h"
#include "logic/services/field_size.h"
#include "model/om_api/user.h"
#include "screen_state.h"
#include "store/dao_client/user_ldao.h"
#include "store/dao_client/user_password.h"

namespace neska {
namespace settings_states {

// The option pages' shared openers (states_settings.cpp).
std::function<std::unique_ptr<QWidget>()> openSettingsForm(std::string dbType, std::string formName, std::string title,
                                                           int height, std::function<void()> store);
// Must keep the exact parameter list of its definition: a change on one side still compiles and
// fails only when linking.
std::function<std::string(QWidget&)> waitForSettings(std::string scrollTo);

}  // namespace settings_states

namespace settings_account_states {

// Throws on any text that is not empty, so a preparation never goes on after a failed save.
void need(const std::string& error, const char* what) {
    if (!error.empty()) throw std::runtime_error(std::string(what) + ": " + error);
}

// The signed-in user with a name, an e-mail address, a language and a password.
void namedUser() {
    const std::optional<User>& signedIn = SessionService::user();
    if (!signedIn) throw std::runtime_error("nobody is signed in");
    // Starts from the stored record and not from the session's copy, so fields not set here keep
    // their stored values.
    Result<std::optional<User>> stored = UserLDAO::get(signedIn->id);
    if (!stored.ok() || !stored.value()) throw std::runtime_error("the signed-in user is not stored");
    User user = *stored.value();
    user.name = "Anne Lambert";
    user.email = "anne.lambert@example.be";
    user.language = "F";
    // The hash is made from the user id together with the password, so it must be computed with
    // the id of the very user it is saved on.
    user.passwordHash = UserPassword::encryptUserPassword(user.userId, "demo");
    need(UserLDAO::save(user), "the user");
    // Follows the successful save, so the session and the store hold the same user. The reference
    // signedIn may show the new values from here on.
    SessionService::setUser(user);
}

// The device and the server as a start-up of the program sets them.
void startedDevice() {
    // Lives in the session only; nothing is written to the folder.
    SessionService::setDevice("3f9c2a71-5b0e-4d8a-9c61-0e7d4b2f8a15", "FRONT-DESK-PC");
    SessionService::setBaseUrl(AppConfig::restBaseUrl());
}

void changedSizes() {
    need(FieldSize::saveLengthSync("ART_NAME", 60), "the item name length");
    // Length and decimals are stored separately under the same kind, so a price gets a length of
    // 14 of which 4 are decimals.
    need(FieldSize::saveLengthSync("PRICE", 14), "the price length");
    need(FieldSize::saveDecSync("PRICE", 4), "the price decimals");
}

}  // namespace settings_account_states

std::vector<ScreenState> settingsAccountStates() {
    using namespace settings_account_states;
    using namespace settings_states;
    // All three use a local folder, so the type does not change between storing and showing.
    return {
        {"settings-about",
         "the About page: the device id and read-only name, the folder's prefix, the automatic-update switch, "
         "version and server, user, agent and journal (none), the database type and SQLite versions, the window's "
         "size and its refresh button",
         openSettingsForm("local-only", "SettingsAbout", "584^About", 1000, &startedDevice), waitForSettings("")},
        {"settings-my-account",
         "My account of the signed-in ADMIN: id, name, e-mail and language in one frame, the password switch off "
         "(its three fields hidden) and the save button",
         openSettingsForm("local-only", "MyAccount", "941^My account", 600, &namedUser), waitForSettings("")},
        {"settings-field-sizes",
         "the field sizes scrolled to the street: the last text kinds with their defaults "
         "in brackets, then the number kinds with length and decimals side by side (price 14 and 4)",
         openSettingsForm("local-only", "SettingsFieldSizes", "949^Size of fields", 1000, &changedSizes),
         waitForSettings("!SIZE_STREET_LEN")},
    };
}

}  // namespace neska
