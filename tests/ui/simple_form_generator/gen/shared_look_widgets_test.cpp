/*
 * Checks the shared form widgets by what they draw and by how they answer the pointer and the
 * keyboard. Colours are read from a grabbed image as well as from palettes, since a palette can
 * hold a colour that is not the one painted. Presses run coroutine actions that count themselves
 * in a shared integer and may wait on a pop-up of a recording page host, which a test can hold
 * open and answer by hand. Time is passed in as a clock callback where taps depend on it, so no
 * case has to sleep between them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHoverEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "screens/simple_form_generator/layout_plan.h"
#include "support/recording_page_host.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/shared/app_text.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"
#include "ui/simple_form_generator/gen/ui/shared/frames.h"
#include "ui/simple_form_generator/gen/ui/shared/overlay_button.h"
#include "ui/simple_form_generator/gen/ui/shared/popups.h"

using namespace neska;

namespace shared_look_widgets_test {

// grab() renders a widget even when it is not shown, so most cases need no window. The coordinates
// index the image's own pixels and match the widget's only at a device pixel ratio of 1. The
// result has its alpha in the top byte, as in 0xFF1967D2.
ArgbColor pixelAt(QWidget& w, int x, int y) {
    const QImage image = w.grab().toImage();
    return image.pixelColor(x, y).rgba();
}

// Sum of the three channel differences, from 0 to 765, with alpha left out. White against
// 0xFF1967D2 gives 230 + 152 + 45 = 427.
int distance(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The colour the caption's text is drawn in: of the pixels under the caption, the one farthest
// from the face.
QColor inkOf(QWidget& w, const QWidget* caption, ArgbColor face) {
    // Smoothed edges of the letters lie between the face and the text colour, so the farthest
    // pixel is the nearest to the full colour.
    const QImage image = w.grab().toImage();
    // The caption may reach past the image; cutting the area to the image keeps the pixel reads in
    // range.
    const QRect area = QRect(caption->mapTo(&w, QPoint(0, 0)), caption->size()).intersected(image.rect());
    QColor ink = QColor::fromRgba(face);
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (distance(image.pixelColor(x, y), QColor::fromRgba(face)) > distance(ink, QColor::fromRgba(face)))
                ink = image.pixelColor(x, y);
    // Still the face itself when nothing different was drawn there, so a missing caption fails a
    // comparison with the expected colour.
    return ink;
}

// The event is sent straight to the widget, so neither a visible window nor the real cursor is
// needed. sendEvent returns after it has been handled, and the new look can be grabbed at once.
void hover(QWidget* w, bool in) {
    QHoverEvent event(in ? QEvent::HoverEnter : QEvent::HoverLeave, QPointF(2, 2), QPointF(2, 2), QPointF(-1, -1));
    QApplication::sendEvent(w, &event);
}

// True as soon as the condition holds, false after two seconds. Events run meanwhile, which
// deferred deletions and resumed coroutines need.
bool settle(const std::function<bool()>& done) { return QTest::qWaitFor(done, 2000); }

// The result stays empty until the pop-up is answered. It is shared, so the waiting coroutine can
// still write to it whatever the caller has done with its own pointer.
Task<void> askAndKeep(PageRef page, PopupRequest popup, std::shared_ptr<std::optional<std::string>> out) {
    *out = co_await page.popup(std::move(popup));
}

class SharedLookWidgets : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test::ensureWidgetApplication();
    }
    // Runs pending events and deferred deletions, so that nothing left by one test reaches the
    // next.
    void TearDown() override { QTest::qWait(0); }
};

// An action that waits on its page's pop-up, counting its runs; it throws when told to.
Task<void> askPage(PageRef page, std::shared_ptr<int> runs, bool fail) {
    // Counted before the throw and before the wait, so a run that fails or is still held counts
    // too.
    ++*runs;
    if (fail) throw std::runtime_error("the action failed");
    co_await page.popup(okPopup("working"));
}

// The returned lambda is no coroutine itself: it passes its captures by value to askPage, whose
// frame then keeps them while the action waits.
Button::Action countingAction(std::shared_ptr<int> runs, bool fail = false) {
    return [runs, fail](PageRef page) { return askPage(page, runs, fail); };
}

TEST_F(SharedLookWidgets, FramesOfAGroupWithTheMiddleOneInError) {
    // The fields between the two stick markers form one group. The plan works out the shape of
    // each piece, so the frames below are drawn with the shapes a real layout would give them.
    const LayoutPlan plan =
        layoutControls({GenControl::stick(), GenControl::textField("A", "A"), GenControl::textField("B", "B"),
                        GenControl::textField("C", "C"), GenControl::stick()},
                       {}, {.screen = {1600, 900}});
    std::vector<Stick> sticks;
    for (const LayoutSlot& slot : plan.controlSlots)
        if (slot.control && slot.control->controlType == GenControlType::textField) sticks.push_back(slot.stick);
    // The cases index the list up to 2, so a different number of fields has to stop the test here.
    ASSERT_EQ(sticks.size(), 3U);
    struct Case {
        const char* what;
        Stick stick;
        bool hasError;
        ArgbColor side;  // the left side, halfway down
        ArgbColor inside;
    };
    const Case cases[] = {
        {"alone", stickNone(), false, 0xFFDCDCDC, 0xFFFFFFFF},
        {"alone in error", stickNone(), true, 0xFFD32F2F, 0xFFFFFFFF},
        {"first of the group", sticks[0], false, 0xFFDCDCDC, 0xFFFFFFFF},
        {"middle in error", sticks[1], true, 0xFFD32F2F, 0xFFFFFFFF},
        {"last of the group", sticks[2], false, 0xFFDCDCDC, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        auto* child = new QWidget();
        child->setFixedSize(120, 40);
        BorderDecorator frame(child, {.hasError = c.hasError, .label = "Name", .stick = c.stick});
        frame.resize(frame.sizeHint());
        // Halfway down, the samples at the left and right edges keep clear of the corners and of
        // the caption at the top.
        const int mid = frame.height() / 2;
        EXPECT_EQ(pixelAt(frame, 0, mid), c.side) << c.what;
        EXPECT_EQ(pixelAt(frame, frame.width() - 1, mid), c.side) << c.what;
        EXPECT_EQ(pixelAt(frame, frame.width() / 2, mid), c.inside) << c.what;
        // A label gets a non-breaking space appended, so the caption's text is not equal to the
        // plain label.
        EXPECT_EQ(frame.caption()->text(), QString("Name") + QChar(0xA0)) << c.what;
        EXPECT_EQ(frame.caption()->palette().color(QPalette::WindowText).rgba(),
                  c.hasError ? 0xFFD32F2FU : 0xFF898989U)
            << c.what;
    }
    // The middle piece's thin top line is red, the first piece's thick top grey.
    auto* child = new QWidget();
    child->setFixedSize(120, 40);
    BorderDecorator middle(child, {.hasError = true, .stick = sticks[1]});
    middle.resize(middle.sizeHint());
    // A grey line has equal red and green, so a lead of more than 10 for red tells the error
    // colour even if the thin line is blended with what lies behind it.
    const QColor top = QColor::fromRgba(pixelAt(middle, 60, 0));
    EXPECT_GT(top.red(), top.green() + 10);

    // Hidden: no room, no tap.
    int taps = 0;
    // The frames go into a layout of this holder, which owns them and deletes them at the end of
    // the test.
    QWidget holder;
    auto* column = new QVBoxLayout(&holder);
    auto* hidden = new BorderDecorator(new QLabel("x"), {.onTap = [&] { ++taps; }, .isVisible = false});
    column->addWidget(hidden);
    holder.show();
    EXPECT_FALSE(hidden->isVisible());
    // The layout gives it no room.
    EXPECT_TRUE(column->itemAt(0)->isEmpty());
    auto* shown = new BorderDecorator(new QLabel("y"), {.onTap = [&] { ++taps; }});
    column->addWidget(shown);
    QTest::mouseClick(shown, Qt::LeftButton);
    // Both frames add to the same counter, so the single tap is the visible frame's.
    EXPECT_EQ(taps, 1);
}

TEST_F(SharedLookWidgets, AppTextStylesAndTrailingBlanks) {
    struct Case {
        TextType type;
        // When empty, the size comes from the text type: 16 for primary, 12 for subTitle.
        std::optional<double> fontSize;
        ArgbColor color;
        int pixelSize;
        QFont::Weight weight;
    };
    const Case cases[] = {
        // Light looks take the regular face (the font's only lighter one is extra-light).
        {TextType::primary, std::nullopt, 0xFF1967D2, 16, QFont::Normal},
        {TextType::secondary, 12.0, 0xFFFFFFFF, 12, QFont::Normal},
        {TextType::subTitle, std::nullopt, 0xFF1967D2, 12, QFont::Medium},
        {TextType::error, std::nullopt, 0xFFD32F2F, 16, QFont::Normal},
    };
    for (const Case& c : cases) {
        AppText text(c.type, "Total  ", AppText::Options{.fontSize = c.fontSize});
        EXPECT_EQ(text.palette().color(QPalette::WindowText).rgba(), c.color);
        EXPECT_EQ(text.font().pixelSize(), c.pixelSize);
        EXPECT_EQ(text.font().weight(), c.weight);
        // Each of the two trailing blanks becomes a non-breaking space. The compact text further
        // down shows that a blank between words stays as it is.
        EXPECT_EQ(text.text(), QString("Total") + QChar(0xA0) + QChar(0xA0));
    }
    AppText fixed(TextType::fixedFont, "log");
    EXPECT_EQ(fixed.font().family(), QString(kFixedFontFamily));
    // Restyled in place: the family goes back to the window's.
    fixed.restyle(TextType::primary, {});
    EXPECT_NE(fixed.font().family(), QString(kFixedFontFamily));
    AppText compact(TextType::primary, "a b", AppText::Options{.isCompact = true});
    EXPECT_EQ(compact.text(), "a b");
    // The compact look leaves 2 pixels at the left and right and none above or below.
    EXPECT_EQ(compact.contentsMargins(), QMargins(2, 0, 2, 0));
}

// A one-line text given the width it asks for shows whole, whatever fraction of a pixel its
// advance has past the rounded one, also after it was cut at a narrower width (a button's
// "Review items to order" lost its end so).
TEST_F(SharedLookWidgets, AOneLineTextAtItsOwnWidthIsNeverCut) {
    // Six captions at five sizes give 30 pairs of wide and narrow letters, so that advances with
    // different fractions of a pixel occur.
    for (const char* caption : {"Review items to order", "Create orders for filtered items", "Save settings",
                                "Order to supplier parameters", "Illi ill", "WWW mmm"})
        for (double size : {12.0, 13.0, 14.0, 16.0, 20.0}) {
            AppText text(TextType::primary, caption, AppText::Options{.fontSize = size});
            // First too narrow, as a layout may size it before it settles, then as wide as it asks.
            text.resize(40, text.sizeHint().height());
            // Shown and run through the event loop while still 40 pixels wide, so the text really
            // is laid out too narrow before it is widened.
            text.show();
            QApplication::processEvents();
            // The size is asked for again after the narrow layout, so it has to be measured from
            // the whole caption and not from what fitted into 40 pixels.
            text.resize(text.sizeHint());
            QApplication::processEvents();
            EXPECT_EQ(text.text(), QString(caption)) << caption << " at " << size;
        }
}

TEST_F(SharedLookWidgets, ButtonLooksByGrab) {
    struct Case {
        const char* what;
        ButtonType type;
        bool enabled;
        bool selected;
        bool hovered;
        // The colour of the button's surface, sampled near its left edge, clear of the caption.
        ArgbColor face;
        ArgbColor caption;
    };
    const Case cases[] = {
        {"main", ButtonType::main, true, false, false, 0xFFE8F0FE, 0xFF1967D2},
        {"main hovered", ButtonType::main, true, false, true, 0xFF1967D2, 0xFFFFFFFF},
        {"other", ButtonType::other, true, false, false, 0xFFFFFFFF, 0xFF1967D2},
        {"other selected", ButtonType::other, true, true, false, 0xFF1967D2, 0xFFFFFFFF},
        {"disabled", ButtonType::main, false, false, false, 0xFF9E9E9E, 0xFFFFFFFF},
    };
    // The bound of 120 for the drawn caption leaves room for smoothed letters, yet a caption that
    // was not drawn cannot pass. The closest pair is the disabled one, white on 0xFF9E9E9E, and
    // those are already 3 * 97 = 291 apart.
    for (const Case& c : cases) {
        Button button({.type = c.type, .name = "b", .label = "Save", .enabled = c.enabled,
                       .value = ButtonValue{.isSelected = c.selected}});
        button.resize(button.sizeHint());
        // Hovering comes after the resize and directly before the grab; the button is never shown,
        // so no real pointer event can undo it.
        if (c.hovered) hover(&button, true);
        EXPECT_EQ(pixelAt(button, 6, button.height() / 2), c.face) << c.what;
        EXPECT_EQ(button.caption()->palette().color(QPalette::WindowText).rgba(), c.caption) << c.what;
        // Drawn in that colour too (a caption inside a button must not take the button's text colour).
        if (c.face != c.caption)
            EXPECT_LT(distance(inkOf(button, button.caption(), c.face), QColor::fromRgba(c.caption)), 120) << c.what;
    }
    // A small "+" is wider padded than a small two-letter caption.
    Button plus({.label = "+", .isSmall = true});
    // Both buttons are small, so the difference of 15 to 5 comes from the caption alone.
    EXPECT_EQ(plus.layout()->contentsMargins().left(), 15);
    Button two({.label = "OK", .isSmall = true});
    EXPECT_EQ(two.layout()->contentsMargins().left(), 5);
}

TEST_F(SharedLookWidgets, EveryPressGoesThroughThePagesGuardAndTheBusyLookEndsWithTheAction) {
    enum class Press { pointer, space, enter };
    for (Press how : {Press::pointer, Press::space, Press::enter}) {
        test::RecordingPageHost page;
        // Shared with the action, whose coroutine may still be waiting while the test reads the
        // count.
        auto runs = std::make_shared<int>(0);
        Button button({.name = "go", .label = "Go", .onPressed = countingAction(runs), .showLoadingForValidate = true,
                       .page = page.ref()});
        button.resize(button.sizeHint());
        const auto press = [&] {
            if (how == Press::pointer) QTest::mouseClick(&button, Qt::LeftButton);
            if (how == Press::space) QTest::keyClick(&button, Qt::Key_Space);
            if (how == Press::enter) QTest::keyClick(&button, Qt::Key_Return);
        };
        // Has to come before the press: the pop-up the action asks for then stays unanswered,
        // which leaves the action halfway for the checks below.
        page.holdNextWait();
        press();
        EXPECT_EQ(*runs, 1);
        EXPECT_TRUE(button.isLoading());
        // The page is busy as well as the button, so other buttons of the same page are held off
        // too.
        EXPECT_TRUE(page.actions().busy());
        // The indicator shows in the caption's colour, so it stays visible on the light face.
        const auto* indicator = button.findChild<BusyIndicator*>();
        // isVisibleTo asks whether the indicator would show if the button did. The button itself
        // is never shown, so isVisible would be false here.
        ASSERT_TRUE(indicator && indicator->isVisibleTo(&button));
        EXPECT_EQ(indicator->palette().color(QPalette::WindowText), button.caption()->palette().color(QPalette::WindowText));
        // While it runs, every way of pressing is ignored.
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::keyClick(&button, Qt::Key_Space);
        // The keypad's Enter is a key of its own, different from Return, so it is tried
        // separately.
        QTest::keyClick(&button, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(*runs, 1);
        page.answerHeldPopup("OK");
        // Checked straight after the answer, with no wait between: answering resumes the action,
        // which ends before the call returns.
        EXPECT_FALSE(button.isLoading());
        EXPECT_FALSE(page.actions().busy());
        press();
        // The second press gets through only because the first one gave the page back.
        EXPECT_EQ(*runs, 2);
    }
    // An action that throws still ends the busy look and frees the page.
    test::RecordingPageHost page;
    auto runs = std::make_shared<int>(0);
    Button failing({.label = "Fail", .onPressed = countingAction(runs, true), .showLoadingForValidate = true,
                    .page = page.ref()});
    // True although the action throws: the result says that the action was started, not that it
    // succeeded.
    EXPECT_TRUE(failing.press());
    EXPECT_FALSE(failing.isLoading());
    EXPECT_FALSE(page.actions().busy());
    // Another action of the page runs: the button does nothing.
    std::optional<ActionGate::Busy> other = page.ref().tryBeginAction();
    // The token in other holds the page's gate, so the press is refused and says so by returning
    // false.
    EXPECT_FALSE(failing.press());
    // Released before the next case, so that a busy page cannot be what stops the disabled button.
    other.reset();
    // A disabled button runs nothing, by pointer or key.
    Button disabled({.label = "No", .onPressed = countingAction(runs), .enabled = false, .page = page.ref()});
    QTest::mouseClick(&disabled, Qt::LeftButton);
    QTest::keyClick(&disabled, Qt::Key_Space);
    // The one run is the failing press; the refused press and the disabled button added none.
    EXPECT_EQ(*runs, 1);
    // A page that went: nothing runs.
    page.unmount();
    Button gone({.label = "Gone", .onPressed = countingAction(runs), .page = page.ref()});
    // The reference was taken after the page had been unmounted, and the press is refused without
    // touching the count.
    EXPECT_FALSE(gone.press());
}

TEST_F(SharedLookWidgets, ClickableItemTapsAndColours) {
    struct Case {
        // Time between the two clicks. At 500 ms they still make a double tap, at 600 ms they are
        // two single taps.
        std::int64_t gapMs;
        int taps;
        int doubles;
    };
    const Case cases[] = {{400, 1, 1}, {500, 1, 1}, {600, 2, 0}};
    for (const Case& c : cases) {
        // The widget's clock reads this variable, so the gap is exact and does not depend on how
        // fast the test runs.
        std::int64_t now = 0;
        int taps = 0, doubles = 0;
        ClickableItem item(new QLabel("row"), {.onTap = [&] { ++taps; },
                                               .onDoubleTap = [&] { ++doubles; },
                                               .clock = [&now] { return now; }});
        item.resize(100, 30);
        QTest::mouseClick(&item, Qt::LeftButton);
        // The clock counts microseconds: a gap of 400 moves it on by 400000.
        now += c.gapMs * 1000;
        QTest::mouseClick(&item, Qt::LeftButton);
        EXPECT_EQ(taps, c.taps) << c.gapMs;
        EXPECT_EQ(doubles, c.doubles) << c.gapMs;
    }
    // Without a double-tap callback the second quick tap does nothing.
    int taps = 0;
    // The clock stands still at 0, so the second click is as quick as can be; it is neither a
    // double tap nor another single one.
    ClickableItem single(new QLabel("row"), {.onTap = [&] { ++taps; }, .clock = [] { return std::int64_t{0}; }});
    single.resize(100, 30);
    QTest::mouseClick(&single, Qt::LeftButton);
    QTest::mouseClick(&single, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    // White darkens while hovered and pressed.
    EXPECT_EQ(pixelAt(single, 95, 15), 0xFFFFFFFFU);
    hover(&single, true);
    EXPECT_EQ(pixelAt(single, 95, 15), 0xFFEDEDEDU);
    QTest::mousePress(&single, Qt::LeftButton);
    // The press is held while grabbing, because the darker look lasts only as long as the button
    // is down.
    EXPECT_EQ(pixelAt(single, 95, 15), 0xFFB2B2B2U);
    QTest::mouseRelease(&single, Qt::LeftButton);
}

// A menu's tile is reached by Tab and tapped by its keys, once per press; a held key taps once.
TEST_F(SharedLookWidgets, ClickableItemTapsByTheKeyboard) {
    QWidget box;
    auto* before = new QLineEdit(&box);
    int taps = 0;
    // A second apart: no press is a double tap.
    std::int64_t now = 0;
    // Each reading moves the clock on by a million microseconds, twice the longest gap that still
    // makes a double tap.
    auto* item = new ClickableItem(new QLabel("row"), {.onTap = [&] { ++taps; }, .clock = [&now] { return now += 1000000; }},
                                   &box);
    item->setGeometry(0, 40, 100, 30);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // Tab moves the focus only within an active window.
    QApplication::setActiveWindow(&box);
    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    // An assert, because without the focus on the item the key presses and the grab below would
    // show nothing about it.
    ASSERT_EQ(QApplication::focusWidget(), item);
    // Focused, it shows as hovered.
    EXPECT_EQ(pixelAt(*item, 95, 15), 0xFFEDEDEDU);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        const int was = taps;
        QTest::keyClick(item, key);
        EXPECT_EQ(taps, was + 1) << key;
    }
    // The last argument marks the event as an automatic repeat, which is what a held key sends.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
    QApplication::sendEvent(item, &repeat);
    QTest::keyClick(item, Qt::Key_A);
    // One tap for each of the three keys; the repeat and the letter added none.
    EXPECT_EQ(taps, 3);
}

TEST_F(SharedLookWidgets, TinyButtonChosenAndNot) {
    int pressed = 0;
    TinyButton plain({.name = "A", .label = "A", .onPressed = [&] { ++pressed; }});
    TinyButton chosen({.name = "B", .label = "B", .isSelected = true});
    for (TinyButton* b : {&plain, &chosen}) b->resize(b->sizeHint());
    EXPECT_EQ(pixelAt(plain, 6, plain.height() / 2), 0xFFFFFFFFU);
    // The chosen face is only required to differ from white here; the plain one has to be exactly
    // white.
    EXPECT_NE(pixelAt(chosen, 6, chosen.height() / 2), 0xFFFFFFFFU);
    EXPECT_EQ(chosen.caption()->palette().color(QPalette::WindowText).rgba(), 0xFFFFFFFFU);
    // The colour passed in is what the search measures from. White is 226 + 177 + 125 = 528 away
    // from it, so white letters are found as the farthest pixels.
    EXPECT_LT(distance(inkOf(chosen, chosen.caption(), 0xFF1D4E82), Qt::white), 120);
    EXPECT_EQ(plain.caption()->palette().color(QPalette::WindowText).rgba(), 0xFF1967D2U);
    QTest::mouseClick(&plain, Qt::LeftButton);
    QTest::keyClick(&plain, Qt::Key_Space);
    // One press by the pointer and one by the space bar.
    EXPECT_EQ(pressed, 2);
}

// An icon's callback answering text, counting its calls.
Task<std::string> answerWith(std::string text, std::shared_ptr<int> calls) {
    // Counted when the coroutine runs, so the number tells how often an icon's callback was really
    // started.
    ++*calls;
    co_return text;
}

// Fills the command callback with a task that ends at once, so a case with only commands has no
// visible effect to sort out.
Task<void> noCommand(std::optional<std::int64_t>, std::optional<std::string>, GenControlPtr) { co_return; }

TEST_F(SharedLookWidgets, ExpandableButtonByKeyboardAndIcons) {
    struct Case {
        const char* what;
        std::string answer;
        // The messages the page is expected to show; empty when the answer holds nothing but
        // commands.
        std::vector<std::string> popups;
    };
    const Case cases[] = {
        {"a message", "Photo taken", {"Photo taken"}},
        {"commands only", "{CMD:REFRESH}", {}},
    };
    for (const Case& c : cases) {
        test::RecordingPageHost page;
        auto calls = std::make_shared<int>(0);
        auto control = GenControl::buttonFunction("Add", [](GenControls, PageRef) { return ready(std::string()); });
        // A copy by name, because the icon's lambda captures it by value and passes it on at each
        // call.
        const std::string answer = c.answer;
        std::vector<GenExpandIcon> icons{
            GenExpandIcon(GenIcon{.name = "photo_camera"}, "camera", "Camera",
                          [answer, calls](GenControls, PageRef) { return answerWith(answer, calls); }),
            GenExpandIcon(GenIcon{.name = "image"}, "photo", "Photo",
                          [calls](GenControls, PageRef) { return answerWith("", calls); })};
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* overlay = new OverlayButton({.name = "add", .label = "Add", .expandIcons = icons, .control = control,
                                           .onCommand = noCommand, .page = page.ref()});
        column->addWidget(overlay);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        overlay->setFocus();
        // The chevron follows the state: absent while collapsed, present while expanded.
        EXPECT_FALSE(overlay->trigger()->chevronShown());
        QTest::keyClick(overlay, Qt::Key_Space);
        ASSERT_TRUE(overlay->isExpanded()) << c.what;
        EXPECT_TRUE(overlay->trigger()->chevronShown());
        // One button for each icon; an assert, since front() is used next.
        ASSERT_EQ(overlay->iconButtons().size(), 2U);
        // Sent to whatever has the focus after expanding, so this also checks that the first icon
        // is a single Tab away.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), overlay->iconButtons().front()) << c.what;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Collapsed first, then the icon's callback ran and its message was shown.
        EXPECT_FALSE(overlay->isExpanded());
        EXPECT_FALSE(overlay->trigger()->chevronShown());
        // Both icons share this counter, so 1 means that the first ran and the second did not.
        EXPECT_EQ(*calls, 1);
        std::vector<std::string> shown;
        for (const PopupRequest& p : page.popups) shown.push_back(p.message);
        EXPECT_EQ(shown, c.popups) << c.what;
        // Enter toggles too.
        QTest::keyClick(overlay, Qt::Key_Return);
        EXPECT_TRUE(overlay->isExpanded());
        QTest::keyClick(overlay, Qt::Key_Return);
        EXPECT_FALSE(overlay->isExpanded());
    }
    // Without icons: the "NO ICONS" cell, whose press only collapses.
    OverlayButton bare({.label = "Attach"});
    // Expanded from code, since this button has neither a window nor a page and cannot rely on the
    // focus.
    bare.toggleExpansion();
    // The placeholder takes the place of an icon's button, so the list is not empty even without
    // icons.
    ASSERT_EQ(bare.iconButtons().size(), 1U);
    EXPECT_NE(bare.findChild<AppText*>("noIcons"), nullptr);
    QTest::mouseClick(bare.iconButtons().front(), Qt::LeftButton);
    EXPECT_FALSE(bare.isExpanded());
    // The face toggles on a tap.
    bare.resize(bare.sizeHint());
    QTest::mouseClick(bare.trigger(), Qt::LeftButton);
    EXPECT_TRUE(bare.isExpanded());
}

TEST_F(SharedLookWidgets, EnterPressesAPopupsOk) {
    QWidget window;
    window.show();
    LookPopup* popup = showSimplePopup(&window, "Saved", "OK");
    // A guarded pointer turns null when the pop-up is deleted, which the raw pointer cannot show.
    QPointer<LookPopup> alive = popup;
    ASSERT_NE(popup->findChild<Button*>("btnOk"), nullptr);
    EXPECT_EQ(popup->findChild<AppText*>("popupTitle")->text(), "Saved");
    QTest::keyClick(popup, Qt::Key_Return);
    // The pop-up is only hidden at this point and deleted later from the event loop. The raw
    // pointer may be used here but not after the wait below.
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(settle([&] { return alive.isNull(); }));

    // Without title or icon there is no title row.
    LookPopup* bare = showPopup(&window, std::nullopt, new QLabel("content"));
    EXPECT_EQ(bare->findChild<AppText*>("popupTitle"), nullptr);
    bare->reject();

    // The page host's pop-up is this one: Enter answers its first button.
    PageStack stack(
        [](const RouteSettings& r) -> std::optional<PageRoute> {
            return PageRoute{.settings = r, .page = new QWidget(), .ownsPage = true};
        },
        nullptr);
    ASSERT_TRUE(stack.pushNamed("/root"));
    auto out = std::make_shared<std::optional<std::string>>();
    // The coroutine runs up to its wait inside spawn, so the dialog can be looked up on the next
    // line without running events.
    spawn(askAndKeep(stack.topHost()->ref(), PopupRequest{"", "Delete it?", {"Yes", "No"}}, out), {});
    auto* dialog = stack.currentWidget()->findChild<LookPopup*>("popup");
    // Guards the lookups and the key press below, which need a dialog.
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChildren<Button*>("popupButton").size(), 2);
    QTest::keyClick(dialog, Qt::Key_Return);
    // The answer is passed on through the event loop, so it is waited for rather than read at
    // once.
    ASSERT_TRUE(settle([&] { return out->has_value(); }));
    // Dereferenced twice: the shared pointer first, then the optional inside it.
    EXPECT_EQ(**out, "Yes");
}

TEST_F(SharedLookWidgets, InvisibleButtonsPassTheFocusOn) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new Button({.label = "Before"});
    auto* hidden = new Button({.label = "Hidden", .isVisible = false});
    auto* overlay = new OverlayButton({.label = "More", .isVisible = false});
    auto* after = new Button({.label = "After"});
    // Added in the order the focus is to travel: from the hidden button to the hidden expandable
    // one, then to the last button.
    for (QWidget* w : std::initializer_list<QWidget*>{before, hidden, overlay, after}) column->addWidget(w);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Given to the invisible button directly, as a screen might do from code, rather than reached
    // by Tab.
    hidden->setFocus();
    // At once for the button, after the frame for the expandable one.
    EXPECT_EQ(QApplication::focusWidget(), overlay);
    // The expandable button hands the focus on only once events have run, hence a wait instead of
    // a direct check.
    ASSERT_TRUE(settle([&] { return QApplication::focusWidget() == after; }));
}

TEST_F(SharedLookWidgets, AvatarAndCaptionBox) {
    for (int maxLength : {0, 30}) {
        GenControl control(GenControlType::circleAvatar);
        control.maxLength = maxLength;
        control.label = "JD";
        control.backColor = 0xFF00FF00;
        CircleAvatar avatar(control, "");
        // A length of 0 gives the default width of 40. Otherwise the length acts as the radius: 30
        // gives a circle 60 wide.
        EXPECT_EQ(avatar.width(), maxLength == 0 ? 40 : 60);
        // Three pixels below the top centre is inside the circle yet above the initials, so the
        // sample is the plain back colour.
        EXPECT_EQ(pixelAt(avatar, avatar.width() / 2, 3), 0xFF00FF00U);
        // Outside the circle nothing is drawn.
        EXPECT_NE(pixelAt(avatar, 0, 0), 0xFF00FF00U);
    }
    CaptionBoxWidget box(LabelWidth{.label = "Code", .width = 80, .borderRadius = BorderRadius::circular(11)});
    box.resize(80, 40);
    // The sample lies near the right end at half height, away from the caption and the rounded
    // corners.
    EXPECT_EQ(pixelAt(box, 70, 20), 0xFF1967D2U);
    box.setHasFocus(true);
    // Grabbed again after the change, so the new colour is what the box paints and not only what
    // it remembers.
    EXPECT_EQ(pixelAt(box, 70, 20), 0xFF262F63U);
    // Only the left corners are rounded.
    EXPECT_EQ(pixelAt(box, 79, 0), 0xFF262F63U);
    // The radius of 11 cuts this corner away, while the top right one above is filled although the
    // radius was given as circular.
    EXPECT_NE(pixelAt(box, 0, 0), 0xFF262F63U);
}

}  // namespace shared_look_widgets_test
