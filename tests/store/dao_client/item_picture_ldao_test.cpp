/*
 * Checks how item and logo pictures are named, numbered and tied to file names in the attachment
 * folder. A picture's name comes from the item code and its index, and reading an item's list also
 * repairs that numbering in the store. The file name is built separately from the key and the
 * attachment id, so renaming never touches it. add() names the next picture but stores nothing, so
 * a test has to save it before the next add() can count it.
 */
#include "store/dao_client/item_picture_ldao.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "store/dao_client/attachment_ldao.h"
#include "store/services/sqlite_service.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "support/temp_dir.h"

namespace neska {
namespace {

using test::must;

// Pictures are written straight through AttachmentLDAO, so a test can store gaps, duplicates and
// odd names that the picture classes are then expected to put right.
class PictureTest : public test::FolderTest {
protected:
    // A stored picture of the item with that name, not marked for export.
    static Attachment storePicture(const std::string& key, const std::string& name,
                                   const char* table = ItemPictureLDAO::kTable) {
        Attachment a = must(AttachmentLDAO::create());
        a.table = table;
        a.key = key;
        a.name = name;
        // The mark is cleared so that a later true can only come from a rename.
        a.isToSynchronize = false;
        EXPECT_EQ(AttachmentLDAO::justSaveSync(a), "");
        return a;
    }
    static std::vector<std::string> namesOf(const std::vector<Attachment>& list) {
        std::vector<std::string> names;
        for (const Attachment& a : list) names.push_back(a.name);
        return names;
    }
    // Goes around ItemPictureLDAO on purpose: its list would renumber the pictures, and this must
    // show what is really stored.
    static std::vector<std::string> storedNames(const std::string& key) {
        return namesOf(must(AttachmentLDAO::getListByTableKeySync(ItemPictureLDAO::kTable, key)));
    }
    // Counts over the whole log so far, so the figures in a test are running totals.
    static size_t renameLogs() { return countOf(logText(), "Item picture name changed from"); }
};

// Index 0 is the bare code and later indexes repeat the code before the number. The case is left
// as given, and upper case is applied elsewhere.
TEST(ItemPictureNames, FileNamesOfIndexes) {
    EXPECT_EQ(ItemPictureLDAO::getFileName("A1", 0), "A1");
    EXPECT_EQ(ItemPictureLDAO::getFileName("A1", 1), "A1/A1-1");
    EXPECT_EQ(ItemPictureLDAO::getFileName("A1", 2), "A1/A1-2");
    EXPECT_EQ(ItemPictureLDAO::getFileName("A1", 10), "A1/A1-10");
    EXPECT_EQ(ItemPictureLDAO::getFileName("a1", 1), "a1/a1-1");
}

TEST(ItemPictureNames, PathBaseMapsEveryPathCharacter) {
    struct Case {
        std::string key;
        std::string keyPart;
    };
    // The two-part literals are needed because a hex escape would otherwise take the following b
    // as one more digit. An invalid sequence gives one underscore even when it has two bytes, as
    // the overlong slash does.
    const std::vector<Case> cases = {
        {"a.b", "A_B"},
        {"x/y.z", "X_Y_Z"},
        {"..\\..\\etc", "______ETC"},
        {"../../etc/passwd", "______ETC_PASSWD"},
        {"C:foo", "C_FOO"},
        {"a\nb\tc\x7f", "A_B_C_"},
        {"<>|?*\"", "______"},
        {"", ""},
        {"caf\xc3\xa9", "CAF\xc3\x89"},
        {"a\xff" "b", "A_B"},
        {"a\xc2\x85" "b", "A_B"},  // a C1 control character
        {"a\xc0\xaf" "b", "A_B"},  // an overlong "/"
    };
    for (const Case& c : cases) {
        Attachment a;
        a.key = c.key;
        a.attachmentId = "A";
        // The id follows the key part in hex, and "A" is 41. Different keys can share a key part,
        // as the two "etc" keys nearly do, so it is the id that keeps the files apart.
        EXPECT_EQ(ItemPictureLDAO::getPathWithoutExtension(a), c.keyPart + "-41") << c.key;
    }
}

TEST(ItemPictureNames, PathBaseIsBounded) {
    Attachment a;
    a.key = std::string(100, 'k');
    a.attachmentId = "AC00000001";
    // The key part is cut at its limit but the id is written in full: ten characters give twenty
    // digits, and with the dash that makes the 21 used below.
    EXPECT_EQ(ItemPictureLDAO::getPathWithoutExtension(a),
              std::string(ItemPictureLDAO::kMaxKeyPart, 'K') + "-41433030303030303031");
    a.key = std::string(100, '/');
    EXPECT_EQ(ItemPictureLDAO::getPathWithoutExtension(a).size(), size_t(ItemPictureLDAO::kMaxKeyPart) + 21);
    // Characters are counted, never cut in half.
    a.key.clear();
    for (int i = 0; i < 60; ++i) a.key += "\xc3\xa9";
    std::string base = ItemPictureLDAO::getPathWithoutExtension(a);
    // The upper-case letter also takes two bytes, so a full key part is twice the limit in bytes.
    // An odd or smaller size would mean a character was split.
    EXPECT_EQ(base.substr(0, base.find('-')).size(), size_t(ItemPictureLDAO::kMaxKeyPart) * 2);

    // No base for an id that cannot name a file.
    for (const std::string& id : {std::string(), std::string(ItemPictureLDAO::kMaxIdPart + 1, 'A')}) {
        // An id that is too long is refused and not shortened, since two shortened ids could name
        // the same file.
        a.attachmentId = id;
        EXPECT_EQ(ItemPictureLDAO::getPathWithoutExtension(a), "") << id;
    }
    a.key = "K";
    a.attachmentId = std::string(ItemPictureLDAO::kMaxIdPart, 'A');
    // One character for the key and one for the dash, plus two hex digits for each id character.
    EXPECT_EQ(ItemPictureLDAO::getPathWithoutExtension(a).size(), 2u + 2 * ItemPictureLDAO::kMaxIdPart);
    // Any id character becomes hex digits, separators and controls included.
    a.attachmentId = "A/\n.\xc3\xa9";
    // The last character appears as its code point e9, not as its two UTF-8 bytes c3 and a9.
    EXPECT_EQ(ItemPictureLDAO::getPathWithoutExtension(a), "K-412f0a2ee9");
}

TEST(ItemPictureNames, PickedFileExtension) {
    Attachment a;
    a.key = "a.b";
    a.attachmentId = "A";
    struct Case {
        std::string picked;
        std::string path;  // empty: refused
    };
    // Only the part after the last dot of the file name is used, with its case kept. Five letters
    // or digits are accepted and six are not, and a dot in a folder name is no extension. Nothing
    // else of the picked path reaches the result.
    const std::vector<Case> cases = {
        {"photo.jpg", "A_B-41.jpg"},
        {"C:\\pics\\p.JPEG", "A_B-41.JPEG"},
        {"/home/u/p.tar.gz", "A_B-41.gz"},
        {"p.webp5", "A_B-41.webp5"},
        {"p.jpeg5x", ""},
        {"noext", ""},
        {"p.", ""},
        {"dir.d/file", ""},
        {"dir.d\\file", ""},
        {"p.j g", ""},
        {"p.j:g", ""},
        {"p.\xc3\xa9", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        Result<std::string> path = ItemPictureLDAO::getPath(a, c.picked);
        if (c.path.empty()) EXPECT_FALSE(path.ok()) << c.picked;
        else EXPECT_EQ(must(path), c.path) << c.picked;
    }
    // Without an id there is no base name, so even a good extension gives an error.
    a.attachmentId.clear();
    EXPECT_FALSE(ItemPictureLDAO::getPath(a, "p.jpg").ok());
}

TEST_F(PictureTest, CreateNamesInUpperCaseAndKeepsTheKey) {
    Attachment a = must(ItemPictureLDAO::create("x1", "pic\\a"));
    EXPECT_EQ(a.name, "PIC/A");
    EXPECT_EQ(a.key, "x1");
    EXPECT_EQ(a.table, "@picture-art");
    EXPECT_TRUE(a.isToUpload);
    EXPECT_FALSE(a.attachmentId.empty());
    EXPECT_FALSE(a.sysUId.empty());
    // The same key and name again must give a new id, because the file name depends on it.
    Attachment b = must(ItemPictureLDAO::create("x1", "pic\\a"));
    EXPECT_NE(a.attachmentId, b.attachmentId);
    EXPECT_NE(a.sysUId, b.sysUId);
    // Nothing is stored.
    EXPECT_TRUE(storedNames("x1").empty());
}

TEST_F(PictureTest, GapIsClosedOnceAndLogged) {
    storePicture("A1", "A1");
    storePicture("A1", "A1/A1-2");
    storePicture("A1", "A1/A1-3");
    // The read itself closes the gap: 2 moves to 1 and then 3 to 2, each with one log entry.
    std::vector<Attachment> list = must(ItemPictureLDAO::getListByItemIdSync("A1"));
    EXPECT_EQ(namesOf(list), (std::vector<std::string>{"A1", "A1/A1-1", "A1/A1-2"}));
    EXPECT_EQ(storedNames("A1"), namesOf(list));
    EXPECT_EQ(renameLogs(), 2u);
    EXPECT_EQ(countOf(logText(), "A1/A1-2 to A1/A1-1"), 1u);
    EXPECT_EQ(countOf(logText(), "A1/A1-3 to A1/A1-2"), 1u);
    // A local folder sends nothing: the marks stay as they were.
    for (const Attachment& a : must(AttachmentLDAO::getListByTableKeySync("@picture-art", "A1")))
        EXPECT_FALSE(a.isToSynchronize) << a.name;

    // A second read finds the numbering in order and must neither rename nor log.
    EXPECT_EQ(namesOf(must(ItemPictureLDAO::getListByItemIdSync("A1"))), namesOf(list));
    EXPECT_EQ(renameLogs(), 2u);
}

TEST_F(PictureTest, RenamesAreMarkedForExportInACloudFolder) {
    setFolderKind("logistics");
    storePicture("A1", "A1");
    storePicture("A1", "A1/A1-2");
    // Called for its renames alone. The first picture already has the right name, so it isn't
    // saved again and stays unmarked.
    must(ItemPictureLDAO::getListByItemIdSync("A1"));
    std::vector<Attachment> stored = must(AttachmentLDAO::getListByTableKeySync("@picture-art", "A1"));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_FALSE(stored[0].isToSynchronize);
    EXPECT_EQ(stored[1].name, "A1/A1-1");
    EXPECT_TRUE(stored[1].isToSynchronize);
}

TEST_F(PictureTest, RenameAfterADeleteIsNotLogged) {
    storePicture("A1", "A1");
    Attachment second = storePicture("A1", "A1/A1-1");
    storePicture("A1", "A1/A1-2");
    second.deleted = true;
    ASSERT_EQ(AttachmentLDAO::justSaveSync(second), "");
    // The false turns off the log entry only: the picture numbered 2 still becomes 1, in the store
    // as well. The deleted one is left out, so its name is free to be taken.
    EXPECT_EQ(namesOf(must(ItemPictureLDAO::getListByItemIdSync("A1", false))),
              (std::vector<std::string>{"A1", "A1/A1-1"}));
    EXPECT_EQ(renameLogs(), 0u);
    EXPECT_EQ(storedNames("A1"), (std::vector<std::string>{"A1", "A1/A1-1"}));
}

TEST_F(PictureTest, NumberedPicturesSortByNumberAndNeverCollide) {
    // Stored out of order and with two-digit numbers, because sorting the names as text would put
    // 10 before 2.
    for (int i : {11, 2, 0, 10, 1, 5, 3, 9, 4, 8, 7, 6}) storePicture("A1", ItemPictureLDAO::getFileName("A1", i));
    std::vector<std::string> expected;
    for (int i = 0; i < 12; ++i) expected.push_back(ItemPictureLDAO::getFileName("A1", i));
    EXPECT_EQ(namesOf(must(ItemPictureLDAO::getListByItemIdSync("A1"))), expected);
    EXPECT_EQ(renameLogs(), 0u);

    Attachment fifth = must(ItemPictureLDAO::getByItemIdAndFileNameSync("A1", "A1/A1-5")).value();
    fifth.deleted = true;
    ASSERT_EQ(AttachmentLDAO::justSaveSync(fifth), "");
    // With one picture fewer, the sequence is the same but ends one number earlier.
    expected.pop_back();
    std::vector<Attachment> list = must(ItemPictureLDAO::getListByItemIdSync("A1"));
    EXPECT_EQ(namesOf(list), expected);
    // Numbers 6 to 11 each move down by one, which makes six renames, while those before the gap
    // keep their names.
    EXPECT_EQ(renameLogs(), 6u);
    EXPECT_EQ(countOf(logText(), "A1/A1-10 to A1/A1-9"), 1u);

    Attachment next = must(ItemPictureLDAO::add("A1"));
    // Eleven pictures remain, numbered 0 to 10, so the next is 11. Had the gap stayed open, 11
    // would already be in use.
    EXPECT_EQ(next.name, "A1/A1-11");
    next.path = must(ItemPictureLDAO::getPath(next, "new.png"));
    ASSERT_EQ(AttachmentLDAO::justSaveSync(next), "");
    std::vector<std::string> names = storedNames("A1");
    // A set drops duplicates, so twelve entries mean twelve different names.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 12u);
}

// No picture has the bare name here, yet the sequence must start with it. The second 1, the
// foreign name and "01" each get a regular place, and none of them is dropped.
TEST_F(PictureTest, StrayAndDuplicateNamesJoinTheSequence) {
    storePicture("A1", "A1/A1-1");
    storePicture("A1", "A1/A1-1");
    storePicture("A1", "OTHER");
    storePicture("A1", "A1/A1-01");
    std::vector<std::string> names = namesOf(must(ItemPictureLDAO::getListByItemIdSync("A1")));
    EXPECT_EQ(names, (std::vector<std::string>{"A1", "A1/A1-1", "A1/A1-2", "A1/A1-3"}));
    EXPECT_EQ(storedNames("A1"), names);
}

TEST_F(PictureTest, LowerCaseKeyIsNotRenamedAgain) {
    for (int i = 0; i < 3; ++i) {
        Attachment a = must(ItemPictureLDAO::add("a1"));
        a.path = must(ItemPictureLDAO::getPath(a, "p.jpg"));
        // Each picture is saved before the loop goes round, or the next add() would give the same
        // name again.
        ASSERT_EQ(AttachmentLDAO::justSaveSync(a), "");
    }
    std::vector<Attachment> list = must(ItemPictureLDAO::getListByItemIdSync("a1"));
    EXPECT_EQ(namesOf(list), (std::vector<std::string>{"A1", "A1/A1-1", "A1/A1-2"}));
    EXPECT_EQ(renameLogs(), 0u);
    EXPECT_EQ(list[1].key, "a1");

    // A name stored in lower case elsewhere is put in upper case once.
    storePicture("b1", "b1");
    storePicture("b1", "b1/b1-1");
    // Both names differ from the expected ones by case alone, which is enough for a rename and two
    // log entries. The next read adds none.
    EXPECT_EQ(namesOf(must(ItemPictureLDAO::getListByItemIdSync("b1"))), (std::vector<std::string>{"B1", "B1/B1-1"}));
    EXPECT_EQ(renameLogs(), 2u);
    must(ItemPictureLDAO::getListByItemIdSync("b1"));
    EXPECT_EQ(renameLogs(), 2u);
}

TEST_F(PictureTest, AddNamesTheNextIndex) {
    // This first picture isn't saved, so the three stored below are the only ones the second add()
    // counts.
    Attachment first = must(ItemPictureLDAO::add("A1"));
    EXPECT_EQ(first.name, "A1");
    storePicture("A1", "A1");
    storePicture("A1", "A1/A1-1");
    storePicture("A1", "A1/A1-2");
    Attachment a = must(ItemPictureLDAO::add("A1"));
    EXPECT_EQ(a.name, "A1/A1-3");
    EXPECT_TRUE(a.isToUpload);
    EXPECT_EQ(a.key, "A1");
}

TEST_F(PictureTest, FindByFileName) {
    storePicture("A1", "A1");
    Attachment second = storePicture("A1", "A1/A1-1");
    storePicture("B1", "B1/B1-1");
    // The name is put in upper case with forward slashes before it is compared, so a Windows-style
    // name finds the picture.
    EXPECT_EQ(must(ItemPictureLDAO::getByItemIdAndFileNameSync("A1", "a1\\a1-1"))->attachmentId,
              second.attachmentId);
    EXPECT_EQ(must(ItemPictureLDAO::getByItemIdAndFileNameSync("A1", "A1"))->name, "A1");
    // The name exists, but under another item's key, and the search must stay within the given
    // item.
    EXPECT_FALSE(must(ItemPictureLDAO::getByItemIdAndFileNameSync("A1", "B1/B1-1")).has_value());
    second.deleted = true;
    ASSERT_EQ(AttachmentLDAO::justSaveSync(second), "");
    EXPECT_FALSE(must(ItemPictureLDAO::getByItemIdAndFileNameSync("A1", "A1/A1-1")).has_value());
}

TEST_F(PictureTest, LogoPicturesAreKeptApart) {
    storePicture("A1", "A1");
    // The same key in the logo table, with a number that would need repair. If the tables were
    // mixed, the item list would have two pictures and a rename.
    storePicture("A1", "A1/A1-2", LogoPictureLDAO::kTable);
    Attachment logo = must(LogoPictureLDAO::create("A1", "x\\y"));
    EXPECT_EQ(logo.table, "@logo");
    EXPECT_EQ(logo.name, "X/Y");
    EXPECT_TRUE(logo.isToUpload);

    EXPECT_EQ(namesOf(must(ItemPictureLDAO::getListByItemIdSync("A1"))), (std::vector<std::string>{"A1"}));
    EXPECT_EQ(renameLogs(), 0u);
    EXPECT_EQ(namesOf(must(LogoPictureLDAO::getListByItemIdSync("A1"))), (std::vector<std::string>{"A1"}));
    // The single logo moves from number 2 to the bare name, and that is the only rename in the
    // test.
    EXPECT_EQ(renameLogs(), 1u);
    EXPECT_EQ(must(LogoPictureLDAO::add("A1")).name, "A1/A1-1");
    EXPECT_EQ(must(ItemPictureLDAO::add("A1")).name, "A1/A1-1");
    EXPECT_FALSE(must(ItemPictureLDAO::getByItemIdAndFileNameSync("A1", "A1")).value().table == "@logo");
}

// A closed folder must give an error and not an empty list: add() would otherwise take the item as
// having no pictures and reuse the first name.
TEST_F(PictureTest, ReadsFailWhenTheFolderIsClosed) {
    closeStore();
    EXPECT_FALSE(ItemPictureLDAO::getListByItemIdSync("A1").ok());
    EXPECT_FALSE(ItemPictureLDAO::add("A1").ok());
    EXPECT_FALSE(LogoPictureLDAO::add("A1").ok());
    EXPECT_FALSE(ItemPictureLDAO::getByItemIdAndFileNameSync("A1", "A1").ok());
}

TEST_F(PictureTest, FilesStayInTheAttachmentFolder) {
    test::TempDir dir;
    const std::filesystem::path root = dir.path() / "attachments";
    std::filesystem::create_directories(root);

    // The keys would lead out of the folder or to another drive if used as paths. The first two
    // turn into the same key part, so only their ids keep one file from overwriting the other.
    for (const std::string& key : {std::string("../../escape"), std::string("..\\..\\escape"), std::string("C:x"),
                                   std::string("a/b.c")}) {
        Attachment a = must(ItemPictureLDAO::create(key, "p"));
        a.path = must(ItemPictureLDAO::getPath(a, "/tmp/pick.jpg"));
        ASSERT_EQ(AttachmentLDAO::justSaveSync(a), "");
        std::filesystem::path file = must(ItemPictureLDAO::getFile(root, a));
        std::ofstream(file) << "img";
        EXPECT_TRUE(std::filesystem::exists(file)) << key;
        EXPECT_EQ(file.parent_path(), root.lexically_normal()) << key;
    }
    size_t files = 0;
    // The walk starts one level above the attachment folder, so a file written beside it is seen
    // too. Four files for four keys also shows that none was overwritten.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
        if (entry.is_regular_file()) {
            ++files;
            EXPECT_EQ(entry.path().parent_path(), root);
        }
    EXPECT_EQ(files, 4u);
    // A trailing separator on the folder changes nothing.
    Attachment a = must(ItemPictureLDAO::create("A1", "A1"));
    a.path = "A1-41.jpg";
    EXPECT_EQ(must(ItemPictureLDAO::getFile(root.string() + "/", a)), root / "A1-41.jpg");

    // A path that came from elsewhere and is not a plain name is refused.
    for (const std::string& bad : {std::string("../x.jpg"), std::string("a/b.jpg"), std::string("a\\b.jpg"),
                                   std::string(".."), std::string("."), std::string(), std::string("C:x.jpg"),
                                   std::string("/etc/passwd"), std::string("x\n.jpg")}) {
        a.path = bad;
        // getFile checks the stored path again and doesn't rely on getPath having built it,
        // because a record can arrive with any text in it.
        EXPECT_FALSE(ItemPictureLDAO::getFile(root, a).ok()) << bad;
    }
    // A missing path is refused like an empty one, and so is an empty folder below, which would
    // leave the file relative to the working directory.
    a.path.reset();
    EXPECT_FALSE(ItemPictureLDAO::getFile(root, a).ok());
    a.path = "x.jpg";
    EXPECT_FALSE(ItemPictureLDAO::getFile("", a).ok());
}

}  // namespace
}  // namespace neska
