#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/services/cache_service.h"
#include "base/services/file_tools.h"
#include "logic/file_sync/azure_sync.h"
#include "logic/services/settings_service.h"
#include "support/file_share_server.h"
#include "support/local_http_server.h"
#include "support/rest_file_share.h"
#include "support/temp_dir.h"

namespace neska {
namespace {

class AzureSyncTest : public test::RestFileShareTest {
protected:
    // A failed write is reported by EXPECT, yet the path is still returned, so later checks in the
    // test run on.
    std::string localFile(const std::string& name, const std::string& bytes) {
        const std::string path = (dir.path() / name).string();
        EXPECT_EQ(FileTools::bytesToFile(std::vector<uint8_t>(bytes.begin(), bytes.end()), path), "");
        return path;
    }
    // Reads the persisted marker, not the in-memory list. A missing setting, or one that is not a
    // bool, counts as unmarked.
    static bool marked(const std::string& path) {
        const DynValue v = SettingsService::getSettingIsolateSync(std::string("AZCD_") + path, DynValue(false));
        return v.isBool() && v.asBool();
    }
    // Directory creation is the PUT that carries a restype parameter, so ranges and credential
    // requests do not disturb the count.
    int directoryPuts() const {
        int n = 0;
        for (const auto& r : share.http.requests()) n += r.method == "PUT" && r.params.count("restype");
        return n;
    }

    test::TempDir dir;
};

// The second load is answered from the credentials kept by the first, which is why the request
// count stays at 1 until something clears them.
TEST_F(AzureSyncTest, CredentialsAreAskedOncePerFolderAndTheirFaultsAreNamed) {
    EXPECT_TRUE(AzureSync::loadCredentials());
    EXPECT_TRUE(AzureSync::loadCredentials());
    EXPECT_EQ(credentialRequests(), 1);
    EXPECT_EQ(AzureSync::shareUrl(), share.address());
    // The folder's credentials go at login and logout (the cache clear they run).
    CacheService::clear();
    EXPECT_EQ(AzureSync::shareUrl(), "");
    EXPECT_TRUE(AzureSync::loadCredentials());
    EXPECT_EQ(credentialRequests(), 2);

    struct Case {
        std::string body;
        int status;
        std::string expected;
    };
    // A single blank as shareUrl counts as empty. The third body lacks its closing brace and the
    // fourth is an array instead of an object, so both end in the general loading error, while the
    // last is judged by its status.
    const std::vector<Case> cases{
        {R"({"token":"","shareUrl":"http://x/share"})", 200, "The field 'token' is empty"},
        {R"({"token":"sig=tok-123","shareUrl":" "})", 200, "The field 'shareUrl' is empty"},
        {R"({"token":"sig=tok-123")", 200, "Error loading Azure cloud storage credentials:"},
        {R"(["sig=tok-123"])", 200, "Error loading Azure cloud storage credentials:"},
        {"no access to sig=LEAKED", 403, "status code 403"},
    };
    for (const Case& c : cases) {
        // Without this, credentials loaded earlier would answer and the new route would not be
        // asked.
        AzureSync::clear();
        // The handler keeps its own copy of the case because the route stays registered after this
        // turn of the loop. Each new route has to win over the one registered before it.
        rest.addTableRoute("GET", AzureSync::kCredentialsPath, [c](const httplib::Request&, httplib::Response& res) {
            res.status = c.status;
            res.set_content(c.body, "application/json");
        });
        EXPECT_FALSE(AzureSync::loadCredentials()) << c.body;
        EXPECT_NE(AzureSync::errorMessage().find(c.expected), std::string::npos) << AzureSync::errorMessage();
        // Every operation answers the failure, and sends nothing to the share.
        const int before = share.requestCount();
        EXPECT_EQ(AzureSync::deleteFileCloud("C", "a.txt", "D"), AzureSync::errorMessage());
        EXPECT_EQ(share.requestCount(), before);
    }

    // A folder that is not a cloud folder never asks.
    AzureSync::clear();
    setFolderKind("local-only");
    const int64_t asked = credentialRequests();
    EXPECT_FALSE(AzureSync::loadCredentials());
    EXPECT_EQ(credentialRequests(), asked);
    // The local file exists and can be read, so the folder's kind is what remains to explain the
    // refusal.
    EXPECT_EQ(AzureSync::uploadFile("C", "a.txt", localFile("a.txt", "x"), "D"), AzureSync::kNotAvailable);
}

TEST_F(AzureSyncTest, TheDirectoryTreeIsMadeOnceAndShortPathsRecorded) {
    // " acme " and "ACME" are one directory; a directory that exists (409) counts as made.
    share.putFile("/share/ACME/SHOP/old.txt", "x");
    EXPECT_EQ(AzureSync::createDirectoryTreeOnCloud(" acme ", "shop "), "");
    EXPECT_TRUE(marked("ACME/SHOP"));
    EXPECT_EQ(AzureSync::createdDirectories(), std::vector<std::string>{"ACME/SHOP"});
    // Two PUTs, one for each level: ACME, then ACME/SHOP. Both levels exist already through
    // old.txt, and the markers are set all the same.
    const int puts = directoryPuts();
    EXPECT_EQ(puts, 2);
    EXPECT_EQ(AzureSync::createDirectoryTreeOnCloud("ACME", "SHOP"), "");
    EXPECT_EQ(directoryPuts(), puts);
    // A later run finds the marker and asks nothing.
    AzureSync::clear();
    // clear() emptied the in-memory list, so what spares the two PUTs here is the marker kept in
    // the settings. The lower-case names must be normalised before the lookup, or "acme/shop"
    // would miss "ACME/SHOP".
    EXPECT_EQ(AzureSync::createDirectoryTreeOnCloud("acme", "shop"), "");
    EXPECT_EQ(directoryPuts(), puts);

    // 35 characters are recorded, 36 never.
    const std::string db35(35 - 5, 'D');  // "ACME/" and 30
    // "ACME/" takes five characters, so 31 more give 36, the first length past the limit.
    const std::string db36(36 - 5, 'E');
    EXPECT_EQ(AzureSync::createDirectoryTreeOnCloud("ACME", db35), "");
    EXPECT_EQ(AzureSync::createDirectoryTreeOnCloud("ACME", db36), "");
    EXPECT_TRUE(marked("ACME/" + db35));
    EXPECT_FALSE(marked("ACME/" + db36));
    // The limit affects the record alone: the directory itself is made on the share.
    EXPECT_TRUE(share.hasDirectory("/share/ACME/" + db36));
    AzureSync::clear();
    const int before = directoryPuts();
    EXPECT_EQ(AzureSync::createDirectoryTreeOnCloud("ACME", db36), "");
    // With neither a marker nor the in-memory list to go by, both levels are asked for again,
    // hence two more PUTs. That is the price of a path too long to record.
    EXPECT_EQ(directoryPuts(), before + 2);

    // A refusal names the directory and the status, never the token.
    share.failWith(500, std::string("<Error>busy ") + test::FileShareServer::kToken + "</Error>");
    // The first level already fails, so the message names '/OTHER/' and not the DB below it.
    const std::string refused = AzureSync::createDirectoryTreeOnCloud("OTHER", "DB");
    share.failWith(0, "");
    EXPECT_NE(refused.find("Failed to create cloud directory '/OTHER/'"), std::string::npos) << refused;
    EXPECT_NE(refused.find("Status code = 500"), std::string::npos) << refused;
    EXPECT_EQ(refused.find("SECRET"), std::string::npos) << refused;
    // Marking a failed directory would make later calls skip its creation.
    EXPECT_FALSE(marked("OTHER/DB"));
}

TEST_F(AzureSyncTest, AFileGoesUpInRangesAndComesBackTheSame) {
    // 9 MB: three ranges of at most 4 MiB.
    std::string bytes(9'000'000, '\0');
    // The pattern repeats every 251 bytes, and 4,194,304 divided by 251 leaves 94, so a range
    // written at another range's offset would show up in the comparison below.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) % 251);
    const std::string source = localFile("big.bin", bytes);
    EXPECT_EQ(AzureSync::createDirectoryTreeOnCloud(" acme_01 ", " acme "), "");
    // Drops the directory requests, leaving just those of the upload to be counted.
    share.http.clearRequests();
    EXPECT_EQ(AzureSync::uploadFile("acme_01", "big.bin", source, "acme"), "");
    int ranges = 0;
    // Range requests carry a comp parameter and the request that creates the file does not.
    // 9,000,000 bytes split into 4,194,304, 4,194,304 and 611,392, which makes three.
    for (const auto& r : share.http.requests()) ranges += r.params.count("comp") != 0;
    EXPECT_EQ(ranges, 3);
    EXPECT_EQ(share.largestRange(), AzureSync::kMaxRange);
    EXPECT_EQ(share.file("/share/ACME_01/ACME/big.bin"), bytes);

    const std::string target = (dir.path() / "back.bin").string();
    EXPECT_EQ(AzureSync::downloadFile("ACME_01", "big.bin", target, "ACME"), "");
    EXPECT_EQ(FileTools::fileToString(target).first, bytes);

    // An empty file is created and given no range.
    share.http.clearRequests();
    EXPECT_EQ(AzureSync::uploadFile("ACME_01", "empty.txt", localFile("empty.txt", ""), "acme"), "");
    EXPECT_TRUE(share.has("/share/ACME_01/ACME/empty.txt"));
    // The one request creates the file. The directory made at the start of this test is already
    // recorded, so no PUT for it is added to the count.
    EXPECT_EQ(share.http.requests().size(), 1u);
    EXPECT_EQ(share.requestsWithoutToken(), 0);
}

TEST_F(AzureSyncTest, ADirectoryTheShareLostIsMadeAgainAndTheUploadTriedOnceMore) {
    EXPECT_EQ(AzureSync::createDirectoryTreeOnCloud("ACME", "SHOP"), "");
    ASSERT_TRUE(marked("ACME/SHOP"));
    // The share loses the directory while the marker stays set, so the upload first trusts a
    // record that is no longer true. It has to notice the missing parent, make the tree again,
    // including sub, and then repeat the upload.
    share.removeDirectory("/share/ACME");
    const std::string source = localFile("a.txt", "abc");
    EXPECT_EQ(AzureSync::uploadFile("ACME", "sub/a.txt", source, "SHOP"), "");
    EXPECT_EQ(share.file("/share/ACME/SHOP/sub/a.txt"), "abc");
    EXPECT_TRUE(marked("ACME/SHOP"));

    // A share that keeps refusing is tried once more only.
    test::FileShareServer other;  // a share where nothing can be made: its root is missing
    other.start();
    // Points AzureSync at a root that does not exist on the second server, so making the directory
    // again fails as well.
    AzureSync::setCredentialsForTest(other.address() + "/gone", test::FileShareServer::kToken);
    const std::string failed = AzureSync::uploadFile("ACME", "a.txt", source, "SHOP");
    EXPECT_NE(failed.find("Failed to create cloud directory"), std::string::npos) << failed;
    EXPECT_NE(failed.find("ParentNotFound"), std::string::npos) << failed;
    // An upper bound is enough here: it catches a retry loop without fixing the exact sequence of
    // requests.
    EXPECT_LE(other.requestCount(), 3);
}

TEST_F(AzureSyncTest, FailuresNameTheFileAndStatusAndNeverTheToken) {
    const std::string target = (dir.path() / "missing.txt").string();
    const std::string missing = AzureSync::downloadFile("C", "missing.txt", target, "D");
    // rfind with position 0 matches at the start alone, so this checks how the message begins,
    // line breaks included.
    EXPECT_EQ(missing.rfind("Failed to download file 'missing.txt'\nStatus code = 404\n", 0), 0u) << missing;
    EXPECT_NE(missing.find("ResourceNotFound"), std::string::npos) << missing;
    // A failed download must not leave a file behind that could be taken for the real one.
    EXPECT_FALSE(FileTools::fileExists(target));

    // An unreadable file: the 1438 text, and nothing is asked.
    const int before = share.requestCount();
    const std::string none = (dir.path() / "none.txt").string();
    EXPECT_EQ(AzureSync::uploadFile("C", "s.txt", none, "D").rfind("Failed to read file '" + none + "'", 0), 0u);
    EXPECT_EQ(share.requestCount(), before);

    // A share that echoes the request's token back in its error body.
    const std::string source = localFile("s.txt", "x");
    // The file exists on the share, so the 403 cannot be confused with a missing file.
    share.putFile("/share/C/D/s.txt", "x");
    share.failWith(403, std::string("<Error>AuthenticationFailed ") + test::FileShareServer::kToken + "</Error>");
    // The braces evaluate the four calls in order, all while the forced 403 is in place. C2 is a
    // folder this test has not made, so no marker can answer for the share and the creation has to
    // send a request.
    const std::vector<std::string> refused{AzureSync::uploadFile("C", "s.txt", source, "D"),
                                           AzureSync::downloadFile("C", "s.txt", target, "D"),
                                           AzureSync::deleteFileCloud("C", "s.txt", "D"),
                                           AzureSync::createDirectoryTreeOnCloud("C2", "D")};
    share.failWith(0, "");
    for (const std::string& text : refused) {
        EXPECT_NE(text.find("403"), std::string::npos) << text;
        EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
        EXPECT_NE(text.find("..."), std::string::npos) << text;
    }
    // The token is replaced by "..." and the text around it is kept, so the message stays
    // readable.
    EXPECT_EQ(AzureSync::cleanErrorMessage(std::string("at ") + test::FileShareServer::kToken), "at ...");

    // A share that cannot be reached: the error quotes no token either.
    AzureSync::setCredentialsForTest(test::unusedPortUrl() + "share", test::FileShareServer::kToken);
    // No server answers, so there is no status code to look for: the text just has to be present
    // and free of the token.
    for (const std::string& text : {AzureSync::uploadFile("C", "s.txt", source, "D"),
                                    AzureSync::downloadFile("C", "s.txt", target, "D"),
                                    AzureSync::deleteFileCloud("C", "s.txt", "D")}) {
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
    }
}

TEST_F(AzureSyncTest, PathSegmentsAreEncodedAndPathsLeavingTheFolderRefused) {
    struct Case {
        std::string path;
        std::string encoded;
    };
    // Backslashes become slashes before encoding, and slashes stay as separators: "a\b c.txt"
    // turns into a/b%20c.txt. Other special characters are escaped byte by byte, so the two UTF-8
    // bytes of an accented letter give two escapes. An empty result means refusal, which covers
    // absolute paths, drive letters, ".." segments and the empty path.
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
    // "a/../s.txt" would resolve back inside the folder and is refused all the same: a ".."
    // segment is enough, wherever the path would end.
    for (const std::string path : {"../s.txt", "/s.txt", "a/../s.txt"}) {
        EXPECT_NE(AzureSync::uploadFile("C", path, source, "D"), "") << path;
        EXPECT_NE(AzureSync::downloadFile("C", path, (dir.path() / "t.txt").string(), "D"), "") << path;
        EXPECT_NE(AzureSync::deleteFileCloud("C", path, "D"), "") << path;
    }
    // Zero for the whole test: each refusal came before any request to the share.
    EXPECT_EQ(share.requestCount(), 0);
}

}  // namespace
}  // namespace neska
