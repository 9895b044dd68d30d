/*
 * Checks how the check box and the switch of a generated form react to clicks, the Space key and
 * new records. Each test builds control records, lays them out in a real shown FormLayoutWidget
 * and drives the toggle button with simulated input. It then reads back the record's value, the
 * text beside the toggle and the form's own validation. The fixture's counters and command log are
 * shared pointers filled by the callbacks, so a test can tell whether a check, a change notice or
 * a command ran. The validate helpers either answer at once or wait for a button click, which lets
 * a test look at a control while its check is still running.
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
#include "logic/plugin/plugin_register.h"
#include "support/recording_page_host.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/check_controls.h"
#include "ui/simple_form_generator/gen/ui/shared/app_text.h"
#include "ui/simple_form_generator/gen/ui/shared/frames.h"

using namespace neska;

namespace check_controls_test {

// Used both in the form's arguments and when a hook is registered, so the hook belongs to the
// table the form shows.
constexpr const char* kCheckControlsTable = "CheckControlsTest";

// The parameters are taken by value, so the coroutine frame keeps its own counter and answer after
// the lambda that called it has returned.
Task<std::string> checkControlsTestAnswer(std::shared_ptr<int> calls, std::string answer) {
    ++*calls;
    co_return answer;
}

// Stays suspended until the release button is clicked, which keeps the check open for as long as a
// test needs. With a null button it answers at once. The counter goes up before the wait, so a
// started check is counted even while it has no answer yet.
Task<std::string> checkControlsTestHeld(std::shared_ptr<int> calls, QPointer<QPushButton> release, std::string answer) {
    ++*calls;
    if (release) co_await qCoro(release.data(), &QPushButton::clicked);
    co_return answer;
}

// The lambda holds copies of the counter and the answer, so the record can call it repeatedly and
// after the caller's variables are gone.
GenValidate checkControlsTestValidate(std::shared_ptr<int> calls, std::string answer) {
    return [calls, answer](GenControls, PageRef) { return checkControlsTestAnswer(calls, answer); };
}

// A callback without a command is logged as an empty string, so an empty log means the callback
// did not run at all.
Task<void> checkControlsTestRecord(std::shared_ptr<std::vector<std::string>> log, std::optional<std::string> command) {
    log->push_back(command.value_or(""));
    co_return;
}

// Both kinds start with the value false. A kind other than checkBox gives a switch.
GenControlPtr checkControlsTestMake(GenControlType kind, const std::string& name, const std::string& label) {
    return kind == GenControlType::checkBox ? GenControl::checkBox(name, false, label)
                                            : GenControl::switchBox(name, false, label);
}

// The form, log and counter live in the fixture, while the laid-out widget is a local of each test
// and so is destroyed before them.
class CheckControlsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override {
        // Starts from an empty register, so a hook left by another test cannot answer here.
        PluginRegister::clear();
        registerCheckControls();
    }
    void TearDown() override {
        PluginRegister::clear();
        RendererRegistry::instance().reset();
        // Gives the event loop one turn, so events and deferred deletions still pending are
        // handled before the next test.
        QTest::qWait(0);
    }

    // Lays the controls out in a shown window and returns once the first events have run, so sizes
    // and focus can be tested straight away. The caller owns the widget; destroying it takes the
    // controls off the page.
    std::unique_ptr<FormLayoutWidget> layOut(GenControls controls) {
        FormLayoutContext c;
        c.translation = std::make_shared<TranslationServiceImpl>();
        c.page = page.ref();
        c.formKey = form;
        // The callbacks capture the shared pointers and not the fixture, so a late callback still
        // writes to a live object.
        std::shared_ptr<std::vector<std::string>> log = commands;
        c.onCommand = [log](std::optional<std::int64_t>, std::optional<std::string> command, GenControlPtr) {
            return checkControlsTestRecord(log, std::move(command));
        };
        std::shared_ptr<int> changed = changes;
        c.onValueChanged = [changed](GenControlPtr) { ++*changed; };
        LayoutOptions o;
        o.screen = {900, 700};
        o.maxWidth = 800;
        o.embedded = true;
        o.arguments.tableName = kCheckControlsTable;
        o.arguments.objectId = 5;
        auto w = std::make_unique<FormLayoutWidget>(std::move(c), std::move(o));
        w->setControls(std::move(controls));
        w->resize(800, 600);
        w->show();
        QApplication::processEvents();
        return w;
    }

    // Gives null both for an unknown name and for a renderer of another type, so callers assert on
    // the result before using it.
    YesNoControl* yesNo(FormLayoutWidget& w, const std::string& name) {
        return qobject_cast<YesNoControl*>(w.renderer(name));
    }

    test::RecordingPageHost page;
    std::shared_ptr<GenFormFields> form = std::make_shared<GenFormFields>();
    std::shared_ptr<std::vector<std::string>> commands = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<int> changes = std::make_shared<int>(0);
};

TEST_F(CheckControlsTest, AMissingValueIsUntickedAClickMakesItTrueAndFalsePassesTheRequiredRule) {
    for (GenControlType kind : {GenControlType::checkBox, GenControlType::switchBox}) {
        SCOPED_TRACE(enumName(kind));
        GenControlPtr c = checkControlsTestMake(kind, "agree", "Agree");
        // Replaces the false set by the factory with no value at all, which is the state the
        // required rule rejects.
        c->value = GenValue();
        c->isNotEmpty = true;
        auto w = layOut({c});
        YesNoControl* r = yesNo(*w, "agree");
        ASSERT_NE(r, nullptr);
        EXPECT_FALSE(r->toggle()->isChecked());
        // Without an error the label is followed by a no-break space. With one, an ordinary space
        // and the message take its place, as in "Terms Too late".
        EXPECT_EQ(r->text()->text().toStdString(), "Agree\u00A0");
        // The form's required rule fails only for a missing value.
        ASSERT_TRUE(form->hasField("agree"));
        EXPECT_EQ(form->validateField("agree"), "This field cannot be empty.");
        QTest::mouseClick(r->toggle(), Qt::LeftButton);
        EXPECT_TRUE(r->toggle()->isChecked());
        ASSERT_TRUE(c->value.is<bool>());
        EXPECT_TRUE(c->value.get<bool>());
        EXPECT_EQ(form->validateField("agree"), "");
        // The second click stores false and not a missing value, so the required rule still
        // passes: missing fails, true passes, false passes.
        QTest::mouseClick(r->toggle(), Qt::LeftButton);
        EXPECT_FALSE(c->value.get<bool>());
        EXPECT_EQ(form->validateField("agree"), "");
        EXPECT_FALSE(r->hasError());
        EXPECT_TRUE(form->validateAndSave());
    }
}

TEST_F(CheckControlsTest, TheCheckAfterAChangeShowsItsErrorAfterTheLabel) {
    // One row of the table. An empty before registers no hook and an empty validate leaves the
    // record without a check, which differs from a check that answers with an empty string.
    struct Case {
        const char* name;
        GenControlType kind;
        bool required;
        std::optional<std::string> before;
        std::optional<std::string> validate;
        std::string shown;
        bool hasError;
        int validateCalls;
        std::vector<std::string> commands;
    };
    // In the first row the hook's refusal ends the check, so validate is called 0 times and "Mine"
    // never shows. In the second, "{CMD:REFRESH_ALL}Not allowed" is split: REFRESH_ALL goes to the
    // command log and only "Not allowed" follows the label. The last row registers a hook for a
    // switch and expects it to have no effect.
    const std::vector<Case> cases = {
        {"before hook", GenControlType::checkBox, false, std::string("Refused by the plug-in"), std::string("Mine"),
         "Terms Refused by the plug-in", true, 0, {}},
        {"validate error", GenControlType::checkBox, false, std::nullopt, std::string("{CMD:REFRESH_ALL}Not allowed"),
         "Terms Not allowed", true, 1, {"REFRESH_ALL"}},
        {"required answered empty", GenControlType::checkBox, true, std::nullopt, std::string(""), "Terms\u00A0", false,
         1, {}},
        {"switch answered empty", GenControlType::switchBox, true, std::nullopt, std::string(""), "Terms\u00A0", false,
         1, {}},
        {"switch error", GenControlType::switchBox, false, std::nullopt, std::string("Too late"), "Terms Too late", true,
         1, {}},
        {"switch ignores hooks", GenControlType::switchBox, false, std::string("Hook"), std::nullopt, "Terms\u00A0",
         false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the hook and the commands of the previous row must go
        // first.
        PluginRegister::clear();
        commands->clear();
        if (c.before)
            PluginRegister::registerValidate(kCheckControlsTable, "terms", true,
                                             [a = *c.before](const PluginRegister::Controls&, std::int64_t) { return a; });
        auto calls = std::make_shared<int>(0);
        GenControlPtr control = checkControlsTestMake(c.kind, "terms", "Terms");
        control->isNotEmpty = c.required;
        if (c.validate) control->validate = checkControlsTestValidate(calls, *c.validate);
        auto w = layOut({control});
        YesNoControl* r = yesNo(*w, "terms");
        ASSERT_NE(r, nullptr);
        // Nothing is checked before a change.
        EXPECT_EQ(*calls, 0);
        QTest::mouseClick(r->toggle(), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(*calls, c.validateCalls);
        EXPECT_EQ(r->text()->text().toStdString(), c.shown);
        EXPECT_EQ(r->hasError(), c.hasError);
        EXPECT_EQ(*commands, c.commands);
        // The cast is null for a check box, so the frame is tested for switches only. The error
        // changes the outline colour, while its message stays beside the label and the frame has
        // no caption.
        if (auto* sw = qobject_cast<SwitchBoxControl*>(r)) {
            const ArgbColor frame = sw->decorator()->look().outlineColors[0];
            EXPECT_EQ(frame, c.hasError ? 0xFFD32F2Fu : 0xFFDCDCDCu);
            EXPECT_FALSE(sw->decorator()->look().caption.has_value());
        }
    }
}

TEST_F(CheckControlsTest, ReadOnlyControlsIgnoreClicksAndSpace) {
    // One counter serves both controls, so a single zero at the end covers the box and the switch.
    auto calls = std::make_shared<int>(0);
    GenControlPtr box = checkControlsTestMake(GenControlType::checkBox, "box", "Box");
    GenControlPtr sw = checkControlsTestMake(GenControlType::switchBox, "sw", "Switch");
    for (const GenControlPtr& c : {box, sw}) {
        c->isReadOnly = true;
        c->validate = checkControlsTestValidate(calls, "Error");
    }
    auto w = layOut({box, sw});
    for (const char* name : {"box", "sw"}) {
        SCOPED_TRACE(name);
        YesNoControl* r = yesNo(*w, name);
        ASSERT_NE(r, nullptr);
        QTest::mouseClick(r->toggle(), Qt::LeftButton);
        // Focus is set explicitly so that Space tests the read-only rule and not a missing focus.
        r->toggle()->setFocus();
        QTest::keyClick(r->toggle(), Qt::Key_Space);
        EXPECT_FALSE(r->toggle()->isChecked());
        EXPECT_FALSE(r->control()->value.get<bool>());
    }
    EXPECT_EQ(*calls, 0);
    EXPECT_EQ(*changes, 0);
}

TEST_F(CheckControlsTest, SpaceTogglesTabMovesOnAndAHiddenSwitchTakesNoRoomAndPassesTheFocusOn) {
    GenControlPtr box = checkControlsTestMake(GenControlType::checkBox, "box", "Box");
    GenControlPtr hidden = checkControlsTestMake(GenControlType::switchBox, "hidden", "Hidden");
    // With willShow set the hidden control still gets a renderer, which the layout reduces to
    // width 1 and height 0.
    hidden->isVisible = false;
    hidden->willShow = true;
    GenControlPtr sw = checkControlsTestMake(GenControlType::switchBox, "sw", "Switch");
    auto w = layOut({box, hidden, sw});
    w->activateWindow();
    // Focus moves between widgets only in an active window, so the Tab checks below depend on this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    YesNoControl* first = yesNo(*w, "box");
    YesNoControl* gone = yesNo(*w, "hidden");
    YesNoControl* last = yesNo(*w, "sw");
    ASSERT_TRUE(first && gone && last);
    EXPECT_EQ(gone->width(), 1);
    EXPECT_EQ(gone->height(), 0);

    first->toggle()->setFocus();
    QTest::keyClick(first->toggle(), Qt::Key_Space);
    EXPECT_TRUE(box->value.get<bool>());
    EXPECT_EQ(*changes, 0);  // its own check runs the callbacks: no change notice besides
    // Tab skips the hidden switch.
    QTest::keyClick(first->toggle(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), last->toggle());
    QTest::keyClick(last->toggle(), Qt::Key_Space);
    EXPECT_TRUE(sw->value.get<bool>());
    EXPECT_TRUE(last->toggle()->isChecked());
    // Focus given to the hidden switch itself goes on as well.
    gone->toggle()->setFocus(Qt::OtherFocusReason);
    // The hidden switch may pass the focus on through a queued event, so events run before the
    // focus is read.
    QApplication::processEvents();
    EXPECT_NE(QApplication::focusWidget(), gone->toggle());
    EXPECT_FALSE(hidden->value.get<bool>());
}

TEST_F(CheckControlsTest, AChangeWhileTheCheckRunsIsIgnoredAndALateAnswerIsDropped) {
    // Never shown; its click signal is what resumes the held check. It is declared before the form
    // widget, so it outlives it.
    QPushButton release;
    QPointer<QPushButton> guard(&release);
    auto calls = std::make_shared<int>(0);
    GenControlPtr box = checkControlsTestMake(GenControlType::checkBox, "box", "Box");
    box->validate = [calls, guard](GenControls, PageRef) { return checkControlsTestHeld(calls, guard, "Wait"); };
    auto w = layOut({box});
    YesNoControl* r = yesNo(*w, "box");
    ASSERT_NE(r, nullptr);
    QTest::mouseClick(r->toggle(), Qt::LeftButton);
    // No events are processed before this line, so it sees the check still waiting. The value is
    // already true, as the record changes before the answer comes.
    EXPECT_TRUE(r->isChecking());
    EXPECT_TRUE(box->value.get<bool>());
    // Ignored: the value and the tick stay.
    QTest::mouseClick(r->toggle(), Qt::LeftButton);
    r->toggle()->setFocus();
    QTest::keyClick(r->toggle(), Qt::Key_Space);
    EXPECT_TRUE(box->value.get<bool>());
    EXPECT_TRUE(r->toggle()->isChecked());
    EXPECT_EQ(*calls, 1);
    release.click();
    QApplication::processEvents();
    EXPECT_FALSE(r->isChecking());
    EXPECT_EQ(r->text()->text().toStdString(), "Box Wait");
    // Free again; this check's answer comes after the control left the page.
    QTest::mouseClick(r->toggle(), Qt::LeftButton);
    // The earlier error does not block the next change: this click starts a second check and sets
    // the value back to false.
    EXPECT_EQ(*calls, 2);
    EXPECT_FALSE(box->value.get<bool>());
    // Destroys the renderer while its check is still suspended. The click on release then resumes
    // that check with no control left to show "Wait", and the form must no longer know the field.
    w.reset();
    release.click();
    QApplication::processEvents();
    EXPECT_FALSE(form->hasField("box"));
}

TEST_F(CheckControlsTest, ANewerRecordKeepsTheFocusAndShowsItsValue) {
    for (GenControlType kind : {GenControlType::checkBox, GenControlType::switchBox}) {
        SCOPED_TRACE(enumName(kind));
        auto w = layOut({checkControlsTestMake(kind, "flag", "Flag")});
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        YesNoControl* r = yesNo(*w, "flag");
        ASSERT_NE(r, nullptr);
        QAbstractButton* toggle = r->toggle();
        toggle->setFocus();
        GenControlPtr newer = checkControlsTestMake(kind, "flag", "Flag again");
        // Differs from the record on screen, so a ticked toggle proves the new value was taken
        // over.
        newer->value = true;
        w->setControls({newer});
        // Same name and kind, so the renderer and its button must be reused. A rebuilt button
        // would lose the focus. The change count stays 0 because a new record is not the user's
        // change.
        EXPECT_EQ(w->renderer("flag"), r);
        EXPECT_EQ(r->toggle(), toggle);
        EXPECT_TRUE(toggle->hasFocus());
        EXPECT_TRUE(toggle->isChecked());
        EXPECT_EQ(r->text()->text().toStdString(), "Flag again\u00A0");
        EXPECT_EQ(*changes, 0);
    }
}

}  // namespace check_controls_test
