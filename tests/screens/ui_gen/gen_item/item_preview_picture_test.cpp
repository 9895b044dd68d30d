/*
 * Checks the picture area of the item preview with real files on disk: the icon that switches it,
 * the picture or add button it shows, and what their handlers do. SetUp stores one item; tests
 * then add attachment records for it and write files into the attachment folder or into a separate
 * temporary folder. Pressing a control means running its validate handler, and the tests build the
 * preview again afterwards to see the effect. The picker, the picture switch and the attachment
 * cache are static state, so the fixture sets them up anew for each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "base/services/file_tools.h"
#include "item_screen_fixture.h"
#include "model/om_api/attachment.h"
#include "model/om_api/doc_row.h"
#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_item/item.h"
#include "screens/ui_gen/gen_item/item_picture.h"
#include "screens/ui_gen/gen_item/item_preview.h"
#include "screens/ui_gen/gen_item/picture_tools.h"
#include "store/dao_client/attachment_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_picture_ldao.h"
#include "support/temp_dir.h"

namespace neska {
namespace item_preview_picture_test {

using item_screen_fixture::ItemScreenTest;
using test::answerOf;
using test::must;

// Binary mode keeps the bytes as they are on every platform. A file that cannot be opened reads as
// empty, so a match with a non-empty text also proves that the file exists.
std::string readText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Stands in for the user's file dialog: it ignores the source and answers at once with whatever
// the test put in next. An empty optional means that nothing was chosen. The value stays set after
// a pick, so a test has to change it for a different answer.
class OnePicturePicker : public PicturePicker {
public:
    std::optional<std::string> next;
    Task<std::optional<std::string>> pick(PictureSource) override {
        std::optional<std::string> answer = next;
        co_return answer;
    }
};

// The preview of item AB12 in a folder of the given kind, with its picture files in the folder's
// attachment folder and a file beside the company folder that no record may reach.
class ItemPreviewPictureTest : public ItemScreenTest {
protected:
    void SetUp() override {
        ItemScreenTest::SetUp();
        for (const char* key : {"STOCK", "ORDER", "BARCODE", "ARTPART", "ACCOUNT", "TAX", "INTRASTAT", "SIZE", "COLOR"})
            option(key, false);
        GenListForm::registerForm(std::make_shared<UiGenItemPicture>());
        // Records cached by an earlier test in this process could otherwise be served in place of
        // this test's own.
        AttachmentLDAO::clearCache();
        picker = std::make_shared<OnePicturePicker>();
        // PictureTools and the fixture share one picker object, so setting next on the fixture's
        // pointer changes what the next pick answers.
        PictureTools::setPicker(picker);
        UiGenItemPreview::itemPreviewPage = ItemPreviewPage::none;
        UiGenItemPreview::showItemPicture = false;
        item = storeItem({.itemId = "AB12", .name = "Blue chair"});
        // A folder of this test's own: the same test on the other engine may run beside it.
        outside = outsideDir.path() / "outside";
        std::filesystem::create_directories(outside);
    }
    void TearDown() override {
        // Takes the fake picker out of the static slot; otherwise it would stay installed after
        // this test.
        PictureTools::setPicker({});
        UiGenItemPreview::showItemPicture = false;
        ItemScreenTest::TearDown();
    }

    GenControls preview() {
        GenRequest r;
        r.objectId = item.id;
        r.context = page.ref();
        return answerOf(screen->genPreviewGetControls(std::move(r)));
    }
    // Gives the first control with that field name, or null, so the tests also use it to check
    // that a control is absent.
    static GenControlPtr named(const GenControls& list, const std::string& fieldName) {
        for (const GenControlPtr& c : list)
            if (c->fieldName == fieldName) return c;
        return nullptr;
    }
    // Compares pointers, so the control must come from this same list and not from an earlier
    // preview. When nothing matches, the result is the list's size.
    static std::ptrdiff_t indexOf(const GenControls& list, const GenControlPtr& c) {
        return std::find(list.begin(), list.end(), c) - list.begin();
    }
    static std::ptrdiff_t indexOfText(const GenControls& list, const std::string& label) {
        return std::find_if(list.begin(), list.end(), [&](const GenControlPtr& c) { return c->label == label; }) -
               list.begin();
    }
    // The handler receives an empty control list, so the result cannot depend on values entered in
    // other controls.
    std::string press(const GenControlPtr& c) { return answerOf(c->validate(GenControls{}, page.ref())); }
    // The item's first picture, its file written under that path unless told otherwise.
    Attachment firstPicture(const std::string& path, bool writeFile = true) {
        Attachment a = must(ItemPictureLDAO::add("AB12"));
        a.path = path;
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions can only be used in
        // functions returning void.
        EXPECT_EQ(AttachmentLDAO::justSaveSync(a), "");
        // The path is appended to the folder as plain text, so a caller passing an absolute path,
        // or one leading out of the folder, must pass false for writeFile.
        if (writeFile) write(AttachmentLDAO::_getDirAttachSlash() + path, "picture");
        return a;
    }
    // Lets the LDAO choose the name for a picture of AB12, so the tests need not repeat its naming
    // rule; only the extension is fixed here.
    std::string ownPath() { return ItemPictureLDAO::getPathWithoutExtension(must(ItemPictureLDAO::add("AB12"))) + ".png"; }
    static void write(const std::string& file, const std::string& bytes) {
        ASSERT_EQ(FileTools::bytesToFile(std::vector<uint8_t>(bytes.begin(), bytes.end()), file), "");
    }

    test::RecordingPageHost page;
    std::shared_ptr<OnePicturePicker> picker;
    test::TempDir outsideDir;
    std::filesystem::path outside;
    // The copy made in SetUp. A test that changes it must call keep() before the preview can show
    // the change.
    Item item;
};

// The code line's icon turns the area on and off; the area stands between the code line and the
// names, and its picture opens the item's pictures.
TEST_F(ItemPreviewPictureTest, TheCodeLinesIconShowsAndHidesThePictureUnderIt) {
    setFolderKind("logistics");
    const std::string path = ownPath();
    firstPicture(path);

    GenControls list = preview();
    GenControlPtr icon = named(list, "itemIdIcon");
    // The handler is checked as well as the control, since press() calls it without looking.
    ASSERT_TRUE(icon && icon->validate);
    EXPECT_EQ(icon->value.get<GenIcon>().color, 0xFF9E9E9Eu) << "grey while off";
    EXPECT_FALSE(named(list, "picture"));

    // The handler only flips the switch and asks for a refresh; the picture appears in the preview
    // built after it.
    EXPECT_EQ(press(icon), "{CMD:REFRESH}");
    list = preview();
    const GenControlPtr picture = named(list, "picture");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->controlType, GenControlType::image);
    EXPECT_EQ(picture->value.toText(), AttachmentLDAO::_getDirAttachSlash() + path);
    EXPECT_GT(indexOf(list, picture), indexOf(list, named(list, "itemId")));
    EXPECT_LT(indexOf(list, picture), indexOfText(list, "Blue chair"));
    icon = named(list, "itemIdIcon");
    EXPECT_EQ(icon->value.get<GenIcon>().color, 0xFF1967D2u) << "blue while on";

    EXPECT_EQ(press(picture), "{CMD:REFRESH}");
    ASSERT_EQ(page.pushes.size(), 1u);
    // std::get throws if the pushed arguments are of another type, so this line also checks that a
    // form was opened.
    const auto& form = std::get<GenFormArguments>(page.pushes[0].arguments);
    EXPECT_EQ(form.tableName, "ItemPicture");
    // The item's own id travels as objectId, with parentTableName naming the table it belongs to;
    // parentId stays 0.
    EXPECT_EQ(form.objectId, item.id);
    EXPECT_EQ(form.parentId, 0);
    EXPECT_EQ(form.parentTableName, "Item");
    EXPECT_EQ(form.title, "Item Picture");

    // This icon comes from the second preview, built while the area was on, so pressing it
    // switches the area off again.
    EXPECT_EQ(press(icon), "{CMD:REFRESH}");
    EXPECT_FALSE(named(preview(), "picture"));
}

// Only a name inside the attachment folder is ever shown: a missing file still shows its place
// (its pictures form offers the download), a path leaving the folder names no file at all.
TEST_F(ItemPreviewPictureTest, ThePictureNamesOnlyAFileInsideTheAttachmentFolder) {
    setFolderKind("logistics");
    UiGenItemPreview::showItemPicture = true;
    const std::string victim = (outside / "victim.png").string();
    write(victim, "keep me");
    const std::string dir = AttachmentLDAO::_getDirAttachSlash();
    // Expresses the outside file relative to the attachment folder, giving a path that climbs with
    // ".." and comes down again at victim.png. The check below makes sure it really starts by
    // climbing, as the case would prove nothing otherwise.
    const std::string upward = std::filesystem::relative(victim, dir).generic_string();
    ASSERT_EQ(upward.rfind("..", 0), 0u);
    struct Case {
        const char* name;
        std::string path;
        bool fileWritten;
        bool inFolder;  // else the control names no file
    };
    const std::string own = ownPath();
    const std::vector<Case> cases = {
        {"its file", own, true, true},
        {"a file missing", own, false, true},
        {"a path up and out", upward, false, false},
        {"an absolute path", victim, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the records of the previous turn, so the one added below is the item's first
        // picture.
        for (Attachment a : must(ItemPictureLDAO::getListByItemIdSync("AB12", false)))
            ASSERT_EQ(AttachmentLDAO::delete_(a), "");
        std::error_code ignored;
        // The first case writes this file and the second needs it gone. The error_code overload
        // keeps remove from throwing when a file system error occurs.
        std::filesystem::remove(dir + own, ignored);
        firstPicture(c.path, c.fileWritten);
        const GenControlPtr picture = named(preview(), "picture");
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->value.toText(), c.inFolder ? dir + c.path : std::string());
        // Building the preview must neither create nor delete the file: it exists exactly when
        // this case wrote it.
        EXPECT_EQ(FileTools::fileExists(dir + own), c.fileWritten);
    }
    // By now the record with the climbing path has also been through delete_, at the start of the
    // fourth turn, so the outside file has survived that as well as the previews.
    EXPECT_EQ(readText(victim), "keep me");
}

// No picture yet: the add button, whose picture shows in the refreshed preview.
TEST_F(ItemPreviewPictureTest, WithoutAPictureTheAreaAddsOne) {
    setFolderKind("logistics");
    UiGenItemPreview::showItemPicture = true;
    GenControls list = preview();
    EXPECT_FALSE(named(list, "picture"));
    const GenControlPtr add = named(list, "addPicture");
    ASSERT_TRUE(add);
    // The file lies outside the attachment folder and has an upper-case extension, as a user's own
    // file may.
    const std::string chosen = (outside / "chair.JPG").string();
    write(chosen, "chair");
    picker->next = chosen;
    const GenExpandIcon& file = *std::find_if(add->expandIcons.begin(), add->expandIcons.end(),
                                              [](const GenExpandIcon& i) { return i.iconTextKey == "file"; });
    EXPECT_EQ(answerOf(file.validate(list, page.ref())), "{CMD:REFRESH}");

    list = preview();
    const GenControlPtr picture = named(list, "picture");
    ASSERT_TRUE(picture);
    // Compares contents, since the path shown need not keep the name chair.JPG.
    EXPECT_EQ(readText(picture->value.toText()), "chair");
    EXPECT_FALSE(named(list, "addPicture"));

    // From here on the picker answers as if the user had cancelled.
    picker->next = std::nullopt;
    UiGenItemPreview::showItemPicture = true;
    // Removing the picture just added brings the add button back for the second attempt.
    for (Attachment a : must(ItemPictureLDAO::getListByItemIdSync("AB12", false)))
        ASSERT_EQ(AttachmentLDAO::delete_(a), "");
    list = preview();
    const GenControlPtr again = named(list, "addPicture");
    ASSERT_TRUE(again);
    const GenExpandIcon& retry = *std::find_if(again->expandIcons.begin(), again->expandIcons.end(),
                                               [](const GenExpandIcon& i) { return i.iconTextKey == "file"; });
    // A cancelled pick answers with a message in place of the refresh command.
    EXPECT_EQ(answerOf(retry.validate(list, page.ref())), "No picture selected.");
}

// A local-only or DBF-bridged folder: no picture icon or area, whatever the switch says; the
// accounting lines, then the history read in the background, and nothing after it.
TEST_F(ItemPreviewPictureTest, ALocalFolderEndsWithTheAccountingLinesAndTheHistory) {
    option("ACCOUNT", true);
    option("ART_SALE_NATIONAL", true);
    item.saleVatCodeNational = "21";
    item.saleAccountNational = "700000";
    keep(item);
    // The item has a picture and the switch is turned on below, so a missing picture area can only
    // come from the folder kind.
    firstPicture(ownPath());
    DocRow row = must(DocRowLDAO::create());
    row.itemId = "AB12";
    row.journalId = "INV";
    row.number = 4;
    row.qty = 2;
    ASSERT_EQ(DocRowLDAO::justSaveSync(row), "");
    UiGenItemPreview::showItemPicture = true;
    for (const char* kind : {"local-only", "peppol"}) {
        SCOPED_TRACE(kind);
        setFolderKind(kind);
        // Read again in each turn, because the page is shared by both kinds and its count carries
        // on.
        const int jobs = page.backgroundJobs;
        const GenControls list = preview();
        EXPECT_EQ(page.backgroundJobs, jobs + 1);
        for (const GenControlPtr& c : list) {
            EXPECT_FALSE(c->fieldName == "itemIdIcon" || c->fieldName == "picture" || c->fieldName == "addPicture")
                << c->fieldName;
            EXPECT_FALSE(c->label.ends_with(" ms")) << c->label;
        }
        // The history must be the last control; the accounting search below relies on that
        // position.
        ASSERT_TRUE(list.back()->neskaSheet);
        const NeskaSheet& history = *list.back()->neskaSheet;
        EXPECT_NE(std::find(history.titles().begin(), history.titles().end(), "Journal"), history.titles().end());
        ASSERT_EQ(history.data().size(), 1u);
        EXPECT_EQ(NeskaSheet::plainText(history.data()[0].at(1)), "INV");
        // The search stops one short of the end to leave the history out, so a result of end() - 1
        // means not found. The accounting sheet is recognised by a cell holding the sales account
        // 700000 that was saved on the item.
        const auto accounting = std::find_if(list.begin(), list.end() - 1, [](const GenControlPtr& c) {
            if (!c->neskaSheet) return false;
            for (const SheetRow& r : c->neskaSheet->data())
                for (const SheetCell& cell : r)
                    if (NeskaSheet::plainText(cell) == "700000") return true;
            return false;
        });
        EXPECT_NE(accounting, list.end() - 1) << "no accounting lines before the history";
    }
}

}  // namespace item_preview_picture_test
}  // namespace neska
