/*
 * Checks the image and icon controls by laying each one out in a shown form and then picking,
 * clicking or pressing keys on it. The scripted picker, the validate answers, the plugin hooks and
 * the command callback all append a word to one shared event list, so a test can compare both
 * which steps ran and in what order. Messages are read from the recording page's pop-ups, and a
 * picked file from the control's value. The work behind a click is asynchronous, so the event loop
 * must turn once before results are compared. Picker, hooks and renderers are registered globally,
 * which is why the teardown undoes them after each test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/translation_service.h"
#include "logic/plugin/plugin_register.h"
#include "support/folder_test.h"
#include "support/recording_page_host.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/image_controls.h"
#include "ui/simple_form_generator/gen/ui/control_widget/text_field.h"

namespace neska {
namespace {

// Answers the scripted choices in order (none when the script ran out) and counts its openings.
class ImageControlsTestPicker : public ImagePicker {
public:
    // Consumed from the front. A scripted nullopt is a cancelled picker, and the control gets the
    // same answer once the list is empty.
    std::vector<std::optional<std::string>> answers;
    // Must be set before the first pick, since it is dereferenced without a check; the fixture
    // points it at its own list.
    std::shared_ptr<std::vector<std::string>> events;

    Task<std::optional<std::string>> pickImage(QPointer<QWidget> over) override {
        return imageControlsTestPick(this, std::move(over));
    }

private:
    // A coroutine whose frame holds only a plain pointer to the picker, so the picker must outlive
    // the task; the fixture's shared pointer sees to that.
    static Task<std::optional<std::string>> imageControlsTestPick(ImageControlsTestPicker* self, QPointer<QWidget>) {
        self->events->push_back("picker");
        std::optional<std::string> answer;
        if (!self->answers.empty()) {
            // Copied before the erase, which would leave a reference to the front dangling. With
            // {file, nullopt} the first call gives the file, the second a cancel, and a third
            // finds the list empty and cancels too.
            answer = self->answers.front();
            self->answers.erase(self->answers.begin());
        }
        co_return answer;
    }
};

// The parameters are taken by value so that the coroutine frame owns them: the lambda that started
// it may be gone before the body has finished.
Task<std::string> imageControlsTestValidate(std::shared_ptr<std::vector<std::string>> events, std::string answer) {
    events->push_back("validate");
    co_return answer;
}

Task<void> imageControlsTestCommand(std::shared_ptr<std::vector<std::string>> events, std::optional<std::string> command) {
    // A missing command is logged as "command " with nothing after the space, so a call without a
    // command still shows up in the list.
    events->push_back("command " + command.value_or(""));
    co_return;
}

class ImageControlsTest : public test::FolderTest {
protected:
    // Qt needs an application object before the first widget is made, hence once for the suite and
    // ahead of every SetUp.
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override {
        test::FolderTest::SetUp();
        registerImageControls();
        picker = std::make_shared<ImageControlsTestPicker>();
        // Picker and fixture share one list. Tests therefore empty it with events->clear();
        // pointing the fixture at a new list would leave the picker writing to the old one.
        picker->events = events;
        setImagePicker(picker);
        picturesDir = FileTools::getDbDataPicturesDir("acme");
        std::filesystem::create_directories(picturesDir);
        QImage red(20, 10, QImage::Format_RGB32);
        red.fill(Qt::red);
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body but still runs
        // TearDown.
        ASSERT_TRUE(red.save(QString::fromStdString((picturesDir / "logo.png").string())));
        QImage blue(10, 10, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        // A full path, unlike the plain name "logo.png" that the controls start from; the tests
        // compare it unchanged with the value after a pick.
        chosenFile = (logs.path() / "chosen.png").string();
        ASSERT_TRUE(blue.save(QString::fromStdString(chosenFile)));
    }
    void TearDown() override {
        // The widgets go first, while the picker, the hooks and the renderer registry they were
        // built with are still in place.
        layout.reset();
        setImagePicker(nullptr);
        PluginRegister::clear();
        RendererRegistry::instance().reset();
        // Lets pending events and deferred deletions run before the base class tears down its
        // part.
        QTest::qWait(0);
        test::FolderTest::TearDown();
    }

    // Each call builds a new form and destroys the former one, so a renderer returned by an
    // earlier call is dangling afterwards.
    ControlRenderer* show(GenControlPtr control) {
        FormLayoutContext context;
        context.page = page.ref();
        context.onCommand = [events = events](std::optional<std::int64_t>, std::optional<std::string> command,
                                              GenControlPtr) { return imageControlsTestCommand(events, std::move(command)); };
        LayoutOptions options;
        // Must equal the table name that hook() registers under, or the hooks would not belong to
        // this form's fields.
        options.arguments.tableName = "Item";
        options.screen = {900, 600};
        options.maxWidth = 900;
        options.embedded = true;
        layout = std::make_unique<FormLayoutWidget>(context, options);
        layout->setControls({control});
        layout->resize(600, 300);
        layout->show();
        return layout->renderer(control->fieldName);
    }
    // Keeps the control in the fixture so that a test can read the value a pick wrote. The field
    // is named "photo", the name a hook for it must use. The result is null if the renderer is of
    // another type.
    ImageControl* showImage(std::string picture, GenValidate validate = {}) {
        image = GenControl::image(std::move(picture), std::move(validate), "photo");
        return qobject_cast<ImageControl*>(show(image));
    }
    // Builds a validate callback that logs itself and gives a fixed answer; an empty answer leads
    // to no pop-up.
    GenValidate answering(std::string answer) {
        return [events = events, answer](GenControls, PageRef) { return imageControlsTestValidate(events, answer); };
    }
    void hook(const std::string& field, bool before, std::string answer) {
        // The hook answers directly, not through a task. It captures the list and the answer by
        // copy, because the register keeps it beyond this call, until it is cleared.
        PluginRegister::registerValidate("Item", field, before, [events = events, before, answer](const auto&, std::int64_t) {
            events->push_back(before ? "before" : "after");
            return answer;
        });
    }
    static void pick(ImageControl* w) {
        w->pickImage();
        // One turn of the event loop lets the started pick run through validate, hooks and picker
        // before the caller compares anything.
        QTest::qWait(0);
    }

    test::RecordingPageHost page;
    std::unique_ptr<FormLayoutWidget> layout;
    std::shared_ptr<std::vector<std::string>> events = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<ImageControlsTestPicker> picker;
    std::filesystem::path picturesDir;
    std::string chosenFile;
    GenControlPtr image;
};

TEST_F(ImageControlsTest, OnlyAPlainNameUnderTheFolderPicturesIsShown) {
    // This file exists, so its refusal by full path below shows that the form of the name decides,
    // not whether the file can be found.
    const std::string inside = (picturesDir / "logo.png").string();
    struct Case {
        std::string name;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"logo.png", true},       {inside, false},       {"../logo.png", false}, {"..", false},
        {"C:logo.png", false},    {"PICTURES/logo.png", false}, {"missing.png", false}, {"", false},
    };
    for (const Case& c : cases) {
        ImageControl* w = showImage(c.name);
        ASSERT_NE(w, nullptr);
        // The control reports the name it was given even when it refuses to draw it.
        EXPECT_EQ(w->shownPath(), c.name);
        EXPECT_EQ(w->showsPicture(), c.shown) << c.name;
        EXPECT_EQ(w->drawnFile().has_value(), c.shown) << c.name;
    }
}

// The picture cards name their copies by full path in the attachment folder; nothing else of
// the disk is drawn that way.
TEST_F(ImageControlsTest, AFileOfTheAttachmentFolderIsShownByItsFullPath) {
    const std::filesystem::path attach = FileTools::getDbDataAttachDir("acme");
    QImage green(12, 8, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(QString::fromStdString((attach / "AB12-4142.png").string())));
    // Another company folder's copy, beside this one.
    const std::filesystem::path other = FileTools::getDbDataAttachDir("other");
    ASSERT_TRUE(green.save(QString::fromStdString((other / "AB12-4142.png").string())));
    const std::string dir = attach.string();
    struct Case {
        std::string name;
        bool shown;
    };
    // The path is judged after ".." is resolved: "/../ATTACH/" leads back into the folder and is
    // shown, while "/../PICTURES/logo.png" names an existing file outside it and is not. The bare
    // name fails because plain names are looked up in the pictures folder, which has no such file.
    const std::vector<Case> cases = {
        {dir + "/AB12-4142.png", true},
        {dir + "\\AB12-4142.png", true},
        {dir + "/missing.png", false},
        {dir + "/../PICTURES/logo.png", false},
        {dir + "/../ATTACH/AB12-4142.png", true},
        {dir, false},
        {"AB12-4142.png", false},
        {(other / "AB12-4142.png").string(), false},
    };
    for (const Case& c : cases) {
        ImageControl* w = showImage(c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->showsPicture(), c.shown) << c.name;
        EXPECT_EQ(w->drawnFile().has_value(), c.shown) << c.name;
    }
}

TEST_F(ImageControlsTest, WithoutValidateOrHooksThePickerChoosesAndACancelKeepsTheOldPicture) {
    ImageControl* w = showImage("logo.png");
    picker->answers = {chosenFile, std::nullopt};
    pick(w);
    EXPECT_EQ(*events, std::vector<std::string>{"picker"});
    EXPECT_EQ(image->value, GenValue(chosenFile));
    EXPECT_EQ(w->chosenPath(), chosenFile);
    EXPECT_EQ(w->drawnFile(), chosenFile);
    EXPECT_TRUE(w->showsPicture());
    pick(w);
    // The second entry proves that the picker did open again, so the unchanged value comes from
    // the cancel and not from a pick that never started.
    EXPECT_EQ(events->size(), 2u);
    EXPECT_EQ(image->value, GenValue(chosenFile));
    EXPECT_EQ(w->drawnFile(), chosenFile);
    // A cancel must also end the picking state.
    EXPECT_FALSE(w->isPicking());
}

TEST_F(ImageControlsTest, SpaceOnTheImageOpensThePicker) {
    ImageControl* w = showImage("logo.png");
    // The key goes to the control's focus target, which need not be the control itself. No answer
    // is scripted, so the picker opens and cancels.
    w->focusTarget()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w->focusTarget(), Qt::Key_Space);
    QTest::qWait(0);
    EXPECT_EQ(*events, std::vector<std::string>{"picker"});
}

TEST_F(ImageControlsTest, WithValidateAndNoHookTheScreenDecidesAndNoPickerOpens) {
    ImageControl* w = showImage("logo.png", answering("Scan the label first"));
    pick(w);
    EXPECT_EQ(*events, std::vector<std::string>{"validate"});
    // Without a hook, validate's message is the whole outcome; compare the before hook case, where
    // the picker still follows the message.
    ASSERT_EQ(page.popups.size(), 1u);
    EXPECT_EQ(page.popups[0].message, "Scan the label first");
    EXPECT_EQ(page.popups[0].buttons, std::vector<std::string>{TS::l("377^OK")});
}

TEST_F(ImageControlsTest, TheAfterHookIsObeyedButNeverShown) {
    hook("photo", false, "{CMD:REFRESH}after text");
    // Validate answers with an empty text, so any pop-up could only come from the hook. Of the
    // hook's answer, the command part runs and "after text" is dropped.
    ImageControl* w = showImage("logo.png", answering(""));
    pick(w);
    EXPECT_EQ(*events, (std::vector<std::string>{"validate", "after", "command REFRESH"}));
    EXPECT_TRUE(page.popups.empty());
}

TEST_F(ImageControlsTest, WithABeforeHookTheHookThenValidateWithItsMessageThenThePicker) {
    hook("photo", true, "{CMD:REFRESH}unused");
    picker->answers = {chosenFile};
    ImageControl* w = showImage("logo.png", answering("Check the size"));
    pick(w);
    // The hook's answer is not read: its command does not run.
    EXPECT_EQ(*events, (std::vector<std::string>{"before", "validate", "picker"}));
    ASSERT_EQ(page.popups.size(), 1u);
    EXPECT_EQ(page.popups[0].message, "Check the size");
    EXPECT_EQ(image->value, GenValue(chosenFile));

    // Without validate, the hook then the picker.
    events->clear();
    // The before hook is still registered, and the new form picks it up. The single scripted
    // answer is used up, so this picker cancels.
    w = showImage("logo.png");
    pick(w);
    EXPECT_EQ(*events, (std::vector<std::string>{"before", "picker"}));
}

TEST_F(ImageControlsTest, TheIconsAfterHookReplacesTheTextOfValidate) {
    struct Case {
        bool before;
        bool after;
        std::vector<std::string> events;
        std::string shown;
    };
    // The after hook runs only when there is no before hook: with both, the last row logs no
    // "after" and validate's text stays. "from before" is not shown in either case.
    const std::vector<Case> cases = {
        {false, false, {"validate"}, "from validate"},
        {false, true, {"validate", "after"}, "from after"},
        {true, false, {"before", "validate"}, "from validate"},
        {true, true, {"before", "validate"}, "from validate"},
    };
    for (const Case& c : cases) {
        // Hooks outlive the form, so without this a hook of one row would still answer in the
        // next.
        PluginRegister::clear();
        events->clear();
        page.popups.clear();
        if (c.before) hook("tool", true, "from before");
        if (c.after) hook("tool", false, "from after");
        auto* icon = qobject_cast<IconControl*>(
            show(GenControl::iconFunction(GenIcon{"settings", std::nullopt}, answering("from validate"), "tool")));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->iconName(), "settings");
        QTest::mouseClick(icon, Qt::LeftButton);
        QTest::qWait(0);
        EXPECT_EQ(*events, c.events) << c.before << c.after;
        ASSERT_EQ(page.popups.size(), 1u);
        EXPECT_EQ(page.popups[0].message, c.shown);
        EXPECT_EQ(page.popups[0].buttons, std::vector<std::string>{"OK"});
    }
}

// The keyboard reaches an icon that acts, in its place after the field before it, and Enter or
// Space act as its click; a plain icon is passed over, and neither takes the page's first focus.
TEST_F(ImageControlsTest, TabReachesAnIconThatActsAndEnterOrSpaceClickIt) {
    // The common setup registers only the image controls, and the two text fields need their own
    // renderer.
    registerTextFieldControl();
    GenControlPtr tool = GenControl::iconFunction(GenIcon{"settings", std::nullopt}, answering("from validate"), "tool");
    GenControlPtr first = GenControl::iconFunction(GenIcon{"info", std::nullopt}, answering("first"), "lead");
    FormLayoutContext context;
    context.page = page.ref();
    LayoutOptions options;
    options.arguments.tableName = "Item";
    options.screen = {900, 600};
    options.maxWidth = 900;
    options.embedded = true;
    layout = std::make_unique<FormLayoutWidget>(context, options);
    // The order sets the expected walk: Tab goes from "name" to "tool", past "plain", to "city".
    // "lead" stands before "name" to show that an acting icon does not take the first focus.
    layout->setControls({first, GenControl::textField("name", "Name"), tool,
                         GenControl::iconControl(GenIcon{"home", std::nullopt}, "plain"),
                         GenControl::textField("city", "City")});
    layout->resize(600, 400);
    layout->show();
    layout->activateWindow();
    // Qt gives keyboard focus only within the active window, so the focus checks below depend on
    // this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(layout.get()));
    QWidget* name = layout->renderer("name")->focusTarget();
    QWidget* city = layout->renderer("city")->focusTarget();
    auto* icon = qobject_cast<IconControl*>(layout->renderer("tool"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->focusTarget(), icon);
    EXPECT_EQ(layout->renderer("plain")->focusTarget(), nullptr);
    EXPECT_EQ(layout->renderer("plain")->focusPolicy(), Qt::NoFocus);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == name; }, 2000));

    QTest::keyClick(name, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), icon);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        // Cleared for each key, so that exactly one "validate" per key press is proved.
        events->clear();
        page.popups.clear();
        QTest::keyClick(icon, key);
        QTest::qWait(0);
        EXPECT_EQ(*events, std::vector<std::string>{"validate"}) << key;
        ASSERT_EQ(page.popups.size(), 1u) << key;
        EXPECT_EQ(page.popups[0].message, "from validate");
    }
    QTest::keyClick(icon, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), city);
    // The icon before every counted control comes first.
    name->setFocus(Qt::TabFocusReason);
    // Backtab is Shift+Tab: it reaches "lead", which the first focus had passed over.
    QTest::keyClick(name, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), layout->renderer("lead"));
}

TEST_F(ImageControlsTest, TheIconFollowsTextAlignAndTheAssetImageItsBuiltInPicture) {
    GenControlPtr c = GenControl::iconControl(GenIcon{"home", std::nullopt}, "home");
    c->textAlign = GenTextAlign::start;
    auto* icon = qobject_cast<IconControl*>(show(c));
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->alignment() & Qt::AlignLeft);
    // A click with neither validate nor hooks does nothing.
    QTest::mouseClick(icon, Qt::LeftButton);
    QTest::qWait(0);
    EXPECT_TRUE(page.popups.empty());

    auto* asset = qobject_cast<ImageControl*>(show(GenControl::assetImage("guide", "anything.png")));
    ASSERT_NE(asset, nullptr);
    // The given name "anything.png" has no effect: the built-in resource is drawn, ":/" being Qt's
    // prefix for resource paths.
    EXPECT_EQ(asset->drawnFile(), std::string(":/") + kAssetImagePath);
    // With no focus target, the keyboard cannot reach this picture, unlike an image that can be
    // picked.
    EXPECT_EQ(asset->focusTarget(), nullptr);
}

}  // namespace
}  // namespace neska
