/*
 * Drives three settings pages through open, change and save and compares the outcome with the
 * session, the preferences and the stored records. A test opens a page to get its controls, writes
 * values into those controls, runs a validator where the form would, and hands the same controls
 * to save. Save answers a positive number on success; on 0 the reason is in the page's lastError.
 * The user's id and password need the most care, because the stored hash depends on both and the
 * session has to follow each accepted save. Session, preferences, screen metrics and failed-login
 * counts are static state, so tests and fixtures put back what they change.
 */
#include "screens/ui_gen/gen_settings/ui_gen_settings_about.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/services/cloud_db_access.h"
#include "base/services/session_service.h"
#include "base/services/shared_pref.h"
#include "base/services/translation_service.h"
#include "base/tools/dyn_value.h"
#include "logic/services/login_service.h"
#include "logic/services/settings/settings.h"
#include "logic/services/sync_service_export.h"
#include "model/om_api/agent_pos.h"
#include "model/om_api/journal.h"
#include "model/om_api/user.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/page_primitives.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_dictionary.h"
#include "settings_fixture.h"
#include "store/dao_client/cloud_db_access_ldao.h"
#include "store/dao_client/user_ldao.h"
#include "store/dao_client/user_password.h"
#include "store/services/sqlite_service.h"
#include "support/answer_of.h"
#include "support/must.h"
#include "support/recording_page_host.h"
#include "support/rest_server.h"

namespace neska {
namespace ui_gen_settings_about_test {

using Page = UiGenSettingsMyAccount;

// Gives the text a control holds. A missing control, or one whose value is not a string, gives a
// marker with the field name, so a comparison with "" cannot pass by accident.
std::string textOf(const GenControls& controls, const std::string& fieldName) {
    const GenControlPtr c = Field::getControl(controls, fieldName);
    return c && c->value.is<std::string>() ? c->value.get<std::string>() : "<none " + fieldName + ">";
}

// A missing control counts as not shown, so a false answer alone does not prove that the control
// exists.
bool shown(const GenControls& controls, const std::string& fieldName) {
    const GenControlPtr c = Field::getControl(controls, fieldName);
    return c && c->isVisible;
}

// Sets the value only. The control's validator does not run until change() is called for the
// field.
void type(const GenControls& controls, const std::string& fieldName, const std::string& text) {
    Field::setControlValue(controls, GenValue(text), fieldName);
}

// Finds a control by its exact label, so callers pass the translated text. It is needed for
// displays without a name of their own, whose field names are just numbers given during the build.
// The first match in page order wins; no match gives null.
GenControlPtr labelled(const GenControls& controls, const std::string& label) {
    for (const GenControlPtr& c : controls)
        if (c && c->label == label) return c;
    return nullptr;
}

// --- About ---

class SettingsAboutTest : public test::SettingsPageTest {
protected:
    // The base set-up comes first because it prepares the folder the rest works on. The device id
    // and name set here are the two texts the first test looks for.
    void SetUp() override {
        test::SettingsPageTest::SetUp();
        ASSERT_EQ(SharedPref::init(), "");
        SessionService::setSqlite(true);
        SessionService::setDevice("dev-7f3a", "OFFICE-PC");
    }
    // The metrics source is global and outlives a test, so it is emptied here even if an assertion
    // ended the test early.
    void TearDown() override {
        setScreenMetricsSource({});
        test::SettingsPageTest::TearDown();
    }
};

TEST_F(SettingsAboutTest, ShowsTheSessionAndTheDatabaseReadOnly) {
    UiGenSettingsAbout page;
    EXPECT_EQ(title(page), TS::l("584^About"));
    const GenControls controls = open(page);

    // The device id is found by label, since its field name is a generated one that is checked
    // further down.
    const GenControlPtr device = labelled(controls, TS::l("585^Device Id"));
    ASSERT_TRUE(device);
    EXPECT_EQ(device->value.get<std::string>(), "dev-7f3a");
    EXPECT_TRUE(device->isMultiline);
    EXPECT_EQ(device->maxLines, std::optional<int>(2));
    // Nothing would keep another device name: it is shown, not edited.
    const GenControlPtr name = Field::getControl(controls, UiGenSettingsAbout::kDeviceName);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->value.get<std::string>(), "OFFICE-PC");
    EXPECT_TRUE(name->isReadOnly);

    // One expected display: the label before translation and the exact text. Version, address and
    // database version are asked from the services at run time, so a new build does not break the
    // table. User, agent and journal are empty because nobody is signed in here.
    struct Shown {
        const char* label;
        std::string value;
    };
    const std::vector<Shown> facts = {
        {"587^Prefix Id", "AC"},
        {"588^Neska version", SessionService::version() + " build " + SessionService::build()},
        {"589^API", SessionService::baseUrl()},
        {"590^User", ""},
        {"591^Current agent", ""},
        {"592^Current journal", ""},
        {"2997^Database type", "local-only"},
        {"SQLite DB version", SqliteService::getVersion()},
    };
    // The trace names the label of a failing row. ASSERT_TRUE ends the whole test at the first
    // missing display, which keeps the lines after it from using a null pointer.
    for (const Shown& fact : facts) {
        SCOPED_TRACE(fact.label);
        const GenControlPtr c = labelled(controls, TS::l(fact.label));
        ASSERT_TRUE(c);
        EXPECT_EQ(c->value.get<std::string>(), fact.value);
        EXPECT_TRUE(c->isReadOnly);
        EXPECT_EQ(c->maxLength, 80);
    }
    // "3.45.1" out of "libVersion: 3.45.1, sourceId: ...".
    const std::string library = UiGenSettingsAbout::sqliteLibraryVersion();
    // Having neither a comma nor a space shows that the number was cut out of the longer library
    // text at both ends.
    EXPECT_FALSE(library.empty());
    EXPECT_EQ(library.find(','), std::string::npos);
    EXPECT_EQ(library.find(' '), std::string::npos);
    EXPECT_EQ(labelled(controls, "SQLite version")->value.get<std::string>(), library);

    // Unnamed displays are counted from 1 at every build; the two screen sides keep their names.
    EXPECT_EQ(device->fieldName, "f1");
    EXPECT_EQ(labelled(controls, TS::l("587^Prefix Id"))->fieldName, "f2");
    EXPECT_EQ(page.displayCount, 12);
    EXPECT_TRUE(Field::getControl(controls, UiGenSettingsAbout::kScreenHeight));
    // A second build of the same page must start numbering afresh: the device id is f1 again and
    // the count is 12, not 24.
    const GenControls again = open(page);
    EXPECT_EQ(labelled(again, TS::l("585^Device Id"))->fieldName, "f1");
    EXPECT_EQ(page.displayCount, 12);

    // The page stores nothing on save.
    EXPECT_EQ(save(page, controls), 1);
    EXPECT_EQ(page.lastError, "");
}

// The counterpart of the empty rows above: each of the three displays takes its text from the
// session object's own code, so only that code is filled in.
TEST_F(SettingsAboutTest, TheSessionsUserAgentAndJournalAreShown) {
    User user;
    user.userId = "ANNA";
    SessionService::setUser(user);
    auto agent = std::make_shared<AgentPos>();
    agent->agentCode = "AG1";
    SessionService::setAgentPos(agent);
    auto journal = std::make_shared<Journal>();
    journal->journalId = "VEN";
    SessionService::setJournalPos(journal);
    UiGenSettingsAbout page;
    const GenControls controls = open(page);
    EXPECT_EQ(labelled(controls, TS::l("590^User"))->value.get<std::string>(), "ANNA");
    EXPECT_EQ(labelled(controls, TS::l("591^Current agent"))->value.get<std::string>(), "AG1");
    EXPECT_EQ(labelled(controls, TS::l("592^Current journal"))->value.get<std::string>(), "VEN");
    // The session is shared by all tests of the program, and the test before this one expects
    // these three displays to be empty.
    SessionService::setAgentPos(nullptr);
    SessionService::setJournalPos(nullptr);
    SessionService::setUser(std::nullopt);
}

// Neither step calls save. The validator of the switch writes the preference itself, and the
// validator of the refresh control fetches new metrics.
TEST_F(SettingsAboutTest, AutoUpdateIsStoredAtOnceAndTheScreenSizeReadAgain) {
    ASSERT_TRUE(SharedPref::isAutoUpdate());
    // Sizes are shown as whole numbers rounded to the nearest: 719.4 gives 719 and 1280.6 gives
    // 1281. Cutting off the fraction would give 1280.
    setScreenMetricsSource([] { return ScreenMetrics{1280.6, 719.4}; });
    UiGenSettingsAbout page;
    GenControls controls = open(page);
    EXPECT_EQ(textOf(controls, UiGenSettingsAbout::kScreenHeight), "719");
    EXPECT_EQ(textOf(controls, UiGenSettingsAbout::kScreenWidth), "1281");

    // Setting the value alone stores nothing; the validator run by change() on the next line does.
    Field::setControlValue(controls, GenValue(false), UiGenSettingsAbout::kAutoUpdate);
    EXPECT_EQ(change(controls, UiGenSettingsAbout::kAutoUpdate), "{CMD:REFRESH_ALL}");
    EXPECT_FALSE(SharedPref::isAutoUpdate());
    // Read again from the file, as the next start-up does.
    ASSERT_EQ(SharedPref::init(), "");
    EXPECT_FALSE(SharedPref::isAutoUpdate());
    EXPECT_FALSE(Field::booleanGet(open(page), UiGenSettingsAbout::kAutoUpdate));

    // Exact halves go up: 600.5 gives 601 and 800.5 gives 801, where rounding halves to even would
    // give 600 and 800. The texts are read from the controls opened earlier, so the validator must
    // update those objects in place.
    setScreenMetricsSource([] { return ScreenMetrics{800.5, 600.5}; });
    EXPECT_EQ(change(controls, UiGenSettingsAbout::kRefreshScreen), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(textOf(controls, UiGenSettingsAbout::kScreenHeight), "601");
    EXPECT_EQ(textOf(controls, UiGenSettingsAbout::kScreenWidth), "801");
}

// --- My account ---

class MyAccountTest : public test::SettingsPageTest {
protected:
    // Used both in the folder's access record and in the later logins, which have to present the
    // same token.
    static constexpr const char* kToken = "tok-acme-0123456789";

    // Clears both places addUser fills, the user object and the user id, so that the next test
    // starts with nobody signed in.
    void TearDown() override {
        SessionService::setUser(std::nullopt);
        SessionService::setUserId("");
        test::SettingsPageTest::TearDown();
    }

    // A stored user; signedIn makes it the session's user, as a login does.
    static User addUser(const std::string& userId, const std::string& password, bool signedIn = true) {
        // The id that tests later pass to stored() is the one this record carries after the save.
        // Tests keep the returned copy as the state before the page's save.
        User u = test::must(UserLDAO::create());
        u.userId = userId;
        u.name = "Name of " + userId;
        // The hash is made from the user id and the password together, so it is worthless once the
        // id changes. 0 stands for no password. passwordKey is left empty, so every user starts in
        // the hash form.
        u.passwordHash = password.empty() ? 0 : UserPassword::encryptUserPassword(userId, password);
        EXPECT_EQ(UserLDAO::save(u), "");
        if (signedIn) {
            SessionService::setUser(u);
            SessionService::setUserId(u.userId);
        }
        return u;
    }
    // Whether the stored user admits exactly this password ("" for none): a local-only folder
    // keeps what a save set as a salted key.
    static bool admitsOnly(const User& u, const std::string& userId, const std::string& password) {
        // No password means that both forms are absent: a zero hash and an empty key.
        if (password.empty()) return u.passwordHash == 0 && u.passwordKey.empty();
        // The second check, with one letter added, rules out a record that would admit just
        // anything.
        return UserPassword::checkPassWord(userId, password, u) && !UserPassword::checkPassWord(userId, password + "x", u);
    }
    // Reads the record back from the store, so what a test compares is neither the page's nor the
    // session's copy. A missing record is reported as a failure and answered with a default user,
    // so the caller can go on without touching an empty optional.
    static User stored(std::int64_t id) {
        std::optional<User> u = test::must(UserLDAO::get(id));
        EXPECT_TRUE(u.has_value());
        return u.value_or(User());
    }
    // The id control is found by its dictionary name, not by its field name on the page. A failed
    // ASSERT_TRUE leaves only this helper; the calling test goes on.
    static void typeId(const GenControls& controls, const std::string& userId) {
        const GenControlPtr id = FieldDictionary::getControl(controls, "userId");
        ASSERT_TRUE(id);
        id->value = GenValue(userId);
    }
    // Ticks the switch by value and does not run its validator, so the three fields may still be
    // hidden when the save reads them. The save has to go by the tick, not by visibility.
    static void typePasswords(const GenControls& controls, const std::string& actual, const std::string& typedNew,
                              const std::string& confirm) {
        Field::setControlValue(controls, GenValue(true), Page::kChangePassword);
        type(controls, Page::kOldPassword, actual);
        type(controls, Page::kNewPassword, typedNew);
        type(controls, Page::kConfirmPassword, confirm);
    }
};

// Covers the save without a password change: the other fields are written, the hash stays, and the
// session's user is replaced by the saved one.
TEST_F(MyAccountTest, UntickedKeepsThePasswordAndTheSessionFollows) {
    const User anna = addUser("ANNA", "secret");
    Page page;
    EXPECT_EQ(title(page), TS::l("941^My account"));
    const GenControls controls = open(page);
    // The fields exist from the start and are merely invisible, which is why the control can be
    // used here right after shown() answered false.
    for (const char* hidden : {Page::kOldPassword, Page::kNewPassword, Page::kConfirmPassword}) {
        EXPECT_FALSE(shown(controls, hidden)) << hidden;
        EXPECT_TRUE(Field::getControl(controls, hidden)->obscureText);
        EXPECT_EQ(Field::getControl(controls, hidden)->maxLength, 20);
    }
    EXPECT_FALSE(Field::booleanGet(controls, Page::kChangePassword));

    // The switch shows the three fields and hides them again.
    Field::setControlValue(controls, GenValue(true), Page::kChangePassword);
    EXPECT_EQ(change(controls, Page::kChangePassword), "{CMD:UPDATE_CONTROLS}");
    for (const char* name : {Page::kOldPassword, Page::kNewPassword, Page::kConfirmPassword})
        EXPECT_TRUE(shown(controls, name)) << name;
    Field::setControlValue(controls, GenValue(false), Page::kChangePassword);
    EXPECT_EQ(change(controls, Page::kChangePassword), "{CMD:UPDATE_CONTROLS}");
    EXPECT_FALSE(shown(controls, Page::kNewPassword));

    FieldDictionary::getControl(controls, "name")->value = GenValue(std::string("Anna Peeters"));
    // Typed but unticked: not a password change.
    type(controls, Page::kNewPassword, "other");
    type(controls, Page::kConfirmPassword, "other");
    // This page answers the id of the saved user, not a plain 1.
    EXPECT_EQ(save(page, controls), anna.id);
    EXPECT_EQ(page.lastError, "");
    const User after = stored(anna.id);
    EXPECT_EQ(after.name, "Anna Peeters");
    EXPECT_EQ(after.passwordHash, anna.passwordHash);
    // Without the session following the save, the rest of the program would go on showing the old
    // name until the next login.
    ASSERT_TRUE(SessionService::user());
    EXPECT_EQ(SessionService::user()->name, "Anna Peeters");
}

// Every case also edits the name. A refused password has to stop that edit too, so the old name in
// the store and in the session proves that the checks come before the first write.
TEST_F(MyAccountTest, PasswordChangesAreCheckedBeforeAnythingIsWritten) {
    struct Case {
        const char* name;
        const char* actual;
        const char* typedNew;
        const char* confirm;
        const char* error;       // "" for a save
        const char* resultPassword;  // the password the stored hash is of; "" for none
    };
    // In the row with a different confirmation, n3w against n3x gives error 3122 and leaves
    // "secret" valid. The row with an empty actual password has matching new fields and is still
    // refused, so the actual password is checked even when the password is to be removed. The last
    // row fixes the order of the two checks.
    const Case cases[] = {
        {"empty new fields remove it", "secret", "", "", "", ""},
        {"a new password", "secret", "n3w", "n3w", "", "n3w"},
        {"a wrong actual password", "wrong", "n3w", "n3w", "3121^The actual password is not correct", "secret"},
        {"an empty actual password", "", "", "", "3121^The actual password is not correct", "secret"},
        {"a different confirmation", "secret", "n3w", "n3x",
         "3122^The new password and its confirmation are not the same", "secret"},
        {"both wrong: the actual first", "wrong", "a", "b", "3121^The actual password is not correct", "secret"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own user, U1 to U6. Failed checks are counted per user id, so three
        // cases with a wrong actual password on one user would add up and could slow the later
        // ones.
        const std::string userId = "U" + std::to_string(++n);
        const User anna = addUser(userId, "secret");
        Page page;
        const GenControls controls = open(page);
        FieldDictionary::getControl(controls, "name")->value = GenValue(std::string("Changed"));
        typePasswords(controls, c.actual, c.typedNew, c.confirm);
        const std::int64_t answer = save(page, controls);
        const User after = stored(anna.id);
        // The first character decides: an empty text starts with the terminating zero, which is
        // false and means the save is expected to succeed.
        if (*c.error) {
            EXPECT_EQ(answer, 0);
            EXPECT_EQ(page.lastError, TS::l(c.error));
            EXPECT_EQ(after.name, "Name of " + userId);
            EXPECT_EQ(SessionService::user()->name, "Name of " + userId);
        } else {
            EXPECT_EQ(answer, anna.id);
            EXPECT_EQ(after.name, "Changed");
            // The session must hold the new hash as well, or its copy would no longer match the
            // stored user.
            EXPECT_EQ(SessionService::user()->passwordHash, after.passwordHash);
        }
        EXPECT_TRUE(admitsOnly(after, userId, c.resultPassword));
        // A new password is kept as a salted key; a refused change leaves the six-digit hash.
        EXPECT_EQ(after.passwordKey.empty(), *c.error || !*c.resultPassword);
        // What was typed is not kept in the page.
        for (const char* name : {Page::kOldPassword, Page::kNewPassword, Page::kConfirmPassword})
            EXPECT_EQ(textOf(controls, name), "") << name;
    }
}

// Failed checks of the actual password count with the user's failed logins in the folder and are
// slowed down as those are: once they reach the free tries, the next check waits (off the window
// thread); the right password after the wait saves and forgets them.
TEST_F(MyAccountTest, FailedChecksOfTheActualPasswordAreSlowedAsFailedLoginsAre) {
    // The counts are static and keyed by folder and user id. Other tests use ANNA too, so they are
    // cleared before and after.
    LoginThrottle::clear();
    const User anna = addUser("ANNA", "secret");
    const std::string dbName = SessionService::dbName();
    // Counts the jobs the page hands to the background, which is how the test sees where the wait
    // took place.
    test::RecordingPageHost host;
    struct Try {
        std::int64_t answer;
        std::string error;
        std::chrono::steady_clock::duration took;
    };
    // Makes a new page for each try, so a slowed check cannot come from something a page
    // remembers. The clock runs over the save alone; building the page is not measured.
    auto saveWith = [&host](const std::string& actual) {
        Page page;
        const GenControls controls = open(page);
        typePasswords(controls, actual, "n3w", "n3w");
        GenRequest r;
        r.controls = controls;
        r.fromSaveButton = true;
        r.context = host.ref();
        const auto started = std::chrono::steady_clock::now();
        const std::int64_t answer = test::answerOf(page.genFormSave(r));
        return Try{answer, page.lastError, std::chrono::steady_clock::now() - started};
    };

    // Failed logins first, then a failed check here: the free tries are used up.
    for (int i = 1; i < LoginThrottle::kFreeTries; ++i) LoginThrottle::failed(dbName, "ANNA");
    // The loop above records one failure fewer than the free tries, so this check is the last free
    // one. It must answer quickly and bring the count exactly to kFreeTries.
    const Try free = saveWith("wrong");
    EXPECT_EQ(free.answer, 0);
    EXPECT_EQ(free.error, TS::l("3121^The actual password is not correct"));
    EXPECT_LT(free.took, LoginThrottle::kFirstDelay / 2);
    EXPECT_EQ(LoginThrottle::failures(dbName, "ANNA"), LoginThrottle::kFreeTries);
    // A login of the user would wait now, and so does the next check here.
    EXPECT_GT(LoginThrottle::delayFor(dbName, "ANNA").count(), 0);
    // Taken just before the save, so the difference of one belongs to that save alone.
    const int jobsBefore = host.backgroundJobs;
    const Try slowed = saveWith("wrong again");
    EXPECT_EQ(slowed.error, TS::l("3121^The actual password is not correct"));
    // The lower bound is 80 percent of the first delay, which leaves room for timer inaccuracy.
    // The bound for an undelayed save is half of it, so the two outcomes cannot be confused.
    EXPECT_GE(slowed.took, LoginThrottle::kFirstDelay * 8 / 10);
    EXPECT_EQ(host.backgroundJobs, jobsBefore + 1) << "the wait is not on the window thread";
    EXPECT_EQ(LoginThrottle::failures(dbName, "ANNA"), LoginThrottle::kFreeTries + 1);
    EXPECT_TRUE(admitsOnly(stored(anna.id), "ANNA", "secret"));

    // An unticked save that checks nothing does not wait.
    {
        // The failures are still on record here. With the switch unticked and the id unchanged
        // there is no password to check, so the count must not matter.
        Page page;
        const GenControls controls = open(page);
        GenRequest r;
        r.controls = controls;
        r.context = host.ref();
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(test::answerOf(page.genFormSave(r)), anna.id);
        EXPECT_LT(std::chrono::steady_clock::now() - started, LoginThrottle::kFirstDelay / 2);
    }

    // The right password waits as well, because the delay follows from the earlier failures and is
    // served before the check. Success then sets the count back to 0 and stores the new password.
    const Try right = saveWith("secret");
    EXPECT_EQ(right.answer, anna.id) << right.error;
    EXPECT_GE(right.took, LoginThrottle::kFirstDelay * 8 / 10);
    EXPECT_EQ(LoginThrottle::failures(dbName, "ANNA"), 0);
    EXPECT_TRUE(admitsOnly(stored(anna.id), "ANNA", "n3w"));
    LoginThrottle::clear();
}

// A stored key that asks for other costs than this program's is refused with its text, without
// being worked out, and counts as no failed check.
TEST_F(MyAccountTest, AStoredKeyOfOtherCostsIsRefusedWithItsText) {
    // Cleared first so that the 0 expected at the end speaks of this save alone.
    LoginThrottle::clear();
    User anna = addUser("ANNA", "secret");
    anna.passwordHash = UserPassword::kKeyedHash;
    anna.passwordKey = "scrypt$20$32$16$00112233445566778899aabbccddeeff$" + std::string(64, 'a');
    ASSERT_EQ(UserLDAO::save(anna), "");
    // addUser signed in the record as it was before the key was put in, so the session is given
    // the changed one.
    SessionService::setUser(anna);
    Page page;
    const GenControls controls = open(page);
    typePasswords(controls, "secret", "n3w", "n3w");
    // The time limit is what shows that the key was turned down by its parameters: the answer has
    // to come within half a second.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(save(page, controls), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
    EXPECT_EQ(page.lastError,
              TS::l("3520^The stored password of this user cannot be checked: it is not one this program makes"));
    // The refusal leaves the stored key as it was, even though a new password had been typed and
    // confirmed.
    EXPECT_EQ(stored(anna.id).passwordKey, anna.passwordKey);
    EXPECT_EQ(LoginThrottle::failures(SessionService::dbName(), "ANNA"), 0);
}

// The stored hash includes the user id, so a new id needs a new hash, and that can be made only
// from the plain password. The page therefore asks for the actual password although no password
// change was ticked.
TEST_F(MyAccountTest, AChangedIdAsksForThePasswordAndKeepsItValidForTheLogin) {
    // The folder is listed locally with its token because the test ends with real logins, which go
    // by folder name and token.
    CloudDbAccessLDAO::init();
    CloudDbAccess access = SessionService::apiParam().cloudDbAccess.value();
    access.dbToken = kToken;
    ASSERT_EQ(CloudDbAccessLDAO::saveListLocal({access}), "");
    ASSERT_EQ(UserPassword::setMasterPassword(""), "");
    const User anna = addUser("ANNA", "secret");

    Page page;
    GenControls controls = open(page);
    // A new id on a user with a password brings the actual password up.
    typeId(controls, "BEA");
    // The validator is reached through the field name of the control found in the dictionary. It
    // brings up the actual password alone; the two fields for a new one stay hidden.
    EXPECT_EQ(change(controls, FieldDictionary::getControl(controls, "userId")->fieldName), "{CMD:UPDATE_CONTROLS}");
    EXPECT_TRUE(shown(controls, Page::kOldPassword));
    EXPECT_FALSE(shown(controls, Page::kNewPassword));

    // Without it, or with a wrong one, nothing is written.
    EXPECT_EQ(save(page, controls), 0);
    EXPECT_NE(page.lastError, "");
    // The same controls are saved again after each refusal, so a refused save must leave the page
    // usable.
    type(controls, Page::kOldPassword, "wrong");
    EXPECT_EQ(save(page, controls), 0);
    EXPECT_EQ(page.lastError, TS::l("3121^The actual password is not correct"));
    EXPECT_EQ(stored(anna.id).userId, "ANNA");

    type(controls, Page::kOldPassword, "secret");
    EXPECT_EQ(save(page, controls), anna.id);
    EXPECT_EQ(page.lastError, "");
    // The same password is hashed again with the new id and stays in hash form; only a new
    // password moves to a salted key.
    EXPECT_EQ(stored(anna.id).passwordHash, UserPassword::encryptUserPassword("BEA", "secret"));
    EXPECT_EQ(SessionService::user()->userId, "BEA");
    // The id is kept in two places of the session, the user object and the API parameters. Both
    // have to move.
    EXPECT_EQ(SessionService::apiParam().userId, "BEA");

    // The new id logs in with the same password; the old one is gone.
    LoginService::logout();
    // After the logout the login has to go by the stored user, so this proves the saved hash and
    // not just the session's copy.
    EXPECT_EQ(LoginService::login("acme", kToken, "secret", "BEA", "AC"), "");
    EXPECT_EQ(SessionService::user()->userId, "BEA");
    EXPECT_EQ(LoginService::login("acme", kToken, "secret", "ANNA", "AC"), TS::l("2429^User is not defined"));
    LoginService::logout();
    ASSERT_TRUE(SqliteService::open("acme"));
}

// With both changes in one save, the actual password has to be checked against the old id and the
// new one stored for the new id. Checking "fresh" for BEA covers the second half.
TEST_F(MyAccountTest, AChangedIdWithANewPasswordHashesItForTheNewId) {
    const User anna = addUser("ANNA", "secret");
    Page page;
    const GenControls controls = open(page);
    typeId(controls, "BEA");
    typePasswords(controls, "secret", "fresh", "fresh");
    EXPECT_EQ(save(page, controls), anna.id);
    const User after = stored(anna.id);
    EXPECT_TRUE(admitsOnly(after, "BEA", "fresh"));
    // A new password is not kept in the plain hash form, so the stored value differs even from the
    // hash for the right id and password.
    EXPECT_NE(after.passwordHash, UserPassword::encryptUserPassword("BEA", "fresh"));
}

// Neither user has a password, so the changed id asks for none and the only thing left to refuse
// the save is the duplicate id. CARL is stored without being signed in.
TEST_F(MyAccountTest, AnotherUsersIdIsRefused) {
    addUser("CARL", "", false);
    const User anna = addUser("ANNA", "");
    Page page;
    const GenControls controls = open(page);
    typeId(controls, "CARL");
    EXPECT_EQ(save(page, controls), 0);
    EXPECT_EQ(page.lastError, TS::lArgs("1123^Another user with the same key '{0}' already exists", {DynValue("CARL")}));
    EXPECT_EQ(stored(anna.id).userId, "ANNA");
    EXPECT_EQ(SessionService::user()->userId, "ANNA");
}

TEST_F(MyAccountTest, TheIdIsReadOnlyInACloudFolderOnly) {
    addUser("ANNA", "");
    Page page;
    // Looked at while the folder is still local-only, before its kind is changed below.
    EXPECT_FALSE(FieldDictionary::getControl(open(page), "userId")->isReadOnly);
    // The save's export run asks this server, not the world.
    test::RestServer server;
    server.start();
    SessionService::setBaseUrl(server.baseUrl());
    // The page is opened again after this, because whether the id is read-only is settled when the
    // controls are built.
    setFolderKind("logistics");
    const GenControls controls = open(page);
    EXPECT_TRUE(FieldDictionary::getControl(controls, "userId")->isReadOnly);
    // Even a changed value does not move the id there.
    typeId(controls, "BEA");
    noAutomaticExport();
    // The save succeeds and answers the user's id; the changed user id is ignored rather than
    // reported as an error.
    EXPECT_EQ(save(page, controls), SessionService::user()->id);
    EXPECT_EQ(SessionService::user()->userId, "ANNA");
    // The export run talks to this server, so it is cancelled before the server stops.
    SyncServiceExport::cancelRunning();
    server.stop();
}

// Without a session user the page works on a fresh record, and the save answers the id it was
// given. The new user is stored but not signed in.
TEST_F(MyAccountTest, NobodySignedInMakesANewUser) {
    Page page;
    const GenControls controls = open(page);
    typeId(controls, "NEW");
    const std::int64_t id = save(page, controls);
    ASSERT_GT(id, 0) << page.lastError;
    EXPECT_EQ(stored(id).userId, "NEW");
    EXPECT_FALSE(SessionService::user());
}

// Takes the page through its different outcomes with passwords distinctive enough to be searched
// for in the log.
TEST_F(MyAccountTest, NoPasswordReachesTheLog) {
    const User anna = addUser("ANNA", "Zq7-old-pw");
    Page page;
    struct Typed {
        const char* actual;
        const char* typedNew;
        const char* confirm;
    };
    // The three rows are a wrong actual password, a wrong confirmation and a successful change.
    // The order matters: the last row makes its new password the actual one, which the save after
    // the loop relies on.
    for (const Typed& t : {Typed{"Xw8-wrong-pw", "Kv5-new-pw", "Kv5-new-pw"}, Typed{"Zq7-old-pw", "Kv5-new-pw", "Jt4-other-pw"},
                           Typed{"Zq7-old-pw", "Kv5-new-pw", "Kv5-new-pw"}}) {
        const GenControls controls = open(page);
        typePasswords(controls, t.actual, t.typedNew, t.confirm);
        (void)save(page, controls);
    }
    // A refused store too.
    const GenControls controls = open(page);
    // The empty id is what makes this save fail, since the actual password typed with it is right.
    // The password typed as new here must therefore not become valid.
    typeId(controls, "");
    typePasswords(controls, "Kv5-new-pw", "Hs3-last-pw", "Hs3-last-pw");
    EXPECT_EQ(save(page, controls), 0);
    // Read after the last save, so it covers the refused and the accepted ones alike.
    const std::string log = logText();
    for (const char* password : {"Zq7-old-pw", "Xw8-wrong-pw", "Kv5-new-pw", "Jt4-other-pw", "Hs3-last-pw"})
        EXPECT_EQ(log.find(password), std::string::npos) << password;
    // The answers in the loop are not checked, so this line proves that its third save went
    // through and that the one after it changed nothing.
    EXPECT_TRUE(admitsOnly(stored(anna.id), "ANNA", "Kv5-new-pw"));
}

// --- Reseller ---

class ResellerTest : public test::SettingsPageTest {};

// Checks the order and limits of the fields, then a full save, then a save in which one write
// fails.
TEST_F(ResellerTest, TheEightSettingsAreShownAndStoredTogether) {
    UiGenSettingsReseller page;
    EXPECT_EQ(title(page), TS::l("606^Settings / Reseller"));
    const char* keys[] = {"DEALER_NAME",    "DEALER_ADDRESS", "DEALER_ZIP", "DEALER_CITY",
                          "DEALER_COUNTRY", "DEALER_EMAIL",   "DEALER_WEB", "DEALER_TEL"};
    GenControls controls = open(page);
    // Collects the settings in page order. The field name is the key with "@" in front, so
    // "@DEALER_ZIP" gives DEALER_ZIP; controls with other names are left out.
    std::vector<std::string> order;
    for (const GenControlPtr& c : controls)
        if (c->fieldName.starts_with("@DEALER_")) order.push_back(c->fieldName.substr(1));
    EXPECT_EQ(order, std::vector<std::string>(std::begin(keys), std::end(keys)));
    EXPECT_EQ(Field::getControl(controls, "@DEALER_ZIP")->maxLength, 10);
    EXPECT_EQ(Field::getControl(controls, "@DEALER_NAME")->label, TS::l("311^Company name"));

    // Every key gets a text containing its own name, so two settings stored under each other's key
    // would be noticed.
    for (const char* key : keys) type(controls, std::string("@") + key, std::string(key) + " value");
    EXPECT_EQ(save(page, controls), 1);
    for (const char* key : keys) EXPECT_EQ(Settings::get(key), DynValue(std::string(key) + " value")) << key;

    // One refused write keeps none of the page's changes.
    controls = open(page);
    for (const char* key : keys) type(controls, std::string("@") + key, "second");
    // Only the seventh of the eight keys is refused. Keeping the first texts everywhere therefore
    // needs one transaction around all the writes, not a stop at the first error.
    refuse("DEALER_WEB");
    EXPECT_EQ(save(page, controls), 0);
    EXPECT_NE(page.lastError, "");
    for (const char* key : keys) EXPECT_EQ(Settings::get(key), DynValue(std::string(key) + " value")) << key;
}

}  // namespace ui_gen_settings_about_test
}  // namespace neska
