#pragma once

#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QTime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "screens/simple_form_generator/date_field.h"
#include "ui/simple_form_generator/gen/ui/shared/popups.h"

class QCalendarWidget;
class QLabel;
class QTimeEdit;
class QTimer;

namespace neska {

class Button;

// The pop-up of one picker: a calendar or a clock over "cancel" (left) and "confirm" (right).
// Enter and a double click on a day confirm, Escape cancels. It answers exactly once: when it
// closes, or, still open, when it is destroyed (its field went), then as cancelled.
// Digits typed in the calendar make a date, day first, shown under it: Enter, "confirm" or a
// pause of kTypedPauseMs takes it when it is a day of the calendar's range; anything else is
// refused there with a message, the day shown before kept, and the pop-up stays open.
class DateFieldDialog : public LookPopup {
    Q_OBJECT
public:
    enum class Kind { date, time };

    DateFieldDialog(Kind kind, const std::string& cancelText, const std::string& confirmText, QWidget* parent);
    ~DateFieldDialog() override;

    Kind kind() const { return kind_; }
    // The calendar of a date dialog, the clock of a time dialog; null for the other kind.
    QCalendarWidget* calendar() const { return calendar_; }
    QTimeEdit* clock() const { return clock_; }
    Button* cancelButton() const { return cancel_; }
    Button* confirmButton() const { return confirm_; }

    void done(int result) override;

    static constexpr int kTypedPauseMs = 1500;
    // What was typed in the calendar and is not yet taken or refused ("" when nothing).
    QString typedText() const { return typed_; }
    // The message of the last refused typed text, "" when none is shown.
    QString refusal() const;

signals:
    void answered(bool accepted);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void answer(bool accepted);
    // The typed text becomes the calendar's day (true), or is refused (false); cleared either way.
    bool takeTyped();
    void showTyped();

    Kind kind_;
    QCalendarWidget* calendar_ = nullptr;
    QTimeEdit* clock_ = nullptr;
    Button* cancel_ = nullptr;
    Button* confirm_ = nullptr;
    QLabel* typedLine_ = nullptr;
    QLabel* refusal_ = nullptr;
    QTimer* pause_ = nullptr;
    QString typed_;
    bool answered_ = false;
};

// What a picker's pop-up answered, kept by the run that waits on it: the pop-up may be gone by
// the time the run resumes (the wait on a signal resumes from the event loop).
class DateFieldAnswer : public QObject {
    Q_OBJECT
public:
    bool accepted = false;
    QDate date;
    QTime time;

signals:
    void given();
};

// The form field that edits an optional date and time: a read-only box showing the value in its
// pattern; a tap, Space, Enter or Escape opens the pickers of its mode, and what they give becomes
// its value, reported through onChanged (also when it is the same as before). Tab moves on, and
// receiving the focus opens nothing. Nothing typed is ever read.
class FormBuilderDateTimePickerCustom : public QLineEdit {
    Q_OBJECT
public:
    struct Options {
        std::string name;
        // False: the box is inert (no picker opens, no focus).
        bool enabled = true;
        // The display pattern.
        std::string format = DateField::kDateTimePattern;
        std::optional<DateTime> initialValue;
        InputTypeT inputType = InputTypeT::both;
        // Wheel pickers were asked for; the same dialogs open.
        bool iosStyle = false;
        std::string cancelText;
        std::string confirmText;
        std::function<void(std::optional<DateTime> value)> onChanged;
        // Black, 16 px when none (and for its missing parts).
        std::optional<TextStyle> style;
        // Delete and Backspace empty the box (a date that is not required).
        bool clearable = false;
        // The box took or lost the keyboard focus (not when only its window was left).
        std::function<void(bool hasFocus)> onFocusChanged;
    };

    explicit FormBuilderDateTimePickerCustom(Options options, QWidget* parent = nullptr);
    ~FormBuilderDateTimePickerCustom() override;

    const std::optional<DateTime>& value() const { return value_; }
    const Options& options() const { return options_; }
    // A newer configuration in place; the value shown stays (see setValue).
    void setOptions(Options options);
    // Shows a value that came from elsewhere (the control's newer record), without reporting it.
    void setValue(std::optional<DateTime> value);
    // The field's change: stores the value, shows it and reports it.
    void didChange(std::optional<DateTime> value);

    // Starts a picking run; false when the box is inert or a run is under way.
    bool showPicker();
    bool isPicking() const { return picking_; }
    // The picker's pop-up while one is open.
    DateFieldDialog* openDialog() const { return dialog_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    friend class DateFieldDialogs;
    friend struct DateFieldRunGuard;
    void applyLook();
    void showText();
    // Opens the picker's pop-up over the field's window.
    DateFieldDialog* openPicker(DateFieldDialog::Kind kind);

    Options options_;
    std::optional<DateTime> value_;
    bool picking_ = false;
    bool pressed_ = false;
    QPointer<DateFieldDialog> dialog_;
    // Cleared first when the field goes, so that a run waiting on a pop-up changes nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace neska
