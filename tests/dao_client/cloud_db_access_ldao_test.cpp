#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "dao_client/cloud_db_access_ldao.h"
#include "services/base/crypto_tools.h"
#include "services/base/file_tools.h"
#include "services/base/secure_storage.h"
#include "support/temp_dir.h"

namespace neska {
namespace {

namespace fs = std::filesystem;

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
    void SetUp() override {
        SecureStorage::setStore(nullptr);
        CloudDbAccessLDAO::init();
    }
    fs::path listFile() const { return home.work() / "db_access.dat"; }
    std::string fileText() const { return FileTools::fileToString(listFile().string()).first; }
    void writeFile(const std::string& text) const { std::ofstream(listFile(), std::ios::binary) << text; }

    test::SandboxHome home;
};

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
    list[1].dbTokenExpiringDate = DateTime::utc(2030, 1, 1);
    ASSERT_EQ(CloudDbAccessLDAO::saveListLocal(list), "");
    EXPECT_EQ(CloudDbAccessLDAO::lastError(), "");
    EXPECT_EQ(CloudDbAccessLDAO::getListLocal(), list);
    EXPECT_EQ(CloudDbAccessLDAO::getByDbNameLocal("Société"), list[1]);

    std::string stored = fileText();
    EXPECT_EQ(stored.find("secret-token-1"), std::string::npos);
    EXPECT_EQ(CryptoTools::decryptText(stored).rfind("[{\"dbType\":\"logistics\",\"dbName\":\"ACME\"", 0), 0u);
    struct stat st {};
    ASSERT_EQ(stat(listFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The file is replaced whole.
    ASSERT_EQ(CloudDbAccessLDAO::saveListLocal({access("ONLY", "EF")}), "");
    ASSERT_EQ(CloudDbAccessLDAO::getListLocal().size(), 1u);
}

TEST_F(CloudDbAccessLDAOTest, AccessesWithoutNameOrPrefixAreNeverReturned) {
    std::vector<CloudDbAccess> list = {access("NOPREFIX", ""), access("", "AB"), access("NOPREFIX", "XY", "second")};
    ASSERT_EQ(CloudDbAccessLDAO::saveListLocal(list), "");
    std::vector<CloudDbAccess> read = CloudDbAccessLDAO::getListLocal();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].dbToken, "second");
    EXPECT_EQ(CloudDbAccessLDAO::getByDbNameLocal("NOPREFIX")->prefixId, "XY");
    EXPECT_FALSE(CloudDbAccessLDAO::getByDbNameLocal(""));
}

TEST_F(CloudDbAccessLDAOTest, EmptyListLeavesTheFileAsItWas) {
    ASSERT_EQ(CloudDbAccessLDAO::saveListLocal({access("ACME", "AB")}), "");
    std::string before = fileText();
    EXPECT_EQ(CloudDbAccessLDAO::saveListLocal({}), "");
    EXPECT_EQ(fileText(), before);
}

TEST_F(CloudDbAccessLDAOTest, UnreadableFileGivesAnEmptyListAndAnErrorWithoutTokens) {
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
        EXPECT_EQ(err.rfind("IsolateCloudDbAccessImpl.getList: invalid json\n", 0), 0u) << label << ": " << err;
        EXPECT_EQ(err.find("TOPSECRET"), std::string::npos) << label << ": " << err;
    }
    // A later good save clears the error.
    ASSERT_EQ(CloudDbAccessLDAO::saveListLocal({access("ACME", "AB")}), "");
    EXPECT_EQ(CloudDbAccessLDAO::getListLocal().size(), 1u);
    EXPECT_EQ(CloudDbAccessLDAO::lastError(), "");
}

TEST_F(CloudDbAccessLDAOTest, ProtectedStorageCopyAnswersOnlyWhileTheFileHasNothing) {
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
    EXPECT_EQ(CloudDbAccessLDAO::lastError(), "");
    SharedCloudDbAccessImpl shared;
    EXPECT_TRUE(shared.getList().empty());
    EXPECT_EQ(shared.lastError().rfind("SharedCloudDbAccessImpl.getList: invalid json\n", 0), 0u);
    EXPECT_NE(shared.saveList({access("A", "B")}), "");
}

TEST_F(CloudDbAccessLDAOTest, FailedEncryptionIsReportedAndWritesNothing) {
    setenv("XDG_CONFIG_HOME", "/proc/self", 1);  // no key can be saved there
    std::string err = CloudDbAccessLDAO::saveListLocal({access("ACME", "AB")});
    EXPECT_EQ(err.rfind("IsolateCloudDbAccessImpl.saveList: ", 0), 0u) << err;
    EXPECT_EQ(CloudDbAccessLDAO::lastError(), err);
    EXPECT_FALSE(fs::exists(listFile()));
}

}  // namespace
}  // namespace neska
