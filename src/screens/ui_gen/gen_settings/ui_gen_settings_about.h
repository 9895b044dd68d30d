#pragma once

#include <cstdint>
#include <string>

#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings.h"

namespace neska {

struct User;

// Facts about the device, the program, the session and the database, and the installation's
// automatic-update switch (stored at once in the preferences file, read at the next start-up).
//
// The device name is shown read-only: the session takes it from the computer's name at start-up
// and nothing keeps another one, so an edit would be lost without a word. The page stores
// nothing on save.
class UiGenSettingsAbout : public UiGenSettingsPage {
public:
    static constexpr const char* kDeviceName = "deviceName";
    static constexpr const char* kAutoUpdate = "autoUpdate";
    static constexpr const char* kScreenHeight = "screenHeight";
    static constexpr const char* kScreenWidth = "screenWidth";
    static constexpr const char* kRefreshScreen = "refreshScreenSize";

    UiGenSettingsAbout();

    // One read-only text of at most 80 characters; without a field name it is named "f" and the
    // new count. More than one line asked for makes it a multi-line field of that many lines.
    GenControlPtr _display(const std::string& label, const std::string& value, const std::string& fieldName = {},
                           int maxLines = 1);

    // The read-only fields made by the last build so far.
    int displayCount = 0;

    // The SQLite library's version, out of its version description.
    static std::string sqliteLibraryVersion();

protected:
    GenControls buildControls(const GenRequest& r) override;
    std::int64_t save(const GenControls& controls) override;
};

// The signed-in user's own record (a new one when nobody is signed in) and its password.
//
// The actual password is checked before anything is written. A user id changed on a user with a
// password needs the actual password, and the hash is made again for the new id (else the user
// could no longer log in). An id that another user holds is refused. After the save the session's
// user is the saved record. The typed passwords are emptied once read and never logged.
class UiGenSettingsMyAccount : public UiGenSettingsPage {
public:
    static constexpr const char* kChangePassword = "changePassword";
    static constexpr const char* kOldPassword = "oldPassword";
    static constexpr const char* kNewPassword = "newPassword";
    static constexpr const char* kConfirmPassword = "confirmNewPassword";

    UiGenSettingsMyAccount();

    // Failed checks of the actual password slow the next ones as failed logins do (they count
    // together, for the user in the folder): a save that checks it waits first, off the window
    // thread.
    Task<std::int64_t> genFormSave(GenRequest r) override;

protected:
    GenControls buildControls(const GenRequest& r) override;
    // The local id of the saved record, or 0 with lastError.
    std::int64_t save(const GenControls& controls) override;

private:
    std::string saveUser(const GenControls& controls, User& user);
};

// The contact data of the company's reseller: eight settings.
class UiGenSettingsReseller : public UiGenSettingsPage {
public:
    UiGenSettingsReseller();

protected:
    GenControls buildControls(const GenRequest& r) override;
};

}  // namespace neska
