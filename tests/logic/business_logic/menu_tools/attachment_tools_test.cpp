/*
 * Runs two maintenance tasks in place, one that synchronises marked attachments with a fake cloud
 * share and one that imports item pictures from a folder, and compares what they leave behind with
 * what was arranged. Each test first stores records and files, then runs the task, then reads the
 * result from three places: the returned process, its stored sheet of rows, and the attachment
 * records and files. The sync tests work through upload and download marks on attachment records,
 * while the import tests depend on two items saved during set-up and on files put in a temporary
 * source folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/services/file_tools.h"
#include "logic/business_logic/menu_tools/picture_item_to_attachment.h"
#include "logic/business_logic/menu_tools/sync_attachment.h"
#include "logic/business_logic/start_up/tasks_start_up.h"
#include "logic/business_logic/tasks_bl.h"
#include "model/om_api/item.h"
#include "model/om_client/process_bl.h"
#include "store/dao_client/attachment_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_picture_ldao.h"
#include "store/dao_client/process_ldao.h"
#include "support/must.h"
#include "support/rest_file_share.h"
#include "support/temp_dir.h"

namespace neska {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::string>>;

// The process comes in by value because sheetLoad fills in its sheet, which leaves the caller's
// copy as it was. A process without a sheet gives an empty result, so callers use empty() to check
// that nothing was reported.
Rows storedRows(ProcessBL process) {
    Rows out;
    EXPECT_EQ(ProcessLDAO::sheetLoad(process), "");
    if (!process.sheet) return out;
    for (const SheetRow& r : process.sheet->data()) {
        std::vector<std::string> texts;
        for (const SheetCell& c : r) texts.push_back(ProcessLDAO::cellText(c));
        out.push_back(std::move(texts));
    }
    return out;
}

class AttachmentToolsTest : public test::RestFileShareTest {
protected:
    static ProcessBL runInPlace(const BaseBL& task, IsolateArgs args = {}) {
        return task.run(std::move(args), false);
    }
    // Saves only the record and writes no file on either side. The test decides separately whether
    // the bytes exist locally, on the share or nowhere, and that choice makes the transfer succeed
    // or fail.
    static Attachment marked(const std::string& path, bool up, bool down) {
        Attachment a = test::must(AttachmentLDAO::create());
        a.table = "DOCHEAD";
        a.key = "K1";
        a.name = path;
        a.path = path;
        a.isToUpload = up;
        a.isToDownload = down;
        EXPECT_EQ(AttachmentLDAO::justSaveSync(a), "");
        return a;
    }
    // The task changes the stored record and not the copy a test holds, so marks have to be
    // checked on a fresh read. The record must still exist, as the result is dereferenced without
    // a test.
    static Attachment reread(const Attachment& a) { return *test::must(AttachmentLDAO::getSync(a.id)); }
};

TEST_F(AttachmentToolsTest, BothToolsAreRegisteredUnderTheToolsMenuCodes) {
    TasksStartUp::registerAll();
    for (const char* code : {"tool.SyncAttachment", "tool.PictureItemToAttachment"}) {
        ASSERT_TRUE(TasksBL::map().count(code)) << code;
        EXPECT_EQ(TasksBL::map().at(code).processType, 2);
    }
    EXPECT_EQ(TasksBL::label("tool.SyncAttachment"), std::optional<std::string>("Synchronize files with the cloud"));
}

TEST_F(AttachmentToolsTest, NothingMarkedCountsZeroOfZeroAndStoresNoSheet) {
    // The second pass meets the share as the first one left it, so a cloud directory that already
    // exists must not count as an error.
    for (int run = 0; run < 2; ++run) {
        const ProcessBL p = runInPlace(SyncAttachment::definition());
        EXPECT_EQ(p.status, 2) << p.errorMessage;
        EXPECT_EQ(p.resultSummary, "0/0 files downloaded\n0/0 files uploaded\n");
        EXPECT_TRUE(storedRows(p).empty());
    }
    // The folder names no company: the share's "NESKA_01".
    EXPECT_TRUE(share.hasDirectory("/share/NESKA_01/ACME"));
}

TEST_F(AttachmentToolsTest, MarkedFilesMoveAndTheirMarksFollowWhatHappened) {
    writeAttached("up.pdf", "up bytes");
    const Attachment up = marked("up.pdf", true, false);
    share.putFile(sharePath("down.pdf"), "down bytes");
    const Attachment down = marked("down.pdf", false, true);
    // No file is put on the share for this record, so its download gets the ResourceNotFound
    // answer checked below.
    const Attachment gone = marked("gone.pdf", false, true);
    // A local file that cannot be written: a directory stands in its place.
    share.putFile(sharePath("blocked.pdf"), "blocked bytes");
    fs::create_directories(AttachmentLDAO::_getDirAttachSlash() + "blocked.pdf");
    const Attachment blocked = marked("blocked.pdf", false, true);

    const ProcessBL p = runInPlace(SyncAttachment::definition());
    EXPECT_EQ(p.status, 2) << p.errorMessage;
    EXPECT_EQ(share.file(sharePath("up.pdf")), "up bytes");
    EXPECT_EQ(attached("down.pdf"), std::optional<std::string>("down bytes"));
    const Rows rows = storedRows(p);
    // One upload and three downloads give one row each, failures included, with the upload first
    // and the downloads in the order they were saved. The size is asserted because the rows are
    // indexed below.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"up.pdf", "upload", ""}));
    // Joining the three cells checks them together: "down.pdf", "download" and an empty error
    // text.
    EXPECT_EQ(rows[1][0] + rows[1][1] + rows[1][2], "down.pdfdownload");
    EXPECT_NE(rows[2][2].find("Not on the cloud file share"), std::string::npos) << rows[2][2];
    EXPECT_NE(rows[2][2].find("ResourceNotFound"), std::string::npos) << rows[2][2];
    EXPECT_NE(rows[3][2].find("Failed to write file"), std::string::npos) << rows[3][2];
    // Of three downloads only down.pdf arrives, and the other two are the 2 errors. The status is
    // still 2, because a few failed files do not fail the run.
    EXPECT_NE(p.resultSummary.find("1/3 files downloaded\n1/1 files uploaded\n2 errors\n"), std::string::npos)
        << p.resultSummary;

    struct Case {
        const Attachment* a;
        bool toUpload;
        bool toDownload;
        bool toSynchronize;
    };
    // A finished upload trades its mark for isToSynchronize. A file that the share does not have
    // loses its download mark, so it is not asked for again, while one that could not be written
    // locally keeps the mark for a later run.
    for (const Case& c : std::vector<Case>{{&up, false, false, true},
                                           {&down, false, false, false},
                                           {&gone, false, false, false},
                                           {&blocked, false, true, false}}) {
        const Attachment now = reread(*c.a);
        EXPECT_EQ(now.isToUpload, c.toUpload) << now.path.value();
        EXPECT_EQ(now.isToDownload, c.toDownload) << now.path.value();
        EXPECT_EQ(now.isToSynchronize, c.toSynchronize) << now.path.value();
    }
}

TEST_F(AttachmentToolsTest, TheFifthFailureEndsTheRunAndLeavesTheRestUntouched) {
    std::vector<Attachment> ups;
    // No local file is written for these six, so each attempted upload fails on reading. The sixth
    // is there to show that the run stops after the fifth.
    for (int i = 1; i <= 6; ++i) ups.push_back(marked("missing" + std::to_string(i) + ".pdf", true, false));
    share.putFile(sharePath("later.pdf"), "later");
    const Attachment later = marked("later.pdf", false, true);

    const ProcessBL p = runInPlace(SyncAttachment::definition());
    EXPECT_EQ(p.status, 3);
    // rfind with position 0 can match only at the very start, so a result of 0 means the summary
    // begins with this text.
    EXPECT_EQ(p.resultSummary.rfind("5 errors, process stopped\n0/1 files downloaded\n0/6 files uploaded\n5 errors\n", 0),
              0u)
        << p.resultSummary;
    EXPECT_NE(p.resultSummary.find("uploading missing5.pdf: Failed to read file"), std::string::npos);
    EXPECT_EQ(p.resultSummary.find("missing6.pdf"), std::string::npos);
    EXPECT_TRUE(storedRows(p).empty());
    for (const Attachment& a : ups) EXPECT_TRUE(reread(a).isToUpload);
    // Uploads are handled before downloads, so this file is never reached although the share could
    // deliver it.
    EXPECT_TRUE(reread(later).isToDownload);
    EXPECT_FALSE(attached("later.pdf"));
}

TEST_F(AttachmentToolsTest, ADirectoryTheShareRefusesEndsTheRunAtOnce) {
    // The refusal stays in force until failWith(0, "") lifts it, which happens before the checks.
    // Here a single error ends the run with status 3, whereas failing files need five.
    share.failWith(403, "<Error><Code>AuthenticationFailed</Code></Error>");
    const ProcessBL p = runInPlace(SyncAttachment::definition());
    share.failWith(0, "");
    EXPECT_EQ(p.status, 3);
    EXPECT_NE(p.errorMessage.find("Failed to create cloud directory '/NESKA_01/'"), std::string::npos) << p.errorMessage;
    EXPECT_NE(p.resultSummary.find("1 errors\n"), std::string::npos) << p.resultSummary;
}

// Fixture with two known items, A100 and B200, and an empty source folder. A file is imported only
// if its name or its folder leads to one of these items.
class PictureImportTest : public test::RestFileShareTest {
protected:
    void SetUp() override {
        RestFileShareTest::SetUp();
        for (const char* id : {"A100", "B200"}) {
            Item i;
            i.itemId = id;
            i.names = {id};
            i.sysUId = std::string("uid-picture-") + id;
            ASSERT_EQ(ItemLDAO::justSaveSync(i), "");
        }
    }
    // Replaces a file that already exists, which is how the tests simulate a changed picture. For
    // a name such as "A100/FRONT.JPG" it relies on bytesToFile to create the subfolder.
    void put(const std::string& rel, const std::string& bytes) {
        const fs::path p = source.path() / rel;
        ASSERT_EQ(FileTools::bytesToFile(std::vector<uint8_t>(bytes.begin(), bytes.end()), p.string()), "");
    }
    ProcessBL run() { return PictureItemToAttachment::definition().run({{"sourcePath", source.str()}}, false); }
    // Pictures are ordinary attachment records under the item-picture table, with the item's code
    // as key.
    static std::vector<Attachment> pictures(const std::string& item) {
        return test::must(AttachmentLDAO::getListByTableKeySync(ItemPictureLDAO::kTable, item));
    }
    static std::string bytesOf(const Attachment& a) {
        return FileTools::fileToString(AttachmentLDAO::_getDirAttachSlash() + a.path.value()).first;
    }

    test::TempDir source;
};

TEST_F(PictureImportTest, PicturesOfKnownItemsAreCopiedOnceAndReplacedWhenChanged) {
    // Three ways to name a picture of A100, without regard to case: the code itself, the code with
    // a suffix after a dot, and a folder named after the code. C999 is no saved item and notes.txt
    // is no picture of one, so neither gives a row.
    put("a100.jpg", "front");
    put("A100.2.JPG", "second");
    put("A100/FRONT.JPG", "deep");
    put("C999.PNG", "nobody");
    put("notes.txt", "text");
    const ProcessBL first = run();
    EXPECT_EQ(first.status, 2) << first.errorMessage;
    // In the order of the paths in upper case: "." before "J", "J" before "/".
    EXPECT_EQ(storedRows(first), (Rows{{"A100.2", "add", ""}, {"A100", "add", ""}, {"A100/FRONT", "add", ""}}));
    std::vector<Attachment> shown = pictures("A100");
    ASSERT_EQ(shown.size(), 3u);
    // This list does not follow the order of the rows: A100 comes first here, while A100.2 was
    // copied first.
    EXPECT_EQ(shown[0].name, "A100");
    EXPECT_EQ(bytesOf(shown[0]), "front");
    EXPECT_EQ(shown[2].name, "A100/FRONT");
    EXPECT_EQ(bytesOf(shown[2]), "deep");
    // The record's name is in upper case without extension, but the stored file keeps the
    // extension as the source wrote it.
    EXPECT_EQ(FileTools::getFileExtension(shown[0].path.value()), ".jpg");
    EXPECT_TRUE(shown[0].isToUpload);
    EXPECT_TRUE(pictures("C999").empty());

    // The same bytes again: nothing to do.
    const ProcessBL again = run();
    EXPECT_EQ(again.status, 2);
    EXPECT_TRUE(storedRows(again).empty());
    EXPECT_EQ(again.resultSummary, "No file to copy ");

    // A changed picture: the new one in place, then the old one gone, under a new name.
    const std::string oldPath = shown[0].path.value();
    put("a100.jpg", "front, retaken");
    const ProcessBL changed = run();
    EXPECT_EQ(storedRows(changed), (Rows{{"A100", "add", ""}, {"A100", "delete", ""}}));
    shown = pictures("A100");
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_NE(shown[0].path.value(), oldPath);
    EXPECT_EQ(bytesOf(shown[0]), "front, retaken");
    EXPECT_FALSE(FileTools::fileExists(AttachmentLDAO::_getDirAttachSlash() + oldPath));
}

TEST_F(PictureImportTest, AFailedCopyKeepsTheOldPicture) {
    put("B200.png", "old");
    ASSERT_EQ(run().status, 2);
    const Attachment old = pictures("B200").at(0);
    put("B200.png", "new");
    // The attachment folder cannot take a file: a plain file stands in its place.
    const fs::path attach = fs::path(AttachmentLDAO::_getDirAttachSlash()).parent_path();
    const fs::path aside = attach.string() + ".aside";
    fs::rename(attach, aside);
    ASSERT_EQ(FileTools::stringToFile("not a folder", attach.string()), "");
    const ProcessBL failed = run();
    // The plain file has to go before the folder can take its name back, and the folder must be
    // back before bytesOf reads the old picture.
    fs::remove(attach);
    fs::rename(aside, attach);

    EXPECT_EQ(failed.status, 2);
    const Rows rows = storedRows(failed);
    // The single row is the failed copy. There is no "delete" row, since the old picture is
    // removed only after the new one is in place.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], "can't copy");
    const std::vector<Attachment> kept = pictures("B200");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].id, old.id);
    EXPECT_EQ(bytesOf(kept[0]), "old");
}

TEST_F(PictureImportTest, AnEmptyFolderHasNoFileToCopy) {
    const ProcessBL p = run();
    EXPECT_EQ(p.status, 2);
    EXPECT_EQ(p.resultSummary, "No file to copy ");
    // Without "sourcePath": the folder's item-picture folder, empty.
    const ProcessBL own = PictureItemToAttachment::definition().run({}, false);
    EXPECT_EQ(own.status, 2) << own.errorMessage;
    EXPECT_EQ(own.resultSummary, "No file to copy ");
}

}  // namespace
}  // namespace neska
