/*
 * Checks how pictures are added, shown, downloaded, chosen and deleted on the item and logo
 * picture forms, with real files in a temporary folder. A test picker stands in for the file
 * dialog, a recording page host notes toasts, closes and background jobs, and a local file share
 * server plays the cloud. A usual test fetches a form, presses one of its icons through the
 * control's own callback, and fetches the form again, since the controls already held do not
 * change. Records, local files and share files are then compared separately, because an operation
 * may change one and must leave another.
 */
#include <gtest/gtest.h>
#include <unistd.h>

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

#include <nlohmann/json.hpp>

#include "base/services/file_tools.h"
#include "base/services/session_service.h"
#include "base/tools/dyn_value.h"
#include "model/om_api/attachment.h"
#include "model/om_api/item.h"
#include "screens/simple_form_generator/form_page_model.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_controller.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/page_operations.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_controller_impl.h"
#include "screens/ui_gen/gen_item/item_picture.h"
#include "screens/ui_gen/gen_item/picture_tools.h"
#include "store/dao_client/attachment_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_picture_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/services/store_faults.h"
#include "support/answer_of.h"
#include "support/file_share_server.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "support/recording_page_host.h"

namespace neska {
namespace {

using test::answerOf;
using test::must;

// What an add, download or delete answers once it changed the pictures: the form fetched again.
const std::string kFetchedAgain = "{CMD:REFRESH_ALL}";

// Answers the file the test names, or a cancel; remembers the sources it was asked for.
class TestPicker : public PicturePicker {
public:
    // Nullopt plays the user who cancels.
    std::optional<std::string> next;
    std::vector<PictureSource> asked;
    // Waits for nothing, so a pick is finished as soon as it runs; the source is noted even when
    // the answer is a cancel.
    Task<std::optional<std::string>> pick(PictureSource source) override {
        asked.push_back(source);
        std::optional<std::string> answer = next;
        co_return answer;
    }
};

// ASSERT can only be used in a function returning void, and it leaves just this helper: the
// calling test goes on after a failed write. The empty text is the answer of a write that worked.
void writeFile(const std::string& file, const std::string& bytes) {
    ASSERT_EQ(FileTools::bytesToFile(std::vector<uint8_t>(bytes.begin(), bytes.end()), file), "");
}

// A missing file reads as empty text, so comparing with expected bytes also shows that the file
// exists.
std::string fileText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each test one stored item with code AB12, the two picture forms, a picker to steer and a
// folder of files to pick from that lies outside the attachment folder.
class PictureScreenTest : public test::FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        noAutomaticExport();
        AttachmentLDAO::clearCache();
        picker = std::make_shared<TestPicker>();
        // The test keeps its own pointer to the same picker, so setting `next` on it later decides
        // what the next pick answers.
        PictureTools::setPicker(picker);
        // The registered forms are shared by the whole process, so earlier ones are dropped before
        // the two needed here go in.
        GenListForm::clearRegisteredAll();
        GenListForm::registerForm(std::make_shared<UiGenItemPicture>());
        GenListForm::registerForm(std::make_shared<UiGenLogoPicture>());
        // Of this process alone: the same test runs at once on the other engine, in another process.
        outside = std::filesystem::temp_directory_path() /
                  ("picked-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(outside);
        Item made = must(ItemLDAO::create());
        made.itemId = "AB12";
        made.names = {"Blue chair"};
        ASSERT_EQ(ItemLDAO::justSaveSync(made), "");
        // Read back from the store so that it carries the stored id, by which the item form is
        // asked for.
        item = must(ItemLDAO::getByItemIdSync("AB12")).value();
    }
    void TearDown() override {
        // The picker and the forms outlive the fixture unless they are taken out here.
        PictureTools::setPicker({});
        GenListForm::clearRegisteredAll();
        std::error_code ignored;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not keep the base TearDown from running.
        std::filesystem::remove_all(outside, ignored);
        FolderTest::TearDown();
    }

    GenControls itemForm() {
        GenRequest r;
        r.objectId = item.id;
        r.context = page.ref();
        return answerOf(GenListForm::get("ItemPicture")->genFormGetControls(r));
    }
    // Logo pictures hang on a text key and not on a record's id: the key travels in the arguments
    // and the object id stays unset.
    GenControls logoForm(const std::string& key) {
        GenRequest r;
        r.args = GenArgs{{"itemId", DynValue(key)}};
        r.context = page.ref();
        return answerOf(GenListForm::get("LogoPicture")->genFormGetControls(r));
    }
    // Presses the add button's entry with that key ("camera", "photo", "file").
    std::string pressAdd(const GenControls& controls, const std::string& key) {
        const GenControlPtr button = Field::getControl(controls, "addPicture");
        // A missing button or entry is answered as a text of its own, so it shows up in the
        // caller's failed comparison instead of crashing the test.
        if (!button) return "no add button";
        for (const GenExpandIcon& icon : button->expandIcons) {
            if (icon.iconTextKey == key) return answerOf(icon.validate(controls, page.ref()));
        }
        return "no entry " + key;
    }
    // Picture cards are told from the other controls by the start of their field name; rfind with
    // position 0 matches nowhere but at the beginning. The order of the form is kept.
    static std::vector<GenControlPtr> cards(const GenControls& controls) {
        std::vector<GenControlPtr> out;
        for (const GenControlPtr& c : controls)
            if (c->fieldName.rfind("card#", 0) == 0) out.push_back(c);
        return out;
    }
    // The card's second column: its delete or download icon.
    std::string pressIcon(const GenControlPtr& card, const GenControls& controls) {
        return answerOf(card->genCard->columns.at(1).controls.at(0)->validate(controls, page.ref()));
    }
    // Tells whether the picture could be shown: an image when its local file was found, a text in
    // its place when not.
    static GenControlType firstKind(const GenControlPtr& card) {
        return card->genCard->columns.at(0).controls.at(0)->controlType;
    }
    // Stores the record alone and writes no file, so a test can name any path, even one that leads
    // nowhere.
    Attachment storedPicture(const std::string& path) {
        Attachment a = must(ItemPictureLDAO::add("AB12"));
        a.path = path;
        // EXPECT and not ASSERT, because a function that returns a value cannot leave through
        // ASSERT.
        EXPECT_EQ(AttachmentLDAO::justSaveSync(a), "");
        return a;
    }
    std::string picked(const std::string& name, const std::string& bytes = "picture") {
        const std::string file = (outside / name).string();
        writeFile(file, bytes);
        return file;
    }

    std::shared_ptr<TestPicker> picker;
    test::RecordingPageHost page;
    std::filesystem::path outside;
    Item item;
};

TEST_F(PictureScreenTest, PickingAnswersEachSourceAndKeepsTheExtensionsCase) {
    // The target has no extension: the copy takes over that of the picked file, so Photo.PNG gives
    // target.PNG with its capitals kept.
    const std::string prefix = (outside / "target").string();
    struct Case {
        const char* name;
        PictureSource source;
        std::optional<std::string> file;  // what the picker answers
        bool removeBefore;
        std::string answer;
        std::string copied;  // the file that must exist afterwards, "" for none
    };
    const std::string png = picked("Photo.PNG", "png bytes");
    // This file exists until its row removes it, which plays a file that vanishes between the
    // choice and the copy.
    const std::string gone = picked("gone.jpg");
    const std::vector<Case> cases = {
        {"camera", PictureSource::camera, png, false, "Camera is not supported on Linux.", ""},
        {"cancel", PictureSource::fileSystem, std::nullopt, false, "No picture selected.", ""},
        {"upper case", PictureSource::fileSystem, png, false, "", prefix + ".PNG"},
        {"gallery", PictureSource::gallery, png, false, "", prefix + ".PNG"},
        {"removed", PictureSource::fileSystem, gone, true, "File '" + gone + "' not found", ""},
    };
    for (const Case& c : cases) {
        // Two rows make the same target file, so each row starts without it; otherwise a copy of
        // an earlier row could pass for its own.
        std::filesystem::remove(prefix + ".PNG");
        picker->next = c.file;
        picker->asked.clear();
        if (c.removeBefore) std::filesystem::remove(*c.file);
        EXPECT_EQ(answerOf(PictureTools::addFromSource(page.ref(), prefix, c.source)), c.answer) << c.name;
        // The camera is refused before the picker is reached, hence no request; the other sources
        // ask exactly once, also when the user cancels or the file is gone.
        EXPECT_EQ(picker->asked.size(), c.source == PictureSource::camera ? 0u : 1u) << c.name;
        if (!c.copied.empty()) {
            EXPECT_EQ(fileText(c.copied), "png bytes") << c.name;
        } else {
            EXPECT_FALSE(std::filesystem::exists(prefix + ".PNG")) << c.name;
        }
    }
    // The keys are taken in capitals here, while the form's own entries use small letters. PHOTO
    // means the gallery.
    EXPECT_EQ(PictureTools::sourceOf("CAMERA"), PictureSource::camera);
    EXPECT_EQ(PictureTools::sourceOf("PHOTO"), PictureSource::gallery);
    EXPECT_EQ(PictureTools::sourceOf("FILE"), PictureSource::fileSystem);
}

TEST_F(PictureScreenTest, AnAddedPictureIsCopiedOffTheWindowAndShownBeforeTheButton) {
    GenControls form = itemForm();
    ASSERT_TRUE(Field::getControl(form, "addPicture"));
    EXPECT_TRUE(cards(form).empty());

    picker->next = picked("Shot.PNG", "first");
    // The count must grow during the add, which shows that work was handed to the page's
    // background instead of being done on the window's thread.
    const int jobsBefore = page.backgroundJobs;
    EXPECT_EQ(pressAdd(form, "file"), kFetchedAgain);
    EXPECT_GT(page.backgroundJobs, jobsBefore);
    picker->next = picked("second.jpg", "second");
    EXPECT_EQ(pressAdd(form, "photo"), kFetchedAgain);

    const std::vector<Attachment> stored = must(ItemPictureLDAO::getListByItemIdSync("AB12"));
    ASSERT_EQ(stored.size(), 2u);
    // The copy found whatever the case of its extension.
    const std::string firstPath = stored[0].path.value_or("");
    // Without this check a path shorter than four characters would make the unsigned subtraction
    // below wrap round.
    ASSERT_GE(firstPath.size(), 4u);
    EXPECT_EQ(firstPath.substr(firstPath.size() - 4), ".PNG");
    EXPECT_EQ(fileText(AttachmentLDAO::_getDirAttachSlash() + firstPath), "first");
    EXPECT_EQ(stored[1].name, "AB12/AB12-1");

    // The controls held so far still describe the form without pictures; only a new fetch brings
    // the cards.
    form = itemForm();
    const std::vector<GenControlPtr> shown = cards(form);
    ASSERT_EQ(shown.size(), 2u);
    const auto button = Field::getControlIndex(form, "addPicture");
    ASSERT_TRUE(button);
    // The cards stand right before the button in the order they were added: with the button at
    // index n they are at n-2 and n-1.
    EXPECT_EQ(form[*button - 2], shown[0]);
    EXPECT_EQ(form[*button - 1], shown[1]);
    EXPECT_EQ(firstKind(shown[0]), GenControlType::image);

    // Nothing chosen, and the camera: no record.
    picker->next = std::nullopt;
    EXPECT_EQ(pressAdd(form, "file"), "No picture selected.");
    EXPECT_EQ(pressAdd(form, "camera"), "Camera is not supported on Linux.");
    EXPECT_EQ(must(ItemPictureLDAO::getListByItemIdSync("AB12")).size(), 2u);
}

// The form page as the window holds it: the answers of the add and of the delete, read by the
// page, bring the form's new cards (its callbacks only ever see a copy of its controls).
TEST_F(PictureScreenTest, AnAddAndADeleteShowOnTheOpenForm) {
    struct Case {
        const char* table;
        std::int64_t objectId;
        std::optional<GenArgs> args;
    };
    // The same steps run on both forms; the item form is found by its object id, the logo form by
    // its arguments with object id 0.
    for (const Case& c : {Case{"ItemPicture", item.id, std::nullopt},
                          Case{"LogoPicture", 0, GenArgs{{"itemId", DynValue(std::string("COMPANY_LOGO"))}}}}) {
        SCOPED_TRACE(c.table);
        auto model = std::make_shared<FormPageModel>(std::make_shared<TranslationServiceImpl>(),
                                                     std::make_shared<GenControllerImpl>());
        GenFormArguments arguments;
        arguments.tableName = c.table;
        arguments.objectId = c.objectId;
        arguments.getArgs = c.args;
        arguments.hasTitleBar = true;
        model->setArguments(arguments);
        std::vector<std::string> errors;
        // Errors are gathered rather than raised where they occur, and looked at when the row
        // ends.
        const FlowError onError = [&errors](const std::string& e) { errors.push_back(e); };
        spawn(FormPageModel::fetchControls(model, page.ref()), onError);
        ASSERT_TRUE(Field::getControl(model->controls(), "addPicture"));
        ASSERT_TRUE(cards(model->controls()).empty());
        // Hands an answer to the page as the window would: the command in it is carried out by the
        // model's handler, which fetches the controls again. An empty result means that no text is
        // left to show to the user.
        const auto read = [&](const std::string& answer, const GenControlPtr& issuer) {
            return PageOperations::parseValidateText(answer, model->commandHandler(page.ref()), issuer);
        };

        picker->next = picked(std::string(c.table) + ".png");
        // The press works on this copy, so the new card can only come from the model's own fetch.
        const GenControls before = model->controls();
        EXPECT_EQ(read(pressAdd(before, "file"), Field::getControl(before, "addPicture")), "");
        const std::vector<GenControlPtr> added = cards(model->controls());
        ASSERT_EQ(added.size(), 1u);
        EXPECT_EQ(firstKind(added[0]), GenControlType::image);

        const GenControls shown = model->controls();
        EXPECT_EQ(read(pressIcon(added[0], shown), added[0]), "");
        EXPECT_TRUE(cards(model->controls()).empty());
        // The message is built only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
}

// A copy that no record names would stay in the attachment folder unseen: a refused save takes
// it away again.
TEST_F(PictureScreenTest, ACopyWhoseRecordIsNotSavedIsRemoved) {
    // Makes inserts into the attachment table fail with this text while the file copy itself still
    // works.
    StoreFaults::failPuts(AttachmentSDAO().tableName(), "picture refused", StoreFaults::Put::insert);
    const std::string dir = AttachmentLDAO::_getDirAttachSlash();
    // Both forms go through the same steps, and neither may leave a file or a record behind.
    for (const bool logo : {false, true}) {
        SCOPED_TRACE(logo ? "logo" : "item");
        const GenControls form = logo ? logoForm("COMPANY_LOGO") : itemForm();
        picker->next = picked("refused.JPG", "copy");
        const std::string answer = pressAdd(form, "file");
        // The save is only tried once the copy is found: the copy was made, and is gone again.
        EXPECT_NE(answer.find("picture refused"), std::string::npos) << answer;
        // The whole attachment folder is looked at, so a copy left under another name would be
        // noticed too.
        EXPECT_TRUE(FileTools::getListFilePathSync(dir).empty());
        EXPECT_TRUE(must(ItemPictureLDAO::getListByItemIdSync("AB12")).empty());
        EXPECT_TRUE(must(LogoPictureLDAO::getListByItemIdSync("COMPANY_LOGO")).empty());
    }
}

TEST_F(PictureScreenTest, APathLeavingTheAttachmentFolderIsNeverReadNorDeleted) {
    // A record as a server might send it, naming a file beside the company folder.
    const std::string victim = picked("victim.png", "keep me");
    const std::filesystem::path relative =
        std::filesystem::relative(victim, AttachmentLDAO::_getDirAttachSlash());
    // The rest proves something only if the path really climbs out of the attachment folder, that
    // is, begins with two dots.
    ASSERT_EQ(relative.string().rfind("..", 0), 0u);
    const Attachment hostile = storedPicture(relative.generic_string());

    GenControls form = itemForm();
    const std::vector<GenControlPtr> shown = cards(form);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(firstKind(shown[0]), GenControlType::text) << "the outside file was shown";

    // The delete still succeeds for the user: the record is marked deleted and its card goes,
    // while the file outside stays as it was.
    EXPECT_EQ(answerOf(PictureCards::remove(page.ref(), hostile.id)), kFetchedAgain);
    EXPECT_EQ(fileText(victim), "keep me");
    EXPECT_TRUE(must(AttachmentLDAO::getSync(hostile.id))->deleted);
}

TEST_F(PictureScreenTest, OutsideACloudFolderTheShareIsNeverAsked) {
    test::FileShareServer share;
    share.start();
    // Set to refuse, the share would spoil a delete that asked it; the count of 0 below shows
    // directly that no request came.
    share.failWith(403, "AuthenticationFailed");
    const Attachment a = storedPicture(ItemPictureLDAO::getPathWithoutExtension(must(ItemPictureLDAO::add("AB12"))) + ".png");
    writeFile(AttachmentLDAO::_getDirAttachSlash() + a.path.value(), "x");

    EXPECT_EQ(answerOf(PictureCards::remove(page.ref(), a.id)), kFetchedAgain);
    EXPECT_EQ(share.requestCount(), 0);
    EXPECT_FALSE(FileTools::fileExists(AttachmentLDAO::_getDirAttachSlash() + a.path.value()));
    EXPECT_TRUE(must(AttachmentLDAO::getSync(a.id))->deleted);
}

// Adds a logo through the form, then chooses its card twice. The choice is passed on as the value
// the page closes with, a JSON text holding the path below the attachment folder and the full one.
TEST_F(PictureScreenTest, ALogoCardClosesTheFormOnceWithItsPaths) {
    picker->next = picked("logo.png", "logo");
    GenControls form = logoForm("COMPANY_LOGO");
    EXPECT_EQ(pressAdd(form, "file"), kFetchedAgain);
    form = logoForm("COMPANY_LOGO");
    const std::vector<GenControlPtr> shown = cards(form);
    ASSERT_EQ(shown.size(), 1u);
    // Logo cards stand after the button.
    EXPECT_EQ(form.back(), shown[0]);

    const GenCardPtr card = shown[0]->genCard;
    ASSERT_TRUE(card->select);
    // The user's first choice closes the form; a second tap closes nothing more.
    EXPECT_EQ(answerOf(card->select(page.ref(), card->objectId)), std::optional<std::string>(""));
    // The recorded closes are counted after each tap: both taps give the same answer, but the
    // second adds no close.
    ASSERT_EQ(page.closes.size(), 1u);
    EXPECT_EQ(answerOf(card->select(page.ref(), card->objectId)), std::optional<std::string>(""));
    ASSERT_EQ(page.closes.size(), 1u);
    // The close value is a variant, so its kind is checked before the text is parsed.
    const auto* text = std::get_if<std::string>(&page.closes[0]);
    ASSERT_TRUE(text);
    const nlohmann::json result = nlohmann::json::parse(*text);
    const std::string sub = must(LogoPictureLDAO::getListByItemIdSync("COMPANY_LOGO")).at(0).path.value();
    EXPECT_EQ(result["sub_path"], sub);
    EXPECT_EQ(result["path"], AttachmentLDAO::_getDirAttachSlash() + sub);

    EXPECT_EQ(test::answerOf(GenListForm::get("LogoPicture")->genFormGetTitle({})), "Logo Pictures");
    // An empty key gives no form to work with, just one control that carries the message.
    const GenControls missing = logoForm("");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0]->label, "Item id is required");
}

// A cloud folder whose pictures are also on the local file share.
class CloudPictureTest : public PictureScreenTest {
protected:
    // The base has set up a folder that is not in the cloud. Its kind changes afterwards, so the
    // attachment cache is cleared a second time.
    void SetUp() override {
        PictureScreenTest::SetUp();
        setFolderKind("logistics");
        AttachmentLDAO::clearCache();
        share.start();
    }
    void TearDown() override {
        // The share goes first, while the folder and the forms of the base still exist.
        share.stop();
        PictureScreenTest::TearDown();
    }
    // Where the share keeps a picture: the path stored in the record with the folder's place on
    // the share in front.
    static std::string sharePath(const std::string& path) { return "/share/NESKA_01/ACME/" + path; }
    // Unlike storedPicture it also writes the local file, so a delete has both a record and a file
    // to remove. The share gets its copy from the test.
    Attachment pictureWithFile(const std::string& bytes) {
        Attachment a = must(ItemPictureLDAO::add("AB12"));
        a.path = ItemPictureLDAO::getPathWithoutExtension(a) + ".png";
        EXPECT_EQ(AttachmentLDAO::justSaveSync(a), "");
        writeFile(AttachmentLDAO::_getDirAttachSlash() + a.path.value(), bytes);
        return a;
    }

    test::FileShareServer share;
};

// The order shows in what a refusal leaves behind. Status 403 from the share stops the delete, so
// the local file and the record stay and it can be tried again. A file that the share does not
// have is no obstacle: the user is told, and the rest is deleted.
TEST_F(CloudPictureTest, DeleteRemovesTheSharesFileThenTheLocalOneThenTheRecord) {
    struct Case {
        const char* name;
        bool onShare;
        int failStatus;
        bool recordDeleted;
        std::string toast;  // expected among the toasts, "" for none looked for
    };
    for (const Case& c : {Case{"on the share", true, 0, true, ""},
                          Case{"missing on the share", false, 0, true, "File not found in the cloud."},
                          Case{"share refuses", true, 403, false, ""}}) {
        // Toasts add up over the rows, so each starts with none and a match can only be its own.
        page.toasts.clear();
        const Attachment a = pictureWithFile("bytes");
        const std::string local = AttachmentLDAO::_getDirAttachSlash() + a.path.value();
        if (c.onShare) share.putFile(sharePath(a.path.value()), "bytes");
        share.failWith(c.failStatus, "<Error><Code>AuthenticationFailed</Code></Error>");
        const std::string answer = answerOf(PictureCards::remove(page.ref(), a.id));
        // Ends the refusal, so that it does not reach into the next row.
        share.failWith(0, "");
        EXPECT_EQ(must(AttachmentLDAO::getSync(a.id))->deleted, c.recordDeleted) << c.name;
        // File and record share one fate: the local file is there exactly when the record is not
        // deleted.
        EXPECT_EQ(FileTools::fileExists(local), !c.recordDeleted) << c.name;
        if (c.recordDeleted) {
            EXPECT_EQ(answer, kFetchedAgain) << c.name;
            EXPECT_FALSE(share.has(sharePath(a.path.value()))) << c.name;
        } else {
            EXPECT_NE(answer.find("AuthenticationFailed"), std::string::npos) << c.name << ": " << answer;
            EXPECT_TRUE(share.has(sharePath(a.path.value()))) << c.name;
        }
        if (!c.toast.empty())
            EXPECT_NE(std::find(page.toasts.begin(), page.toasts.end(), c.toast), page.toasts.end()) << c.name;
    }
    // Looks back on the requests of all rows: none reached the share without a token.
    EXPECT_EQ(share.requestsWithoutToken(), 0);
}

TEST_F(CloudPictureTest, AMissingPictureIsFetchedFromTheShareOrKeptAskedFor) {
    // Both records lack their local file. The first has one on the share, the second has none
    // there either.
    Attachment here = must(ItemPictureLDAO::add("AB12"));
    here.path = ItemPictureLDAO::getPathWithoutExtension(here) + ".png";
    ASSERT_EQ(AttachmentLDAO::justSaveSync(here), "");
    share.putFile(sharePath(here.path.value()), "from the share");
    Attachment lacking = must(ItemPictureLDAO::add("AB12"));
    lacking.path = ItemPictureLDAO::getPathWithoutExtension(lacking) + ".jpg";
    ASSERT_EQ(AttachmentLDAO::justSaveSync(lacking), "");

    GenControls form = itemForm();
    std::vector<GenControlPtr> shown = cards(form);
    ASSERT_EQ(shown.size(), 2u);
    // Without a local file the card shows a text, and its icon in the second column downloads
    // instead of deleting.
    EXPECT_EQ(firstKind(shown[0]), GenControlType::text);
    const int jobsBefore = page.backgroundJobs;
    EXPECT_EQ(pressIcon(shown[0], form), kFetchedAgain);
    // As with an add, the download is handed to the background.
    EXPECT_GT(page.backgroundJobs, jobsBefore);
    EXPECT_EQ(fileText(AttachmentLDAO::_getDirAttachSlash() + here.path.value()), "from the share");
    // A download that finds nothing also has the form fetched again; its record must stay, so that
    // the picture can be asked for later.
    EXPECT_EQ(pressIcon(shown[1], form), kFetchedAgain);
    const std::optional<Attachment> kept = must(AttachmentLDAO::getSync(lacking.id));
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->deleted);

    form = itemForm();
    shown = cards(form);
    ASSERT_EQ(shown.size(), 2u);
    // Only the picture that was fetched has turned into an image; the other card keeps its text
    // and its place.
    EXPECT_EQ(firstKind(shown[0]), GenControlType::image);
    EXPECT_EQ(firstKind(shown[1]), GenControlType::text);
}

}  // namespace
}  // namespace neska
