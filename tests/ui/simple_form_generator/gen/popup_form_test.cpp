/*
 * Lays out a group control that opens a pop-up form, opens it by key or from code, and presses its
 * buttons. controls() builds the list and keeps the group, show() puts it in a new layout, and
 * open() returns the dialog, or null if none came up. The validate callback shares one script
 * object with the test: it notes what the group held at a press and hands out the next answer.
 * Message text in an answer keeps the pop-up open; an empty one lets it close. A widget from an
 * earlier show() is gone after the next.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "logic/plugin/plugin_register.h"
#include "support/recording_page_host.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/check_controls.h"
#include "ui/simple_form_generator/gen/ui/control_widget/popup_form.h"
#include "ui/simple_form_generator/gen/ui/control_widget/text_controls.h"
#include "ui/simple_form_generator/gen/ui/control_widget/text_field.h"
#include "ui/simple_form_generator/gen/ui/shared/app_text.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"

namespace neska {
namespace {

// What the validate callback saw and what it answers next.
struct PopupFormTestScript {
    // The group's initialValue at each validate call, in order: 1 after OK, 0 after Cancel.
    std::vector<GenValue> buttonsSeen;
    // Taken from the front, one per call. Once none are left the answer is empty, so a test that
    // sets none gets a pop-up that closes on the first press.
    std::vector<std::string> answers;
};

Task<std::string> popupFormTestValidate(std::shared_ptr<PopupFormTestScript> script, GenControlPtr group) {
    // Read at the moment of the call, so the noted value shows that the control stored the
    // button's number before it asked.
    script->buttonsSeen.push_back(group->initialValue);
    std::string answer;
    if (!script->answers.empty()) {
        answer = script->answers.front();
        script->answers.erase(script->answers.begin());
    }
    co_return answer;
}

// The answer is a by-value parameter, so the coroutine's own frame holds it after the calling
// lambda has returned.
Task<std::optional<std::string>> popupFormTestSelect(std::string answer) { co_return answer; }

// A button's press noted by its name.
Task<std::string> popupFormTestPress(std::shared_ptr<std::vector<std::string>> pressed, std::string name,
                                     std::string answer) {
    pressed->push_back(std::move(name));
    co_return answer;
}

// Control kinds are registered anew for each test, because TearDown resets the registry they went
// into.
class PopupFormTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override {
        registerPopupFormControl();
        registerTextFieldControl();
        registerCheckControls();
        registerTextControls();
    }
    // The layout goes first, while the registries its renderers came from are still filled.
    // Clearing the plugins also drops a hook that captured a test's local variable by reference.
    // The wait at the end runs pending events and deferred deletions before the next test starts.
    void TearDown() override {
        layout.reset();
        PluginRegister::clear();
        RendererRegistry::instance().reset();
        QTest::qWait(0);
    }

    // A group "extra" (Details) gathering two text fields, after a field of the form itself.
    GenControls controls(GenControl::PopupFormArgs args = {}) {
        // The list holds name, group, note1, note2 and the end marker at indexes 0 to 4; the
        // Escape test replaces 2 and 3 by position.
        GenControls list;
        list.push_back(GenControl::textField("name", "Name"));
        // The member and the list point to the same control, so a test can read here what a press
        // wrote into it.
        group = GenControl::popupFormBegin("extra", "Details", std::move(args));
        group->value = std::string("Two notes");
        list.push_back(group);
        list.push_back(GenControl::textField("note1", "Note 1"));
        list.push_back(GenControl::textField("note2", "Note 2"));
        list.push_back(GenControl::popupFormEnd());
        return list;
    }
    // The validate callback of the group, answering from the script.
    GenValidate scripted() {
        // The group is reached through this and read only when the callback runs. scripted() is
        // evaluated as an argument of controls(), before that call assigns the new group, so a
        // copy taken here would be null or the group of the previous round.
        return [script = script, this](GenControls, PageRef) { return popupFormTestValidate(script, group); };
    }

    // Replaces the layout, which destroys the previous one and its renderers. Returns null when
    // the control "extra" has no renderer of the expected type.
    PopUpWidget* show(GenControls list) {
        FormLayoutContext context;
        context.page = page.ref();
        context.formKey = form;
        LayoutOptions options;
        // A validate hook is looked up by this table name, so a test that registers one has to use
        // the same "Customer".
        options.arguments.tableName = "Customer";
        options.screen = {900, 600};
        options.maxWidth = 900;
        options.embedded = true;
        layout = std::make_unique<FormLayoutWidget>(context, options);
        layout->setControls(std::move(list));
        layout->resize(900, 400);
        layout->show();
        layout->activateWindow();
        // Keyboard focus exists only in an active window; without this wait the key presses that
        // follow could find no focus widget.
        EXPECT_TRUE(QTest::qWaitForWindowActive(layout.get()));
        return qobject_cast<PopUpWidget*>(layout->renderer("extra"));
    }
    // Opens the pop-up from the keyboard.
    static PopUpFormDialog* open(PopUpWidget* w, Qt::Key key = Qt::Key_Space) {
        w->focusTarget()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w->focusTarget(), key);
        QTest::qWait(0);
        // Null when the select gate refused, which the gate test relies on; so the wait for
        // activation is made only for a dialog that exists.
        PopUpFormDialog* d = w->openDialog();
        if (d) EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        return d;
    }
    // The wait after the click lets the press's coroutine and the closing of the dialog finish, so
    // callers can check the result at once.
    static void click(QWidget* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::qWait(0);
    }

    test::RecordingPageHost page;
    // One form for the whole test, reused by repeated show() calls; it tells which fields belong
    // to the page rather than to the pop-up.
    std::shared_ptr<GenFormFields> form = std::make_shared<GenFormFields>();
    std::unique_ptr<FormLayoutWidget> layout;
    // Set by controls(), or by a test that builds its own list.
    GenControlPtr group;
    std::shared_ptr<PopupFormTestScript> script = std::make_shared<PopupFormTestScript>();
};

TEST_F(PopupFormTest, ShowsTheValueAndKeepsTheGatheredControlsOffThePage) {
    PopUpWidget* w = show(controls());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->shownText(), "Two notes");
    // A gathered control gets no renderer in the page's layout; it has one only in the form of the
    // open pop-up.
    EXPECT_EQ(layout->renderer("note1"), nullptr);
    EXPECT_EQ(w->openDialog(), nullptr);
}

TEST_F(PopupFormTest, SpaceAndEnterOpenThePopupWithItsControlsInAFormOfItsOwn) {
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        PopUpWidget* w = show(controls());
        PopUpFormDialog* d = open(w, key);
        ASSERT_NE(d, nullptr) << key;
        ASSERT_NE(d->form(), nullptr);
        EXPECT_NE(d->form()->renderer("note1"), nullptr);
        EXPECT_NE(d->form()->renderer("note2"), nullptr);
        // Their fields are the pop-up's, not the page form's.
        EXPECT_TRUE(w->popupForm()->hasField("note1"));
        EXPECT_FALSE(form->hasField("note1"));
        EXPECT_TRUE(form->hasField("name"));
        ASSERT_NE(d->okButton(), nullptr);
        // The group has no validate callback here, so Cancel closes at once and the next key
        // starts from a new layout with nothing open.
        click(d->cancelButton());
        EXPECT_EQ(w->openDialog(), nullptr);
    }
}

TEST_F(PopupFormTest, AScreenOpensThePopupFromCodeThroughTheControlsKey) {
    PopUpWidget* w = show(controls({.key = "extraKey"}));
    ASSERT_NE(w, nullptr);
    const TapTargets::Action tap = TapTargets::find("extraKey");
    ASSERT_TRUE(tap);
    // The tap gives a task that has to be spawned to run; an error it ends with fails the test
    // instead of being lost.
    spawn(tap(), [](const std::string& error) { ADD_FAILURE() << error; });
    QTest::qWait(0);
    PopUpFormDialog* d = w->openDialog();
    ASSERT_NE(d, nullptr);
    // A second tap while it is open changes nothing.
    spawn(tap(), [](const std::string& error) { ADD_FAILURE() << error; });
    QTest::qWait(0);
    // The same pointer as before shows that the second tap neither replaced nor closed the dialog.
    EXPECT_EQ(w->openDialog(), d);
    click(d->cancelButton());
    EXPECT_EQ(w->openDialog(), nullptr);
    layout.reset();
    EXPECT_FALSE(TapTargets::find("extraKey")) << "the key goes with its renderer";
}

TEST_F(PopupFormTest, OkAndCancelSetInitialValueBeforeValidateAndClose) {
    struct Case {
        bool ok;
        std::int64_t expected;
    };
    // The group starts at 7, which is neither button's value, so a press that failed to write 1 or
    // 0 would show up.
    for (const Case& c : {Case{true, 1}, Case{false, 0}}) {
        // The script outlives the rounds, and the check for exactly one call below needs an empty
        // list.
        script->buttonsSeen.clear();
        PopUpWidget* w = show(controls({.initialValue = std::int64_t{7}, .validate = scripted()}));
        PopUpFormDialog* d = open(w);
        ASSERT_NE(d, nullptr);
        click(c.ok ? d->okButton() : d->cancelButton());
        ASSERT_EQ(script->buttonsSeen.size(), 1u) << c.ok;
        EXPECT_EQ(script->buttonsSeen[0], GenValue(c.expected));
        EXPECT_EQ(group->initialValue, GenValue(c.expected));
        EXPECT_EQ(w->openDialog(), nullptr);
        // The shown value is the screen's; the control does not set it.
        EXPECT_EQ(w->shownText(), "Two notes");
    }
}

TEST_F(PopupFormTest, AValidateMessageShowsAboveTheControlsAndThePopupStaysOpen) {
    // The first answer carries a command before its text; the dialog shows the text without it.
    // The second is empty, so the second press closes.
    script->answers = {"{CMD:REFRESH}Note 1 is missing", ""};
    PopUpWidget* w = show(controls({.validate = scripted()}));
    PopUpFormDialog* d = open(w);
    ASSERT_NE(d, nullptr);
    click(d->okButton());
    // An assert, since the lines below use d and it must still be the open dialog.
    ASSERT_EQ(w->openDialog(), d);
    EXPECT_EQ(d->message(), "Note 1 is missing");
    // Both tops are mapped into the dialog's coordinates, where y grows downwards, so the smaller
    // value is the higher widget.
    EXPECT_LT(d->messageLine()->mapTo(d, QPoint()).y(), d->form()->mapTo(d, QPoint()).y());
    // No pop-up of the page: the message is inside the pop-up form.
    EXPECT_TRUE(page.popups.empty());
    // The next press that leaves no message closes it.
    click(d->cancelButton());
    EXPECT_EQ(w->openDialog(), nullptr);
    // Cancel went through validate as well: one call for OK and one for Cancel.
    EXPECT_EQ(script->buttonsSeen.size(), 2u);
}

TEST_F(PopupFormTest, TheBeforeHookRunsAndAWithoutValidatePressOnlyCloses) {
    int hookCalls = 0;
    // The hook returns text, yet the dialog closes below, so its answer is not treated as a
    // validate message.
    PluginRegister::registerValidate("Customer", "extra", true, [&hookCalls](const auto&, std::int64_t) {
        ++hookCalls;
        return std::string("ignored text");
    });
    PopUpWidget* w = show(controls());
    PopUpFormDialog* d = open(w);
    ASSERT_NE(d, nullptr);
    click(d->okButton());
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(w->openDialog(), nullptr);
    // With no validate callback the press does not store its 1 either; the group's initialValue
    // stays null.
    EXPECT_TRUE(group->initialValue.isNull());
}

TEST_F(PopupFormTest, TheGateStopsThePopupWithItsMessageAndAnEmptyAnswerOpensIt) {
    PopUpWidget* w = show(controls({.select = [](PageRef, std::int64_t) { return popupFormTestSelect("Choose a customer"); }}));
    EXPECT_EQ(open(w), nullptr);
    // The refusal appears as a pop-up of the page with a single button, unlike a validate message,
    // which stays inside the form.
    ASSERT_EQ(page.popups.size(), 1u);
    EXPECT_EQ(page.popups[0].message, "Choose a customer");
    ASSERT_EQ(page.popups[0].buttons.size(), 1u);

    w = show(controls({.select = [](PageRef, std::int64_t) { return popupFormTestSelect("{CMD:REFRESH}"); }}));
    EXPECT_NE(open(w), nullptr);
    // Still the one from the first half: an answer holding only a command counts as empty and
    // raises no message.
    EXPECT_EQ(page.popups.size(), 1u);
}

TEST_F(PopupFormTest, TabMovesInsideThePopupAndEnterOnOkPressesIt) {
    PopUpWidget* w = show(controls({.validate = scripted()}));
    PopUpFormDialog* d = open(w);
    ASSERT_NE(d, nullptr);
    QWidget* first = d->form()->renderer("note1")->focusTarget();
    QWidget* second = d->form()->renderer("note2")->focusTarget();
    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), second);
    // The dialog has a form of its own, so Tab goes from field to field there and does not leave
    // for the page behind it.
    EXPECT_TRUE(d->isAncestorOf(QApplication::focusWidget()));
    d->okButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(d->okButton(), Qt::Key_Return);
    QTest::qWait(0);
    ASSERT_EQ(script->buttonsSeen.size(), 1u);
    EXPECT_EQ(script->buttonsSeen[0], GenValue(1));
    EXPECT_EQ(w->openDialog(), nullptr);
}

// A pop-up without the dialog's buttons: Enter typed in one of its fields presses its button whose
// shortcut is Enter, and no other; still so once a button of it has drawn its controls again.
TEST_F(PopupFormTest, EnterInAFieldPressesThePopupsOwnEnterButton) {
    auto pressed = std::make_shared<std::vector<std::string>>();
    // The button's callback copies the name, the answer and the shared list, so it does not depend
    // on this lambda's arguments.
    auto button = [pressed](const std::string& name, std::string answer, std::optional<ShortCut> shortcut) {
        return GenControl::buttonFunction(
            name,
            [pressed, name, answer](GenControls, PageRef) { return popupFormTestPress(pressed, name, answer); },
            {.fieldName = name, .isSmall = true, .shortcut = shortcut});
    };
    GenControls list;
    group = GenControl::popupFormBegin("extra", "Details", {.showPopupWidgets = false});
    list.push_back(group);
    list.push_back(GenControl::textField("note1", "Note 1"));
    // Its answer is a command that makes the pop-up draw its controls again.
    list.push_back(button("redraw", "{CMD:UPDATE_CONTROLS}", std::nullopt));
    list.push_back(button("go", "", ShortCut{.keyLabel = "Enter"}));
    list.push_back(GenControl::popupFormEnd());
    PopUpWidget* w = show(std::move(list));
    PopUpFormDialog* d = open(w);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->okButton(), nullptr);
    // The field is looked up at each call, because a redraw may have replaced the renderer found
    // earlier. The wait looks at the last name noted: on the second call the list is go, redraw,
    // so it cannot pass before Enter has pressed "go" again.
    auto enterInNote = [&] {
        QWidget* field = d->form()->renderer("note1")->focusTarget();
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClick(field, Qt::Key_Return);
        return QTest::qWaitFor([&] { return !pressed->empty() && pressed->back() == "go"; }, 2000);
    };
    EXPECT_TRUE(enterInNote());
    // The whole list is compared, so an Enter that also pressed "redraw" would fail.
    EXPECT_EQ(*pressed, std::vector<std::string>{"go"});

    click(d->form()->renderer("redraw")->findChild<Button*>());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pressed->size() == 2u; }, 2000));
    EXPECT_TRUE(enterInNote());
    EXPECT_EQ(*pressed, (std::vector<std::string>{"go", "redraw", "go"}));
}

// Escape where the keyboard is inside the pop-up does what its close button does: CANCEL (its
// check told 0) where it has one, else it just closes. A pop-up list of switches does the same.
TEST_F(PopupFormTest, EscapeClosesThePopupAsItsCloseButtonDoes) {
    struct Case {
        bool buttons;
        bool switches;
        std::string answer;  // the check's answer to CANCEL
        bool staysOpen;
    };
    for (const Case& c : {Case{true, false, "", false}, Case{true, true, "", false}, Case{false, false, "", false},
                          Case{false, true, "", false}, Case{true, false, "Note 1 is missing", true}}) {
        // Names the failing round; the last case, for example, reads "10Note 1 is missing".
        SCOPED_TRACE(std::to_string(c.buttons) + std::to_string(c.switches) + c.answer);
        script->buttonsSeen.clear();
        // Without buttons the check is not called and this answer stays unused, so it is set anew
        // in each round.
        script->answers = {c.answer};
        GenControls list = controls({.validate = scripted(), .showPopupWidgets = c.buttons});
        if (c.switches) {
            list[2] = GenControl::switchBox("note1", false, "A - First");
            list[3] = GenControl::switchBox("note2", true, "B - Second");
        }
        PopUpWidget* w = show(std::move(list));
        PopUpFormDialog* d = open(w);
        ASSERT_NE(d, nullptr);
        QWidget* inside = d->form()->renderer("note1")->focusTarget();
        ASSERT_NE(inside, nullptr);
        inside->setFocus(Qt::TabFocusReason);
        // Escape has to arrive while the focus is inside the pop-up; sent earlier, it would not
        // test that route.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == inside; }, 2000));
        QTest::keyClick(inside, Qt::Key_Escape);
        QTest::qWait(0);
        if (c.buttons) {
            ASSERT_EQ(script->buttonsSeen.size(), 1u);
            EXPECT_EQ(script->buttonsSeen[0], GenValue(0));
        } else {
            EXPECT_TRUE(script->buttonsSeen.empty());
        }
        if (c.staysOpen) {
            EXPECT_EQ(w->openDialog(), d);
            EXPECT_EQ(d->message(), c.answer);
            // The message kept the dialog open, so the test ends it itself before the shared check
            // that none is open.
            d->done(QDialog::Rejected);
            QTest::qWait(0);
        }
        EXPECT_EQ(w->openDialog(), nullptr);
    }
}

TEST_F(PopupFormTest, WithoutPopupWidgetsThereIsNeitherOkNorCancel) {
    PopUpWidget* w = show(controls({.showPopupWidgets = false}));
    PopUpFormDialog* d = open(w);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->okButton(), nullptr);
    EXPECT_EQ(d->cancelButton(), nullptr);
    // There is no button to press, so the dialog is closed through QDialog's own reject.
    d->reject();
    QTest::qWait(0);
    EXPECT_EQ(w->openDialog(), nullptr);
}

}  // namespace
}  // namespace neska
