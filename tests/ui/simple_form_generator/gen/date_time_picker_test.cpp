/*
 * Checks the date and time field of a generated form by driving real Qt widgets with mouse and key
 * events. The fixture lays controls out in an active window and hands the layout callbacks that
 * write to a shared log and counter, so a test reads the outcome from the control's value, the
 * field's text and those records. A tap on the field opens a calendar dialog, and confirming it
 * either stores the day or opens a second dialog with a clock. The field's code resumes from the
 * event loop after a dialog answers, so the helpers let the loop run before anything is checked.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorosignal.h>

#include "base/services/translation_service.h"
#include "screens/simple_form_generator/date_field.h"
#include "screens/simple_form_generator/field_rules.h"
#include "support/recording_page_host.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/date_time_picker.h"
#include "ui/simple_form_generator/gen/ui/shared/app_text.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"
#include "ui/simple_form_generator/gen/ui/shared/date_time_field.h"
#include "ui/simple_form_generator/gen/ui/shared/frames.h"

namespace neska {
namespace {

// Logs the command and finishes at once, writing a missing one as an empty string. A coroutine
// keeps its by-value parameters in its own frame, so the log and the command live as long as the
// task does.
Task<void> dateTimePickerTestRecord(std::shared_ptr<std::vector<std::string>> commands, std::optional<std::int64_t>,
                                    std::optional<std::string> command, GenControlPtr) {
    commands->push_back(command.value_or(""));
    co_return;
}

// The returned text is the verdict. In these tests an empty one means no error, "{CMD:REFRESH}"
// runs a command, and other text such as "Too late" becomes the error.
Task<std::string> dateTimePickerTestAnswer(std::string answer, std::shared_ptr<int> calls) {
    ++*calls;
    co_return answer;
}

// Counts its call, then answers nothing once release is clicked.
Task<std::string> dateTimePickerTestHeld(std::shared_ptr<int> calls, QPointer<QPushButton> release) {
    ++*calls;
    // A QPointer turns null when its button is destroyed, so a task started after that ends at
    // once instead of waiting for a click that cannot come.
    if (release) co_await qCoro(release.data(), &QPushButton::clicked);
    co_return std::string();
}

// The format decides which dialogs follow: "dd/MM/yyyy" gives a calendar alone, while the empty
// default adds the clock and a text such as "05/03/2024 14:30". The label equals the name except
// for "start", which is labelled "Start".
GenControlPtr dateTimePickerTestControl(const std::string& name, std::optional<DateTime> value = std::nullopt,
                                        const std::string& format = "") {
    GenControlPtr c = GenControl::dateTimePicker(name, value, name == "start" ? "Start" : name);
    c->format = format;
    return c;
}

class DateTimePickerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureWidgetApplication(); }
    void SetUp() override { registerDateTimePickerControl(); }
    // Widgets go first, while the registered renderers are still there. The registry is emptied
    // afterwards so the next test starts from its own registration, and the last wait lets posted
    // events run.
    void TearDown() override {
        layout.reset();
        RendererRegistry::instance().reset();
        QTest::qWait(0);
    }

    // The controls laid out in a shown, active window, on the recording page, in a form.
    FormLayoutWidget* show(GenControls controls) {
        FormLayoutContext context;
        context.page = page.ref();
        context.formKey = form;
        // The callbacks copy the shared pointers instead of capturing the fixture, so a callback
        // that outlives this call still writes to the log and counter the test reads.
        context.onCommand = [commands = commands](std::optional<std::int64_t> id, std::optional<std::string> command,
                                                  GenControlPtr control) {
            return dateTimePickerTestRecord(commands, id, std::move(command), std::move(control));
        };
        context.onValueChanged = [changes = changes](GenControlPtr) { ++*changes; };
        LayoutOptions options;
        options.screen = {900, 600};
        options.maxWidth = 900;
        options.embedded = true;
        // A second call replaces the earlier layout, so pointers to its pickers and fields must
        // not be used after it.
        layout = std::make_unique<FormLayoutWidget>(context, options);
        layout->setControls(std::move(controls));
        layout->resize(900, 400);
        layout->show();
        // Qt gives keyboard focus to widgets of the active window, so the focus and key tests
        // depend on the activation being complete before this returns.
        layout->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(layout.get()));
        return layout.get();
    }

    // Gives null when the renderer is of another class, since qobject_cast checks the real type.
    // Call show first, as the layout is dereferenced here.
    DateTimePicker* picker(const std::string& name) const {
        return qobject_cast<DateTimePicker*>(layout->renderer(name));
    }
    FormBuilderDateTimePickerCustom* field(const std::string& name) const {
        DateTimePicker* p = picker(name);
        return p ? p->field() : nullptr;
    }
    // Null when there is no field as well as when no dialog is open, so a null proves a closed
    // dialog once the field is known to exist.
    static DateFieldDialog* dialogOf(FormBuilderDateTimePickerCustom* f) { return f ? f->openDialog() : nullptr; }
    // A run waiting on a pop-up goes on from the event loop once the pop-up answered.
    static void settle() { QTest::qWait(0); }
    // The click is delivered before mouseClick returns, but the code waiting on the dialog resumes
    // later. Without the settling step a check would read the state from before the answer.
    static void click(QWidget* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    static void press(QWidget* to, Qt::Key k) {
        QTest::keyClick(to, k);
        settle();
    }

    // Opens the pickers with a tap on the field.
    static DateFieldDialog* tap(FormBuilderDateTimePickerCustom* f) {
        // The dialog is expected to be open as soon as the click returns, so nothing is settled
        // here. The field must not be null, because its rectangle gives the point to click.
        QTest::mouseClick(f, Qt::LeftButton, {}, f->rect().center());
        return dialogOf(f);
    }
    // Chooses the day in the open calendar and confirms; answers the pop-up that follows, if any.
    static DateFieldDialog* chooseDay(FormBuilderDateTimePickerCustom* f, QDate day) {
        // Null comes back both when no calendar is open and when no further dialog follows the
        // confirmation, so callers also look at the field's state to tell the two apart. A
        // non-null result is the clock dialog.
        DateFieldDialog* d = dialogOf(f);
        if (!d || !d->calendar()) return nullptr;
        d->calendar()->setSelectedDate(day);
        click(d->confirmButton());
        return dialogOf(f);
    }
    static void focusAway(QWidget* to) { to->setFocus(Qt::TabFocusReason); }

    // Shared with the layout through the context, so a test can run the save pass on the same form
    // the widgets registered with.
    std::shared_ptr<GenFormFields> form = std::make_shared<GenFormFields>();
    std::shared_ptr<std::vector<std::string>> commands = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<int> changes = std::make_shared<int>(0);
    // Declared before the layout and therefore destroyed after it, so the page outlives the
    // widgets that were given a reference to it.
    test::RecordingPageHost page;
    std::unique_ptr<FormLayoutWidget> layout;
};

TEST_F(DateTimePickerTest, PickingADayInDateModeShowsItAndSetsTheValueAtMidnight) {
    GenControlPtr control = dateTimePickerTestControl("day", std::nullopt, "dd/MM/yyyy");
    show({control});
    FormBuilderDateTimePickerCustom* f = field("day");
    ASSERT_NE(f, nullptr);
    // The line edit itself takes no typing; text reaches it through the pickers, which keeps it in
    // step with the control's value.
    EXPECT_TRUE(f->isReadOnly());
    EXPECT_EQ(f->text(), "");

    DateFieldDialog* d = tap(f);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->calendar(), nullptr);
    EXPECT_TRUE(d->isVisible());
    // The calendar is French, from 1900 to 2100, and starts today.
    EXPECT_EQ(d->calendar()->locale().language(), QLocale::French);
    EXPECT_EQ(d->calendar()->minimumDate(), QDate(1900, 1, 1));
    EXPECT_EQ(d->calendar()->maximumDate(), QDate(2100, 1, 1));
    EXPECT_EQ(d->calendar()->selectedDate(), QDate::currentDate());
    EXPECT_EQ(d->cancelButton()->options().label, "Cancel");
    EXPECT_EQ(d->confirmButton()->options().label, "Done");

    EXPECT_EQ(chooseDay(f, QDate(2024, 3, 5)), nullptr);  // no clock in date mode
    EXPECT_EQ(f->text(), "05/03/2024");
    ASSERT_TRUE(control->value.is<DateTime>());
    EXPECT_EQ(control->value.get<DateTime>(), DateTime::local(2024, 3, 5));
    EXPECT_EQ(*changes, 0);  // no change notice: the check ran the callbacks
}

// Digits typed in the calendar: an impossible date is refused there, with a message, the day shown
// before kept, by Enter, by Done and after a pause alike; nothing outside the range is stored.
TEST_F(DateTimePickerTest, ATypedDateThatIsNoDateIsRefusedWhereItIsTyped) {
    // The starting value doubles as the day to fall back on: refused input must leave both the
    // calendar and the stored value at 15 June 1985.
    const DateTime birthday = DateTime::local(1985, 6, 15);
    GenControlPtr control = dateTimePickerTestControl("birthday", birthday, "dd/MM/yyyy");
    show({control});
    FormBuilderDateTimePickerCustom* f = field("birthday");
    ASSERT_NE(f, nullptr);
    // Built from the message key with the typed text and both ends of the range as arguments, so
    // the comparison follows the translation rather than fixed wording.
    const QString refused =
        QString::fromStdString(TS::lArgs(DateField::kTypedDateRefused, {DynValue(std::string("31/02/2026")),
                                                                       DynValue(std::string("01/01/1900")),
                                                                       DynValue(std::string("01/01/2100"))}));
    // Where the keys go in the open calendar.
    const auto keysOf = [](DateFieldDialog* d) -> QWidget* {
        return d->focusWidget() ? d->focusWidget() : d->calendar();
    };
    // The four endings cross two questions: whether the typing pause elapses before the
    // confirmation, and whether Enter or the Done button confirms.
    enum class Ending { enter, done, pauseThenDone, pauseThenEnter };
    for (Ending ending : {Ending::enter, Ending::done, Ending::pauseThenDone, Ending::pauseThenEnter}) {
        SCOPED_TRACE(static_cast<int>(ending));
        DateFieldDialog* d = tap(f);
        ASSERT_NE(d, nullptr);
        QWidget* keys = keysOf(d);
        // Makes sure the keys land in the calendar and not in another part of the dialog, such as
        // a button.
        ASSERT_TRUE(d->calendar()->isAncestorOf(keys) || keys == d->calendar());
        QTest::keyClicks(keys, "31/02/2026");
        // What was typed is shown as typed, the calendar still on the day before.
        EXPECT_EQ(d->typedText(), "31/02/2026");
        EXPECT_EQ(d->calendar()->selectedDate(), QDate(1985, 6, 15));
        auto* typedLine = d->findChild<QLabel*>("datePickerTyped");
        ASSERT_NE(typedLine, nullptr);
        EXPECT_EQ(typedLine->text(), "31/02/2026");
        const bool pause = ending == Ending::pauseThenDone || ending == Ending::pauseThenEnter;
        if (pause) {
            // The refusal comes by itself once typing has paused, so the test polls for it and
            // allows three seconds beyond the pause. The typed text is gone by then, which leaves
            // nothing to refuse at the confirmation.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !d->refusal().isEmpty(); }, DateFieldDialog::kTypedPauseMs + 3000));
            EXPECT_EQ(d->typedText(), "");
        }
        if (ending == Ending::enter || ending == Ending::pauseThenEnter) press(keysOf(d), Qt::Key_Return);
        else click(d->confirmButton());
        if (pause) {
            // Refused already: the confirmation takes the day before.
            EXPECT_EQ(dialogOf(f), nullptr);
        } else {
            // Refused now: the pop-up stays open on the day before, saying why.
            ASSERT_EQ(dialogOf(f), d);
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(d->refusal(), refused);
            EXPECT_EQ(d->typedText(), "");
            EXPECT_EQ(d->calendar()->selectedDate(), QDate(1985, 6, 15));
            EXPECT_EQ(control->value.get<DateTime>(), birthday);
            // The first confirmation used up the typed text, so this second one takes the
            // calendar's day and closes the dialog.
            click(d->confirmButton());
            EXPECT_EQ(dialogOf(f), nullptr);
        }
        EXPECT_EQ(f->text(), "15/06/1985");
        EXPECT_EQ(control->value.get<DateTime>(), birthday);
    }

    // Dates out of the range, or that are no dates, by Enter: refused the same way.
    for (const char* typed : {"01/01/1899", "00/13/2026", "29/02/2026", "15/06/85"}) {
        SCOPED_TRACE(typed);
        DateFieldDialog* d = tap(f);
        ASSERT_NE(d, nullptr);
        QTest::keyClicks(keysOf(d), typed);
        press(keysOf(d), Qt::Key_Return);
        ASSERT_EQ(dialogOf(f), d);
        // The message must quote the input as typed; on failure the whole message is printed.
        EXPECT_NE(d->refusal().toStdString().find(typed), std::string::npos) << d->refusal().toStdString();
        EXPECT_EQ(d->calendar()->selectedDate(), QDate(1985, 6, 15));
        click(d->cancelButton());
        EXPECT_EQ(control->value.get<DateTime>(), birthday);
    }

    // A real date typed is taken: by Enter at once, by a pause then Done; Backspace mends a slip.
    DateFieldDialog* d = tap(f);
    ASSERT_NE(d, nullptr);
    // One digit too many: Backspace removes the trailing 5 of "20245", leaving 29/02/2024, a day
    // that exists because 2024 is a leap year.
    QTest::keyClicks(keysOf(d), "29/02/20245");
    press(keysOf(d), Qt::Key_Backspace);
    EXPECT_EQ(d->typedText(), "29/02/2024");
    press(keysOf(d), Qt::Key_Return);
    EXPECT_EQ(dialogOf(f), nullptr);
    EXPECT_EQ(f->text(), "29/02/2024");
    EXPECT_EQ(control->value.get<DateTime>(), DateTime::local(2024, 2, 29));
    d = tap(f);
    ASSERT_NE(d, nullptr);
    // Digits without separators are read as day, month and year, so "01012100" means 01/01/2100.
    // That is the last day of the range, which shows that the upper limit is included.
    QTest::keyClicks(keysOf(d), "01012100");
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->typedText().isEmpty(); }, DateFieldDialog::kTypedPauseMs + 3000));
    // Emptied typed text could also mean a refusal, so the empty message and the moved calendar
    // confirm that the date was taken.
    EXPECT_EQ(d->refusal(), "");
    EXPECT_EQ(d->calendar()->selectedDate(), QDate(2100, 1, 1));
    click(d->confirmButton());
    EXPECT_EQ(f->text(), "01/01/2100");

    // Escape drops what was typed, a second one cancels.
    d = tap(f);
    ASSERT_NE(d, nullptr);
    QTest::keyClicks(keysOf(d), "12/12");
    press(keysOf(d), Qt::Key_Escape);
    EXPECT_EQ(dialogOf(f), d);
    EXPECT_EQ(d->typedText(), "");
    press(keysOf(d), Qt::Key_Escape);
    EXPECT_EQ(dialogOf(f), nullptr);
    EXPECT_EQ(f->text(), "01/01/2100");
}

TEST_F(DateTimePickerTest, BothModeAsksTheTimeAfterTheDay) {
    GenControlPtr control = dateTimePickerTestControl("when");
    show({control});
    FormBuilderDateTimePickerCustom* f = field("when");
    ASSERT_NE(tap(f), nullptr);
    DateFieldDialog* clock = chooseDay(f, QDate(2024, 3, 5));
    ASSERT_NE(clock, nullptr);
    ASSERT_NE(clock->clock(), nullptr);
    // An empty field's clock starts at 08:00.
    EXPECT_EQ(clock->clock()->time(), QTime(8, 0));
    // Nothing is set before the time is chosen.
    EXPECT_TRUE(control->value.isNull());
    // The confirmation below joins the day kept from the calendar with this time, giving 5 March
    // 2024 14:30 as one value.
    clock->clock()->setTime(QTime(14, 30));
    click(clock->confirmButton());
    EXPECT_EQ(dialogOf(f), nullptr);
    EXPECT_EQ(f->text(), "05/03/2024 14:30");
    EXPECT_EQ(control->value.get<DateTime>(), DateTime::local(2024, 3, 5, 14, 30));
}

TEST_F(DateTimePickerTest, CancellingKeepsTheValueAndRunsTheCheckAgain) {
    auto calls = std::make_shared<int>(0);
    GenControlPtr control = dateTimePickerTestControl("when", DateTime::local(2023, 7, 10, 9, 45));
    // An empty answer accepts the value, so the callback serves purely as a counter of how often
    // the check runs.
    control->validate = [calls](GenControls, PageRef) { return dateTimePickerTestAnswer("", calls); };
    show({control});
    FormBuilderDateTimePickerCustom* f = field("when");
    EXPECT_EQ(f->text(), "10/07/2023 09:45");
    // Laying the form out may already have run the check, so later counts are compared with this
    // baseline instead of zero.
    const int before = *calls;

    // The calendar cancelled: the same value, reported and checked again.
    DateFieldDialog* d = tap(f);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->calendar()->selectedDate(), QDate(2023, 7, 10));
    // Cancelling the calendar ends the whole run, unlike cancelling the clock further down, which
    // still stores the new day.
    click(d->cancelButton());
    EXPECT_EQ(dialogOf(f), nullptr);  // no clock follows
    EXPECT_EQ(f->text(), "10/07/2023 09:45");
    EXPECT_EQ(control->value.get<DateTime>(), DateTime::local(2023, 7, 10, 9, 45));
    EXPECT_EQ(*calls, before + 1);
    EXPECT_EQ(*changes, 0);

    // A new day with the clock cancelled by Escape keeps the old hour.
    ASSERT_NE(tap(f), nullptr);
    DateFieldDialog* clock = chooseDay(f, QDate(2024, 3, 5));
    ASSERT_NE(clock, nullptr);
    // For a field with a value the clock starts from that value's time instead of the 08:00
    // offered for an empty one.
    EXPECT_EQ(clock->clock()->time(), QTime(9, 45));
    press(clock->clock(), Qt::Key_Escape);
    EXPECT_EQ(f->text(), "05/03/2024 09:45");
    EXPECT_EQ(control->value.get<DateTime>(), DateTime::local(2024, 3, 5, 9, 45));
    EXPECT_EQ(*calls, before + 2);
    EXPECT_EQ(*changes, 0);  // no change notice: the check ran the callbacks
}

TEST_F(DateTimePickerTest, ARequiredDateWithoutValueIsInErrorOnLeavingUntilADayIsPicked) {
    // Width 0 puts the caption in the frame's title, while 120 gives it a column of its own, so
    // the error appears in a different place in each turn.
    for (double labelWidth : {0.0, 120.0}) {
        SCOPED_TRACE(labelWidth);
        GenControlPtr required = dateTimePickerTestControl("start", std::nullopt, "dd/MM/yyyy");
        required->isNotEmpty = true;
        required->labelWidth = labelWidth;
        // A background of its own lets the test see the focus colour replace it and then the
        // original come back.
        required->backColor = 0xFFFFF8E1;
        show({dateTimePickerTestControl("first"), required, dateTimePickerTestControl("other")});
        DateTimePicker* p = picker("start");
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->captionBox() != nullptr, labelWidth != 0);
        // An empty required field is not blamed before the user has been in it.
        EXPECT_FALSE(p->hasError());

        p->field()->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(p->hasFocus());
        EXPECT_EQ(p->getBackgroundColor(), 0xFFE8F0FFu);
        focusAway(field("other"));
        EXPECT_FALSE(p->hasFocus());
        EXPECT_EQ(p->getBackgroundColor(), 0xFFFFF8E1u);
        EXPECT_TRUE(p->hasError());
        EXPECT_EQ(p->errorText(), FieldRules::kRequiredMessage);
        EXPECT_EQ(p->frame()->look().captionColor, DefaultTemplateTheme::errorRed);
        if (labelWidth == 0) {
            EXPECT_EQ(p->getLabel(), "Start: This field cannot be empty.");
            ASSERT_TRUE(p->frame()->look().caption);
            // Finding the text at position 0 is a starts-with test, which leaves room for the
            // caption to continue after it.
            EXPECT_EQ(p->frame()->look().caption->rfind("Start: This field cannot be empty.", 0), 0u);
            EXPECT_TRUE(p->errorLine()->isHidden());
        } else {
            // Beside a label column the frame has no title; the error runs along the bottom in red.
            EXPECT_FALSE(p->frame()->look().caption);
            EXPECT_FALSE(p->errorLine()->isHidden());
            EXPECT_EQ(p->errorLine()->text(), "This field cannot be empty.");
            EXPECT_EQ(p->errorLine()->look().color, DefaultTemplateTheme::errorRed);
        }

        // The dialog must be open before a day can be chosen, because chooseDay returns without
        // effect when there is no calendar.
        ASSERT_NE(tap(p->field()), nullptr);
        chooseDay(p->field(), QDate(2024, 3, 5));
        EXPECT_FALSE(p->hasError());
        EXPECT_EQ(p->getLabel(), "Start");
        EXPECT_TRUE(p->errorLine()->isHidden());
        EXPECT_EQ(p->frame()->look().captionColor, DefaultTemplateTheme::captionGrey);
        // Removes this turn's widgets before the next turn lays out new controls under the same
        // names. The picker pointer is dead from here on.
        layout.reset();
    }
}

TEST_F(DateTimePickerTest, AValidateCallbackDecidesTheErrorAndItsCommandsReachThePage) {
    struct Case {
        bool required;
        std::string answer;
        bool hasError;
        std::vector<std::string> commands;
    };
    // The callback has the last word on emptiness: a required empty field with an empty answer
    // shows no error. A command in braces is sent on and is no error either, while plain text is
    // shown.
    for (const Case& c : {Case{true, "", false, {}}, Case{false, "", false, {}},
                          Case{true, "{CMD:REFRESH}", false, {"REFRESH"}},
                          Case{false, "Too late", true, {}}}) {
        SCOPED_TRACE(c.answer + (c.required ? " required" : ""));
        // The log is shared by the turns, so it must start empty for the comparison below to hold.
        commands->clear();
        auto calls = std::make_shared<int>(0);
        GenControlPtr control = dateTimePickerTestControl("start");
        control->isNotEmpty = c.required;
        // The callback gets its own copy, independent of the case table the loop variable refers
        // to.
        const std::string answer = c.answer;
        control->validate = [answer, calls](GenControls, PageRef) { return dateTimePickerTestAnswer(answer, calls); };
        show({dateTimePickerTestControl("first"), control});
        DateTimePicker* p = picker("start");
        p->field()->setFocus(Qt::TabFocusReason);
        focusAway(field("first"));
        QTest::qWait(0);
        EXPECT_EQ(*calls, 2);  // gaining and losing the focus
        EXPECT_EQ(p->hasError(), c.hasError);
        if (c.hasError) EXPECT_EQ(p->getLabel(), "Start: Too late");
        std::vector<std::string> expected;
        // The command is expected once per check: with two calls and the one command "REFRESH" the
        // log holds it twice.
        for (int i = 0; i < *calls; ++i)
            for (const std::string& command : c.commands) expected.push_back(command);
        EXPECT_EQ(*commands, expected);
        layout.reset();
    }
}

TEST_F(DateTimePickerTest, TheSavePassChecksTheFieldAndFocusesARequiredEmptyOne) {
    GenControlPtr required = dateTimePickerTestControl("start");
    required->isNotEmpty = true;
    show({dateTimePickerTestControl("first", DateTime::local(2024, 1, 2, 3, 4)), required});
    ASSERT_TRUE(form->hasField("start"));
    // Checking a single field returns its message as text, empty when the value is accepted.
    EXPECT_EQ(form->validateField("start"), FieldRules::kRequiredMessage);
    EXPECT_EQ(form->validateField("first"), "");
    // Starting on another field makes the move of the focus to the failing one visible.
    field("first")->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(form->validateAndSave());
    EXPECT_TRUE(picker("start")->hasError());
    EXPECT_EQ(QApplication::focusWidget(), field("start"));

    ASSERT_NE(tap(field("start")), nullptr);
    // Without a format the day is followed by the clock, which has to be confirmed as well, here
    // with the time it offers.
    DateFieldDialog* clock = chooseDay(field("start"), QDate(2024, 3, 5));
    ASSERT_NE(clock, nullptr);
    click(clock->confirmButton());
    EXPECT_EQ(form->validateField("start"), "");
    EXPECT_TRUE(form->validateAndSave());
    EXPECT_FALSE(picker("start")->hasError());
}

TEST_F(DateTimePickerTest, AReadOnlyDateOpensNothing) {
    GenControlPtr control = dateTimePickerTestControl("day", DateTime::local(2024, 3, 5), "dd/MM/yyyy");
    control->isReadOnly = true;
    show({control});
    FormBuilderDateTimePickerCustom* f = field("day");
    // Qt passes no mouse or key input to a disabled widget, which covers the tap and the Enter
    // below.
    EXPECT_FALSE(f->isEnabled());
    EXPECT_EQ(f->text(), "05/03/2024");
    EXPECT_EQ(tap(f), nullptr);
    QTest::keyClick(f, Qt::Key_Return);
    EXPECT_EQ(dialogOf(f), nullptr);
    // The direct call bypasses the widget's input handling, so the picker has to refuse by itself;
    // false reports that nothing was opened.
    EXPECT_FALSE(f->showPicker());
    EXPECT_EQ(dialogOf(f), nullptr);
    EXPECT_EQ(control->value.get<DateTime>(), DateTime::local(2024, 3, 5));
}

TEST_F(DateTimePickerTest, TheKeysOpenThePickersAndClearADateThatIsNotRequired) {
    GenControlPtr free = dateTimePickerTestControl("free", DateTime::local(2024, 3, 5), "dd/MM/yyyy");
    GenControlPtr required = dateTimePickerTestControl("required", DateTime::local(2024, 3, 6), "dd/MM/yyyy");
    required->isNotEmpty = true;
    GenControl::TextFieldArgs args;
    show({GenControl::textField("before", "Before", args), free, required});
    FormBuilderDateTimePickerCustom* f = field("free");

    // Tab into the field opens nothing.
    QWidget* before = layout->renderer("before")->focusTarget();
    ASSERT_NE(before, nullptr);
    before->setFocus(Qt::OtherFocusReason);
    // A real Tab press sends the focus along the form's own order, which calling setFocus on the
    // field would skip.
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f);
    EXPECT_TRUE(picker("free")->hasFocus());
    EXPECT_EQ(dialogOf(f), nullptr);

    // Typing changes nothing.
    QTest::keyClicks(f, "12/12/2020");
    EXPECT_EQ(f->text(), "05/03/2024");

    // Escape on the field opens nothing: it is the Cancel of what holds the field.
    QTest::keyClick(f, Qt::Key_Escape);
    EXPECT_EQ(dialogOf(f), nullptr);

    // Enter opens the calendar, Escape in it cancels; Space on the field opens it too.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        QTest::keyClick(f, key);
        DateFieldDialog* d = dialogOf(f);
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(d->isVisible());
        QWidget* inside = d->focusWidget() ? d->focusWidget() : d->calendar();
        press(inside, Qt::Key_Escape);
        EXPECT_EQ(dialogOf(f), nullptr);
        EXPECT_EQ(free->value.get<DateTime>(), DateTime::local(2024, 3, 5));
    }

    // Enter in the calendar takes the day it shows.
    QTest::keyClick(f, Qt::Key_Return);
    DateFieldDialog* d = dialogOf(f);
    ASSERT_NE(d, nullptr);
    // Moves the calendar by code, so Enter has a day to take that differs from the stored 5 March.
    d->calendar()->setSelectedDate(QDate(2024, 4, 1));
    press(d->focusWidget() ? d->focusWidget() : d->calendar(), Qt::Key_Return);
    EXPECT_EQ(f->text(), "01/04/2024");
    EXPECT_EQ(dialogOf(f), nullptr);

    // Delete empties a date that is not required, and the change is reported and checked.
    f->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(f, Qt::Key_Delete);
    EXPECT_EQ(f->text(), "");
    // An emptied date is null, not some default date, and an empty field that is not required
    // passes the check.
    EXPECT_TRUE(free->value.isNull());
    EXPECT_EQ(*changes, 0);  // no change notice: the check ran the callbacks
    EXPECT_FALSE(picker("free")->hasError());

    // A required date keeps its value on Delete and Backspace.
    FormBuilderDateTimePickerCustom* r = field("required");
    r->setFocus(Qt::TabFocusReason);
    QTest::keyClick(r, Qt::Key_Delete);
    QTest::keyClick(r, Qt::Key_Backspace);
    EXPECT_EQ(r->text(), "06/03/2024");
    EXPECT_EQ(required->value.get<DateTime>(), DateTime::local(2024, 3, 6));
}

TEST_F(DateTimePickerTest, ANewerRecordIsShownInPlaceWithTheFocusKept) {
    show({dateTimePickerTestControl("first"), dateTimePickerTestControl("when", DateTime::local(2024, 3, 5, 8, 0))});
    FormBuilderDateTimePickerCustom* f = field("when");
    f->setFocus(Qt::TabFocusReason);
    // A separate control with the same name takes the old one's place, with another date and label
    // to show that both are redrawn.
    GenControlPtr newer = dateTimePickerTestControl("when", DateTime::local(2025, 1, 31, 17, 15));
    newer->label = "When";
    picker("when")->update(newer);
    // The same pointer shows that the field widget was reused instead of built anew, so the focus
    // has a widget to stay on.
    EXPECT_EQ(field("when"), f);
    EXPECT_EQ(QApplication::focusWidget(), f);
    EXPECT_EQ(f->text(), "31/01/2025 17:15");
    EXPECT_EQ(picker("when")->getLabel(), "When");
    EXPECT_TRUE(picker("when")->hasFocus());
}

TEST_F(DateTimePickerTest, AFieldRemovedWhileAPickerIsOpenChangesNothing) {
    GenControlPtr control = dateTimePickerTestControl("when", DateTime::local(2023, 7, 10, 9, 45));
    show({control});
    // QPointer becomes null when the dialog is destroyed, so the test can ask about it after the
    // layout is gone without touching freed memory.
    QPointer<DateFieldDialog> d = tap(field("when"));
    ASSERT_FALSE(d.isNull());
    layout.reset();
    EXPECT_TRUE(d.isNull());
    // Lets the interrupted run continue if it is going to, so the checks below would catch a value
    // written after the field was removed.
    settle();
    EXPECT_EQ(control->value.get<DateTime>(), DateTime::local(2023, 7, 10, 9, 45));
    EXPECT_EQ(*changes, 0);

    // A check still waiting when its renderer goes draws nothing.
    auto calls = std::make_shared<int>(0);
    // The button lives outside the layout, because it has to be clicked after the layout is
    // destroyed to let the waiting check go on.
    auto release = std::make_unique<QPushButton>();
    QPointer<QPushButton> held(release.get());
    GenControlPtr slow = dateTimePickerTestControl("slow");
    slow->validate = [calls, held](GenControls, PageRef) { return dateTimePickerTestHeld(calls, held); };
    show({dateTimePickerTestControl("first"), slow});
    field("slow")->setFocus(Qt::TabFocusReason);
    // Gaining the focus starts the check, which now waits for the click.
    EXPECT_EQ(*calls, 1);
    layout.reset();
    release->click();
    settle();
    EXPECT_EQ(*calls, 1);
}

TEST_F(DateTimePickerTest, AHiddenDateHandsTheFocusOn) {
    GenControlPtr hidden = dateTimePickerTestControl("hidden");
    hidden->isVisible = false;
    // A control that is hidden but may appear later still gets a renderer, with no height, so the
    // Tab order has something to step over.
    hidden->willShow = true;
    show({dateTimePickerTestControl("first"), hidden, dateTimePickerTestControl("last")});
    EXPECT_EQ(picker("hidden")->height(), 0);
    field("first")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field("first"), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), field("last"));
    EXPECT_EQ(dialogOf(field("hidden")), nullptr);
}

}  // namespace
}  // namespace neska
