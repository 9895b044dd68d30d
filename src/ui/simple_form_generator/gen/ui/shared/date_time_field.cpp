#include "ui/simple_form_generator/gen/ui/shared/date_time_field.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QDate>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QTextCharFormat>
#include <QTime>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>
#include <string>
#include <string_view>

#include "screens/simple_form_generator/app_text_style.h"
#include "screens/simple_form_generator/until_signal.h"
#include "ui/simple_form_generator/gen/ui/shared/app_text.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"
#include "ui/simple_form_generator/gen/ui/shared/icon_font.h"
#include "ui/simple_form_generator/gen/ui/shared/widget_page.h"

namespace neska {

namespace {

Task<void> dateFieldDialogClose(QPointer<DateFieldDialog> dialog, bool accept) {
    if (dialog) {
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    }
    co_return;
}

QDate dateFieldQDate(const DateTime& d) { return QDate(d.year(), d.month(), d.day()); }

}  // namespace

// ---- DateFieldDialog

DateFieldDialog::DateFieldDialog(Kind kind, const std::string& cancelText, const std::string& confirmText,
                                 QWidget* parent)
    : LookPopup(parent), kind_(kind) {
    setObjectName(kind == Kind::date ? "datePickerDialog" : "timePickerDialog");
    // Deleted once it answered (done), or with its field while still open.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(16);
    if (kind == Kind::date) {
        calendar_ = new QCalendarWidget(this);
        calendar_->setObjectName("datePickerCalendar");
        calendar_->setLocale(QLocale(QLocale::French));
        calendar_->setFirstDayOfWeek(Qt::Monday);
        calendar_->setMinimumDate(dateFieldQDate(DateField::firstDate()));
        calendar_->setMaximumDate(dateFieldQDate(DateField::lastDate()));
        calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendar_->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
        calendar_->setGridVisible(false);
        // Week-ends in the plain text colour: the days differ by nothing but their place.
        QTextCharFormat weekend;
        weekend.setForeground(QColor::fromRgba(0xDD000000));
        calendar_->setWeekdayTextFormat(Qt::Saturday, weekend);
        calendar_->setWeekdayTextFormat(Qt::Sunday, weekend);
        calendar_->setMinimumSize(340, 260);
        // The month bar in the window's blue, its arrows from the icon font.
        calendar_->setStyleSheet(
            "QWidget#qt_calendar_navigationbar { background: #1967D2; }"
            "QWidget#qt_calendar_navigationbar QToolButton { color: white; background: transparent; border: none;"
            " padding: 2px 6px; }"
            "QWidget#qt_calendar_navigationbar QToolButton:hover { background: #262F63; border-radius: 4px; }"
            "QWidget#qt_calendar_navigationbar QToolButton::menu-indicator { image: none; width: 0; }");
        for (const char* name : {"qt_calendar_prevmonth", "qt_calendar_nextmonth"}) {
            auto* arrow = calendar_->findChild<QToolButton*>(name);
            if (!arrow) continue;
            arrow->setIcon(QIcon());
            arrow->setToolButtonStyle(Qt::ToolButtonTextOnly);
            arrow->setFont(iconFont(24));
            arrow->setText(std::string_view(name).ends_with("prevmonth") ? "chevron_left" : "chevron_right");
        }
        // A double click or Enter on a day chooses it.
        connect(calendar_, &QCalendarWidget::activated, this, [this] { accept(); });
        column->addWidget(calendar_);
        // Typed digits are read here, never by the calendar's own editor, which makes impossible
        // dates of them ("00/-2147483648/2026") and then takes the first day of its range.
        calendar_->setDateEditEnabled(false);
        calendar_->installEventFilter(this);
        if (auto* view = calendar_->findChild<QAbstractItemView*>("qt_calendar_calendarview"))
            view->installEventFilter(this);
        typedLine_ = new QLabel(this);
        typedLine_->setObjectName("datePickerTyped");
        typedLine_->setAlignment(Qt::AlignCenter);
        QFont typedFont = typedLine_->font();
        typedFont.setPixelSize(18);
        typedLine_->setFont(typedFont);
        typedLine_->hide();
        column->addWidget(typedLine_);
        refusal_ = new QLabel(this);
        refusal_->setObjectName("datePickerRefusal");
        refusal_->setAlignment(Qt::AlignCenter);
        refusal_->setWordWrap(true);
        QPalette red = refusal_->palette();
        red.setColor(QPalette::WindowText, QColor::fromRgba(DefaultTemplateTheme::errorRed));
        refusal_->setPalette(red);
        refusal_->hide();
        column->addWidget(refusal_);
        pause_ = new QTimer(this);
        pause_->setSingleShot(true);
        pause_->setInterval(kTypedPauseMs);
        connect(pause_, &QTimer::timeout, this, [this] {
            if (!typed_.isEmpty()) takeTyped();
        });
    } else {
        clock_ = new QTimeEdit(this);
        clock_->setObjectName("timePickerClock");
        clock_->setDisplayFormat("HH:mm");
        clock_->setAlignment(Qt::AlignCenter);
        clock_->setWrapping(true);
        QFont big = clock_->font();
        big.setPixelSize(28);
        clock_->setFont(big);
        clock_->setMinimumWidth(160);
        column->addWidget(clock_, 0, Qt::AlignHCenter);
    }
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    QPointer<DateFieldDialog> self(this);
    cancel_ = new Button(Button::Options{.type = ButtonType::other,
                                         .name = "btnCancel",
                                         .label = cancelText,
                                         .onPressed = [self](PageRef) { return dateFieldDialogClose(self, false); }},
                         this);
    confirm_ = new Button(Button::Options{.type = ButtonType::main,
                                          .name = "btnDone",
                                          .label = confirmText,
                                          .onPressed = [self](PageRef) { return dateFieldDialogClose(self, true); }},
                          this);
    cancel_->setObjectName("btnCancel");
    confirm_->setObjectName("btnDone");
    row->addWidget(cancel_);
    row->addStretch(1);
    row->addWidget(confirm_);
    column->addLayout(row);
    setEnterButton(confirm_);
}

DateFieldDialog::~DateFieldDialog() {
    // Still open when its field went: the run waiting on it ends as cancelled.
    answer(false);
}

void DateFieldDialog::done(int result) {
    if (answered_) return;
    // A typed text not yet taken is taken first; a refused one keeps the pop-up open.
    if (result == QDialog::Accepted && !typed_.isEmpty() && !takeTyped()) return;
    LookPopup::done(result);
    answer(result == QDialog::Accepted);
    deleteLater();
}

QString DateFieldDialog::refusal() const {
    return refusal_ && !refusal_->isHidden() ? refusal_->text() : QString();
}

void DateFieldDialog::showTyped() {
    if (!typedLine_) return;
    typedLine_->setText(typed_);
    typedLine_->setVisible(!typed_.isEmpty());
}

bool DateFieldDialog::takeTyped() {
    pause_->stop();
    const std::string typed = typed_.toStdString();
    typed_.clear();
    showTyped();
    const std::optional<DateTime> date = DateField::parseTypedDate(typed);
    if (!date) {
        refusal_->setText(QString::fromStdString(DateField::typedDateRefused(typed)));
        refusal_->show();
        return false;
    }
    refusal_->hide();
    calendar_->setSelectedDate(dateFieldQDate(*date));
    return true;
}

bool DateFieldDialog::eventFilter(QObject* watched, QEvent* event) {
    if (calendar_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers chord = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        const QString text = key->text();
        const bool typing = chord == Qt::NoModifier && text.size() == 1 &&
                            (text[0].isDigit() || text[0] == '/' || text[0] == '.' || text[0] == '-');
        if (typing) {
            // Ten characters make a whole date; more can be nothing but a wrong one.
            if (typed_.size() < 12) typed_ += text;
            refusal_->hide();
            showTyped();
            pause_->start();
            return true;
        }
        if (!typed_.isEmpty()) {
            switch (key->key()) {
                case Qt::Key_Backspace:
                    typed_.chop(1);
                    showTyped();
                    if (typed_.isEmpty()) pause_->stop();
                    else pause_->start();
                    return true;
                case Qt::Key_Return:
                case Qt::Key_Enter:
                    if (takeTyped()) accept();
                    return true;
                case Qt::Key_Escape:
                    // Escape drops what was typed; a second one cancels.
                    pause_->stop();
                    typed_.clear();
                    showTyped();
                    return true;
                default: break;
            }
        }
    }
    return LookPopup::eventFilter(watched, event);
}

void DateFieldDialog::answer(bool accepted) {
    if (std::exchange(answered_, true)) return;
    emit answered(accepted);
}

// ---- The picking run

// The field's pickers: its dialogs, each opened over the field's window and awaited.
class DateFieldDialogs final : public DatePickers {
public:
    explicit DateFieldDialogs(QPointer<FormBuilderDateTimePickerCustom> field) : field_(std::move(field)) {}
    Task<std::optional<DateTime>> pickDate(DateTime start) override;
    Task<std::optional<TimeOfDay>> pickTime(std::optional<TimeOfDay> start) override;

    static Task<std::optional<DateTime>> askDate(QPointer<FormBuilderDateTimePickerCustom> field, DateTime start);
    static Task<std::optional<TimeOfDay>> askTime(QPointer<FormBuilderDateTimePickerCustom> field,
                                                  std::optional<TimeOfDay> start);

private:
    static void listen(DateFieldDialog* dialog, DateFieldAnswer* answer);
    QPointer<FormBuilderDateTimePickerCustom> field_;
};

Task<std::optional<DateTime>> DateFieldDialogs::pickDate(DateTime start) { return askDate(field_, start); }

Task<std::optional<TimeOfDay>> DateFieldDialogs::pickTime(std::optional<TimeOfDay> start) {
    return askTime(field_, start);
}

Task<std::optional<DateTime>> DateFieldDialogs::askDate(QPointer<FormBuilderDateTimePickerCustom> field,
                                                        DateTime start) {
    if (!field) co_return std::nullopt;
    DateFieldDialog* dialog = field->openPicker(DateFieldDialog::Kind::date);
    dialog->calendar()->setSelectedDate(dateFieldQDate(start));
    dialog->calendar()->setFocus(Qt::OtherFocusReason);
    DateFieldAnswer answer;
    listen(dialog, &answer);
    co_await untilSignal(&answer, &DateFieldAnswer::given);
    if (!answer.accepted) co_return std::nullopt;
    co_return DateTime::local(answer.date.year(), answer.date.month(), answer.date.day());
}

Task<std::optional<TimeOfDay>> DateFieldDialogs::askTime(QPointer<FormBuilderDateTimePickerCustom> field,
                                                         std::optional<TimeOfDay> start) {
    if (!field) co_return std::nullopt;
    DateFieldDialog* dialog = field->openPicker(DateFieldDialog::Kind::time);
    const TimeOfDay from = DateField::timeStart(start);
    dialog->clock()->setTime(QTime(from.hour, from.minute));
    dialog->clock()->setFocus(Qt::OtherFocusReason);
    dialog->clock()->selectAll();
    DateFieldAnswer answer;
    listen(dialog, &answer);
    co_await untilSignal(&answer, &DateFieldAnswer::given);
    if (!answer.accepted) co_return std::nullopt;
    co_return TimeOfDay{answer.time.hour(), answer.time.minute()};
}

void DateFieldDialogs::listen(DateFieldDialog* dialog, DateFieldAnswer* answer) {
    // Taken while the pop-up is there; a pop-up destroyed still open answers as cancelled.
    QObject::connect(dialog, &DateFieldDialog::answered, answer, [dialog, answer](bool accepted) {
        answer->accepted = accepted;
        if (accepted && dialog->calendar()) answer->date = dialog->calendar()->selectedDate();
        if (accepted && dialog->clock()) answer->time = dialog->clock()->time();
        emit answer->given();
    });
}

// Marks the field busy for the length of a run, however it ends.
struct DateFieldRunGuard {
    QPointer<FormBuilderDateTimePickerCustom> field;
    std::shared_ptr<bool> alive;
    ~DateFieldRunGuard() {
        if (*alive && field) field->picking_ = false;
    }
};

namespace {

Task<void> dateFieldRun(QPointer<FormBuilderDateTimePickerCustom> field, std::shared_ptr<bool> alive) {
    DateFieldRunGuard guard{field, alive};
    const std::optional<DateField::DatePick> pick =
        co_await DateField::onShowPicker(field->options().inputType, field->value(),
                                         std::make_shared<DateFieldDialogs>(field), [alive] { return *alive; });
    // The keyboard comes back to the field from its dialog, whatever was picked.
    if (*alive && field && field->isVisible()) field->setFocus(Qt::OtherFocusReason);
    // A field that went while a pop-up was open changes nothing.
    if (!pick || !*alive || !field) co_return;
    field->didChange(pick->value);
}

}  // namespace

// ---- FormBuilderDateTimePickerCustom

FormBuilderDateTimePickerCustom::FormBuilderDateTimePickerCustom(Options options, QWidget* parent)
    : QLineEdit(parent), options_(std::move(options)), value_(options_.initialValue) {
    setObjectName(QString::fromStdString(options_.name + "_date"));
    setReadOnly(true);
    setFrame(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    setDragEnabled(false);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    applyLook();
    showText();
}

FormBuilderDateTimePickerCustom::~FormBuilderDateTimePickerCustom() {
    // Before the open pop-up (a child) is destroyed and answers: its run must see the field gone.
    *alive_ = false;
}

void FormBuilderDateTimePickerCustom::setOptions(Options options) {
    options_ = std::move(options);
    applyLook();
    showText();
}

void FormBuilderDateTimePickerCustom::applyLook() {
    setEnabled(options_.enabled);
    TextStyle style = options_.style.value_or(TextStyle{});
    if (!style.color) style.color = 0xFF000000;
    if (!style.fontSize) style.fontSize = 16;
    const AppTextLook look = appTextLook(TextType::primary, style);
    setFont(AppText::fontOf(look, QWidget::font()));
    QPalette pal = palette();
    pal.setColor(QPalette::Text, AppText::colorOf(look.color));
    pal.setColor(QPalette::Disabled, QPalette::Text, AppText::colorOf(AppColors::disabledText));
    // The control paints the background behind the box.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Disabled, QPalette::Base, Qt::transparent);
    setPalette(pal);
    setAutoFillBackground(false);
}

void FormBuilderDateTimePickerCustom::showText() {
    const QString text = QString::fromStdString(DateField::displayText(value_, options_.format));
    if (this->text() != text) setText(text);
    setCursorPosition(0);
}

void FormBuilderDateTimePickerCustom::setValue(std::optional<DateTime> value) {
    value_ = std::move(value);
    showText();
}

void FormBuilderDateTimePickerCustom::didChange(std::optional<DateTime> value) {
    value_ = std::move(value);
    showText();
    if (options_.onChanged) options_.onChanged(value_);
}

bool FormBuilderDateTimePickerCustom::showPicker() {
    if (!isEnabled() || picking_) return false;
    picking_ = true;
    PageHost* host = widgetPage(this);
    spawn(dateFieldRun(QPointer<FormBuilderDateTimePickerCustom>(this), alive_),
          reportWidgetFailure(host ? host->ref() : PageRef{}, "The date field's picker failed"));
    return true;
}

DateFieldDialog* FormBuilderDateTimePickerCustom::openPicker(DateFieldDialog::Kind kind) {
    auto* dialog = new DateFieldDialog(kind, options_.cancelText, options_.confirmText, this);
    dialog_ = dialog;
    dialog->open();
    return dialog;
}

void FormBuilderDateTimePickerCustom::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers chord =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier);
    switch (event->key()) {
        case Qt::Key_Escape:
            // Escape is the pop-up's or the page's around the field (a Cancel), never a calendar.
            event->ignore();
            return;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (chord != Qt::NoModifier) break;
            event->accept();
            if (!event->isAutoRepeat()) showPicker();
            return;
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            if (chord != Qt::NoModifier) break;
            event->accept();
            if (options_.clearable && isEnabled() && !picking_ && value_) didChange(std::nullopt);
            return;
        default: break;
    }
    // Tab, the arrows and copying as a read-only box has them; typing changes nothing.
    QLineEdit::keyPressEvent(event);
}

void FormBuilderDateTimePickerCustom::mousePressEvent(QMouseEvent* event) {
    // No caret and no selection: a press only starts a tap.
    if (event->button() == Qt::LeftButton) pressed_ = true;
    if (focusPolicy() & Qt::ClickFocus) setFocus(Qt::MouseFocusReason);
    event->accept();
}

void FormBuilderDateTimePickerCustom::mouseReleaseEvent(QMouseEvent* event) {
    const bool tapped = std::exchange(pressed_, false) && event->button() == Qt::LeftButton &&
                        rect().contains(event->position().toPoint());
    event->accept();
    if (tapped) showPicker();
}

void FormBuilderDateTimePickerCustom::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

void FormBuilderDateTimePickerCustom::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void FormBuilderDateTimePickerCustom::inputMethodEvent(QInputMethodEvent* event) { event->ignore(); }

void FormBuilderDateTimePickerCustom::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // A line edit selects its text when tabbed into; the date is not text to edit.
    deselect();
    // Coming back from its own pop-up (or another window) is no change of the form's focus.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
    if (options_.onFocusChanged) options_.onFocusChanged(true);
}

void FormBuilderDateTimePickerCustom::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    pressed_ = false;
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
    if (options_.onFocusChanged) options_.onFocusChanged(false);
}

}  // namespace neska
