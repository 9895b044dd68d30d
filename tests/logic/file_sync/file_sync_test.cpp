/*
 * Checks the layer that pairs a folder on the share with one under the local documents directory,
 * and the tree that shows both sides together. Listings return entries whose names start with the
 * folder pair, such as NESKA_01/ACME/a.pdf, and those full names are what upload, download and
 * delete take back. relativeName strips the prefix and turns away names outside the pair. The tree
 * tests need no server: they merge two hand-made listings, build nodes from the result and update
 * them in place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/services/file_tools.h"
#include "logic/file_sync/azure_sync.h"
#include "logic/file_sync/file_sync.h"
#include "logic/file_sync/file_tree.h"
#include "support/rest_file_share.h"

namespace neska {
namespace {

namespace fs = std::filesystem;

class FileSyncTest : public test::RestFileShareTest {
protected:
    // Builds on FileSync::appDir(), so the tests look in the same place the tested code writes to.
    static std::string localPath(const std::string& name) { return (fs::path(FileSync::appDir()) / name).string(); }
    // Counts on bytesToFile making missing parent directories: sub/deeper.txt is written below
    // before anything else has made sub.
    static void writeLocal(const std::string& name, const std::string& bytes) {
        ASSERT_EQ(FileTools::bytesToFile(std::vector<uint8_t>(bytes.begin(), bytes.end()), localPath(name)), "");
    }
    // Keeps the order of the entries, so a comparison also checks the order of the listing.
    static std::vector<std::string> names(const std::vector<FileSyncEntry>& entries) {
        std::vector<std::string> out;
        for (const FileSyncEntry& e : entries) out.push_back(e.name);
        return out;
    }
};

TEST_F(FileSyncTest, TheShareIsListedWholePageByPageWithItsOwnDates) {
    // A folder pair the share does not have: made, and empty.
    const auto none = FileSync::listFilesCloud("NESKA_01", "ACME");
    ASSERT_TRUE(none.ok()) << none.error();
    EXPECT_TRUE(none.value().empty());
    EXPECT_TRUE(share.hasDirectory("/share/NESKA_01/ACME"));

    // With two entries a page, the four files directly in ACME cannot fit on one page, so a
    // listing that ignored the continuation marker would lose some.
    share.setPageSize(2);
    for (const char* f : {"c.pdf", "a.pdf", "b b.pdf", "sub/x.png", "sub/deep/y.png", "z.txt"})
        share.putFile(std::string("/share/NESKA_01/ACME/") + f, "bytes");
    const auto listed = FileSync::listFilesCloud("NESKA_01", "ACME");
    ASSERT_TRUE(listed.ok()) << listed.error();
    // The files of a directory, then those of its sub-directories, depth first.
    EXPECT_EQ(names(listed.value()),
              (std::vector<std::string>{"NESKA_01/ACME/a.pdf", "NESKA_01/ACME/b b.pdf", "NESKA_01/ACME/c.pdf",
                                        "NESKA_01/ACME/z.txt", "NESKA_01/ACME/sub/x.png",
                                        "NESKA_01/ACME/sub/deep/y.png"}));
    // Asserted, not expected, because the next line dereferences the date.
    ASSERT_TRUE(listed.value()[0].lastModified);
    // The share states its dates in UTC, and the listing gives them in local time.
    EXPECT_EQ(*listed.value()[0].lastModified, DateTime::utc(2024, 3, 5, 13, 30).toLocal());
    EXPECT_EQ(listed.value()[0].size, 5);
    EXPECT_EQ(share.requestsWithoutToken(), 0);
}

TEST_F(FileSyncTest, AListingWithAStrangeNameOrADoctypeIsRefused) {
    // This file is on the share, yet it is absent from the names expected below, because the
    // canned answer replaces the real listing.
    share.putFile("/share/NESKA_01/ACME/good.pdf", "x");
    // The optional slash in the pattern accepts the directory's URL with or without it. The second
    // call has to take over from the first for the DOCTYPE part to be reached.
    auto answer = [this](std::string xml) {
        share.http.get("/share/NESKA_01/ACME/?", [xml](const httplib::Request&, httplib::Response& res) {
            res.status = 200;
            res.set_content(xml, "application/xml");
        });
    };
    // The three strange names are dropped one by one and the listing still succeeds with ok.pdf,
    // whose unreadable date does not cost it its place.
    answer(R"(<?xml version="1.0"?><EnumerationResults DirectoryPath="NESKA_01/ACME"><Entries>)"
           R"(<File><Name>..</Name></File><File><Name>a/../../b</Name></File><File><Name>C:x</Name></File>)"
           R"(<File><Name>ok.pdf</Name><Properties><Last-Modified>not a date</Last-Modified></Properties></File>)"
           R"(</Entries><NextMarker /></EnumerationResults>)");
    const auto listed = FileSync::listFilesCloud("NESKA_01", "ACME");
    ASSERT_TRUE(listed.ok()) << listed.error();
    ASSERT_EQ(names(listed.value()), std::vector<std::string>{"NESKA_01/ACME/ok.pdf"});
    // A date the share did not give is none, never the time of the listing.
    EXPECT_FALSE(listed.value()[0].lastModified);

    // Unlike a strange name, a DOCTYPE fails the whole listing, so the entity it declares does not
    // get to stand for a file name.
    answer(R"(<?xml version="1.0"?><!DOCTYPE x [<!ENTITY e SYSTEM "file:///etc/passwd">]><EnumerationResults>)"
           R"(<Entries><File><Name>&e;</Name></File></Entries></EnumerationResults>)");
    const auto doctype = FileSync::listFilesCloud("NESKA_01", "ACME");
    ASSERT_FALSE(doctype.ok());
    EXPECT_NE(doctype.error().find("DOCTYPE"), std::string::npos) << doctype.error();

    share.failWith(500, std::string("busy ") + test::FileShareServer::kToken);
    const auto failed = FileSync::listFilesCloud("NESKA_01", "OTHER");
    share.failWith(0, "");
    ASSERT_FALSE(failed.ok());
    EXPECT_NE(failed.error().find("Failed to list files from Cloud: 500"), std::string::npos) << failed.error();
    EXPECT_EQ(failed.error().find("SECRET"), std::string::npos) << failed.error();
}

TEST_F(FileSyncTest, FilesMoveBetweenTheShareAndTheDocumentsFolderOfTheFolderPair) {
    // Local listing: made when missing, then every file at any depth.
    ASSERT_TRUE(FileSync::listFilesLocal("NESKA_01", "ACME").ok());
    EXPECT_TRUE(fs::is_directory(localPath("NESKA_01/ACME")));
    writeLocal("NESKA_01/ACME/up.txt", "up bytes");
    writeLocal("NESKA_01/ACME/sub/deeper.txt", "deeper");
    // Sits in a neighbouring folder, so it shows up if the listing or uploadAll reaches beyond the
    // pair.
    writeLocal("NESKA_01/OTHER/not-mine.txt", "other");
    const auto local = FileSync::listFilesLocal("NESKA_01", "ACME");
    ASSERT_TRUE(local.ok()) << local.error();
    std::vector<std::string> localNames = names(local.value());
    // Sorted first, so the test does not depend on the order in which the file system returns
    // entries.
    std::sort(localNames.begin(), localNames.end());
    EXPECT_EQ(localNames, (std::vector<std::string>{"NESKA_01/ACME/sub/deeper.txt", "NESKA_01/ACME/up.txt"}));

    // Upload all: the folder pair's files, their directories made on the way.
    EXPECT_EQ(FileSync::uploadAll("NESKA_01", "ACME"), "");
    EXPECT_EQ(share.file("/share/NESKA_01/ACME/up.txt"), "up bytes");
    EXPECT_EQ(share.file("/share/NESKA_01/ACME/sub/deeper.txt"), "deeper");
    EXPECT_FALSE(share.has("/share/NESKA_01/OTHER/not-mine.txt"));

    // Download into missing local directories.
    share.putFile("/share/NESKA_01/ACME/new/down.txt", "down bytes");
    // The name comes second and the database folder last here, while uploadFile and the delete
    // calls take the name last. The arguments are all strings, so a swap would still compile.
    const auto path = FileSync::downloadFile("NESKA_01", "NESKA_01/ACME/new/down.txt", "ACME");
    ASSERT_TRUE(path.ok()) << path.error();
    EXPECT_EQ(path.value(), localPath("NESKA_01/ACME/new/down.txt"));
    EXPECT_EQ(FileTools::fileToString(path.value()).first, "down bytes");

    EXPECT_EQ(FileSync::deleteFileCloud("NESKA_01", "ACME", "NESKA_01/ACME/up.txt"), "");
    EXPECT_FALSE(share.has("/share/NESKA_01/ACME/up.txt"));
    EXPECT_EQ(FileSync::deleteFileLocal("NESKA_01", "ACME", "NESKA_01/ACME/up.txt"), "");
    EXPECT_FALSE(fs::exists(localPath("NESKA_01/ACME/up.txt")));
    // Already gone: no error.
    EXPECT_EQ(FileSync::deleteFileLocal("NESKA_01", "ACME", "NESKA_01/ACME/up.txt"), "");
}

TEST_F(FileSyncTest, NamesOutsideTheFolderPairAreNeverTouched) {
    // Lies one level above the pair, exactly where "NESKA_01/ACME/../victim.txt" would lead.
    writeLocal("NESKA_01/victim.txt", "keep me");
    const int before = share.requestCount();
    // Each name breaks the rule in its own way: climbing out with either kind of slash, leaving
    // out the second folder, an absolute path, a drive letter, nothing after the prefix, or
    // another folder's prefix.
    for (const std::string name : {"NESKA_01/ACME/../victim.txt", "NESKA_01/victim.txt", "/etc/passwd",
                                   "NESKA_01/ACME/C:x", "NESKA_01/ACME/a\\..\\..\\victim.txt", "NESKA_01/ACME/",
                                   "OTHER/ACME/a.txt"}) {
        EXPECT_FALSE(FileSync::relativeName("NESKA_01", "ACME", name)) << name;
        EXPECT_NE(FileSync::deleteFileLocal("NESKA_01", "ACME", name), "") << name;
        EXPECT_NE(FileSync::deleteFileCloud("NESKA_01", "ACME", name), "") << name;
        EXPECT_NE(FileSync::uploadFile("NESKA_01", "ACME", name), "") << name;
        EXPECT_FALSE(FileSync::downloadFile("NESKA_01", name, "ACME").ok()) << name;
    }
    // The share heard nothing, so the names were turned down before any request.
    EXPECT_EQ(share.requestCount(), before);
    EXPECT_EQ(FileTools::fileToString(localPath("NESKA_01/victim.txt")).first, "keep me");
    EXPECT_EQ(FileSync::relativeName("NESKA_01", "ACME", "NESKA_01/ACME/a/b.txt"), std::optional<std::string>("a/b.txt"));
    // The two parts of the pair are checked as well: ".." and a part with a slash in it would move
    // the root itself.
    EXPECT_FALSE(FileSync::listFilesLocal("..", "ACME").ok());
    EXPECT_FALSE(FileSync::listFilesCloud("NESKA_01", "a/b").ok());
}

TEST(FileTreeTest, TheTreeHoldsDirectoriesFirstInPlainCharacterOrder) {
    // b.txt is in both listings and B.txt in the cloud alone; names differing by case must stay
    // separate files.
    std::vector<FileSyncEntry> cloud{{"F/D/b.txt", DateTime::local(2024, 1, 2), "", 1},
                                     {"F/D/sub/x.txt", std::nullopt, "", 1},
                                     {"F/D/B.txt", DateTime::local(2024, 1, 3), "", 1}};
    std::vector<FileSyncEntry> local{{"F/D/b.txt", DateTime::local(2024, 1, 4), "/x", 1},
                                     {"F/D/a.txt", DateTime::local(2024, 1, 5), "/y", 1},
                                     {"F/D/Zdir/z.txt", DateTime::local(2024, 1, 6), "/z", 1}};
    const std::vector<CombinedFileInfo> infos = combineListings(cloud, local);
    std::vector<FileNode> tree = buildFileTree(infos);
    // The names share the prefix F/D, so there is one root, F, with one child, D, whose children
    // are the level examined below.
    ASSERT_EQ(tree.size(), 1u);
    ASSERT_EQ(tree[0].children.size(), 1u);
    const std::vector<FileNode>& level = tree[0].children[0].children;
    std::vector<std::string> order;
    for (const FileNode& n : level) order.push_back(n.name + (n.isDirectory ? "/" : ""));
    // Plain character order puts capitals first: Zdir before sub, then B.txt before a.txt and
    // b.txt.
    EXPECT_EQ(order, (std::vector<std::string>{"Zdir/", "sub/", "B.txt", "a.txt", "b.txt"}));

    const FileNode* both = findFileNode(tree, "F/D/b.txt");
    ASSERT_TRUE(both && both->fileInfo);
    EXPECT_EQ(fileDatesLine(*both->fileInfo), "AZURE: 2024-01-02 00:00:00.000 | LOCAL: 2024-01-04 00:00:00.000");
    EXPECT_EQ(fileDatesLine(*findFileNode(tree, "F/D/a.txt")->fileInfo), "LOCAL: 2024-01-05 00:00:00.000");

    // Download All takes every file the share knows, at any depth.
    std::vector<std::string> fromCloud;
    for (const CombinedFileInfo& i : cloudFiles(tree)) fromCloud.push_back(i.name);
    // Follows the order of the tree, so the file in sub comes before those beside it. a.txt and
    // Zdir/z.txt are known locally alone and are left out.
    EXPECT_EQ(fromCloud, (std::vector<std::string>{"F/D/sub/x.txt", "F/D/B.txt", "F/D/b.txt"}));

    // A local-only file deleted: its node goes, its directory stays.
    EXPECT_TRUE(updateFileNode(tree, "F/D/Zdir/z.txt", std::nullopt));
    EXPECT_EQ(findFileNode(tree, "F/D/Zdir/z.txt"), nullptr);
    EXPECT_TRUE(tree[0].children[0].children[0].isDirectory);
    EXPECT_TRUE(tree[0].children[0].children[0].children.empty());
    // The pointer found earlier is still used here, which relies on the removal having changed
    // Zdir's children and not the vector that holds b.txt. Copying first lets the local side be
    // taken out before the node is updated.
    CombinedFileInfo changed = *both->fileInfo;
    changed.isLocal = false;
    changed.localModified.reset();
    EXPECT_TRUE(updateFileNode(tree, "F/D/b.txt", changed));
    EXPECT_EQ(fileDatesLine(*findFileNode(tree, "F/D/b.txt")->fileInfo), "AZURE: 2024-01-02 00:00:00.000");
    // A name without a node gives false, and nothing is added for it.
    EXPECT_FALSE(updateFileNode(tree, "F/D/none.txt", changed));
    EXPECT_TRUE(buildFileTree({}).empty());
}

}  // namespace
}  // namespace neska
