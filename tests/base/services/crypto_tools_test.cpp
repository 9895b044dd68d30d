/*
 * Tests the stored secrets and the text encryption that takes its key from them, on real files in
 * a sandboxed home. The storage tests cover file modes, damaged content and links; the encryption
 * tests cover the round trip, bad input and the life of the key. The two meet in one rule:
 * encryption makes a key when none is stored, but must fail if that key can't be saved or the
 * storage can't be read.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "base/services/crypto_tools.h"
#include "base/services/file_tools.h"
#include "base/services/secure_storage.h"
#include "support/temp_dir.h"

namespace neska {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Uses lstat, so a link would show its own mode and not its target's. The mask drops the file type
// bits and leaves at most 07777, so 0xFFFF can't be mistaken for a real mode.
unsigned modeOf(const fs::path& p) {
    struct stat st {};
    if (lstat(p.c_str(), &st) != 0) return 0xFFFF;
    return st.st_mode & 07777;
}

std::string slurp(const fs::path& p) { return FileTools::fileToString(p.string()).first; }

class SecureFixture : public ::testing::Test {
protected:
    // No store is carried over from an earlier test, so the calls work on the file in this test's
    // home.
    void SetUp() override { SecureStorage::setStore(nullptr); }
    fs::path secureDir() const { return home.config() / "neska" / "secure"; }
    fs::path secretsFile() const { return secureDir() / FileSecureStore::kFileName; }

    test::SandboxHome home;
};

using SecureStorageTest = SecureFixture;
using CryptoToolsTest = SecureFixture;

TEST_F(SecureStorageTest, SavesAndReadsKeysInAPrivateFile) {
    EXPECT_EQ(SecureStorage::get("absent"), "");
    // A missing key isn't an error: the answer is empty and so is the error text, which tells it
    // apart from a failed read.
    EXPECT_EQ(SecureStorage::lastError(), "");
    EXPECT_FALSE(fs::exists(secureDir()));  // reading never creates anything

    EXPECT_EQ(SecureStorage::save("a", "one"), "");
    EXPECT_EQ(SecureStorage::save("b", "two \"quoted\" é"), "");
    // Saving under a used name replaces that value and must leave the other key as it was.
    EXPECT_EQ(SecureStorage::save("a", "uno"), "");
    EXPECT_EQ(SecureStorage::get("a"), "uno");
    EXPECT_EQ(SecureStorage::get("b"), "two \"quoted\" é");
    EXPECT_EQ(modeOf(secureDir()), 0700u);
    EXPECT_EQ(modeOf(secretsFile()), 0600u);
    // Only the file itself: no temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(secureDir()), fs::directory_iterator()), 1);
}

TEST_F(SecureStorageTest, LooseModesAreTightened) {
    ASSERT_EQ(SecureStorage::save("k", "v"), "");
    chmod(secureDir().c_str(), 0755);
    chmod(secretsFile().c_str(), 0644);
    // Reading alone has to put the modes right; nothing is saved between the loosening and the
    // checks.
    EXPECT_EQ(SecureStorage::get("k"), "v");
    EXPECT_EQ(modeOf(secureDir()), 0700u);
    EXPECT_EQ(modeOf(secretsFile()), 0600u);
}

TEST_F(SecureStorageTest, DamagedFileIsReportedAndNeverReplaced) {
    fs::create_directories(secureDir());
    {
        // The unnamed stream closes at the end of the statement, so the text is on disk before the
        // storage reads it.
        std::ofstream(secretsFile()) << "{\"aes_key\": \"SECRETVALUE";  // cut short
    }
    EXPECT_EQ(SecureStorage::get("aes_key"), "");
    std::string err = SecureStorage::lastError();
    // A search from the end limited to position 0 succeeds only if the text starts with this
    // prefix.
    EXPECT_EQ(err.rfind("Error reading from secure storage: ", 0), 0u) << err;
    EXPECT_EQ(err.find("SECRETVALUE"), std::string::npos) << "the error quotes the stored text";

    std::string saveErr = SecureStorage::save("other", "x");
    EXPECT_EQ(saveErr.rfind("Error saving to secure storage: ", 0), 0u) << saveErr;
    EXPECT_EQ(SecureStorage::lastError(), saveErr);
    // The failed save must leave the damaged bytes exactly as they were, since they may be all
    // that is left of the secrets.
    EXPECT_EQ(slurp(secretsFile()), "{\"aes_key\": \"SECRETVALUE");
}

TEST_F(SecureStorageTest, LinkInPlaceOfTheFileIsRefused) {
    fs::create_directories(secureDir());
    // The target holds valid JSON with the wanted key, so the refusal can only be due to the link.
    fs::path elsewhere = home.dir().path() / "elsewhere.json";
    std::ofstream(elsewhere) << "{\"k\":\"planted\"}";
    fs::create_symlink(elsewhere, secretsFile());
    EXPECT_EQ(SecureStorage::get("k"), "");
    EXPECT_NE(SecureStorage::lastError(), "");
}

TEST_F(CryptoToolsTest, RoundTripWithAFreshIvEachTime) {
    const std::string text = "[{\"dbName\":\"Société\",\"dbToken\":\"t0k€n\"}]";
    std::string first = CryptoTools::encryptText(text);
    std::string second = CryptoTools::encryptText(text);
    // The same text and key give different results because a new IV is drawn for each call.
    EXPECT_NE(first, second);
    EXPECT_EQ(CryptoTools::decryptText(first), text);
    EXPECT_EQ(CryptoTools::decryptText(second), text);

    Json j = Json::parse(first);
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j.begin().key(), "iv");
    EXPECT_EQ(std::next(j.begin()).key(), "data");
    EXPECT_EQ(j["iv"].get<std::string>().size(), 24u);  // 16 bytes
    EXPECT_NE(Json::parse(second)["iv"], j["iv"]);
    EXPECT_EQ(first.find("dbToken"), std::string::npos);

    // The padding always adds 1 to 16 bytes: an empty text is one block, 16 bytes two.
    for (const std::string& t : {std::string(), std::string(16, 'x')}) {
        std::string c = CryptoTools::encryptText(t);
        EXPECT_EQ(CryptoTools::decryptText(c), t);
        // Base64 turns 3 bytes into 4 characters, rounded up: one block of 16 bytes gives 24, two
        // blocks of 32 bytes give 44.
        EXPECT_EQ(Json::parse(c)["data"].get<std::string>().size(), t.empty() ? 24u : 44u);
    }

    // The key: 32 bytes as padded standard Base64, made once.
    std::string key = SecureStorage::get(CryptoTools::kKeyName);
    EXPECT_EQ(key.size(), 44u);
    EXPECT_EQ(key.back(), '=');
    CryptoTools::encryptText("again");
    EXPECT_EQ(SecureStorage::get(CryptoTools::kKeyName), key);
}

TEST_F(CryptoToolsTest, KeyMadeLaterCannotDecrypt) {
    std::string cipher = CryptoTools::encryptText("a text that was encrypted with the first key");
    std::string firstKey = SecureStorage::get(CryptoTools::kKeyName);
    // Removing the file loses the key. The decryption then finds none, makes another and fails
    // with it, which is why a different key is stored afterwards.
    fs::remove(secretsFile());
    EXPECT_THROW(CryptoTools::decryptText(cipher), std::runtime_error);
    EXPECT_NE(SecureStorage::get(CryptoTools::kKeyName), firstKey);
}

TEST_F(CryptoToolsTest, EveryBadInputThrows) {
    Json good = Json::parse(CryptoTools::encryptText("some text"));
    std::string data = good["data"].get<std::string>();
    std::string iv = good["iv"].get<std::string>();
    // "some text" takes one block, so "data" ends "X?==" where X holds the high bits of the
    // last byte: changing X changes the last padding byte, which no padding survives.
    ASSERT_EQ(data.size(), 24u);
    std::string tamperedData = data;
    // In a text of 24 characters this is index 20, the first of the last group of four.
    char& x = tamperedData[tamperedData.size() - 4];
    // Whatever the character was, it becomes a different valid Base64 letter, so the failure can't
    // come from the decoding.
    x = (x == 'A') ? 'B' : 'A';
    std::string tampered = Json{{"iv", iv}, {"data", tamperedData}}.dump();
    // Each entry spoils one thing and keeps the rest usable, so the throw can be traced to it.
    // "AAAA" decodes properly but gives 3 bytes, too few for an IV or a block.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not JSON", "hello"},
        {"JSON but not an object", "[1,2]"},
        {"no iv", Json{{"data", data}}.dump()},
        {"iv not a text", Json{{"iv", 5}, {"data", data}}.dump()},
        {"iv not Base64", Json{{"iv", "!!!!" + iv.substr(4)}, {"data", data}}.dump()},
        {"iv too short", Json{{"iv", "AAAA"}, {"data", data}}.dump()},
        {"data with blanks", Json{{"iv", iv}, {"data", " " + data.substr(1)}}.dump()},
        {"data not whole blocks", Json{{"iv", iv}, {"data", "AAAA"}}.dump()},
        {"empty data", Json{{"iv", iv}, {"data", ""}}.dump()},
        {"tampered data", tampered},
    };
    for (const auto& [label, input] : cases) EXPECT_THROW(CryptoTools::decryptText(input), std::runtime_error) << label;
}

// A new key that cannot be kept must not be used: texts made with it could never be read again.
TEST_F(CryptoToolsTest, EncryptFailsWhenANewKeyCannotBeSaved) {
    // Nothing can be created under /proc: reading finds no key, saving fails.
    setenv("XDG_CONFIG_HOME", "/proc/self", 1);
    EXPECT_THROW(CryptoTools::encryptText("secret"), std::runtime_error);
    // The error left behind is the one from saving, which shows that the encryption stopped there
    // and not at the read.
    EXPECT_EQ(SecureStorage::lastError().rfind("Error saving to secure storage: ", 0), 0u);
}

// A storage that cannot be read may hold the key: no new key may replace it.
TEST_F(CryptoToolsTest, EncryptFailsWhenTheStorageCannotBeRead) {
    fs::create_directories(secureDir());
    std::ofstream(secretsFile()) << "not json";
    // Unreadable isn't the same as empty: an empty storage would have led to a new key here.
    EXPECT_THROW(CryptoTools::encryptText("secret"), std::runtime_error);
    EXPECT_EQ(slurp(secretsFile()), "not json");
}

TEST_F(CryptoToolsTest, UndecodableKeyThrows) {
    // The stored text is valid Base64 but too short for a key of 32 bytes. It has to be refused,
    // not stretched or silently replaced.
    ASSERT_EQ(SecureStorage::save(CryptoTools::kKeyName, "c2hvcnQ="), "");  // 5 bytes
    EXPECT_THROW(CryptoTools::encryptText("x"), std::runtime_error);
}

}  // namespace
}  // namespace neska
