/*
 * Runs LoginService against a test folder and checks what a login leaves in the session, the store
 * and the throttle. LoginFixture lists the folder "acme" as local-only, and its helpers add users
 * and log in; LoginCloudFixture lists it as a cloud folder instead and starts a local REST server
 * that hands out the users. Plain tests without a fixture cover the country, group and
 * password-hash helpers. The session, the throttle, the master password and the hash variables in
 * the environment outlive a single test, so the fixture clears them in TearDown. A refused login
 * closes the folder, so a test that goes on to read or save users opens it again first.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <chrono>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/log_service.h"
#include "base/services/secure_storage.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "logic/services/login_service.h"
#include "logic/services/settings/settings_company.h"
#include "logic/services/settings_service.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "store/dao_client/access_right_ldao.h"
#include "store/dao_client/cloud_db_access_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_client/user_ldao.h"
#include "store/dao_client/user_password.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/services/sqlite_service.h"
#include "support/must.h"
#include "support/process_memory.h"
#include "support/rest_server.h"

namespace neska {
namespace {

// Shared by the folder list, the login call and the token the REST server expects, so the three
// agree.
constexpr const char* kLoginToken = "tok-acme-0123456789";

// The folder "acme" listed in this device's folder list with the given kind; the test starts
// logged out with the folder closed, as the program does.
class LoginFixture : public test::FolderTest {
protected:
    // The base class opens the folder, and it is still open when a test body starts: that is what
    // lets addUser() write before the first login. The list entry, the master password and the
    // throttle are set here because a login reads them and an earlier test may have changed them.
    void SetUp() override {
        test::FolderTest::SetUp();
        CloudDbAccessLDAO::init();
        listFolder("local-only");
        ASSERT_EQ(UserPassword::setMasterPassword(""), "");
        LoginThrottle::clear();
    }
    // Everything cleared here lives outside the fixture object. The logout comes before the base
    // class takes the folder away, and the two variables are unset because hashes computed later
    // would otherwise use their constants.
    void TearDown() override {
        LoginThrottle::clear();
        LoginService::logout();
        EXPECT_EQ(UserPassword::setMasterPassword(""), "");
        unsetenv(UserPassword::kEnvK);
        unsetenv(UserPassword::kEnvM);
        test::FolderTest::TearDown();
    }

    // Saves a list of exactly one folder, so calling it again with another kind replaces the entry
    // instead of adding a second one. A failed ASSERT in a helper like this ends only the helper;
    // the test itself runs on.
    static void listFolder(const std::string& dbType, const std::string& serial = "") {
        CloudDbAccess access;
        access.dbType = dbType;
        access.dbName = "acme";
        access.dbToken = kLoginToken;
        access.prefixId = "AC";
        access.serialNumber = serial;
        ASSERT_EQ(CloudDbAccessLDAO::saveListLocal({access}), "");
    }
    // A stored user of the open folder.
    static void addUser(const std::string& userId, int64_t hash, const std::string& groups = "") {
        User u = test::must(UserLDAO::create());
        u.userId = userId;
        u.passwordHash = hash;
        // Without groups the field keeps what create() gave it.
        if (!groups.empty()) u.userGroupList = groups;
        ASSERT_EQ(UserLDAO::save(u), "");
    }
    // Here the user comes before the password, while LoginService::login() takes the password
    // first. Both are strings, so a swap would compile and show up only as failing logins.
    static std::string login(const std::string& userId, const std::string& password, const std::string& prefix = "AC") {
        return LoginService::login("acme", kLoginToken, password, userId, prefix);
    }
    // Uses EXPECT throughout, so one run reports every part of the session that was left behind,
    // not just the first.
    static void expectLoggedOut() {
        EXPECT_FALSE(SqliteService::isOpen());
        EXPECT_FALSE(SessionService::user().has_value());
        EXPECT_EQ(SessionService::apiParam().userId, "");
        EXPECT_FALSE(SessionService::apiParam().cloudDbAccess.has_value());
        EXPECT_TRUE(SessionService::groupList().empty());
    }
};

TEST_F(LoginFixture, ArgumentChecksComeAfterTheLogoutAndLeaveTheFolderClosed) {
    // The first case proves the order in the test's name: the folder is open here, the call fails
    // on its arguments, and yet the folder is closed afterwards. The later cases start from a
    // closed folder.
    ASSERT_TRUE(SqliteService::isOpen());
    // These error texts are compared as they stand, unlike the translated ones that other tests
    // build with TS::l().
    struct Case {
        std::string dbName, token, prefix, error;
    };
    const std::vector<Case> cases = {
        {"", kLoginToken, "AC", "login() dbName cannot be empty"},
        {"acme", "", "AC", "login() dbToken cannot be empty"},
        {"acme", kLoginToken, "ACM", "login() prefixId must be 2 chars"},
        {"acme", kLoginToken, "A", "login() prefixId must be 2 chars"},
        {"acme", kLoginToken, "", "login() prefixId must be 2 chars"},
    };
    for (const Case& c : cases) {
        // Three cases share one error text, so the prefix is needed to tell them apart in a
        // failure.
        SCOPED_TRACE(c.error + " / " + c.prefix);
        EXPECT_EQ(LoginService::login(c.dbName, c.token, "", "ADMIN", c.prefix), c.error);
        expectLoggedOut();
    }
}

// Two letters are two characters, whatever their UTF-8 length.
TEST_F(LoginFixture, APrefixIsMeasuredInCharactersNotBytes) {
    // Hash 0 lets the empty password in, so only the prefix could make this login fail. "ÉÈ" is
    // four bytes in UTF-8: a check by bytes would see 4, not 2, and refuse it.
    addUser("ADMIN", 0);
    EXPECT_EQ(login("ADMIN", "", "ÉÈ"), "");
    EXPECT_TRUE(SqliteService::isOpen());
}

TEST_F(LoginFixture, LocalUsersAndTheirPasswords) {
    // The user id is part of the hashed text, so a hash made for one user does not fit another
    // with the same password.
    const int64_t hash = UserPassword::encryptUserPassword("ANNA", "secret");
    // The group list is one text with a line break after each name; the session is expected to
    // hold it split into two groups.
    addUser("ANNA", hash, "ADMIN\r\nSALES\r\n");
    addUser("FREE", 0);

    EXPECT_EQ(login("ANNA", "wrong"), TS::l("181^Invalid password"));
    expectLoggedOut();

    EXPECT_EQ(login("ANNA", "secret"), "");
    ASSERT_TRUE(SessionService::user().has_value());
    EXPECT_EQ(SessionService::user()->userId, "ANNA");
    EXPECT_EQ(SessionService::apiParam().userId, "ANNA");
    EXPECT_EQ(SessionService::groupList(), (std::vector<std::string>{"ADMIN", "SALES"}));
    EXPECT_EQ(SessionService::language(), "E");
    EXPECT_TRUE(SqliteService::isOpen());

    // Hash 0 is no password: any password opens the user.
    for (const char* pw : {"", "anything", "secret"}) {
        SCOPED_TRACE(pw);
        EXPECT_EQ(login("FREE", pw), "");
    }

    // A user unknown in a local-only folder with users is never made at login.
    EXPECT_EQ(login("INTRUDER", "x"), TS::l("2429^User is not defined"));
    expectLoggedOut();
    // The refused login closed the folder, so it is opened again to look into the user table
    // directly.
    SqliteService::open("acme");
    EXPECT_FALSE(test::must(UserLDAO::getByUserId("INTRUDER")).has_value());
}

TEST_F(LoginFixture, TheMasterPasswordOpensEveryUserOnlyWhenSet) {
    addUser("ANNA", UserPassword::encryptUserPassword("ANNA", "secret"));
    // An empty master password means there is none. Were the empty text accepted as a match, an
    // empty password would open every user.
    EXPECT_FALSE(UserPassword::isMasterPassword(""));
    EXPECT_EQ(login("ANNA", "master-9"), TS::l("181^Invalid password"));
    // Checked with no master password set and again below with one set: the empty password must
    // fail in both states.
    EXPECT_EQ(login("ANNA", ""), TS::l("181^Invalid password"));

    ASSERT_EQ(UserPassword::setMasterPassword("master-9"), "");
    // Stored hashed, never as typed.
    const std::string stored = SecureStorage::get(UserPassword::kMasterKey);
    EXPECT_FALSE(stored.empty());
    EXPECT_EQ(stored.find("master-9"), std::string::npos);
    EXPECT_EQ(login("ANNA", "master-9"), "");
    EXPECT_EQ(login("ANNA", "master-8"), TS::l("181^Invalid password"));
    EXPECT_EQ(login("ANNA", ""), TS::l("181^Invalid password"));

    ASSERT_EQ(UserPassword::setMasterPassword(""), "");
    // Removing the master password takes effect at the next login, and the user's own password
    // still works after it.
    EXPECT_EQ(login("ANNA", "master-9"), TS::l("181^Invalid password"));
    EXPECT_EQ(login("ANNA", "secret"), "");
}

TEST_F(LoginFixture, AnEmptyUserTableMakesTheFirstUser) {
    SqliteService::open("acme");
    // The first-user path depends on an empty table, so this is asserted first; with one user
    // stored, an unknown id is refused as in LocalUsersAndTheirPasswords.
    ASSERT_EQ(test::must(UserLDAO::countAll()), 0);
    const std::string answer = login("ADMIN", "first");
    ASSERT_EQ(answer, "");
    ASSERT_TRUE(SessionService::user().has_value());
    // A local-only folder keeps a salted key: no six digits to compute a password back from.
    EXPECT_EQ(SessionService::user()->passwordHash, UserPassword::kKeyedHash);
    // rfind(text, 0) == 0 means "starts with". The key's text begins with log2 of N, then r and p,
    // so this pins N = 32768, r = 8, p = 1 for new keys; the salt that follows differs each time.
    EXPECT_EQ(SessionService::user()->passwordKey.rfind("scrypt$15$8$1$", 0), 0u);
    // Shows that the password typed at the first login was really stored: from now on another one
    // is refused.
    EXPECT_EQ(login("ADMIN", "other"), TS::l("181^Invalid password"));
    EXPECT_EQ(login("ADMIN", "first"), "");
}

// The six-digit hash is linear in the characters: in "ANNA" + "secret", two more at the 5th
// character and one less at the 10th leave its sum as it is.
constexpr const char* kCollidesWithSecret = "uecres";

TEST_F(LoginFixture, AUserWithASixDigitHashMovesToASaltedKeyAtItsNextLogin) {
    // The change in the sum is 5 * 2 - 10 * 1 = 0, with the length the same. This is asserted
    // because the refusal of the colliding password further down proves something only while both
    // texts still give one hash.
    ASSERT_EQ(UserPassword::encryptUserPassword("ANNA", kCollidesWithSecret),
              UserPassword::encryptUserPassword("ANNA", "secret"));
    addUser("ANNA", UserPassword::encryptUserPassword("ANNA", "secret"));
    // The master password opens the user but cannot make its key.
    ASSERT_EQ(UserPassword::setMasterPassword("master-9"), "");
    EXPECT_EQ(login("ANNA", "master-9"), "");
    // With the master password typed, the user's own password is not known, so there is nothing to
    // derive a key from and the six-digit hash has to stay.
    EXPECT_TRUE(SessionService::user()->passwordKey.empty());
    ASSERT_EQ(UserPassword::setMasterPassword(""), "");

    // This login has the right password at hand in plain form, which is the moment the stored hash
    // can be replaced by a key.
    EXPECT_EQ(login("ANNA", "secret"), "");
    const User keyed = test::must(UserLDAO::getByUserId("ANNA")).value();
    EXPECT_EQ(keyed.passwordHash, UserPassword::kKeyedHash);
    EXPECT_FALSE(keyed.passwordKey.empty());
    // The session's user must carry the new key as well, not the record as it was read before the
    // change.
    EXPECT_EQ(SessionService::user()->passwordKey, keyed.passwordKey);
    // The same text would have matched the six-digit hash; the salted key tells the two apart.
    EXPECT_EQ(login("ANNA", kCollidesWithSecret), TS::l("181^Invalid password"));
    EXPECT_EQ(login("ANNA", "secret"), "");
    // Two keys of one password differ by their salt.
    EXPECT_NE(UserPassword::makeKey("secret"), UserPassword::makeKey("secret"));
    // A key that cannot be read, or that asks the engine for more than a key needs, fits nothing.
    for (const char* bad : {"scrypt$15$8$1$00$zz", "scrypt$40$8$1$0011$0011", "scrypt$15$8$1", "md5$x"})
        EXPECT_FALSE(UserPassword::keyMatches(bad, "secret")) << bad;

    // A cloud folder keeps the server's six digits.
    listFolder("logistics");
    // setPassword() chooses between key and six digits by the folder in the session, so the
    // changed list entry has to be put there first.
    SessionService::setCloudDbAccess(CloudDbAccessLDAO::getByDbNameLocal("acme"));
    // Starts from the keyed user on purpose: setPassword() must also empty the old key, or the
    // record would hold a hash and a key at once.
    User cloud = keyed;
    ASSERT_EQ(UserPassword::setPassword(cloud, "ANNA", "secret"), "");
    EXPECT_EQ(cloud.passwordHash, UserPassword::encryptUserPassword("ANNA", "secret"));
    EXPECT_TRUE(cloud.passwordKey.empty());
    // The session's folder also supplies the salt of the six-digit hash, so it is not left behind
    // for the code that runs next.
    SessionService::setCloudDbAccess(std::nullopt);
}

// A stored key of "secret" at these costs, worked out here.
std::string keyOfSecret(int logN, int r, int p) {
    // Builds the text independently of UserPassword::makeKey(), so the test can choose costs that
    // makeKey() does not use and can check the format against a second implementation.
    static constexpr char kHex[] = "0123456789abcdef";
    // Sixteen ASCII bytes, written to the key as hex: '0' is 0x30 and becomes "30", so the salt
    // field reads "3031...6566", the same as in anyKey below.
    const std::string salt = "0123456789abcdef";
    unsigned char key[32];
    // The 6 is the length of "secret". Scrypt needs about 128 * r * N bytes, for N = 2^16 and r =
    // 8 that is 64 MiB, well under the 1 GiB limit given here. On failure the empty result is
    // caught by the caller's assert.
    if (EVP_PBE_scrypt("secret", 6, reinterpret_cast<const unsigned char*>(salt.data()), salt.size(), uint64_t{1} << logN,
                       static_cast<uint64_t>(r), static_cast<uint64_t>(p), uint64_t{1} << 30, key, sizeof(key)) != 1)
        return {};
    std::string text = "scrypt$" + std::to_string(logN) + "$" + std::to_string(r) + "$" + std::to_string(p) + "$";
    // Appends two hex digits a byte, the high half first. The cast keeps a negative char from
    // being shifted into a negative index.
    for (const char c : salt) text += {kHex[static_cast<unsigned char>(c) >> 4], kHex[c & 0x0f]};
    text += '$';
    for (const unsigned char b : key) text += {kHex[b >> 4], kHex[b & 0x0f]};
    return text;
}

// A stored key is read from the folder, which another program may write: one that asks for other
// costs than this program's (N one step either way of its own, r and p as it writes them) is
// refused with its text, at once and without the memory it would take; it counts as no failed
// try. The master password still opens the user.
TEST_F(LoginFixture, AStoredKeyOfOtherCostsIsRefusedWithItsTextAtOnce) {
    const std::string refused =
        TS::l("3520^The stored password of this user cannot be checked: it is not one this program makes");
    // A well-formed salt and a 32-byte key in 64 hex digits, so that in the cases using it only
    // the costs can be the reason for the refusal.
    const std::string anyKey = "$30313233343536373839616263646566$" + std::string(64, 'a');
    struct Case {
        std::string key;
        std::string answer;  // of the login with "secret"
    };
    // This program's own costs are 15, 8, 1. Exponents 14 to 16 are accepted with r = 8 and p = 1,
    // while 13 and 17 lie just outside; one case each changes only p or only r. The first key
    // would need 128 * 32 * 2^20 bytes, which is 4 GiB.
    const Case cases[] = {
        {"scrypt$20$32$16" + anyKey, refused},  // one block of 4 GiB asked for
        {"scrypt$16$32$16" + anyKey, refused},  // seconds a check
        {"scrypt$15$8$2" + anyKey, refused},
        {"scrypt$15$16$1" + anyKey, refused},
        {"scrypt$17$8$1" + anyKey, refused},
        {"scrypt$13$8$1" + anyKey, refused},
        {"scrypt$15$8$1$00$zz", refused},
        {"md5$x", refused},
        {keyOfSecret(15, 8, 1), ""},
        {keyOfSecret(16, 8, 1), ""},
        {keyOfSecret(14, 8, 1), ""},
    };
    addUser("ANNA", UserPassword::kKeyedHash);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // keyOfSecret() returns an empty text when scrypt fails, and that must not pass for a case
        // of its own.
        ASSERT_FALSE(c.key.empty());
        // A refused login closed the folder.
        ASSERT_TRUE(SqliteService::open("acme"));
        // The rounds share one user: each overwrites its key and leaves the rest of the record as
        // stored.
        User anna = test::must(UserLDAO::getByUserId("ANNA")).value();
        anna.passwordHash = UserPassword::kKeyedHash;
        anna.passwordKey = c.key;
        ASSERT_EQ(UserLDAO::save(anna), "");
        // VmPeak is the highest address space the process has had so far and does not fall, so
        // only growth beyond earlier peaks shows in the difference. The refused keys therefore run
        // before the accepted ones, whose checks need memory themselves.
        const long peakBefore = test::statusKb("VmPeak:");
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(login("ANNA", "secret"), c.answer);
        if (!c.answer.empty()) {
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1000));
            // One check at the program's own costs takes 128 * 8 * 2^15 bytes, exactly 32 MiB.
            // Staying below that shows the refusal came before any such block was added to the
            // peak.
            EXPECT_LT(test::statusKb("VmPeak:") - peakBefore, 32 * 1024) << "kB more address space at the peak";
            EXPECT_FALSE(UserPassword::keyMatches(c.key, "secret"));
        } else {
            EXPECT_TRUE(UserPassword::keyMatches(c.key, "secret"));
            // The accepted keys must still tell passwords apart. This is a real failed try, and
            // the clear() below keeps it out of the next round.
            EXPECT_EQ(login("ANNA", "other"), TS::l("181^Invalid password"));
        }
        LoginThrottle::clear();
    }
    // Refused keys are not tries of a password.
    ASSERT_EQ(UserPassword::setMasterPassword("master-9"), "");
    // The last round ended with a wrong password, which closed the folder.
    ASSERT_TRUE(SqliteService::open("acme"));
    User anna = test::must(UserLDAO::getByUserId("ANNA")).value();
    anna.passwordKey = "scrypt$20$32$16" + anyKey;
    ASSERT_EQ(UserLDAO::save(anna), "");
    // One try more than is free: if refused keys were counted, the failures checked below would be
    // kFreeTries + 1 instead of 0.
    for (int i = 0; i < LoginThrottle::kFreeTries + 1; ++i) EXPECT_EQ(login("ANNA", "secret"), refused);
    EXPECT_EQ(LoginThrottle::failures("acme", "ANNA"), 0);
    // The master password does not depend on the stored key, so a user with an unusable key can
    // still be opened.
    EXPECT_EQ(login("ANNA", "master-9"), "");
}

TEST_F(LoginFixture, FailedLoginsOfOneUserSlowItsNextTriesUntilOneSucceeds) {
    addUser("ANNA", UserPassword::encryptUserPassword("ANNA", "secret"));
    addUser("BOB", UserPassword::encryptUserPassword("BOB", "pw"));
    for (int i = 0; i < LoginThrottle::kFreeTries; ++i) {
        // A LoginRun is built only to ask for its delay; the password "x" is never tried and adds
        // no failure. The delay is read before each failed login, so the free tries cover the
        // failures 0 to kFreeTries - 1.
        EXPECT_EQ(LoginRun("acme", kLoginToken, "x", "ANNA", "AC").delay().count(), 0) << i;
        EXPECT_EQ(login("ANNA", "wrong"), TS::l("181^Invalid password"));
    }
    const std::chrono::milliseconds first = LoginRun("acme", kLoginToken, "x", "ANNA", "AC").delay();
    EXPECT_GT(first.count(), 0);
    // Checked as a range, so a wait that has already run down a little still passes.
    EXPECT_LE(first, LoginThrottle::kFirstDelay);
    // Another user of the folder is not slowed.
    EXPECT_EQ(LoginRun("acme", kLoginToken, "x", "BOB", "AC").delay().count(), 0);
    // Each further failure doubles the wait, up to its longest.
    for (int i = 0; i < 8; ++i) LoginThrottle::failed("acme", "ANNA");
    EXPECT_GT(LoginThrottle::delayFor("acme", "ANNA"), LoginThrottle::kLongestDelay / 2);
    EXPECT_LE(LoginThrottle::delayFor("acme", "ANNA"), LoginThrottle::kLongestDelay);
    // Starts over with just kFreeTries failures, so the login below meets the first, short wait
    // and not the longest one reached above.
    LoginThrottle::clear();
    for (int i = 0; i < LoginThrottle::kFreeTries; ++i) LoginThrottle::failed("acme", "ANNA");
    // The right password after the wait opens the user and forgets the failures.
    EXPECT_EQ(login("ANNA", "secret"), "");
    EXPECT_EQ(LoginThrottle::failures("acme", "ANNA"), 0);
    EXPECT_EQ(LoginRun("acme", kLoginToken, "x", "ANNA", "AC").delay().count(), 0);
}

// Beside a DBF package the program opens only the package's bridged folders.
TEST_F(LoginFixture, ADbfPackageRefusesAFolderThatIsNotBridged) {
    // The package name belongs to the session, so it is put back right after the one call that
    // needs it, before any result is compared and before the second login.
    const std::string before = SessionService::dbfPackage();
    SessionService::setDbfPackage("Zuzuridur");
    const std::string answer = login("ADMIN", "first");
    SessionService::setDbfPackage(before);
    EXPECT_EQ(answer, TS::lArgs("2892^It is not a {0} database.", {std::string("Zuzuridur")}));
    expectLoggedOut();
    // The same login passes once the package is put back, so the package alone caused the refusal.
    EXPECT_EQ(login("ADMIN", "first"), "");
}

// The database files of a folder (not its sub-folders) with their contents.
std::map<std::string, std::string> databaseFiles(const std::filesystem::path& dir) {
    // The map sorts by file name, so two snapshots compare equal only with the same names and the
    // same bytes, in whatever order the directory lists its entries.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        files[entry.path().filename().string()] = content.str();
    }
    return files;
}

// Only a folder without database files is new: one whose main file is lost or emptied still has
// its local data, and neither an open nor a login may make it new (with a first user of any
// password).
TEST_F(LoginFixture, AFolderThatLostItsMainDatabaseIsRefusedAndLeftAsItIs) {
    const std::filesystem::path dir = FileTools::getDbDir("acme");
    const std::filesystem::path mainFile = dir / "acme.db";
    const std::string refused = TS::lArgs(
        "3190^The main database of the folder {0} is missing or empty while its local database still holds data: "
        "the folder is not opened. Restore its main database from a backup.",
        {"acme"});
    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    // The lambdas hold mainFile by reference and run later, inside the loop, while it is still in
    // scope.
    const std::vector<Case> cases = {
        {"emptied", [&] { std::filesystem::resize_file(mainFile, 0); }},
        {"deleted", [&] { std::filesystem::remove(mainFile); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder must be closed before its files are removed. Taking away the whole directory
        // makes the next login start from nothing in each case.
        LoginService::logout();
        std::filesystem::remove_all(dir);
        // A brand new folder is made and set up by its first login.
        ASSERT_EQ(login("ADMIN", "secret"), "");
        // Journals in the store show that the first login set the folder up, so there is local
        // data to lose.
        EXPECT_GT(test::must(JournalLDAO::countAll()), 0);
        LoginService::logout();

        c.damage();
        // Taken after the damage, so the comparison at the end expects the damaged state: an
        // emptied main file stays empty and a deleted one stays away.
        const auto before = databaseFiles(dir);
        EXPECT_FALSE(SqliteService::open("acme"));
        // Searched for inside the error, which may carry more text around it.
        EXPECT_NE(SqliteService::lastError.find(refused), std::string::npos) << SqliteService::lastError;
        const std::string answer = login("ADMIN", "guess");
        EXPECT_NE(answer.find(refused), std::string::npos) << answer;
        expectLoggedOut();
        // Fails if either attempt made a new main file, which is also where a first user with the
        // password "guess" would show.
        EXPECT_EQ(databaseFiles(dir), before);
    }
}

TEST_F(LoginFixture, AFolderMissingFromTheListIsNotLocalAndFailsLoggedOut) {
    ASSERT_EQ(CloudDbAccessLDAO::saveListLocal({}), "");
    // No test server is started here, so a request to this address has nothing to answer it. Were
    // the folder taken for local-only, its empty user table would make "ADMIN" the first user and
    // the answer would be empty; a failure therefore shows it was not.
    SessionService::setBaseUrl("http://127.0.0.1:9/");
    const std::string answer = login("ADMIN", "x");
    EXPECT_FALSE(answer.empty());
    expectLoggedOut();
}

TEST_F(LoginFixture, AFailedLoginPutsTheLanguageAndLogPathBack) {
    // The language and the log path are program-wide and not part of the session, so
    // expectLoggedOut() does not look at them.
    const std::string logPath = LogService::logPath;
    const std::string language = TS::loadedLanguage();
    User u = test::must(UserLDAO::create());
    u.userId = "FRED";
    u.language = "F";
    ASSERT_EQ(UserLDAO::save(u), "");
    addUser("OTHER", 0);
    // Fails after the language and log path were set: the rights read is the last step that can.
    ASSERT_EQ(login("FRED", ""), "");
    // Shows that a login really switches the language; otherwise the checks after the failed login
    // would hold without anything being put back.
    EXPECT_EQ(SessionService::language(), "F");
    LoginService::logout();
    // Set back by hand, so the failed login starts from the saved values and not from those of
    // FRED's login.
    TS::setLanguage(language);
    LogService::logPath = logPath;

    EXPECT_EQ(login("NOBODY", ""), TS::l("2429^User is not defined"));
    EXPECT_EQ(LogService::logPath, logPath);
    EXPECT_EQ(TS::loadedLanguage(), language);
}

// A point-of-sale user whose group may not add in the first sale journal: that journal is
// neither the point of sale's nor the one whose counter customer the documents take.
TEST_F(LoginFixture, ThePointOfSaleTakesOnlyJournalsOpenToTheUser) {
    // Display order and counter customer differ between the journals, so the results below show
    // which journal was chosen. Each needs its own sysUId, built here from its id.
    auto journal = [](const std::string& id, const std::string& type, int64_t order, const std::string& counter) {
        Journal j;
        j.journalId = id;
        j.type = type;
        j.displayOrder = order;
        j.isVatIncluded = true;
        j.counterSaleThirdPartyId = counter;
        j.sysUId = "uid-login-jnl-" + id;
        ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
    };
    journal("CD1", "CD", 1, "CASH1");
    journal("CD2", "CD", 2, "CASH2");
    journal("VF", "CI", 3, "");
    AccessRight denied;
    denied.sysUId = SessionService::sysUId();
    // A right on a journal is stored under "J." and the journal's id. It refuses only adding, and
    // only to the group SALES, to which the user below belongs.
    denied.accessRightId = "J.CD1";
    denied.userGroupId = "SALES";
    denied.canAdd = false;
    std::vector<AccessRight> rights{denied};
    ASSERT_EQ(AccessRightLDAO::justSaveAllSync(rights), "");
    User u = test::must(UserLDAO::create());
    u.userId = "TILL";
    u.userGroupList = "SALES";
    u.usePosUi = true;
    ASSERT_EQ(UserLDAO::save(u), "");

    ASSERT_EQ(login("TILL", ""), "");
    ASSERT_TRUE(SessionService::journalPos());
    // CD1 comes first in display order but is closed to the user, so the choice moves on to CD2.
    EXPECT_EQ(SessionService::journalPos()->journalId, "CD2");
    // The documents are in VF, which has no counter customer of its own. CASH2 belongs to the
    // chosen journal and counts; CASH1 belongs to the refused one and does not; a document without
    // a third party counts as a counter sale.
    const struct {
        const char* thirdPartyId;
        bool counter;
    } cases[] = {{"CASH2", true}, {"CASH1", false}, {"", true}};
    for (const auto& c : cases) {
        Doc doc;
        doc.journalId = "VF";
        doc.thirdPartyId = c.thirdPartyId;
        EXPECT_EQ(test::must(ThirdPartyLDAO::isCounterCustomer(doc)), c.counter) << c.thirdPartyId;
    }
}

TEST(LoginCountryCode, FromTheCountryTable) {
    // Fixes the language, so the result does not depend on what an earlier test left loaded.
    TS::setLanguage("E");
    struct Case {
        std::string country, code;
    };
    // Names match in more than one language and in any case, and a code is taken with blanks
    // around it, as " fr " gives "FR". Whatever is not found, including an empty or blank text,
    // falls back to "BE".
    const std::vector<Case> cases = {
        {"Denmark", "DK"}, {"denmark", "DK"},  {"Danmark", "DK"},  {"Deutschland", "DE"}, {"Germany", "DE"},
        {"GERMANY", "DE"}, {"France", "FR"},   {"france", "FR"},   {" fr ", "FR"},        {"de", "DE"},
        {"EL", "EL"},      {"ex", "EX"},       {"us", "BE"},       {"", "BE"},            {"   ", "BE"},
        {"Narnia", "BE"},  {"Belgique", "BE"}, {"Nederland", "NL"}, {"Netherlands", "NL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.country);
        EXPECT_EQ(LoginService::countryCodeOf(c.country), c.code);
    }
}

TEST_F(LoginFixture, TheLegislationCodeWinsOverTheCountry) {
    SqliteService::open("acme");
    EXPECT_EQ(SettingsService::saveSettingIsolateSync(SettingsCompany::keyCountry(""),
              DynValue(std::string("Denmark"))), "");
    // Only the country is set at this point, so its name is turned into a code. Below, the
    // legislation "LU" wins although the country "Denmark" is still stored.
    EXPECT_EQ(LoginService::localCountryCode(), "DK");
    EXPECT_EQ(SettingsService::saveSettingIsolateSync(SettingsCompany::keyLegislation(""),
              DynValue(std::string("LU"))), "");
    EXPECT_EQ(LoginService::localCountryCode(), "LU");
    EXPECT_EQ(SettingsService::saveSettingIsolateSync(SettingsCompany::keyName(""), DynValue(std::string("Acme NV"))),
              "");
    addUser("ADMIN", 0);
    // The settings were saved before the login, which closes the folder and opens it again, so the
    // session values checked next were read from the store.
    ASSERT_EQ(login("ADMIN", ""), "");
    EXPECT_EQ(SessionService::countryCode(), "LU");
    EXPECT_EQ(SessionService::companyName(), "Acme NV");
}

TEST(LoginUserGroups, SplitAtLineBreaks) {
    struct Case {
        std::string text;
        std::vector<std::string> groups;
    };
    // CR and LF each separate on their own, and empty pieces are dropped, so "\r\n" does not leave
    // an empty group between two names. Blanks belong to the name: " A " stays as it is.
    const std::vector<Case> cases = {
        {"ADMIN\r\nSALES\r\n", {"ADMIN", "SALES"}},
        {"", {}},
        {"\r\n\n\r", {}},
        {"ONE", {"ONE"}},
        {"A\nB\rC", {"A", "B", "C"}},
        {" A \n\nB ", {" A ", "B "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LoginService::userGroups(c.text), c.groups);
    }
}

TEST(LoginPasswordHash, KnownValueAndSixDigitsOverManyInputs) {
    // Without a folder in the session there is no serial number to act as salt, which the fixed
    // value below relies on.
    SessionService::setCloudDbAccess(std::nullopt);
    // "AB": 1 * (2 + 65 - 1) + 2 * (2 + 66 - 2) = 198.
    EXPECT_EQ(UserPassword::encryptUserPassword(" A ", "B "), UserPassword::kDefaultK - 198);
    std::set<int64_t> seen;
    // A fixed seed with unsigned arithmetic that wraps at 32 bits gives the same 5000 inputs in
    // every run, so a failure can be repeated.
    uint32_t state = 12345;
    for (int i = 0; i < 5000; ++i) {
        state = state * 1103515245u + 12345u;
        std::string user = "U" + std::to_string(state % 977);
        // Lengths run from 0 to 60, so the empty password is covered too. The characters are 33 to
        // 122, all printable and none a blank.
        std::string pw(static_cast<size_t>(state % 61), 'a');
        for (size_t j = 0; j < pw.size(); ++j) pw[j] = static_cast<char>(33 + (state >> (j % 24)) % 90);
        // Every seventh password ends in characters of two and three bytes, for which the
        // six-digit range must hold as well.
        if (i % 7 == 0) pw += "éü€";
        const int64_t h = UserPassword::encryptUserPassword(user, pw);
        ASSERT_GE(h, 100000) << user << " " << pw;
        ASSERT_LE(h, 999999) << user << " " << pw;
        seen.insert(h);
    }
    // The range checks alone would pass for a hash that is always the same; this asks for a wide
    // spread without counting on few collisions.
    EXPECT_GT(seen.size(), 1000u);
    // The salt is the folder's serial number.
    CloudDbAccess access;
    access.serialNumber = "S1";
    SessionService::setCloudDbAccess(access);
    EXPECT_NE(UserPassword::encryptUserPassword("A", "B"), UserPassword::kDefaultK - 198);
    SessionService::setCloudDbAccess(std::nullopt);
}

TEST(LoginPasswordHash, ConstantsFromTheEnvironment) {
    SessionService::setCloudDbAccess(std::nullopt);
    struct Case {
        const char* k;
        const char* m;
        int64_t wantK, wantM;
    };
    // The hash is K minus a remainder of at most M - 1, so a pair is accepted only if K has six
    // digits and K - (M - 1) is at least 100000: 500000 - 400000 = 100000 just passes with M =
    // 400001. A pair that fails in either part gives both defaults, not a mix of the two.
    const std::vector<Case> cases = {
        {"999999", "800000", 999999, 800000},
        {"500000", "400001", 500000, 400001},
        {"500000", "400000", 500000, 400000},
        {"500000", "400002", UserPassword::kDefaultK, UserPassword::kDefaultM},  // 99999 would be five digits
        {"99999", "50000", UserPassword::kDefaultK, UserPassword::kDefaultM},
        {"800000", "900000", UserPassword::kDefaultK, UserPassword::kDefaultM},
        {"1000000", "200000", UserPassword::kDefaultK, UserPassword::kDefaultM},
        {"9x9999", "200000", UserPassword::kDefaultK, UserPassword::kDefaultM},
        {"900000", nullptr, UserPassword::kDefaultK, UserPassword::kDefaultM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.k) + " " + (c.m ? c.m : "-"));
        setenv(UserPassword::kEnvK, c.k, 1);
        // The unset matters in the last case: the M of 200000 left by the case before would make a
        // valid pair with 900000, and the defaults would not be used.
        if (c.m) setenv(UserPassword::kEnvM, c.m, 1);
        else unsetenv(UserPassword::kEnvM);
        EXPECT_EQ(UserPassword::hashConstants(), std::make_pair(c.wantK, c.wantM));
        // The remainder is taken before the subtraction; 198 is the sum of "AB" worked out in the
        // test above.
        EXPECT_EQ(UserPassword::encryptUserPassword("A", "B"), c.wantK - 198 % c.wantM);
    }
    // This test has no fixture to clean up after it, and the constants would change the hashes of
    // later tests.
    unsetenv(UserPassword::kEnvK);
    unsetenv(UserPassword::kEnvM);
}

// A cloud folder whose users come from the local REST server.
class LoginCloudFixture : public LoginFixture {
protected:
    // The base class lists the folder as local-only first, and listFolder() then replaces that
    // entry. The route reads usersJson when a request arrives, so a test may fill it after the
    // server has started.
    void SetUp() override {
        LoginFixture::SetUp();
        listFolder("logistics");
        rest.setExpectedAccess(kLoginToken, "acme");
        rest.addTableRoute("GET", "user", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(usersJson, "application/json");
        });
        rest.start();
        SessionService::setBaseUrl(rest.baseUrl());
    }
    void TearDown() override {
        // Stopped first, because the route's handler uses this fixture's usersJson.
        rest.stop();
        LoginFixture::TearDown();
    }
    // Both ids come from sqlid, so users need different numbers to be stored as different records.
    static std::string serverUser(const std::string& userId, int64_t hash, int64_t sqlid) {
        User u;
        u.sysUId = "SYS" + std::to_string(sqlid);
        u.externalIntId = sqlid;
        u.userId = userId;
        u.passwordHash = hash;
        return u.toJsonText();
    }

    test::RestServer rest;
    std::string usersJson = "[]";
};

TEST_F(LoginCloudFixture, UsersComeFromTheServerAndAreAllStored) {
    // One stored user keeps the table from being empty, and it is the third one in the count
    // below.
    addUser("LOCAL", 0);
    const int64_t hash = UserPassword::encryptUserPassword("BOB", "pw");
    usersJson = "[" + serverUser("BOB", hash, 11) + "," + serverUser("EVE", 0, 12) + "]";

    // BOB is not stored yet, so the server's list decides and the text is 2428, not the local 181.
    // An unknown user gets the same answer, which does not tell whether the id exists.
    EXPECT_EQ(login("BOB", "bad"), TS::l("2428^Invalid credentials"));
    expectLoggedOut();
    EXPECT_EQ(login("NOBODY", "x"), TS::l("2428^Invalid credentials"));

    EXPECT_EQ(login("BOB", "pw"), "");
    EXPECT_EQ(SessionService::user()->userId, "BOB");
    EXPECT_TRUE(test::must(UserLDAO::getByUserId("BOB")).has_value());
    EXPECT_TRUE(test::must(UserLDAO::getByUserId("EVE")).has_value());
    EXPECT_EQ(test::must(UserLDAO::countAll()), 3);
    // None of the three logins so far found its user in the local table, so each had to ask the
    // server at least once.
    EXPECT_GE(rest.requestsTo("GET", "user"), 3);

    // Now local: the server is not asked again, and the import did not double the users.
    const int64_t before = rest.requestsTo("GET", "user");
    // EVE was stored along with BOB although she had never logged in; her hash 0 accepts any
    // password.
    EXPECT_EQ(login("EVE", "any"), "");
    EXPECT_EQ(rest.requestsTo("GET", "user"), before);
}

TEST_F(LoginCloudFixture, ServerFailuresAreTheUserTexts) {
    addUser("LOCAL", 0);
    struct Case {
        test::RestServer::Fault fault;
        const char* literal;
    };
    const std::vector<Case> cases = {
        {test::RestServer::Fault::BadRequest, "2776^Bad request:\n{0}"},
        {test::RestServer::Fault::Unauthorized, "2777^Unauthorized:\n{0}"},
        {test::RestServer::Fault::Forbidden, "2778^Server is not responding. Try again later."},
        {test::RestServer::Fault::ServerError, "2779^Server error:\n{0} ({1})"},
    };
    for (const Case& c : cases) {
        // The login runs before the trace is set, since the trace shows its answer.
        rest.setFault("user", c.fault);
        const std::string answer = login("BOB", "pw");
        SCOPED_TRACE(answer);
        std::string head = TS::l(c.literal);
        // Keeps the fixed text before the first placeholder. The Forbidden text has none, so
        // find() gives npos and the whole text is kept.
        head = head.substr(0, head.find("{0}"));
        EXPECT_EQ(answer.rfind(head, 0), 0u);
        // The start alone would also match an unfilled text, so this rules out an answer that
        // still ends in a raw "{0}".
        EXPECT_NE(answer, head + "{0}");
        expectLoggedOut();
    }
    // The fault is cleared before the server stops, so the last login can fail only because
    // nothing answers.
    rest.setFault("user", test::RestServer::Fault::None);
    rest.stop();
    EXPECT_EQ(login("BOB", "pw"), TS::l("2780^Cannot connect to server.\nCheck your internet connection."));
    expectLoggedOut();
}

}  // namespace
}  // namespace neska
