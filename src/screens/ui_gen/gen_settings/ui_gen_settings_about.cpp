/*
 * Builds three settings pages on UiGenSettingsPage: facts about the installation, the signed-in
 * user's account and the reseller's contact data. The first overrides save to store nothing, and
 * the last relies on the inherited common save. The account page has its own path: genFormSave
 * waits if earlier password checks failed, save reads the record again, saveUser checks and writes
 * a copy of it, and the session then takes over the result. Validators and saveUser find the typed
 * values by field name in the control list, so the name constants tie building and saving
 * together.
 */
#include "screens/ui_gen/gen_settings/ui_gen_settings_about.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/services/cloud_db_access.h"
#include "base/services/session_service.h"
#include "base/services/shared_pref.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "base/tools/result.h"
#include "base/tools/string_tools.h"
#include "logic/services/login_service.h"
#include "model/dictionary/tables/dic_user.h"
#include "model/om_api/agent_pos.h"
#include "model/om_api/journal.h"
#include "model/om_api/user.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/page_primitives.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_dictionary.h"
#include "screens/ui_gen/field/field_setting.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/user_ldao.h"
#include "store/dao_client/user_password.h"
#include "store/services/sqlite_service.h"

namespace neska {

namespace {

// Answer of the automatic-update switch, where the other validators here return kUpdateControls.
constexpr const char* kRefreshAll = "{CMD:REFRESH_ALL}";

// The window's size in whole logical pixels (height, width); 0 while no window is registered.
std::pair<long long, long long> roundedScreenSize() {
    // The pair is height first, then width; callers unpack it in that order. A height of 799.6
    // gives 800, and a value that is not finite gives 0, because llround has no defined result for
    // it.
    const std::optional<ScreenMetrics> metrics = currentScreenMetrics();
    if (!metrics) return {0, 0};
    const auto whole = [](double v) { return std::isfinite(v) ? std::llround(v) : 0LL; };
    return {whole(metrics->height), whole(metrics->width)};
}

// --- My account ---

std::string typedText(const GenControls& controls, const std::string& fieldName) {
    // A missing control and a value that is not a string both read as empty, so callers need no
    // null test.
    const GenControlPtr control = Field::getControl(controls, fieldName);
    return control && control->value.is<std::string>() ? control->value.get<std::string>() : std::string();
}

// The typed passwords are not kept in the page once read.
void dropTypedPasswords(const GenControls& controls) {
    // The previous value is emptied too, as it could still hold what was typed. Names that are not
    // in the list are skipped.
    for (const char* name : {UiGenSettingsMyAccount::kOldPassword, UiGenSettingsMyAccount::kNewPassword,
                             UiGenSettingsMyAccount::kConfirmPassword}) {
        if (GenControlPtr c = Field::getControl(controls, name)) {
            c->value = GenValue(std::string());
            c->previousValue = GenValue(std::string());
        }
    }
}

// The record the page edits: the signed-in user as stored (the session's copy when the store has
// none), or a new user when nobody is signed in.
Result<User> accountRecord() {
    // Order of choice: nobody signed in gives a new record, a signed-in user with an id is read
    // from the store, and an id of 0 or no stored record falls back to the session's copy. A
    // failed read is returned as an error and does not fall back, so stale data is not edited by
    // mistake.
    const std::optional<User>& signedIn = SessionService::user();
    if (!signedIn) return UserLDAO::create();
    if (signedIn->id != 0) {
        Result<std::optional<User>> stored = UserLDAO::get(signedIn->id);
        if (!stored.ok()) return failure(stored.error());
        if (stored.value()) return *stored.value();
    }
    return *signedIn;
}

// Failed checks of the actual password count with the failed logins of the same user in this
// folder, and are slowed down as those are.
std::pair<std::string, std::string> throttleKey() {
    // The id comes from the session, not from the page, so typing another user id does not change
    // which count is used. It is empty when nobody is signed in.
    const std::optional<User>& signedIn = SessionService::user();
    return {SessionService::dbName(), signedIn ? signedIn->userId : std::string()};
}

void checkFailed() {
    const auto [dbName, userId] = throttleKey();
    LoginThrottle::failed(dbName, userId);
}

void checkPassed() {
    const auto [dbName, userId] = throttleKey();
    LoginThrottle::succeeded(dbName, userId);
}

// The actual password is asked for when the id changes on a user with a password, and with the
// switch: both need it.
void showPasswordFields(const GenControls& controls, const std::string& storedId, bool hasPassword) {
    // With stored id "ANN" and a password, typing "ANNA" shows the actual password alone, while
    // the switch shows all three fields. "ANN " changes nothing, because the typed id is trimmed;
    // storedId must therefore arrive trimmed.
    const bool change = Field::booleanGet(controls, UiGenSettingsMyAccount::kChangePassword);
    const GenControlPtr id = FieldDictionary::getControl(controls, "userId");
    const bool idChanged = id && id->value.is<std::string>() &&
                           StringTools::trim(id->value.get<std::string>()) != storedId;
    Field::setVisible(controls, UiGenSettingsMyAccount::kOldPassword, change || (hasPassword && idChanged));
    Field::setVisible(controls, UiGenSettingsMyAccount::kNewPassword, change);
    Field::setVisible(controls, UiGenSettingsMyAccount::kConfirmPassword, change);
}

const char* const kIdNeedsPassword =
    "Your user id changes: type your actual password, so that it stays valid with the new id";

}  // namespace

// --- About ---

UiGenSettingsAbout::UiGenSettingsAbout() : UiGenSettingsPage("SettingsAbout", "584^About") {}

GenControlPtr UiGenSettingsAbout::_display(const std::string& label, const std::string& value,
                                           const std::string& fieldName, int maxLines) {
    // Counts named fields too, so the numbers can have gaps: a named field made second leaves "f1"
    // followed by "f3".
    ++displayCount;
    const std::string name = fieldName.empty() ? "f" + std::to_string(displayCount) : fieldName;
    GenControlPtr control = Field::stringControl(name, label, 80, value);
    control->isReadOnly = true;
    if (maxLines > 1) {
        control->isMultiline = true;
        control->maxLines = maxLines;
    }
    return control;
}

std::string UiGenSettingsAbout::sqliteLibraryVersion() {
    // Takes what stands between the two marks: "libVersion:X," gives "X".
    return StringTools::extractBetween(SqliteService::libraryDescription(), "libVersion:", ",");
}

GenControls UiGenSettingsAbout::buildControls(const GenRequest&) {
    // Starting again from 0 gives the generated names the same numbers on each build; otherwise a
    // reopened page would go on counting from the last one.
    displayCount = 0;
    const ApiParam& param = SessionService::apiParam();
    const std::optional<CloudDbAccess>& access = param.cloudDbAccess;
    GenControls controls;

    Field::beginStick(controls);
    controls.push_back(_display(TS::l("585^Device Id"), param.deviceId, {}, 2));
    GenControlPtr deviceName = Field::stringControl(kDeviceName, TS::l("586^Device name"), 50, param.deviceName);
    deviceName->isReadOnly = true;
    controls.push_back(std::move(deviceName));
    // Cloud access is optional, so its fields are shown empty when there is none; the user, agent
    // and journal below are handled alike.
    controls.push_back(_display(TS::l("587^Prefix Id"), access ? access->prefixId : std::string()));
    Field::finishStick(controls);

    GenControlPtr autoUpdate = Field::booleanControl(SharedPref::isAutoUpdate(), kAutoUpdate, "Auto update");
    autoUpdate->validate = [](GenControls list, PageRef) {
        // Stored as soon as the switch changes, since this page's save writes nothing.
        SharedPref::setAutoUpdate(Field::booleanGet(list, kAutoUpdate));
        return ready(std::string(kRefreshAll));
    };
    controls.push_back(std::move(autoUpdate));

    Field::beginStick(controls);
    controls.push_back(_display(TS::l("588^Neska version"), SessionService::version() + " build " + SessionService::build()));
    controls.push_back(_display(TS::l("589^API"), SessionService::baseUrl()));
    Field::finishStick(controls);

    Field::beginStick(controls);
    const std::optional<User>& user = SessionService::user();
    controls.push_back(_display(TS::l("590^User"), user ? user->userId : std::string()));
    const auto& agent = SessionService::agentPos();
    controls.push_back(_display(TS::l("591^Current agent"), agent ? agent->agentCode : std::string()));
    const auto& journal = SessionService::journalPos();
    controls.push_back(_display(TS::l("592^Current journal"), journal ? journal->journalId : std::string()));
    Field::finishStick(controls);

    Field::beginStick(controls);
    controls.push_back(_display(TS::l("2997^Database type"), access ? access->dbType : std::string()));
    // Both lines describe the SQLite store, so they appear only when the session uses one.
    if (SessionService::isSqlite()) {
        controls.push_back(_display("SQLite version", sqliteLibraryVersion()));
        controls.push_back(_display("SQLite DB version", SqliteService::getVersion()));
    }
    Field::finishStick(controls);

    const auto [height, width] = roundedScreenSize();
    Field::beginStick(controls);
    // These two carry fixed names because the refresh button finds them by name; a generated one
    // would not be found there.
    controls.push_back(_display(TS::l("593^Device screen height"), std::to_string(height), kScreenHeight));
    controls.push_back(_display(TS::l("594^Device screen width"), std::to_string(width), kScreenWidth));
    Field::finishStick(controls);

    controls.push_back(GenControl::buttonFunction(
        TS::l("595^Refresh screen size"),
        [](GenControls list, PageRef) {
            // Measures again and writes into the existing controls, without building the page
            // anew. The lambda captures nothing, so it does not depend on the page object.
            const auto [h, w] = roundedScreenSize();
            Field::stringSet(list, std::to_string(h), kScreenHeight);
            Field::stringSet(list, std::to_string(w), kScreenWidth);
            return ready(std::string(UiGenSettings::kUpdateControls));
        },
        {.fieldName = kRefreshScreen}));
    return controls;
}

// Replaces the common save, which would try to store the automatic-update switch as a setting, as
// it is not read-only, and would then start an export run.
std::int64_t UiGenSettingsAbout::save(const GenControls&) { return UiGenSettings::answer(*this, ""); }

// --- My account ---

UiGenSettingsMyAccount::UiGenSettingsMyAccount()
    : UiGenSettingsPage(GenListForms::settingsMyAccount, "941^My account") {}

GenControls UiGenSettingsMyAccount::buildControls(const GenRequest&) {
    Result<User> read = accountRecord();
    // A record that cannot be read shows its error in place of the form, so nothing can be typed
    // over it.
    if (!read.ok()) return getErrorControls(read.error());
    User user = std::move(read).value();
    // Both facts are taken from the record before editing and copied into the validators, which
    // run after this method's local user is gone.
    const std::string storedId = StringTools::trim(user.userId);
    // A hash of 0 stands for a user without a password.
    const bool hasPassword = user.passwordHash != 0;

    DicUser dic;
    FieldDictionary fields(dic, &user);
    GenControls controls;
    Field::beginStick(controls);
    GenControlPtr userId = fields.control("userId");
    // In a cloud folder the id cannot be edited here; saveUser also puts it back before storing.
    userId->isReadOnly = SessionService::isDbCloud();
    userId->validate = [storedId, hasPassword](GenControls list, PageRef) {
        showPasswordFields(list, storedId, hasPassword);
        return ready(std::string(UiGenSettings::kUpdateControls));
    };
    controls.push_back(std::move(userId));
    for (const char* name : {"name", "email", "language"}) controls.push_back(fields.control(name));
    Field::finishStick(controls);

    GenControlPtr change = Field::booleanControl(false, kChangePassword, TS::l("171^Change password"));
    // Same rule as the validator of the id, so the visible fields agree whichever of the two was
    // changed last.
    change->validate = [storedId, hasPassword](GenControls list, PageRef) {
        showPasswordFields(list, storedId, hasPassword);
        return ready(std::string(UiGenSettings::kUpdateControls));
    };
    controls.push_back(std::move(change));

    Field::beginStick(controls);
    for (const auto& [name, label] : {std::pair{kOldPassword, "3117^Actual password"},
                                      std::pair{kNewPassword, "3118^New password"},
                                      std::pair{kConfirmPassword, "176^Confirm password"}}) {
        GenControlPtr typed = GenControl::textField(
            name, TS::l(label), {.initialValue = GenValue(std::string()), .obscureText = true, .maxLength = 20});
        // Hidden at first, which matches a switch that starts off and an id not yet changed.
        typed->isVisible = false;
        controls.push_back(std::move(typed));
    }
    Field::finishStick(controls);
    controls.push_back(GenControl::buttonSave());
    return controls;
}

Task<std::int64_t> UiGenSettingsMyAccount::genFormSave(GenRequest r) {
    // A save that checks the actual password waits first when the user's last checks failed,
    // off the window thread.
    const bool checks = Field::booleanGet(r.controls, kChangePassword) || !typedText(r.controls, kOldPassword).empty();
    const auto [dbName, userId] = throttleKey();
    if (const std::chrono::milliseconds wait = LoginThrottle::delayFor(dbName, userId); checks && wait.count() > 0) {
        const PageRef page = r.context;
        // The sleep runs in the background while this coroutine is suspended; the wait is captured
        // by value.
        co_await page.runInBackground([wait] { std::this_thread::sleep_for(wait); });
        // The page may have been closed during the wait. The typed passwords are then emptied and
        // nothing is saved.
        if (!page.mounted()) {
            dropTypedPasswords(r.controls);
            co_return 0;
        }
    }
    co_return save(r.controls);
}

std::int64_t UiGenSettingsMyAccount::save(const GenControls& controls) {
    lastError.clear();
    // Read again at save time, so the checks run against the record as it is stored now, not as it
    // was when the page opened.
    Result<User> read = accountRecord();
    if (!read.ok()) {
        dropTypedPasswords(controls);
        lastError = read.error();
        return 0;
    }
    User user = std::move(read).value();
    lastError = saveUser(controls, user);
    // Done before the outcome is looked at, so a refused save empties the fields as well and the
    // passwords must be typed again.
    dropTypedPasswords(controls);
    if (!lastError.empty()) return 0;
    // The session goes on as the saved user: its id stamps the records written from now on.
    if (SessionService::user()) {
        SessionService::setUser(user);
        SessionService::setUserId(user.userId);
    }
    return user.id;
}

// Returns "" or the reason for refusal. The caller's user is replaced only after a successful
// write, so on refusal it still holds the stored record.
std::string UiGenSettingsMyAccount::saveUser(const GenControls& controls, User& user) {
    const bool change = Field::booleanGet(controls, kChangePassword);
    const std::string actual = typedText(controls, kOldPassword);
    const std::string typedNew = typedText(controls, kNewPassword);
    const std::string confirm = typedText(controls, kConfirmPassword);
    // Old id and hash are set aside first, because the comparisons below need them after the copy
    // has taken the typed values.
    const std::string storedId = StringTools::trim(user.userId);
    const std::int64_t storedHash = user.passwordHash;

    if (change) {
        // A refusal at this point comes before the password comparison and is not counted as a
        // failed check.
        if (std::string refused = UserPassword::refusedKey(user, actual); !refused.empty()) return refused;
        if (!UserPassword::checkPassWord(storedId, actual, user)) {
            checkFailed();
            return TS::l("3121^The actual password is not correct");
        }
        checkPassed();
        // Compared after the actual password has passed, so a mistyped confirmation does not count
        // as a failed check.
        if (typedNew != confirm) return TS::l("3122^The new password and its confirmation are not the same");
    }

    // Typed values go into a copy, which keeps the stored id at hand for the comparison and for
    // putting it back.
    User edited = user;
    DicUser dic;
    FieldDictionary fields(dic, &edited);
    if (std::string e = fields.saveControlsToObj(controls); !e.empty()) return e;
    // The server owns the ids of a cloud folder.
    if (SessionService::isDbCloud()) edited.userId = user.userId;
    const std::string newId = StringTools::trim(edited.userId);

    if (change) {
        // Hashed with the new id, so changing id and password in one save gives a hash that fits
        // both.
        if (std::string e = UserPassword::setPassword(edited, newId, typedNew); !e.empty()) return e;
    } else if (storedHash != 0 && newId != storedId && user.passwordKey.empty()) {
        // The hash is made of the id: the same password is hashed again for the new one, which
        // takes the password itself (a master password would become the user's own).
        if (actual.empty()) {
            // Makes the field visible so that the user can answer the message; the save is then
            // tried again.
            Field::setVisible(controls, kOldPassword, true);
            return TS::l(kIdNeedsPassword);
        }
        if (UserPassword::encryptUserPassword(storedId, actual) != storedHash) {
            checkFailed();
            return TS::l("3121^The actual password is not correct");
        }
        checkPassed();
        edited.passwordHash = UserPassword::encryptUserPassword(newId, actual);
    }

    // Looked up before the write, so a duplicate is refused with a message naming the id. An empty
    // id skips this search.
    if (!newId.empty()) {
        Result<std::optional<User>> other = UserLDAO::getSameKeyObject(edited);
        if (!other.ok()) return other.error();
        if (other.value())
            return TS::lArgs("1123^Another user with the same key '{0}' already exists", {DynValue(newId)});
    }
    // The single write of this method, reached after every check above has passed.
    if (std::string e = UserLDAO::save(edited); !e.empty()) return e;
    user = std::move(edited);
    return "";
}

// --- Reseller ---

UiGenSettingsReseller::UiGenSettingsReseller()
    : UiGenSettingsPage(GenListForms::settingsReseller, "606^Settings / Reseller") {}

// The order of the keys is the order on the page. The controls come from settingControl and are
// stored by the inherited save, so a further setting needs just its key in this list.
GenControls UiGenSettingsReseller::buildControls(const GenRequest&) {
    GenControls controls;
    Field::beginStick(controls);
    for (const char* key : {"DEALER_NAME", "DEALER_ADDRESS", "DEALER_ZIP", "DEALER_CITY", "DEALER_COUNTRY",
                            "DEALER_EMAIL", "DEALER_WEB", "DEALER_TEL"})
        controls.push_back(FieldSetting::settingControl(key));
    Field::finishStick(controls);
    return controls;
}

}  // namespace neska
