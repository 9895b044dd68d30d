/*
 * Tests attachment records together with the files behind them: finding records by owner and name,
 * sending and fetching files through a local file share, and handling imported records. A record
 * carries flags for a pending upload or download, and a transfer clears its flag only once nothing
 * is left to do. Successes and failures are counted across transfers, and too many failures stop
 * further attempts. Paths are relative to the attachment folder, and one that leads out of it is
 * refused before the share is asked.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/session_service.h"
#include "store/dao_client/attachment_ldao.h"
#include "support/file_share_server.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

// Joins a test folder with a file share of its own. The attachment cache and the transfer counters
// belong to the class under test and not to an object, so they would carry over from one test to
// the next if they were not reset.
class AttachmentLDAOTest : public test::FolderTest {
protected:
    // The base comes first because the other steps need an open folder. The counters are reset
    // last, so that each test starts at 0/0 and can compare exact numbers.
    void SetUp() override {
        FolderTest::SetUp();
        // The share serves cloud folders only.
        setFolderKind("logistics");
        noAutomaticExport();
        share.start();
        AttachmentLDAO::clearCache();
        AttachmentLDAO::resetTransferCounts();
    }
    // The reverse of the set-up: the share stops while the folder still exists.
    void TearDown() override {
        share.stop();
        FolderTest::TearDown();
    }

    // Stores a record only, without any file on disk. An empty path argument leaves the path as
    // `create` made it, and does not clear it. The returned object carries the id given by the
    // save.
    Attachment stored(const std::string& table, const std::string& key, const std::string& name,
                      const std::string& path = "", bool deleted = false) {
        Attachment a = test::must(AttachmentLDAO::create());
        a.table = table;
        a.key = key;
        a.name = name;
        if (!path.empty()) a.path = path;
        a.deleted = deleted;
        EXPECT_EQ(AttachmentLDAO::justSaveSync(a), "");
        return a;
    }
    // Puts a file where the record's relative path points and returns its full name. The content
    // is written as bytes, so it can be compared exactly after a transfer.
    static std::string writeAttached(const std::string& path, const std::string& bytes) {
        const std::string file = AttachmentLDAO::_getDirAttachSlash() + path;
        EXPECT_EQ(FileTools::bytesToFile(std::vector<uint8_t>(bytes.begin(), bytes.end()), file), "");
        return file;
    }
    // The place on the share where a relative path ends up: "doc.pdf" becomes
    // "/share/NESKA_01/ACME/doc.pdf".
    static std::string sharePath(const std::string& path) { return "/share/NESKA_01/ACME/" + path; }

    test::FileShareServer share;
};

TEST_F(AttachmentLDAOTest, OwnersFindTheirAttachmentsAndListsKeepTheirOrder) {
    stored("DOCHEAD", "D1", "b.pdf");
    stored("DOCHEAD", "D1", "a.pdf");
    stored("DOCHEAD", "D1", "0-old.pdf", "", true);
    stored("DOCHEAD", "D2", "c.pdf");
    stored("@picture-art", "ITEM1", "ABC/DEF");
    stored("@logo", "L1", "logo.png");

    std::vector<std::string> names;
    for (const Attachment& a : test::must(AttachmentLDAO::getListByTableKeySync("DOCHEAD", "D1"))) names.push_back(a.name);
    // Saved as b then a, the names come back sorted, and the deleted "0-old.pdf", which would sort
    // first, is left out.
    EXPECT_EQ(names, (std::vector<std::string>{"a.pdf", "b.pdf"}));
    EXPECT_EQ(test::must(AttachmentLDAO::getListByTableKeySync("@logo", "L1")).size(), 1u);

    struct Case {
        std::string key;
        std::string fileName;
        bool found;
    };
    // The form with only key and file name finds item pictures. It ignores case and treats both
    // slashes alike, so "abc\def" finds "ABC/DEF". A part of the name such as "abc" is not enough,
    // and the key must be the same.
    for (const Case& c : std::vector<Case>{{"ITEM1", "abc\\def", true},
                                           {"ITEM1", "ABC/DEF", true},
                                           {"ITEM1", "abc", false},
                                           {"ITEM2", "abc\\def", false}}) {
        EXPECT_EQ(test::must(AttachmentLDAO::getByTableKeyNameSync(c.key, c.fileName)).has_value(), c.found)
            << c.key << " " << c.fileName;
    }
    // The owner-table form is exact: another table with the same key is not an item picture.
    EXPECT_FALSE(test::must(AttachmentLDAO::getByTableKeyNameSync("@logo", "ITEM1", "ABC/DEF")).has_value());

    std::vector<std::string> owners;
    for (const Attachment& a : test::must(AttachmentLDAO::getListFilter({}))) owners.push_back(a.table + "|" + a.key);
    // The unfiltered list is ordered by table and then key, and it includes deleted records, so D1
    // appears three times here but gave only two names above. The sign @ sorts before the letters.
    EXPECT_EQ(owners, (std::vector<std::string>{"@logo|L1", "@picture-art|ITEM1", "DOCHEAD|D1", "DOCHEAD|D1",
                                                "DOCHEAD|D1", "DOCHEAD|D2"}));

    Attachment noKey = test::must(AttachmentLDAO::create());
    noKey.attachmentId.clear();
    // A record without its attachment id is refused with a text; which text is not fixed here.
    EXPECT_NE(AttachmentLDAO::canSave(noKey), "");
}

// Only the name is compared without regard to case. Table and key must be exact, and deleted
// records or those of other owners do not count.
TEST_F(AttachmentLDAOTest, ANameIsFoundIgnoringCaseAmongTheOwnersLiveAttachments) {
    const Attachment report = stored("DOCHEAD", "VF-12", "Report.PDF");
    stored("DOCHEAD", "VF-12", "report.pdf");  // a later namesake: the first stored is found
    stored("DOCHEAD", "VF-12", "Gone.pdf", "", true);
    stored("DOCHEAD", "VF-13", "Other.pdf");
    const Attachment accent = stored("DOCHEAD", "VF-12", "Été.pdf");

    struct Case {
        std::string table, key, name;
        int64_t found;  // the local id found, 0 for none
    };
    // Two stored names differ only in case. All three spellings lead to the first one, even
    // "report.pdf", which is exactly the name of the second. The accented name shows that folding
    // also covers letters outside ASCII.
    const std::vector<Case> cases = {
        {"DOCHEAD", "VF-12", "report.pdf", report.id},
        {"DOCHEAD", "VF-12", "REPORT.PDF", report.id},
        {"DOCHEAD", "VF-12", "Report.PDF", report.id},
        {"DOCHEAD", "VF-12", "report", 0},     // the whole name
        {"DOCHEAD", "VF-12", "gone.pdf", 0},   // deleted
        {"DOCHEAD", "VF-12", "other.pdf", 0},  // another owner's
        {"DOCHEAD", "vf-12", "report.pdf", 0},  // the owner compares exactly
        {"dochead", "VF-12", "report.pdf", 0},
        {"DOCHEAD", "VF-12", "été.PDF", accent.id},
    };
    for (const Case& c : cases) {
        const auto found = test::must(AttachmentLDAO::getByTableKeyNameSync(c.table, c.key, c.name));
        EXPECT_EQ(found ? found->id : 0, c.found) << c.table << "|" << c.key << "|" << c.name;
    }
}

// An empty answer would tell the caller that the owner has no attachments, so each read has to
// return the error of the closed store. After reopening, the record is there as before.
TEST_F(AttachmentLDAOTest, AReadOfAClosedStoreIsAnErrorNeverNoAttachment) {
    const Attachment a = stored("DOCHEAD", "D1", "a.pdf");
    closeStore();
    const std::string closed = closedStoreText();
    EXPECT_EQ(AttachmentLDAO::getSync(a.id).error(), closed);
    EXPECT_EQ(AttachmentLDAO::getByAttachmentIdSync(a.attachmentId).error(), closed);
    EXPECT_EQ(AttachmentLDAO::getListByTableKeySync("DOCHEAD", "D1").error(), closed);
    EXPECT_EQ(AttachmentLDAO::getByTableKeyNameSync("DOCHEAD", "D1", "a.pdf").error(), closed);
    EXPECT_EQ(AttachmentLDAO::getListFilter({}).error(), closed);
    reopenStore();
    EXPECT_EQ(test::must(AttachmentLDAO::getListByTableKeySync("DOCHEAD", "D1")).size(), 1u);
}

TEST_F(AttachmentLDAOTest, UploadSendsOnlyWhatIsToUploadAndKeepsTheFlagWhenTheFileIsMissing) {
    // The upload flag is not set, so there is nothing to send. That counts as a success even
    // though no file exists and no request is made.
    Attachment done = stored("DOCHEAD", "D1", "done.pdf", "done.pdf");
    EXPECT_TRUE(AttachmentLDAO::uploadFile(done, SessionService::apiParam()));
    EXPECT_EQ(AttachmentLDAO::transferCounts().successes, 1);
    EXPECT_EQ(share.requestCount(), 0);

    Attachment lost = stored("DOCHEAD", "D1", "lost.pdf", "lost.pdf");
    lost.isToUpload = true;
    // The file is missing on disk, so the upload fails before the share is contacted. The flag
    // stays set, which lets a later run try again once the file is there.
    EXPECT_FALSE(AttachmentLDAO::uploadFile(lost, SessionService::apiParam()));
    EXPECT_TRUE(lost.isToUpload);
    EXPECT_EQ(AttachmentLDAO::transferCounts().failures, 1);
    EXPECT_EQ(share.requestCount(), 0);

    Attachment sent = stored("@picture-art", "ITEM1", "P.PNG", "pictures/p.png");
    sent.isToUpload = true;
    // Stored with the flag set, so the reread below proves that the upload itself saved the
    // cleared flag, and did not just change the object in memory.
    ASSERT_EQ(AttachmentLDAO::justSaveSync(sent), "");
    writeAttached("pictures/p.png", "PNG bytes");
    EXPECT_TRUE(AttachmentLDAO::uploadFile(sent, SessionService::apiParam()));
    EXPECT_EQ(share.file(sharePath("pictures/p.png")), "PNG bytes");
    const Attachment reread = *test::must(AttachmentLDAO::getSync(sent.id));
    EXPECT_FALSE(reread.isToUpload);

    // And back into an empty attachment folder.
    std::filesystem::remove(AttachmentLDAO::_getDirAttachSlash() + "pictures/p.png");
    // The local file is gone and the record is live, so this call takes the download path and not
    // the delete path. The bytes that come back are the ones uploaded above.
    Attachment again = reread;
    again.isToDownload = true;
    AttachmentLDAO::downloadOrDelete(again);
    EXPECT_FALSE(again.isToDownload);
    EXPECT_EQ(FileTools::fileToString(AttachmentLDAO::_getDirAttachSlash() + "pictures/p.png").first, "PNG bytes");
    EXPECT_FALSE(test::must(AttachmentLDAO::getSync(sent.id))->isToDownload);
}

// Transfers stop once there are at least three failures and more failures than successes. So 3/0
// and 4/3 stop, 3/3 goes on because the numbers are equal, and 2/0 goes on because it is below
// three.
TEST_F(AttachmentLDAOTest, TransfersStopAfterThreeFailuresUnlessAsManySucceeded) {
    struct Case {
        int failures;
        int successes;
        bool triesNext;
    };
    for (const Case& c : std::vector<Case>{{3, 0, false}, {3, 3, true}, {2, 0, true}, {4, 3, false}}) {
        AttachmentLDAO::resetTransferCounts();
        share.http.clearRequests();
        Attachment missing = stored("DOCHEAD", "D1", "m.pdf", "not-here.pdf");
        missing.isToUpload = true;
        Attachment plain = stored("DOCHEAD", "D1", "p.pdf", "p.pdf");
        // The successes have to come first. In the case 4/3 the fourth failure is then still
        // attempted at 3/3, whereas failures on their own would reach the limit at 3/0.
        for (int i = 0; i < c.successes; ++i) AttachmentLDAO::uploadFile(plain, SessionService::apiParam());
        for (int i = 0; i < c.failures; ++i) AttachmentLDAO::uploadFile(missing, SessionService::apiParam());

        Attachment next = stored("DOCHEAD", "D1", "n.pdf", "n.pdf");
        next.isToUpload = true;
        writeAttached("n.pdf", "n");
        EXPECT_EQ(AttachmentLDAO::uploadFile(next, SessionService::apiParam()), c.triesNext)
            << c.failures << "/" << c.successes;
        // The return value alone could also come from a failed attempt. That no request reached
        // the share shows that the upload was stopped beforehand.
        EXPECT_EQ(share.http.requests().empty(), !c.triesNext) << c.failures << "/" << c.successes;
        Attachment down = stored("DOCHEAD", "D1", "n.pdf", "n.pdf");
        if (!c.triesNext) {
            // Uploads and downloads share the counters, so a download is refused as well after
            // failed uploads.
            EXPECT_FALSE(AttachmentLDAO::downloadFile(down, SessionService::apiParam()));
        }
    }
    EXPECT_NE(logText().find("too many errors (3/0), stopping upload"), std::string::npos);
}

// A file that the share does not have is no transfer error: asking again would bring the same
// answer. The download flag is cleared and a success is counted, but the record stays live,
// because a deleted mark would be passed on to the other devices.
TEST_F(AttachmentLDAOTest, AFileTheShareLacksLeavesTheRecordForEveryOtherDevice) {
    Attachment gone = stored("DOCHEAD", "D1", "gone.pdf", "gone.pdf");
    gone.isToDownload = true;
    EXPECT_TRUE(AttachmentLDAO::downloadFile(gone, SessionService::apiParam()));
    EXPECT_FALSE(gone.deleted);
    EXPECT_FALSE(gone.isToDownload);
    EXPECT_EQ(AttachmentLDAO::transferCounts().successes, 1);
    EXPECT_EQ(AttachmentLDAO::transferCounts().failures, 0);
    EXPECT_NE(logText().find("gone.pdf' not found in the cloud"), std::string::npos);

    // Imported from the server: stored as it came, only no longer asked for here.
    Attachment imported = test::must(AttachmentLDAO::create());
    imported.table = "DOCHEAD";
    imported.key = "D9";
    imported.path = "never-uploaded.pdf";
    // There is no local record, hence the empty optional. The import is adjusted in memory only,
    // and the caller saves it afterwards, as the lines below do.
    AttachmentLDAO::importBeforeSave(imported, std::nullopt, SessionService::apiParam());
    EXPECT_FALSE(imported.deleted);
    EXPECT_FALSE(imported.isToDownload);
    ASSERT_EQ(AttachmentLDAO::justSaveSync(imported), "");
    EXPECT_EQ(test::must(AttachmentLDAO::getListByTableKeySync("DOCHEAD", "D9")).size(), 1u);
}

TEST_F(AttachmentLDAOTest, ImportBringsTheFileOnlyWhenItIsMissingOrMoved) {
    share.putFile(sharePath("doc.pdf"), "server copy");

    // Same path, file present: nothing asked of the share.
    writeAttached("doc.pdf", "local copy");
    Attachment local = stored("DOCHEAD", "D1", "doc.pdf", "doc.pdf");
    Attachment same = local;
    same.isToDownload = true;
    // The path is unchanged and the file is present, so the flag is cleared without a request. The
    // differing contents show that the local file was not overwritten.
    AttachmentLDAO::importBeforeSave(same, local, SessionService::apiParam());
    EXPECT_FALSE(same.isToDownload);
    EXPECT_EQ(share.requestCount(), 0);
    EXPECT_EQ(FileTools::fileToString(AttachmentLDAO::_getDirAttachSlash() + "doc.pdf").first, "local copy");

    // Moved: the new path is brought.
    share.putFile(sharePath("moved/doc.pdf"), "moved copy");
    Attachment moved = local;
    moved.path = "moved/doc.pdf";
    // The new path differs from that of the local record and no file is there yet, so the file is
    // fetched before the record is saved.
    AttachmentLDAO::importBeforeSave(moved, local, SessionService::apiParam());
    EXPECT_FALSE(moved.isToDownload);
    EXPECT_EQ(FileTools::fileToString(AttachmentLDAO::_getDirAttachSlash() + "moved/doc.pdf").first, "moved copy");

    // New, and the share fails: tried again later.
    share.failWith(500, "busy");
    Attachment fresh = test::must(AttachmentLDAO::create());
    fresh.path = "new.pdf";
    AttachmentLDAO::importBeforeSave(fresh, std::nullopt, SessionService::apiParam());
    // An error 500 says nothing about whether the file exists, unlike an answer that it is
    // missing. So the flag stays set for another attempt, and a failure is counted.
    EXPECT_TRUE(fresh.isToDownload);
    EXPECT_EQ(AttachmentLDAO::transferCounts().failures, 1);
}

// The file to remove is taken from the local record, never from the path in the import. Here the
// import names "other.pdf", which may belong to another record, and only "mine.pdf" disappears.
TEST_F(AttachmentLDAOTest, ADeletedImportRemovesOnlyTheLocalRecordsOwnFile) {
    const std::string mine = writeAttached("mine.pdf", "mine");
    const std::string other = writeAttached("other.pdf", "other");
    const Attachment local = stored("DOCHEAD", "D1", "mine.pdf", "mine.pdf");
    Attachment imported = local;
    imported.deleted = true;
    imported.path = "other.pdf";
    AttachmentLDAO::importBeforeSave(imported, local, SessionService::apiParam());
    EXPECT_FALSE(FileTools::fileExists(mine));
    EXPECT_TRUE(FileTools::fileExists(other));

    // A local record whose path leaves the folder deletes nothing.
    const std::string outside = (std::filesystem::path(AttachmentLDAO::_getDirAttachSlash()).parent_path().parent_path() /
                                 "outside.txt").string();
    // The file really exists one folder above the attachments, where "../outside.txt" leads, so a
    // wrong delete would be noticed.
    ASSERT_EQ(FileTools::stringToFile("keep", outside), "");
    Attachment escaping = local;
    escaping.path = "../outside.txt";
    Attachment deletedImport = escaping;
    deletedImport.deleted = true;
    AttachmentLDAO::importBeforeSave(deletedImport, escaping, SessionService::apiParam());
    EXPECT_TRUE(FileTools::fileExists(outside));
    EXPECT_EQ(share.requestCount(), 0);
}

TEST_F(AttachmentLDAOTest, PathsLeavingTheAttachmentFolderAreNeverTransferred) {
    // The folder name ends with a slash, so the first `parent_path` only drops that slash and the
    // second goes up one folder: "/x/att/" gives "/x/att" and then "/x".
    const std::string outside =
        (std::filesystem::path(AttachmentLDAO::_getDirAttachSlash()).parent_path().parent_path() / "secret.txt").string();
    ASSERT_EQ(FileTools::stringToFile("secret", outside), "");
    int failures = 0;
    // The paths leave the folder in different ways: directly, after a detour through a subfolder,
    // with backslashes, and as absolute paths with either slash. The last one is the full name of
    // the existing file, so a missing file cannot be the reason for its refusal.
    for (const std::string& path : std::vector<std::string>{"../secret.txt", "a/../../secret.txt", "..\\secret.txt",
                                                            "/etc/hostname", "\\abs.txt", outside}) {
        Attachment a = stored("DOCHEAD", "D1", "x", path);
        a.isToUpload = true;
        EXPECT_FALSE(AttachmentLDAO::uploadFile(a, SessionService::apiParam())) << path;
        EXPECT_TRUE(a.isToUpload) << path;
        // The reset before the download makes the count of 1 belong to the download alone.
        // Together with the second reset it keeps the counters below three failures, where
        // transfers would be refused without the path being looked at.
        AttachmentLDAO::resetTransferCounts();
        EXPECT_FALSE(AttachmentLDAO::downloadFile(a, SessionService::apiParam())) << path;
        EXPECT_EQ(AttachmentLDAO::transferCounts().failures, 1) << path;
        AttachmentLDAO::resetTransferCounts();
        ++failures;
        EXPECT_FALSE(AttachmentLDAO::localFileOf(path).has_value()) << path;
    }
    EXPECT_EQ(share.requestCount(), 0);
    EXPECT_EQ(FileTools::fileToString(outside).first, "secret");
    // The refused upload and the refused download each write a log line, so six paths give at
    // least twelve.
    EXPECT_GE(countOf(logText(), "outside the attachment folder"), static_cast<size_t>(2 * failures));
}

}  // namespace
}  // namespace neska
