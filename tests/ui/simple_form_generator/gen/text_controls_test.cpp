/*
 * These tests lay out text, tag, separator, space and button controls in a real FormLayoutWidget
 * and check what the user sees and what a tap runs. The helpers build validate handlers that count
 * their calls and answer at once or only after a button is clicked, so a test can act while an
 * answer is still pending. The fixture supplies the context, whose recording page collects popup
 * requests and whose command handler fills a log, so one answer can be followed to both ends.
 * Renderers must be registered before a layout is built, and a control is then found again by its
 * field name.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorosignal.h>

#include "base/services/translation_service.h"
#include "support/recording_page_host.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/text_controls.h"
#include "ui/simple_form_generator/gen/ui/shared/app_text.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"
#include "ui/simple_form_generator/gen/ui/shared/frames.h"
#include "ui/simple_form_generator/gen/ui/shared/overlay_button.h"
#include "ui/simple_form_generator/gen/ui/shared/popups.h"

using namespace neska;

namespace text_controls_test {

// The parameters are taken by value because a coroutine keeps its own copies in its frame, so the
// task depends on nothing in the caller.
Task<std::string> textControlsTestAnswer(std::shared_ptr<int> calls, std::string answer) {
    ++*calls;
    co_return answer;
}

// Counts its call, then waits until release is clicked.
Task<std::string> textControlsTestHeld(std::shared_ptr<int> calls, QPointer<QPushButton> release, std::string answer) {
    // Counting comes before the wait, so a test can already see the call while its answer is still
    // outstanding.
    ++*calls;
    // If the button has been destroyed by then, there is nothing to wait for and the answer comes
    // at once.
    if (release) co_await qCoro(release.data(), &QPushButton::clicked);
    co_return answer;
}

// The returned lambda is no coroutine itself: it passes its captures as arguments to one, so a
// running task stays valid even if the handler is destroyed first.
GenValidate textControlsTestValidate(std::shared_ptr<int> calls, std::string answer) {
    return [calls, answer](GenControls, PageRef) { return textControlsTestAnswer(calls, answer); };
}

// As above, but each call waits for a click on release. The button stays owned by the caller.
GenValidate textControlsTestHeldValidate(std::shared_ptr<int> calls, QPushButton* release, std::string answer) {
    // The raw pointer is wrapped here, before capture, so the handler can notice that the button
    // is gone instead of using a dangling pointer.
    QPointer<QPushButton> guard(release);
    return [calls, guard, answer](GenControls, PageRef) { return textControlsTestHeld(calls, guard, answer); };
}

Task<void> textControlsTestRecord(std::shared_ptr<std::vector<std::string>> log, std::optional<std::string> command) {
    // A call without a command still leaves an entry, an empty string, so a test that expects an
    // empty log fails on it too.
    log->push_back(command.value_or(""));
    co_return;
}

// The name becomes the field name, the key under which the tests later ask the layout for the
// renderer.
GenControlPtr textControlsTestText(const std::string& name, const std::string& label) {
    return GenControl::text(label, {.fieldName = name});
}

LayoutOptions textControlsTestOptions() {
    LayoutOptions o;
    // The screen is wider than maxWidth, and maxWidth equals the 800 pixels that layOut gives the
    // widget.
    o.screen = {900, 700};
    o.maxWidth = 800;
    o.embedded = true;
    o.arguments.tableName = "TextControlsTest";
    o.arguments.objectId = 12;
    return o;
}

class TextControlsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    // Registration is repeated for each test because TearDown resets the registry.
    void SetUp() override { registerTextControls(); }
    void TearDown() override {
        RendererRegistry::instance().reset();
        // One turn of the event loop lets work that is still queued finish before the fixture's
        // page and log are destroyed.
        QTest::qWait(0);
    }

    // Pass false when the layout sits on a page of its own, as on a PageStack: the context then
    // carries no page reference and popups do not go to the recording page.
    FormLayoutContext context(bool onRecordingPage = true) {
        FormLayoutContext c;
        c.translation = std::make_shared<TranslationServiceImpl>();
        if (onRecordingPage) c.page = page.ref();
        c.formKey = form;
        // The handler captures this copy of the shared pointer rather than the fixture, so the log
        // stays alive as long as a handler that may still write to it.
        std::shared_ptr<std::vector<std::string>> log = commands;
        c.onCommand = [log](std::optional<std::int64_t>, std::optional<std::string> command, GenControlPtr) {
            return textControlsTestRecord(log, std::move(command));
        };
        return c;
    }

    // The controls laid out on the recording page, shown at 800 wide.
    std::unique_ptr<FormLayoutWidget> layOut(GenControls controls) {
        auto w = std::make_unique<FormLayoutWidget>(context(), textControlsTestOptions());
        w->setControls(std::move(controls));
        w->resize(800, 600);
        w->show();
        // Geometry and grabbed images are read straight after this, so the pending show and layout
        // events have to be handled first.
        QApplication::processEvents();
        return w;
    }

    // Gives null when the renderer is of another class than R, so callers assert the result before
    // using it.
    template <typename R>
    R* rendererOf(FormLayoutWidget& w, const std::string& name) {
        return qobject_cast<R*>(w.renderer(name));
    }

    test::RecordingPageHost page;
    std::shared_ptr<GenFormFields> form = std::make_shared<GenFormFields>();
    std::shared_ptr<std::vector<std::string>> commands = std::make_shared<std::vector<std::string>>();
};

TEST_F(TextControlsTest, ATextReactsToTapsOnlyWithValidateAndShowsWhatTheAnswerLeaves) {
    struct Case {
        const char* name;
        std::optional<std::string> answer;  // none: no validate
        std::vector<std::string> popups;
        std::vector<std::string> commands;
    };
    // In the case "error" the part in braces goes to the command log as REFRESH and the rest,
    // "Code unknown", becomes the popup. With only a command, or an empty answer, no text is left
    // and no popup may appear.
    const std::vector<Case> cases = {
        {"plain", std::nullopt, {}, {}},
        {"error", std::string("{CMD:REFRESH}Code unknown"), {"Code unknown"}, {"REFRESH"}},
        {"commandOnly", std::string("{CMD:UPDATE_CONTROLS}"), {}, {"UPDATE_CONTROLS"}},
        {"empty", std::string(""), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the fixture's page and log, so what the previous case recorded would
        // otherwise count for this one.
        page.popups.clear();
        commands->clear();
        auto calls = std::make_shared<int>(0);
        GenControlPtr text = textControlsTestText(c.name, std::string("Tap ") + c.name);
        if (c.answer) text->validate = textControlsTestValidate(calls, *c.answer);
        auto w = layOut({text});
        auto* r = rendererOf<TextControl>(*w, c.name);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->text()->text().toStdString(), std::string("Tap ") + c.name);
        EXPECT_EQ(r->isTappable(), c.answer.has_value());
        // Focus follows tappability: a text without validate must not be a stop for the keyboard.
        EXPECT_EQ(r->focusPolicy() == Qt::NoFocus, !c.answer.has_value());
        // The click lands on the inner text widget, not on the renderer, so this also checks that
        // the text passes the tap on.
        QTest::mouseClick(r->text(), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(*calls, c.answer ? 1 : 0);
        std::vector<std::string> shown;
        for (const PopupRequest& p : page.popups) {
            shown.push_back(p.message);
            // This runs only for popups that were shown; how many there must be is settled by the
            // comparison of messages below.
            EXPECT_EQ(p.buttons, std::vector<std::string>{"OK"});
        }
        EXPECT_EQ(shown, c.popups);
        EXPECT_EQ(*commands, c.commands);
    }
}

TEST_F(TextControlsTest, ATextThatLeftTheScreenShowsNoPopupAndASecondTapWaitsForTheFirst) {
    QPushButton release;
    auto calls = std::make_shared<int>(0);
    GenControlPtr text = textControlsTestText("later", "Later");
    text->validate = textControlsTestHeldValidate(calls, &release, "{CMD:REFRESH}Too late");
    auto w = layOut({text});
    auto* r = rendererOf<TextControl>(*w, "later");
    ASSERT_NE(r, nullptr);
    QTest::mouseClick(r, Qt::LeftButton);
    // Enter and a second tap while the answer is awaited start nothing more.
    r->setFocus();
    QTest::keyClick(r, Qt::Key_Return);
    QTest::mouseClick(r, Qt::LeftButton);
    EXPECT_EQ(*calls, 1);
    // The widget is destroyed while its answer is still awaited, so the rest of the tap has to run
    // without it.
    w.reset();
    release.click();
    // The click resumes the waiting coroutine through the event loop, so the results can be
    // checked only after this.
    QApplication::processEvents();
    EXPECT_TRUE(page.popups.empty());
    // The commands of the answer are still obeyed.
    EXPECT_EQ(*commands, std::vector<std::string>{"REFRESH"});
}

TEST_F(TextControlsTest, TheMessageOfATapIsAPopupOfThePageWhoseOkClosesIt) {
    auto calls = std::make_shared<int>(0);
    GenControlPtr text = textControlsTestText("check", "Check the code");
    text->validate = textControlsTestValidate(calls, "Code unknown");
    QPointer<FormLayoutWidget> layout;
    // The context has no page here, so the popup has to find the page that contains the layout.
    FormLayoutContext c = context(false);
    // The lambda refers to c, text and layout, so the stack is declared after them and is
    // destroyed before them.
    PageStack stack([&](const RouteSettings& r) -> std::optional<PageRoute> {
        auto* pageWidget = new QWidget();
        layout = new FormLayoutWidget(c, textControlsTestOptions(), pageWidget);
        layout->setControls({text});
        layout->resize(800, 400);
        // With ownsPage the stack is responsible for the page widget, and the layout goes with it
        // as its child. That is why the test holds only a QPointer to the layout.
        return PageRoute{.settings = r, .page = pageWidget, .ownsPage = true};
    });
    ASSERT_TRUE(stack.pushNamed("/form"));
    stack.resize(900, 600);
    stack.show();
    QApplication::processEvents();
    ASSERT_FALSE(layout.isNull());
    auto* r = qobject_cast<TextControl*>(layout->renderer("check"));
    ASSERT_NE(r, nullptr);
    QTest::mouseClick(r, Qt::LeftButton);
    QPointer<LookPopup> dialog;
    // The popup is opened asynchronously, so it is looked up again until it exists or two seconds
    // have passed. It must be found below the stack's current page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = stack.currentWidget()->findChild<LookPopup*>("popup")); }, 2000));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->findChild<QLabel*>("popupMessage")->text(), "Code unknown");
    auto* ok = dialog->findChild<QPushButton*>("popupButton");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "OK");
    QTest::mouseClick(ok, Qt::LeftButton);
    // Closing may hide the dialog or delete it, and both count. The null check comes first because
    // a deleted dialog cannot be asked whether it is visible.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull() || !dialog->isVisible(); }, 2000));
    EXPECT_EQ(*calls, 1);
}

TEST_F(TextControlsTest, ATagIsAPillAtTheEndOfItsRowFilledWithItsColourOrNothing) {
    TextStyle withBackground;
    withBackground.backgroundColor = 0xFFFFE0B2;
    struct Case {
        const char* name;
        std::optional<ArgbColor> backColor;
        std::optional<TextStyle> style;
        std::optional<ArgbColor> fill;
    };
    // The control's own backColor wins over the style's background, as "coloured" shows with both
    // set. The style's colour serves when backColor is absent, and with neither there is no fill.
    const std::vector<Case> cases = {
        {"bare", std::nullopt, std::nullopt, std::nullopt},
        {"coloured", 0xFF1967D2, withBackground, 0xFF1967D2},
        {"styled", std::nullopt, withBackground, 0xFFFFE0B2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GenControlPtr tag = GenControl::tag("Paid", c.style);
        tag->fieldName = c.name;
        tag->backColor = c.backColor;
        auto w = layOut({tag});
        auto* r = rendererOf<TextControl>(*w, c.name);
        ASSERT_NE(r, nullptr);
        ASSERT_NE(r->tag(), nullptr);
        EXPECT_EQ(r->tag()->fill(), c.fill);
        EXPECT_EQ(r->text()->text(), "Paid");
        // As wide as its text, at the right end of the row.
        const QRect pill = r->tag()->geometry();
        EXPECT_LT(pill.width(), r->width() / 4);
        // QRect::right() is the last pixel inside, hence the extra 1: in a row 800 wide, a pill
        // ending at pixel 799 leaves a gap of 0. One pixel of rounding is allowed.
        EXPECT_LE(r->width() - pill.right() - 1, 1);
        // Drawn: the pill's middle in its colour, or the same as the row beside it.
        const QImage image = r->grab().toImage();
        // The pill's lowest pixel row is sampled, since letters in the middle of the pill could
        // cover its colour.
        const int y = pill.bottom();
        const QRgb inside = image.pixel(pill.center().x(), y);
        const QRgb beside = image.pixel(pill.left() - 4, y);
        EXPECT_EQ(inside, c.fill ? *c.fill : beside);
    }
}

TEST_F(TextControlsTest, InsideAFrameTheTextHasRoomAboveAndBelowAndTheFrameNoCaption) {
    // Only the text between the two stick() controls gets a decorator; the one after the second
    // stays free.
    auto w = layOut({GenControl::stick(), textControlsTestText("framed", "Inside"), GenControl::stick(),
                     textControlsTestText("free", "Outside")});
    auto* framed = rendererOf<TextControl>(*w, "framed");
    auto* free = rendererOf<TextControl>(*w, "free");
    ASSERT_NE(framed, nullptr);
    ASSERT_NE(free, nullptr);
    ASSERT_NE(framed->decorator(), nullptr);
    EXPECT_EQ(free->decorator(), nullptr);
    EXPECT_FALSE(framed->decorator()->look().caption.has_value());
    // The position is mapped into the renderer's coordinates, so it holds however deep the text
    // widget is nested.
    const QPoint top = framed->text()->mapTo(framed, QPoint(0, 0));
    EXPECT_GE(top.y(), 13);
    // This is the room left below the text: the renderer's height minus the text's top and height.
    EXPECT_GE(framed->height() - (top.y() + framed->text()->height()), 4);
    EXPECT_EQ(free->text()->mapTo(free, QPoint(0, 0)).y(), 0);
}

TEST_F(TextControlsTest, ASeparatorIsAGreyRuleWithACaptionChipCutWhenTooLong) {
    // Two hundred wide letters cannot fit into the 800 pixel layout, so the caption has to be cut.
    const std::string longLabel(200, 'W');
    auto w = layOut({GenControl::separator("", "bare"), GenControl::separator("Contact", "short"),
                     GenControl::separator(longLabel, "long")});
    auto* bare = rendererOf<SeparatorControl>(*w, "bare");
    auto* shortOne = rendererOf<SeparatorControl>(*w, "short");
    auto* longOne = rendererOf<SeparatorControl>(*w, "long");
    ASSERT_TRUE(bare && shortOne && longOne);

    // isHidden() tells whether the caption itself was hidden, whatever the state of its parents.
    EXPECT_TRUE(bare->rule()->caption()->isHidden());
    EXPECT_EQ(bare->rule()->height(), 2);
    const QImage rule = bare->rule()->grab().toImage();
    // With the caption hidden nothing covers the middle of the rule, so this pixel shows its own
    // colour.
    EXPECT_EQ(rule.pixel(rule.width() / 2, 0), 0xFFDEE1E6u);

    EXPECT_FALSE(shortOne->rule()->caption()->isHidden());
    EXPECT_EQ(shortOne->rule()->caption()->text(), "Contact");
    const QRect chip = shortOne->rule()->chipRect();
    EXPECT_EQ(chip.left(), 16);
    EXPECT_EQ(chip.center().y(), shortOne->rule()->rect().center().y());
    EXPECT_LT(chip.width(), 200);

    const QString cut = longOne->rule()->caption()->text();
    // 0x2026 is the ellipsis character, the sign that the caption was shortened rather than
    // clipped.
    EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
    EXPECT_LE(longOne->rule()->chipRect().right(), longOne->rule()->width());
}

TEST_F(TextControlsTest, AHorizontalSpaceIsItsNumberWideOrEight) {
    struct Case {
        const char* name;
        GenValue initial;
        int width;
    };
    // A number gives its own width, whether stored as 10.0 or as 24; a text or a missing value
    // falls back to 8.
    for (const Case& c : {Case{"decimal", GenValue(10.0), 10}, Case{"whole", GenValue(24), 24},
                          Case{"text", GenValue("wide"), 8}, Case{"none", GenValue(), 8}}) {
        SCOPED_TRACE(c.name);
        GenControlPtr space = GenControl::horizontalSpace();
        space->fieldName = c.name;
        space->initialValue = c.initial;
        auto w = layOut({GenControl::row(), space, textControlsTestText("after", "After"), GenControl::endRow()});
        ControlRenderer* r = w->renderer(c.name);
        ASSERT_NE(qobject_cast<HorizontalSpaceControl*>(r), nullptr);
        EXPECT_EQ(r->size(), QSize(c.width, 1));
    }
}

TEST_F(TextControlsTest, AButtonTakesItsLabelAsIdWithoutFieldNameAndIsDisabledWhenReadOnly) {
    auto calls = std::make_shared<int>(0);
    GenControlPtr unnamed = GenControl::buttonFunction("Print label", textControlsTestValidate(calls, ""));
    // Without a field name the renderer is found under the empty string, while the button takes
    // its object name from the label.
    unnamed->fieldName.clear();
    GenControlPtr locked =
        GenControl::buttonFunction("Locked", textControlsTestValidate(calls, ""), {.fieldName = "locked", .isSmall = true});
    locked->isReadOnly = true;
    auto w = layOut({unnamed, locked});
    auto* first = rendererOf<ButtonControl>(*w, "");
    auto* second = rendererOf<ButtonControl>(*w, "locked");
    ASSERT_TRUE(first && second);
    ASSERT_NE(first->button(), nullptr);
    EXPECT_EQ(first->overlay(), nullptr);
    EXPECT_EQ(first->button()->objectName(), "Print label");
    EXPECT_EQ(first->button()->options().type, ButtonType::other);
    EXPECT_EQ(second->button()->objectName(), "locked");
    EXPECT_TRUE(second->button()->options().isSmall);

    EXPECT_FALSE(second->button()->isEnabled());
    QTest::mouseClick(second->button(), Qt::LeftButton);
    // A press from code is refused like the click, and the return value says so.
    EXPECT_FALSE(second->button()->press());
    EXPECT_EQ(*calls, 0);
    QTest::mouseClick(first->button(), Qt::LeftButton);
    // Both buttons share one counter, so exactly 1 means that only the unlocked button ran its
    // handler.
    EXPECT_EQ(*calls, 1);

    // A newer record is taken by the same button: selected now, and pressable.
    GenControlPtr newer = GenControl::buttonFunction("Locked", textControlsTestValidate(calls, ""),
                                                     {.fieldName = "locked", .isSmall = true});
    newer->value = ButtonValue{.isSelected = true};
    Button* before = second->button();
    // The second call updates the existing layout. The field name "locked" is unchanged, so the
    // renderer and its button must be the same objects afterwards, which keeps state such as focus
    // on the button.
    w->setControls({unnamed, newer});
    EXPECT_EQ(w->renderer("locked"), second);
    EXPECT_EQ(second->button(), before);
    EXPECT_TRUE(before->value().isSelected);
    EXPECT_TRUE(before->isEnabled());
}

TEST_F(TextControlsTest, AnExpandButtonOpensItsFanAndRunsNoPressHandler) {
    auto calls = std::make_shared<int>(0);
    auto iconCalls = std::make_shared<int>(0);
    GenControlPtr attach =
        GenControl::buttonFunction("Attach", textControlsTestValidate(calls, ""), {.fieldName = "attach"});
    // With expand set, the control has an overlay with a trigger instead of a plain button, so
    // button() is null.
    attach->expand = true;
    attach->expandIcons = {GenExpandIcon(GenIcon{"photo_camera", std::nullopt}, "camera", "Camera", textControlsTestValidate(iconCalls, "")),
                           GenExpandIcon(GenIcon{"attach_file", std::nullopt}, "file", "File", textControlsTestValidate(iconCalls, ""))};
    auto w = layOut({attach});
    auto* r = rendererOf<ButtonControl>(*w, "attach");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->button(), nullptr);
    ASSERT_NE(r->overlay(), nullptr);
    EXPECT_FALSE(r->overlay()->isExpanded());
    QTest::mouseClick(r->overlay()->trigger(), Qt::LeftButton);
    EXPECT_TRUE(r->overlay()->isExpanded());
    // The animation is ended at once, so the count of icon buttons does not depend on timing.
    r->overlay()->finishAnimation();
    EXPECT_EQ(r->overlay()->iconButtons().size(), 2u);
    // Separate counters show that opening the fan runs neither the button's handler nor that of an
    // icon.
    EXPECT_EQ(*calls, 0);
    EXPECT_EQ(*iconCalls, 0);
}

TEST_F(TextControlsTest, ASecondPressEnterOrSpaceWhileTheActionRunsIsIgnored) {
    QPushButton release;
    auto calls = std::make_shared<int>(0);
    GenControlPtr send = GenControl::buttonFunction("Send", textControlsTestHeldValidate(calls, &release, ""),
                                                    {.fieldName = "send", .showLoadingForValidate = true});
    auto w = layOut({send});
    auto* r = rendererOf<ButtonControl>(*w, "send");
    ASSERT_NE(r, nullptr);
    Button* button = r->button();
    EXPECT_FALSE(button->isLoading());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(*calls, 1);
    EXPECT_TRUE(button->isLoading());
    // Key events are meant for the focused control, so focus is set before Enter and Space are
    // tried.
    button->setFocus();
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClick(button, Qt::Key_Return);
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(*calls, 1);
    release.click();
    QApplication::processEvents();
    EXPECT_FALSE(button->isLoading());
    // Once the first action has ended the button accepts presses again, so the earlier ones were
    // ignored and not queued: the count is 2 now.
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(*calls, 2);
    // The second action is still waiting, so it is released and finished while the button and the
    // layout exist.
    release.click();
    QApplication::processEvents();
}

TEST_F(TextControlsTest, ALongTextHasNoLineLimitAndIsAlwaysDrawnWhole) {
    const std::string note =
        "Garage Dupont, Rue de la Station 12, 4000 Liege. Delivery between 8:00 and 12:00; ring at the workshop door, "
        "then wait for the foreman, who signs the delivery note.";
    GenControlPtr narrow = GenControl::text(note, {.fieldName = "narrow", .widthPercentage = 30});
    auto w = layOut({textControlsTestText("wide", note), GenControl::row(), narrow, GenControl::endRow()});
    for (const char* name : {"wide", "narrow"}) {
        SCOPED_TRACE(name);
        auto* r = rendererOf<TextControl>(*w, name);
        ASSERT_NE(r, nullptr);
        AppText* text = r->text();
        const QMargins m = text->contentsMargins();
        // The expected size is measured independently, with word wrap in the width between the
        // margins. The height of 100000 is in effect no limit.
        const QRect lines = QFontMetrics(text->font())
                                .boundingRect(QRect(0, 0, text->width() - m.left() - m.right(), 100000),
                                              Qt::TextWordWrap, text->text());
        // This makes sure that the text really wraps to two lines or more, since the height check
        // below would prove little for a single line.
        EXPECT_GE(lines.height(), 2 * QFontMetrics(text->font()).lineSpacing());
        EXPECT_GE(text->height(), lines.height() + m.top() + m.bottom());
    }
}

}  // namespace text_controls_test
