#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/services/file_tools.h"
#include "logic/file_sync/azure_sync.h"
#include "support/file_share_server.h"
#include "support/local_http_server.h"
#include "support/temp_dir.h"

namespace neska {
namespace {

class AzureSyncTest : public ::testing::Test {
protected:
    void SetUp() override { share.start(); }
    void TearDown() override { share.stop(); }

    std::string localFile(const std::string& name, const std::string& bytes) {
        const std::string path = (dir.path() / name).string();
        EXPECT_EQ(FileTools::bytesToFile(std::vector<uint8_t>(bytes.begin(), bytes.end()), path), "");
        return path;
    }

    test::FileShareServer share;
    test::TempDir dir;
};

TEST_F(AzureSyncTest, AFileGoesUpUnderCompanyAndFolderAndComesBackTheSame) {
    const std::string bytes = std::string("first line\n\0binary\xff", 19);
    const std::string source = localFile("source.bin", bytes);
    EXPECT_EQ(AzureSync::uploadFile(" acme_01 ", "sub\\a b.bin", source, " acme "), "");
    ASSERT_TRUE(share.has("/share/ACME_01/ACME/sub/a b.bin"));
    EXPECT_EQ(share.file("/share/ACME_01/ACME/sub/a b.bin"), bytes);

    const std::string target = (dir.path() / "back" / "a.bin").string();
    EXPECT_EQ(AzureSync::downloadFile("ACME_01", "sub/a b.bin", target, "acme"), "");
    EXPECT_EQ(FileTools::fileToBytes(target).first, std::vector<uint8_t>(bytes.begin(), bytes.end()));

    // An empty file is created and never given an empty range.
    EXPECT_EQ(AzureSync::uploadFile("ACME_01", "empty.txt", localFile("empty.txt", ""), "acme"), "");
    EXPECT_TRUE(share.has("/share/ACME_01/ACME/empty.txt"));
    EXPECT_EQ(share.requestsWithoutToken(), 0);
}

TEST_F(AzureSyncTest, PathSegmentsAreEncodedAndPathsLeavingTheFolderRefused) {
    struct Case {
        std::string path;
        std::string encoded;
    };
    const std::vector<Case> cases{
        {"a/b.txt", "a/b.txt"},
        {"a\\b c.txt", "a/b%20c.txt"},
        {"x?y#z%.txt", "x%3Fy%23z%25.txt"},
        {"\xc3\xa9t\xc3\xa9.png", "%C3%A9t%C3%A9.png"},
        {"/etc/passwd", ""},
        {"\\abs.txt", ""},
        {"C:\\x.txt", ""},
        {"..", ""},
        {"a/../../b.txt", ""},
        {"a\\..\\b.txt", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(AzureSync::encodePath(c.path), c.encoded) << c.path;

    const std::string source = localFile("s.txt", "x");
    for (const std::string path : {"../s.txt", "/s.txt", "a/../s.txt"}) {
        EXPECT_NE(AzureSync::uploadFile("C", path, source, "D"), "") << path;
        EXPECT_NE(AzureSync::downloadFile("C", path, (dir.path() / "t.txt").string(), "D"), "") << path;
    }
    EXPECT_EQ(share.requestCount(), 0);
}

TEST_F(AzureSyncTest, FailuresNameTheFileAndStatusAndNeverTheToken) {
    const std::string target = (dir.path() / "missing.txt").string();
    const std::string missing = AzureSync::downloadFile("C", "missing.txt", target, "D");
    EXPECT_NE(missing.find("ResourceNotFound"), std::string::npos) << missing;
    EXPECT_NE(missing.find("404"), std::string::npos) << missing;
    EXPECT_FALSE(FileTools::fileExists(target));

    const std::string source = localFile("s.txt", "x");
    EXPECT_NE(AzureSync::uploadFile("C", "s.txt", (dir.path() / "none.txt").string(), "D"), "");

    // A share that echoes the request's token back in its error body.
    share.failWith(403, std::string("<Error>AuthenticationFailed ") + test::FileShareServer::kToken + "</Error>");
    const std::vector<std::string> texts{AzureSync::uploadFile("C", "s.txt", source, "D"),
                                         AzureSync::downloadFile("C", "s.txt", target, "D")};
    for (const std::string& text : texts) {
        EXPECT_NE(text.find("403"), std::string::npos) << text;
        EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
        EXPECT_NE(text.find("..."), std::string::npos) << text;
    }

    // A share that cannot be reached.
    std::string unused = test::unusedPortUrl();
    AzureSync::setShare(unused + "share", test::FileShareServer::kToken);
    for (const std::string& text : {AzureSync::uploadFile("C", "s.txt", source, "D"),
                                    AzureSync::downloadFile("C", "s.txt", target, "D")}) {
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace neska
