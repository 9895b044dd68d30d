/*
 * Pins down how the list of cloud database accesses is kept locally and how it is fetched from the
 * login endpoint. Locally, one encrypted file is the main source, and a copy in protected storage
 * answers once that file is gone. Local reads drop accesses lacking a name or prefix, while the
 * answer of the login call is handed over unfiltered. CloudDbAccessLDAO is used through static
 * calls, so each fixture resets its storage and calls init() before a test. Local failures are
 * read through lastError(), whereas the login call carries its error in its result.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "base/services/crypto_tools.h"
#include "base/services/file_tools.h"
#include "base/services/secure_storage.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "store/dao_client/cloud_db_access_ldao.h"
#include "support/must.h"
#include "support/rest_server.h"
#include "support/temp_dir.h"

namespace neska {
namespace {

namespace fs = std::filesystem;

// Only the members that tell accesses apart are parameters. An empty dbName or prefixId builds the
// unusable kind that local reads skip, and a distinct token lets a test recognise one access or
// search for its text.
CloudDbAccess access(const std::string& dbName, const std::string& prefixId, const std::string& token = "tok") {
    CloudDbAccess a;
    a.dbType = "logistics";
    a.dbName = dbName;
    a.dbToken = token;
    a.prefixId = prefixId;
    a.companyId = 7;
    return a;
}

class CloudDbAccessLDAOTest : public ::testing::Test {
protected:
    // The home member is constructed before SetUp runs, so init() already sees the sandbox. It is
    // called for each test because the DAO's state is static and would otherwise carry over from
    // the previous one.
    void SetUp() override {
        SecureStorage::setStore(nullptr);
        CloudDbAccessLDAO::init();
    }
    fs::path listFile() const { return home.work() / "db_access.dat"; }
    // Takes the text as it lies on disk, still encrypted, so a test can look at the stored form
    // without going through the DAO.
    std::string fileText() const { return FileTools::fileToString(listFile().string()).first; }
    // Opening the stream truncates the file, and the temporary stream is closed at the end of the
    // statement, so the text is fully on disk before the next read. Binary mode keeps the bytes
    // unchanged.
    void writeFile(const std::string& text) const { std::ofstream(listFile(), std::ios::binary) << text; }

    test::SandboxHome home;
};

// A missing file and a zero-byte file are both the normal "nothing yet" state: the list is empty
// and lastError() stays blank, unlike the damaged contents tested further down.
TEST_F(CloudDbAccessLDAOTest, NothingStoredGivesAnEmptyListWithoutError) {
    EXPECT_TRUE(CloudDbAccessLDAO::getListLocal().empty());
    EXPECT_EQ(CloudDbAccessLDAO::lastError(), "");
    EXPECT_FALSE(CloudDbAccessLDAO::getByDbNameLocal("ACME"));
    writeFile("");
    EXPECT_TRUE(CloudDbAccessLDAO::getListLocal().empty());
    EXPECT_EQ(CloudDbAccessLDAO::lastError(), "");
}

TEST_F(CloudDbAccessLDAOTest, SavedListReadsBackEncryptedAndPrivate) {
    std::vector<CloudDbAccess> list = {access("ACME", "AB", "secret-token-1"), access("Société", "CD")};
    // Only the second access gets an expiry date, so the list comparison below covers a date that
    // was set as well as one left at its default.
    list[1].dbTokenExpiringDate = DateTime::utc(2030, 1, 1);
    ASSERT_EQ(CloudDbAccessLDAO::saveListLocal(list), "");
    EXPECT_EQ(CloudDbAccessLDAO::lastError(), "");
    EXPECT_EQ(CloudDbAccessLDAO::getListLocal(), list);
    EXPECT_EQ(CloudDbAccessLDAO::getByDbNameLocal("Société"), list[1]);

    std::string stored = fileText();
    EXPECT_EQ(stored.find("secret-token-1"), std::string::npos);
    // rfind with position 0 can only match at the start, so a result of 0 means "begins with".
    // This fixes the clear text as a JSON array whose members start with dbType and then dbName.
    EXPECT_EQ(CryptoTools::decryptText(stored).rfind("[{\"dbType\":\"logistics\",\"dbName\":\"ACME\"", 0), 0u);
    struct stat st {};
    ASSERT_EQ(stat(listFile().c_str(), &st), 0);
    // The mask keeps only the permission bits. 0600 means read and write for the owner and nothing
    // for group or others, which matters because the file holds tokens.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The file is replaced whole.
    ASSERT_EQ(CloudDbAccessLDAO::saveListLocal({access("ONLY", "EF")}), "");
    ASSERT_EQ(CloudDbAccessLDAO::getListLocal().size(), 1u);
}

TEST_F(CloudDbAccessLDAOTest, AccessesWithoutNameOrPrefixAreNeverReturned) {
    // Two accesses share the name NOPREFIX, and the first lacks a prefix. The lookup by name must
    // pass over that one and reach the third, whose prefix is XY, instead of stopping at the first
    // matching name.
    std::vector<CloudDbAccess> list = {access("NOPREFIX", ""), access("", "AB"), access("NOPREFIX", "XY", "second")};
    ASSERT_EQ(CloudDbAccessLDAO::saveListLocal(list), "");
    std::vector<CloudDbAccess> read = CloudDbAccessLDAO::getListLocal();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].dbToken, "second");
    EXPECT_EQ(CloudDbAccessLDAO::getByDbNameLocal("NOPREFIX")->prefixId, "XY");
    // An access with an empty name was saved, yet asking for the empty name must not find it.
    EXPECT_FALSE(CloudDbAccessLDAO::getByDbNameLocal(""));
}

// Revoked accesses never come back: an empty answer is written, and the older protected-storage
// copy stays unused while the file exists.
TEST_F(CloudDbAccessLDAOTest, EmptyListIsSavedAndHidesTheOlderCopy) {
    // Puts a usable access into the older copy first, so that an empty result later proves the
    // file hid it, not that there was nothing to find.
    ASSERT_EQ(SecureStorage::save(SharedCloudDbAccessImpl::kKey, "[" + access("SHARED", "SH").toJsonText() + "]"), "");
    ASSERT_EQ(CloudDbAccessLDAO::saveListLocal({access("ACME", "AB")}), "");
    EXPECT_EQ(CloudDbAccessLDAO::saveListLocal({}), "");
    // Saving an empty list writes an encrypted "[]" and does not remove the file. The presence of
    // the file is what keeps the older copy hidden.
    EXPECT_EQ(CryptoTools::decryptText(fileText()), "[]");
    EXPECT_TRUE(CloudDbAccessLDAO::getListLocal().empty());
    EXPECT_EQ(CloudDbAccessLDAO::lastError(), "");
    EXPECT_FALSE(CloudDbAccessLDAO::getByDbNameLocal("ACME"));
    EXPECT_FALSE(CloudDbAccessLDAO::getByDbNameLocal("SHARED"));

    // Nor when the file holds only unusable accesses, or nothing at all.
    ASSERT_EQ(CloudDbAccessLDAO::saveListLocal({access("NOPREFIX", "")}), "");
    EXPECT_TRUE(CloudDbAccessLDAO::getListLocal().empty());
    writeFile("");
    EXPECT_TRUE(CloudDbAccessLDAO::getListLocal().empty());

    // Removing the file is the one step that brings the older copy back: the same call that just
    // gave nothing now returns SHARED.
    fs::remove(listFile());
    ASSERT_EQ(CloudDbAccessLDAO::getListLocal().size(), 1u);
    EXPECT_EQ(CloudDbAccessLDAO::getListLocal()[0].dbName, "SHARED");
}

TEST_F(CloudDbAccessLDAOTest, UnreadableFileGivesAnEmptyListAndAnErrorWithoutTokens) {
    // The contents break at successive layers: the encryption, the JSON syntax, the outer list,
    // and a required member of an element. Three of them carry TOPSECRET, so an error message
    // quoting the text it failed on would be caught.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not encrypted", "[{\"dbName\":\"ACME\"}]"},
        {"other key", R"({"iv":"AAAAAAAAAAAAAAAAAAAAAA==","data":"AAAAAAAAAAAAAAAAAAAAAA=="})"},
        {"not JSON inside", CryptoTools::encryptText(R"([{"dbType":"x","dbToken":"TOPSECRET)")},
        {"not a list inside", CryptoTools::encryptText(R"({"dbToken":"TOPSECRET"})")},
        {"element without prefixId", CryptoTools::encryptText(R"([{"dbType":"x","dbName":"A","dbToken":"TOPSECRET"}])")},
    };
    for (const auto& [label, content] : cases) {
        writeFile(content);
        EXPECT_TRUE(CloudDbAccessLDAO::getListLocal().empty()) << label;
        std::string err = CloudDbAccessLDAO::lastError();
        // The same prefix is expected whichever layer failed. The label and the message are
        // streamed out because a failure inside the loop would not otherwise tell which case it
        // was.
        EXPECT_EQ(err.rfind("IsolateCloudDbAccessImpl.getList: invalid json\n", 0), 0u) << label << ": " << err;
        EXPECT_EQ(err.find("TOPSECRET"), std::string::npos) << label << ": " << err;
    }
    // A later good save clears the error.
    ASSERT_EQ(CloudDbAccessLDAO::saveListLocal({access("ACME", "AB")}), "");
    EXPECT_EQ(CloudDbAccessLDAO::getListLocal().size(), 1u);
    EXPECT_EQ(CloudDbAccessLDAO::lastError(), "");
}

TEST_F(CloudDbAccessLDAOTest, ProtectedStorageCopyAnswersOnlyWhileTheFileHasNothing) {
    // NOPE has no prefix, so the single result below shows that the copy is filtered by the same
    // rule as the file.
    ASSERT_EQ(SecureStorage::save(SharedCloudDbAccessImpl::kKey,
                                  "[" + access("SHARED", "SH").toJsonText() + "," + access("NOPE", "").toJsonText() + "]"),
              "");
    std::vector<CloudDbAccess> read = CloudDbAccessLDAO::getListLocal();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].dbName, "SHARED");
    EXPECT_TRUE(CloudDbAccessLDAO::getByDbNameLocal("SHARED"));

    ASSERT_EQ(CloudDbAccessLDAO::saveListLocal({access("FILE", "FI")}), "");
    read = CloudDbAccessLDAO::getListLocal();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].dbName, "FILE");
    EXPECT_FALSE(CloudDbAccessLDAO::getByDbNameLocal("SHARED"));

    // The copy's own failure stays its own.
    fs::remove(listFile());
    ASSERT_EQ(SecureStorage::save(SharedCloudDbAccessImpl::kKey, "not json"), "");
    EXPECT_TRUE(CloudDbAccessLDAO::getListLocal().empty());
    // A damaged copy gives an empty list but leaves the DAO's lastError() blank. The failure can
    // be seen only by asking SharedCloudDbAccessImpl itself, as the next lines do.
    EXPECT_EQ(CloudDbAccessLDAO::lastError(), "");
    SharedCloudDbAccessImpl shared;
    EXPECT_TRUE(shared.getList().empty());
    EXPECT_EQ(shared.lastError().rfind("SharedCloudDbAccessImpl.getList: invalid json\n", 0), 0u);
    // Saving through the copy answers an error even for a complete access; the DAO's own saves go
    // to the file.
    EXPECT_NE(shared.saveList({access("A", "B")}), "");
}

TEST_F(CloudDbAccessLDAOTest, FailedEncryptionIsReportedAndWritesNothing) {
    // The variable is changed after SetUp, so init() has already run in the sandbox and only the
    // save meets the unusable place.
    setenv("XDG_CONFIG_HOME", "/proc/self", 1);  // no key can be saved there
    std::string err = CloudDbAccessLDAO::saveListLocal({access("ACME", "AB")});
    EXPECT_EQ(err.rfind("IsolateCloudDbAccessImpl.saveList: ", 0), 0u) << err;
    EXPECT_EQ(CloudDbAccessLDAO::lastError(), err);
    // Encryption must fail before the file is touched. Otherwise a clear or half-written list
    // could stay behind and be read as the current one.
    EXPECT_FALSE(fs::exists(listFile()));
}

// Runs the login call against a local test server. The base class supplies the server, its record
// of requests and the log text that the tests search for leaked passwords.
class CloudLoginTest : public test::RestFolderTest {
protected:
    void SetUp() override {
        // The base SetUp comes first because the session and folder it prepares are used by the
        // lines after it. The device set last is what the expected request bodies contain.
        RestFolderTest::SetUp();
        SecureStorage::setStore(nullptr);
        CloudDbAccessLDAO::init();
        SessionService::setDevice("dev-1234", "Front desk");
    }
    // Returns a reference to the session's own parameters. A test needing another address copies
    // them first, so the session is left as it was.
    static const ApiParam& api() { return SessionService::apiParam(); }
};

TEST_F(CloudLoginTest, GrantedAccessesComeBackInTheServersOrderUnfiltered) {
    const std::string grantToken = "grant-token-abcdefghij";
    rest.setLoginAccount("anna", "s3cret-pass",
                         "[" + access("ZETA", "ZE", grantToken).toJsonText() + "," + access("NOPREFIX", "").toJsonText() + "]");
    // ZETA comes before NOPREFIX both in the answer and in the result, so nothing is sorted, and
    // the access without a prefix is kept, which getListLocal() would drop.
    auto list = test::must(CloudDbAccessLDAO::getListFromApi("anna", "s3cret-pass", api()));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], access("ZETA", "ZE", grantToken));
    EXPECT_EQ(list[1].dbName, "NOPREFIX");

    auto sent = rest.requests().back();
    EXPECT_EQ(sent.path, "/login");
    EXPECT_EQ(sent.body, R"({"userName":"anna","password":"s3cret-pass","deviceId":"dev-1234","deviceDescription":"Front desk"})");
    // No database token exists before login, so the header must be absent, not sent empty.
    EXPECT_EQ(sent.headers.count("dbToken"), 0u);
    EXPECT_EQ(sent.headers.find("content-type")->second, "application/json");

    std::string log = logText();
    // The log names the user, the device and the status, with a placeholder where the password
    // would be. The count of 1 also shows that the call is logged once.
    EXPECT_EQ(countOf(log, "getLogisticsDbAccess(anna, <apiPassword>) deviceId = 'dev-1234' -> status = 200"), 1u);
    EXPECT_EQ(log.find("s3cret-pass"), std::string::npos);
    EXPECT_EQ(log.find(grantToken), std::string::npos);

    // No device description: the member is left out.
    SessionService::setDevice("dev-1234", "");
    ASSERT_TRUE(CloudDbAccessLDAO::getListFromApi("anna", "s3cret-pass", api()).ok());
    EXPECT_EQ(rest.requests().back().body, R"({"userName":"anna","password":"s3cret-pass","deviceId":"dev-1234"})");
}

TEST_F(CloudLoginTest, QuotesAndBackslashesTravelAsValidJson) {
    // These names and passwords hold quotes, backslashes, control characters and accented letters.
    // A body glued together without escaping would be broken JSON or would name another account,
    // and the login would then not succeed.
    const std::vector<std::pair<std::string, std::string>> accounts = {
        {"an\"na", "pa\\ss"}, {"back\\slash\"", "\"\n\t{}"}, {"Zoë", "mot de passe é"}};
    for (const auto& [user, password] : accounts) {
        rest.setLoginAccount(user, password, "[" + access("ACME", "AC").toJsonText() + "]");
        auto list = CloudDbAccessLDAO::getListFromApi(user, password, api());
        ASSERT_TRUE(list.ok()) << user << ": " << list.error();
        EXPECT_EQ(list.value().size(), 1u) << user;
        EXPECT_EQ(logText().find(password), std::string::npos) << user;
    }
}

TEST_F(CloudLoginTest, RefusalsAnswerTheirText) {
    rest.setLoginAccount("anna", "right-password", "[]");
    const std::string wrong = "wrong-password";
    EXPECT_EQ(CloudDbAccessLDAO::getListFromApi("anna", wrong, api()).error(),
              TS::l("3172^Invalid API user name or password."));
    // Each fault replaces the server's normal answer until another is set, so the wrong password
    // no longer matters here: the text comes from the server's own message and its status, 500.
    rest.setFault("login", test::RestServer::Fault::ServerError);
    EXPECT_EQ(CloudDbAccessLDAO::getListFromApi("anna", wrong, api()).error(),
              TS::lArgs("2779^Server error:\n{0} ({1})", {"Database locked", 500}));
    rest.setFault("login", test::RestServer::Fault::CloseConnection);
    EXPECT_FALSE(CloudDbAccessLDAO::getListFromApi("anna", wrong, api()).ok());
    rest.setFault("login", test::RestServer::Fault::None);
    // Three calls reached the server: the wrong password, the server error and the closed
    // connection. A total of 3 therefore also shows that the dropped connection was not tried
    // again.
    EXPECT_EQ(rest.requestsTo("POST", "login"), 3);
    EXPECT_EQ(logText().find(wrong), std::string::npos);

    // A 200 that is not a list of accesses.
    rest.setLoginAccount("anna", "right-password", R"({"dbName":"ACME"})");
    EXPECT_FALSE(CloudDbAccessLDAO::getListFromApi("anna", "right-password", api()).ok());

    ApiParam away = api();
    // Nothing listens on this port, so this is a failure to connect, which has its own text,
    // distinct from an answer with an error status.
    away.baseUrl = test::unusedPortUrl();
    EXPECT_EQ(CloudDbAccessLDAO::getListFromApi("anna", wrong, away).error(),
              TS::l("2780^Cannot connect to server.\nCheck your internet connection."));
    EXPECT_EQ(logText().find(wrong), std::string::npos);
}

TEST_F(CloudLoginTest, NothingIsSentWithoutCredentialsOrOverPlainHttpElsewhere) {
    const std::string missing = TS::l("1172^You must enter the api user name and password");
    EXPECT_EQ(CloudDbAccessLDAO::getListFromApi("", "pw", api()).error(), missing);
    EXPECT_EQ(CloudDbAccessLDAO::getListFromApi("anna", "", api()).error(), missing);

    for (const std::string base : {"http://localhost:1/", "http://10.0.0.8/", "http://127.0.0.1@example.test/",
                                   "http://127.0.0.10/", "ftp://127.0.0.1/", "127.0.0.1/"}) {
        ApiParam elsewhere = api();
        elsewhere.baseUrl = base;
        auto r = CloudDbAccessLDAO::getListFromApi("anna", "pw-elsewhere", elsewhere);
        ASSERT_FALSE(r.ok()) << base;
        EXPECT_NE(r.error().find("https"), std::string::npos) << base << ": " << r.error();
    }
    // The calls with a blank user or password were aimed at the test server, so a count of 0 shows
    // that they stopped before sending.
    EXPECT_EQ(rest.requestsTo("POST", "login"), 0);
    EXPECT_EQ(logText().find("pw-elsewhere"), std::string::npos);
}

}  // namespace
}  // namespace neska
