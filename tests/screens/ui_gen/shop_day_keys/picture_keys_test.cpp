#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main/main_page.h"
#include "base/services/file_tools.h"
#include "base/services/session_service.h"
#include "logic/services/login_service.h"
#include "model/om_api/attachment.h"
#include "model/om_api/item.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/gen_item/picture_tools.h"
#include "store/dao_client/attachment_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/item_picture_ldao.h"
#include "support/must.h"
#include "support/program_start.h"
#include "support/temp_dir.h"
#include "support/widget_app.h"
#include "screens/ui_gen/shop_day_keys/window_keys.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/image_controls.h"
#include "ui/simple_form_generator/gen/ui/shared/overlay_button.h"

namespace neska {
namespace {

// Answers one file, as the window's file dialog would once the user chose it.
class ChosenFilePicker : public PicturePicker {
public:
    explicit ChosenFilePicker(std::string file) : file_(std::move(file)) {}
    std::vector<PictureSource> asked;
    Task<std::optional<std::string>> pick(PictureSource source) override {
        asked.push_back(source);
        std::optional<std::string> answer = file_;
        co_return answer;
    }

private:
    std::string file_;
};

class PictureKeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override { test::prepareProgramStart(); }
    void TearDown() override {
        window.reset();
        QTest::qWait(0);
        PictureTools::setPicker({});
        LoginService::logout();
        GenListForm::clearRegisteredAll();
    }
    static QWidget* focused() { return QApplication::focusWidget(); }
    static void press(Qt::Key key) {
        if (!focused()) return;
        QTest::keyClick(focused(), key);
        QApplication::processEvents();
    }

    test::SandboxHome home;
    std::unique_ptr<MainPage> window;
};

// Every text the page on top shows in a label.
std::string shownTexts(PageStack* pages) {
    std::string texts;
    for (QLabel* label : pages->currentWidget()->findChildren<QLabel*>())
        if (label->isVisible()) texts += "[" + label->text().toStdString() + "]";
    return texts;
}

TEST_F(PictureKeysTest, AddPictureByTheKeyboardCopiesTheChosenFile) {
    test::chooseLocalOnlyFolder("pictures", "PI");
    if (HasFatalFailure()) return;
    test::showProgramWindow(window);
    if (HasFatalFailure()) return;
    test::logInByKeys(*window, "first-Secret-1");
    if (HasFatalFailure()) return;

    Item made = test::must(ItemLDAO::create());
    made.itemId = "CHAIR";
    made.names = {"Chair", "Chaise"};
    ASSERT_EQ(ItemLDAO::justSaveSync(made), "");
    const Item item = test::must(ItemLDAO::getByItemIdSync("CHAIR")).value();

    // The form opens as the layout screens open theirs; a local-only folder's preview offers no way
    // to it.
    PageStack* pages = window->pageStack();
    GenFormArguments args;
    args.objectId = item.id;
    args.tableName = "ItemPicture";
    args.title = "Item Picture";
    args.hasTitleBar = true;
    ASSERT_TRUE(pages->pushNamed("/gen_form", args));

    // The item's code line with its key icon, and its names in every language.
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::topFormField(pages, "itemId") != nullptr; }, 5000));
    const std::string texts = shownTexts(pages);
    EXPECT_NE(texts.find("[CHAIR]"), std::string::npos) << texts;
    bool keyIcon = false;
    for (IconControl* icon : pages->currentWidget()->findChildren<IconControl*>()) keyIcon |= icon->iconName() == "vpn_key";
    EXPECT_TRUE(keyIcon);
    for (const char* name : {"Chair", "Chaise"}) EXPECT_NE(texts.find(name), std::string::npos) << texts;

    const auto addButton = [&]() -> OverlayButton* {
        ControlRenderer* r = test::topFormField(pages, "addPicture");
        return r ? r->findChild<OverlayButton*>() : nullptr;
    };
    // Files the dialog answers, outside the company folder: the picture keeps its file name's
    // extension in its case, also in a folder with a dot; a name without one is no picture, and
    // its copy is not left behind.
    const std::filesystem::path outside =
        std::filesystem::path(AttachmentLDAO::_getDirAttachSlash()).parent_path().parent_path();
    struct Case {
        std::filesystem::path chosen;
        std::string extension;  // none: refused
        bool added;
    };
    const std::vector<Case> cases = {{outside / "Chosen.JPG", ".JPG", true},
                                     {outside / "my.pics" / "photo.png", ".png", true},
                                     {outside / "my.pics" / "photo", "", false}};
    std::size_t pictures = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.string());
        std::filesystem::create_directories(c.chosen.parent_path());
        ASSERT_EQ(FileTools::bytesToFile(std::vector<uint8_t>{'j', 'p', 'g'}, c.chosen.string()), "");
        auto picker = std::make_shared<ChosenFilePicker>(c.chosen.string());
        PictureTools::setPicker(picker);

        // The form may be drawn again once its announcements arrive: the button is looked up at
        // each step, and Space pressed again on a button drawn afresh.
        QPointer<QWidget> fileIcon;
        for (int attempt = 0; attempt < 10 && !fileIcon; ++attempt) {
            ASSERT_TRUE(QTest::qWaitFor([&] {
                OverlayButton* b = addButton();
                if (b && !b->hasFocus()) b->setFocus(Qt::TabFocusReason);
                return b && b->hasFocus();
            }, 5000));
            press(Qt::Key_Space);
            // A fan not open in time is opened again by the next attempt.
            (void)QTest::qWaitFor([&] {
                OverlayButton* b = addButton();
                if (!b || !b->isExpanded()) return false;
                b->finishAnimation();
                if (b->iconButtons().size() != 3u) return false;
                fileIcon = b->iconButtons()[2];
                return true;
            }, 500);
        }
        ASSERT_TRUE(fileIcon);
        for (int i = 0; i < 10 && focused() != fileIcon.data(); ++i) press(Qt::Key_Tab);
        ASSERT_EQ(focused(), fileIcon.data());
        press(Qt::Key_Space);

        if (!c.added) {
            // The refusal is shown in a pop-up, which Return closes; nothing was added.
            QWidget* message = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] { return (message = QApplication::activeModalWidget()) != nullptr; }, 10000));
            std::string shown;
            for (QLabel* label : message->findChildren<QLabel*>()) shown += label->text().toStdString();
            EXPECT_NE(shown.find("No picture found"), std::string::npos) << shown;
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : message, Qt::Key_Return);
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 5000));
            EXPECT_EQ(test::must(ItemPictureLDAO::getListByItemIdSync("CHAIR")).size(), pictures);
            for (const auto& entry : std::filesystem::directory_iterator(AttachmentLDAO::_getDirAttachSlash()))
                EXPECT_NE(entry.path().extension().string(), "") << entry.path().string();
            continue;
        }
        ++pictures;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return test::must(ItemPictureLDAO::getListByItemIdSync("CHAIR")).size() == pictures; }, 10000))
            << "the picker was asked " << picker->asked.size() << " times";
        ASSERT_EQ(picker->asked.size(), 1u);
        EXPECT_EQ(picker->asked[0], PictureSource::fileSystem);
        const Attachment stored = test::must(ItemPictureLDAO::getListByItemIdSync("CHAIR")).back();
        const std::string path = stored.path.value_or("");
        EXPECT_EQ(FileTools::getFileExtension(path), c.extension) << path;
        EXPECT_TRUE(FileTools::fileExists(AttachmentLDAO::_getDirAttachSlash() + path)) << path;
        // The form fetched again shows the new card.
        EXPECT_TRUE(QTest::qWaitFor([&] { return test::topFormField(pages, "card#" + std::to_string(stored.id)); }, 5000));
    }
}

}  // namespace
}  // namespace neska
