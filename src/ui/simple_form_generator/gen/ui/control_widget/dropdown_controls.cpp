/*
 * Shows a drop-down control as a combo box with type-to-find, as a row of buttons, or as a field
 * that opens the list of a child table. DropdownRendererBase builds the frame for all three,
 * follows the focus and runs the checks. In the first two a choice writes the record's value,
 * updates the display and calls changed, whose coroutine ends in showCheck. The child-table field
 * takes its value in dropdownPickFlow and then asks for the display text again. Two counters,
 * generation_ and displayGeneration_, let late answers be recognised and dropped.
 */
#include "ui/simple_form_generator/gen/ui/control_widget/dropdown_controls.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <optional>

#include "screens/simple_form_generator/field_rules.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/page_operations.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/field_support.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"
#include "ui/simple_form_generator/gen/ui/shared/frames.h"
#include "ui/simple_form_generator/gen/ui/shared/icon_font.h"

namespace neska {

namespace {

constexpr ArgbColor kDropdownGrey = 0xFF898989;
constexpr ArgbColor kDropdownRed = 0xFFD32F2F;

QColor dropdownColor(ArgbColor argb) { return QColor::fromRgba(argb); }

// The window's style, but for the list of a drop-down: it opens below the field, as wide as the
// field and at most maxVisibleItems high, its entries cut with an ellipsis. The style's own pop-up
// would stand over the field as wide as the longest entry and as high as every entry, up to the
// whole screen (a list of a hundred long codes from a field of a narrow window).
class DropdownListStyle : public QProxyStyle {
public:
    // A 0 for this one hint makes QComboBox open a plain list under the field and respect
    // maxVisibleItems. All other hints go to the base style.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_ComboBox_Popup) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// One style for every drop-down, kept by the application.
QStyle* dropdownListStyle() {
    // QWidget::setStyle does not take ownership, so the style gets the application as its parent.
    // The QPointer turns null when the application deletes it, and the next call then makes a new
    // one instead of returning a dangling pointer.
    static QPointer<QStyle> style;
    if (!style) {
        style = new DropdownListStyle;
        style->setParent(qApp);
    }
    return style;
}

Qt::Alignment dropdownAlign(GenTextAlign align) {
    switch (align) {
        case GenTextAlign::right: return Qt::AlignRight | Qt::AlignVCenter;
        case GenTextAlign::center: return Qt::AlignHCenter | Qt::AlignVCenter;
        default: break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

QFont dropdownFont(const GenControl& c, QFont f) {
    const TextStyle style = c.textStyle.value_or(TextStyle{});
    f.setPixelSize(int(std::lround(style.fontSize.value_or(16))));
    if (style.fontWeight) f.setWeight(*style.fontWeight >= 600 ? QFont::Bold : QFont::Normal);
    f.setItalic(style.italic);
    return f;
}

QColor dropdownTextColor(const GenControl& c) {
    return dropdownColor(c.textStyle.value_or(TextStyle{}).color.value_or(0xFF000000));
}

// One line of text cut with an ellipsis to the width it is given.
class DropdownElidedText : public QLabel {
public:
    explicit DropdownElidedText(QWidget* parent) : QLabel(parent) {}
    // The text goes into full_ and not into the label's own text, so read it back with fullText.
    // The tooltip shows the whole text where the line is cut.
    void setFullText(const QString& text) {
        full_ = text;
        setToolTip(text);
        update();
        updateGeometry();
    }
    const QString& fullText() const { return full_; }
    // The width does not depend on the text, so a long text cannot push the form wider.
    QSize sizeHint() const override { return {60, fontMetrics().height() + 4}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect(), int(alignment()), fontMetrics().elidedText(full_, Qt::ElideRight, width()));
    }

private:
    QString full_;
};

// The number given at the start is compared when the check ends. If check 4 is still running when
// change 5 begins, check 4 finds generation() at 5 and leaves the display alone.
Task<void> dropdownCheckFlow(QPointer<DropdownRendererBase> self, FieldCheckInput input, bool empty, int generation) {
    const FieldCheck check = co_await ControlValidation::dropdown(std::move(input), empty);
    // A newer change or check decides what is shown.
    if (!self || self->generation() != generation) co_return;
    self->showCheck(check);
}

// Works as dropdownCheckFlow does, but runs the check meant for a change and hands it the notice
// to call. Both flows compare the same counter, so a plain check can also overtake a change.
Task<void> dropdownChangeFlow(QPointer<DropdownRendererBase> self, FieldCheckInput input, bool empty,
                              std::function<void()> notice, int generation) {
    const FieldCheck check = co_await ControlValidation::dropdownChange(std::move(input), empty, std::move(notice));
    // A newer change or check decides what is shown.
    if (!self || self->generation() != generation) co_return;
    self->showCheck(check);
}

Task<void> dropdownDisplayFlow(QPointer<ChildTableDropdown> self, std::shared_ptr<GenController> controller,
                               std::string tableName, GenRequest request, int generation) {
    const std::string text = co_await controller->genGetDropdownDisplay(std::move(tableName), std::move(request));
    if (!self) co_return;
    // The number is not compared here: showDisplay drops the text when a newer request has been
    // made.
    self->showDisplay(generation, text);
}

Task<void> dropdownPickFlow(QPointer<ChildTableDropdown> self, FormLayoutStatePtr state, PageRef page, std::string search) {
    // The pick is the form's action until the chosen value is taken in: the list's answer comes
    // back on a later turn, and a Save pressed before then would save without it.
    std::optional<ActionGate::Busy> busy = page.tryBeginAction();
    // Without the busy token the list does not open. The token is a local of the coroutine, so it
    // is held until the flow ends, the validation included.
    if (!busy || !self) co_return;
    // Fetched before the list is awaited, since self may be null by the time the answer comes.
    GenControlPtr control = self->control();
    GenListArguments list = FieldSupport::childListOf(control, *state, std::move(search));
    const PageResult result = co_await page.push(RouteSettings{"/gen_list", std::move(list)});
    // The list gave no choice: the value stays as it was, and only the display text is asked for
    // again.
    if (std::holds_alternative<std::monostate>(result)) {
        if (self) self->askDisplay();
        co_return;
    }
    // Past the empty case the answer has to be an id or a text; std::get throws for any other
    // alternative.
    const std::int64_t id = std::holds_alternative<std::int64_t>(result)
                                ? std::get<std::int64_t>(result)
                                : DropdownRules::childValueOfText(std::get<std::string>(result));
    // The value is taken even when the control went meanwhile.
    control->value = GenValue(static_cast<long long>(id));
    // The form may by now hold another record object for the same field, so the value is copied
    // there as well. The search stops at the first record with that field name.
    const GenControls controls = FieldSupport::controlsOf(*state);
    for (const GenControlPtr& c : controls) {
        if (c && c->fieldName == control->fieldName) {
            if (c != control) c->value = control->value;
            break;
        }
    }
    // The value is already stored at this point; only the validation and the display need a live
    // renderer and page.
    if (!self || !page.mounted()) co_return;
    std::string answer;
    if (control->validate) {
        // The callback may take several turns, so self is tested again afterwards.
        answer = co_await control->validate(controls, page);
        if (!self) co_return;
    }
    self->askDisplay();
    // Without a validate callback the answer is an empty text, and it is passed on all the same.
    PageOperations::parseValidateText(answer, state->context.onCommand, control, FieldSupport::objectIdOf(*state));
}

}  // namespace

// ---- the list's model

int DropdownEntryModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: an entry, which would be a valid parent, has no rows of its own.
    return parent.isValid() ? 0 : int(entries_.size());
}

// The visible text is under DisplayRole and the code under UserRole. A row past the end or another
// role gives an empty QVariant.
QVariant DropdownEntryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(entries_.size())) return {};
    const auto& e = entries_[size_t(index.row())];
    if (role == Qt::DisplayRole) return QString::fromStdString(e.text);
    if (role == Qt::UserRole) return QString::fromStdString(e.code);
    return {};
}

// The reset makes every index of the old entries invalid, so the combo has to be given its row
// again; syncList does this through syncChoice.
void DropdownEntryModel::setEntries(std::vector<DropdownRules::DropdownEntry> entries) {
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

int DropdownEntryModel::rowOf(const std::string& code) const {
    // The entries follow the control's order, which need not be the codes' order.
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&code](const DropdownRules::DropdownEntry& e) { return e.code == code; });
    // The same -1 is what QComboBox takes as no current item, so syncChoice can pass it straight
    // on.
    if (it == entries_.end()) return -1;
    return int(it - entries_.begin());
}

// ---- the closed list

DropdownCombo::DropdownCombo(QWidget* parent) : QComboBox(parent) {
    // Measuring every entry would cost a long list its speed.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(8);
    setFocusPolicy(Qt::StrongFocus);
    // The limit works only together with dropdownListStyle, because Qt ignores it for a style that
    // asks for its own pop-up.
    setMaxVisibleItems(12);
    setStyle(dropdownListStyle());
    setCursor(Qt::PointingHandCursor);
}

// The closed field draws this text and not the combo's current item, so it can show a value that
// has no row. Unchanged input returns early and causes no repaint.
void DropdownCombo::setClosedText(const QString& text, Qt::Alignment align, const QFont& font, const QColor& color) {
    if (text == closedText_ && align == align_ && font == this->font() && color == color_) return;
    closedText_ = text;
    align_ = align;
    color_ = color;
    setFont(font);
    update();
}

// Fixed widths, whatever the entries hold; only the height follows the font.
QSize DropdownCombo::sizeHint() const { return {120, fontMetrics().height() + 8}; }
QSize DropdownCombo::minimumSizeHint() const { return {40, fontMetrics().height() + 8}; }

// Draws the text and the arrow but no border, which is the frame's part. The arrow keeps 24 pixels
// at the right, so in a field 200 wide the text is cut at 176.
void DropdownCombo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int arrow = 24;
    const QRect textRect = rect().adjusted(0, 0, -arrow, 0);
    p.setPen(isEnabled() ? color_ : dropdownColor(kDropdownGrey));
    p.setFont(font());
    p.drawText(textRect, int(align_), fontMetrics().elidedText(closedText_, Qt::ElideRight, textRect.width()));
    p.setFont(iconFont(arrow));
    p.setPen(dropdownColor(kDropdownGrey));
    p.drawText(QRect(width() - arrow, 0, arrow, height()), Qt::AlignCenter, QStringLiteral("arrow_drop_down"));
}

void DropdownCombo::keyPressEvent(QKeyEvent* event) {
    const QString t = event->text();
    // Taken before QComboBox can use the key for its own search. The test below 0x80 comes before
    // the cast to char, which could not hold a larger code. Combinations with Ctrl or Alt go on to
    // the base class.
    if (t.size() == 1 && t[0].unicode() < 0x80 && DropdownRules::isSearchCharacter(char(t[0].unicode())) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        if (onSearchCharacter) onSearchCharacter(char(t[0].unicode()));
        // Accepted even when no entry matches, so the key does not travel on to the parent widget.
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        showPopup();
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

// ---- what the drop-downs share

DropdownRendererBase::DropdownRendererBase(const RendererInput& input, QWidget* parent)
    : ControlRenderer(input.slot.control, input.state, parent), stick_(input.slot.stick) {}

DropdownRendererBase::~DropdownRendererBase() = default;

// Has to be called once by the subclass, after it has made its field; redraw uses the frame and
// the body made here. The field may come without a parent, as it gets one in either branch.
void DropdownRendererBase::buildFrame(QWidget* field, bool canError) {
    canError_ = canError;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // A control that is not in a stick gets the same radius at all four corners.
    const BorderRadius radius = stick_.inStick ? stick_.borderRadius : BorderRadius::circular(kStickRadius);
    body_ = new FieldBody(radius, "dropdownBody");
    auto* row = new QHBoxLayout(body_);
    row->setSpacing(0);
    // A label width puts the caption at the left and an error line under the field. Without it
    // both pointers stay null, which redraw tests, and the label and the error go into the frame's
    // title.
    if (control_->labelWidth != 0) {
        caption_ = new CaptionBoxWidget(LabelWidth{control_->label, control_->labelWidth, false, radius}, body_);
        row->setContentsMargins(0, 0, 6, 0);
        row->addWidget(caption_);
        auto* column = new QWidget(body_);
        auto* v = new QVBoxLayout(column);
        v->setContentsMargins(13, 12, 0, 2);
        v->setSpacing(0);
        field->setParent(column);
        v->addWidget(field);
        errorLine_ = new QLabel(column);
        errorLine_->setObjectName("dropdownError");
        QFont f = errorLine_->font();
        f.setPixelSize(12);
        errorLine_->setFont(f);
        QPalette p = errorLine_->palette();
        p.setColor(QPalette::WindowText, dropdownColor(kDropdownRed));
        errorLine_->setPalette(p);
        errorLine_->setContentsMargins(2, 0, 0, 0);
        errorLine_->hide();
        v->addWidget(errorLine_);
        row->addWidget(column, 1);
    } else {
        row->setContentsMargins(13, 20, 6, 6);
        field->setParent(body_);
        row->addWidget(field, 1);
    }
    frame_ = new BorderDecorator(body_, BorderDecorator::Options{}, this);
    outer->addWidget(frame_);
}

std::string DropdownRendererBase::title() const {
    if (control_->labelWidth != 0) return {};
    return FieldRules::labelText(control_->label, hasError_, errorText_);
}

// Brings the fill, frame, caption and error line in line with hasError_, errorText_ and focused_,
// so call it after changing one of these. The frame turns to its error look only if the subclass
// allowed it in buildFrame.
void DropdownRendererBase::redraw() {
    static_cast<FieldBody*>(body_)->setFill(FieldSupport::backgroundOf(*control_, focused_));
    BorderDecorator::Options o;
    o.hasError = canError_ && hasError_;
    o.stick = stick_;
    o.hasFocus = focused_;
    o.label = title();
    QPointer<DropdownRendererBase> self(this);
    o.onTap = [self] {
        // The target is asked for at the moment of the tap, because in a button row it moves with
        // the selection. It is null when the row has no buttons.
        if (self && self->focusTarget()) self->focusTarget()->setFocus(Qt::MouseFocusReason);
    };
    frame_->setOptions(std::move(o));
    if (caption_) caption_->setHasFocus(focused_);
    if (errorLine_) {
        errorLine_->setText(QString::fromStdString(hasError_ ? errorText_ : std::string()));
        errorLine_->setVisible(hasError_ && !errorText_.empty());
    }
}

// Means required and empty, not just empty: an optional control with no value returns false here.
bool DropdownRendererBase::isEmpty() const {
    if (!control_->isNotEmpty) return false;
    return control_->value.isNull() || control_->value.toText().empty();
}

// The counter goes up before the check starts, which makes the answers of earlier checks and
// changes out of date.
void DropdownRendererBase::setError() {
    const int generation = ++generation_;
    const FieldCheckInput input = FieldSupport::checkInputOf(this, state_);
    spawn(dropdownCheckFlow(QPointer<DropdownRendererBase>(this), input, isEmpty(), generation),
          reportFlowFailure(input.page, "The check of " + fieldName_ + " failed"));
}

// Call it after the new value is in the record, since the input of the check is gathered here. It
// shares its counter with setError.
void DropdownRendererBase::changed() {
    const int generation = ++generation_;
    const FieldCheckInput input = FieldSupport::checkInputOf(this, state_);
    QPointer<DropdownRendererBase> self(this);
    FormLayoutStatePtr state = state_;
    // A choice that its callback leaves silent is the change notice of a list's header.
    std::function<void()> notice = [self, state] {
        if (self && state->context.onValueChanged) state->context.onValueChanged(self->control());
    };
    spawn(dropdownChangeFlow(self, input, isEmpty(), std::move(notice), generation),
          reportFlowFailure(input.page, "The change of " + fieldName_ + " failed"));
}

void DropdownRendererBase::showCheck(const FieldCheck& check) {
    hasError_ = check.hasError;
    errorText_ = check.errorText;
    redraw();
}

// The combo passes false for a record with iosStyle, and then the save pass has no check to start,
// though validate stays registered. The child-table field does not call this at all.
void DropdownRendererBase::registerInForm(bool withSaveCheck) {
    std::shared_ptr<GenFormFields> form = FieldSupport::formOf(*state_);
    if (!form) return;
    QPointer<DropdownRendererBase> self(this);
    GenFormField field;
    field.validate = [self]() -> std::optional<std::string> {
        if (!self || !self->control() || !self->control()->isNotEmpty) return std::nullopt;
        return FieldRules::requiredValue(!self->isEmpty());
    };
    if (withSaveCheck)
        field.onSaved = [self] {
            if (self) self->setError();
        };
    field.focus = [self] {
        if (self && self->focusTarget()) self->focusTarget()->setFocus(Qt::OtherFocusReason);
    };
    registration_ = form->registerField(fieldName_, std::move(field));
}

// Focus events go to the inner widget and not to this one, so a filter is needed to see them.
void DropdownRendererBase::watchFocus(QWidget* w) { w->installEventFilter(this); }

void DropdownRendererBase::setFieldEnabled(QWidget* w) { w->setEnabled(!control_->isReadOnly); }

bool DropdownRendererBase::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        auto* w = qobject_cast<QWidget*>(watched);
        // A hidden control passes the focus on and does not take the focused look.
        if (w && FieldSupport::passFocusWhenHidden(this, w)) return false;
        focused_ = true;
        redraw();
    } else if (event->type() == QEvent::FocusOut) {
        QWidget* now = QApplication::focusWidget();
        // Focus that moves from one button of the row to the next stays inside this widget, so the
        // frame keeps its focused look. With no focus widget at all the result is false.
        focused_ = now && isAncestorOf(now);
        redraw();
    }
    // The result is false in every case, so the widget still handles its own focus event.
    return false;
}

// ---- the searchable drop-down

SearchableDropdown::SearchableDropdown(const RendererInput& input, QWidget* parent)
    : DropdownRendererBase(input, parent) {
    // Takes the record before syncList does, so that the entries are built from the record as this
    // call leaves it.
    DropdownRules::addUnknownValue(*control_);
    selectedValue_ = DropdownRules::codeOf(control_->value);
    combo_ = new DropdownCombo(nullptr);
    combo_->setObjectName(QString::fromStdString(fieldName_ + "_dropdown"));
    model_ = new DropdownEntryModel(combo_);
    combo_->setModel(model_);
    // Lets the view measure one row for all instead of each row of a long list.
    if (auto* list = qobject_cast<QListView*>(combo_->view())) list->setUniformItemSizes(true);
    QPalette listColours = combo_->view()->palette();
    listColours.setColor(QPalette::Base, Qt::white);
    listColours.setColor(QPalette::Highlight, dropdownColor(0xFF1967D2));
    combo_->view()->setPalette(listColours);
    // While the list is open the keys go to its view and not to the combo's keyPressEvent, so they
    // are caught in eventFilter.
    combo_->view()->installEventFilter(this);
    QPointer<SearchableDropdown> self(this);
    combo_->onSearchCharacter = [self](char c) { return self && self->selectItemStartingWith(c); };
    // The activated signal comes from a choice by the user; setCurrentIndex in syncChoice does not
    // send it, so showing a value is not taken for a change.
    connect(combo_, qOverload<int>(&QComboBox::activated), this, [self](int row) {
        if (self) self->chosenInList(row);
    });
    buildFrame(combo_, true);
    setFocusProxy(combo_);
    watchFocus(combo_);
    registerInForm(!control_->iosStyle);
    syncList();
    FieldSupport::applyHidden(this, !control_->isVisible);
    redraw();
}

QWidget* SearchableDropdown::focusTarget() const { return combo_; }

std::string SearchableDropdown::closedText() const { return combo_->closedText().toStdString(); }

void SearchableDropdown::syncList() {
    const GenControl& c = *control_;
    // A redraw of the same choices (the usual case) keeps the entries; only their comparison is paid.
    if (!builtItems_ || builtDisplay_ != c.dropdownDisplayList || !c.dropdownItems || *builtItems_ != *c.dropdownItems) {
        // What the entries were built from is kept for the next comparison. A record without
        // dropdownItems takes this branch on every call.
        builtItems_ = c.dropdownItems.value_or(std::map<std::string, std::string>{});
        builtDisplay_ = c.dropdownDisplayList;
        // Holds back the combo's signals while its model is replaced.
        const QSignalBlocker quiet(combo_);
        model_->setEntries(DropdownRules::entriesOf(c, c.dropdownDisplayList));
        ++buildCount_;
    }
    syncChoice();
}

void SearchableDropdown::syncChoice() {
    const GenControl& c = *control_;
    const std::optional<std::string> code = DropdownRules::codeOf(c.value);
    // Stays -1 for an empty value or for a code that is not among the entries; the closed text is
    // set below in either case.
    const int row = code ? model_->rowOf(*code) : -1;
    if (combo_->currentIndex() != row) {
        const QSignalBlocker quiet(combo_);
        combo_->setCurrentIndex(row);
    }
    combo_->setClosedText(QString::fromStdString(DropdownRules::chosenText(c)), dropdownAlign(c.textAlign),
                          dropdownFont(c, combo_->font()), dropdownTextColor(c));
    setFieldEnabled(combo_);
}

void SearchableDropdown::updateFrom(const GenControl& c) {
    (void)c;
    DropdownRules::addUnknownValue(*control_);
    syncList();
    FieldSupport::applyHidden(this, !control_->isVisible);
    redraw();
}

void SearchableDropdown::chosenInList(int row) {
    if (control_->isReadOnly) return;
    const auto& entries = model_->entries();
    // A row outside the entries, such as -1, counts as the empty code and so empties the value.
    std::string code = row >= 0 && row < int(entries.size()) ? entries[size_t(row)].code : std::string();
    selectedValue_ = code;
    onChange(std::move(code));
}

// The order matters: syncChoice reads the record to draw it and changed gathers the check's input,
// so the value has to be stored first.
void SearchableDropdown::onChange(std::string newValue) {
    control_->value = GenValue(std::move(newValue));
    // The choices are the same: a choice made in the list or typed is one of them.
    syncChoice();
    changed();
}

// Finds the entry for a typed character, starting from the last choice, and takes it as if it had
// been picked. Returns false and changes nothing when the control is read-only, has no choices or
// has no match.
bool SearchableDropdown::selectItemStartingWith(char character) {
    if (control_->isReadOnly || !control_->dropdownItems || control_->dropdownItems->empty()) return false;
    const std::optional<std::string> code =
        typing_.select(*control_->dropdownItems, control_->dropdownDisplayList, character, selectedValue_);
    if (!code) return false;
    selectedValue_ = *code;
    onChange(*code);
    // The list opens on the choice once the field shows it.
    QPointer<DropdownCombo> combo(combo_);
    // The zero timer runs after the current key event. With the combo as its context it does not
    // fire once the combo is destroyed, and a list that is already open is left as it is.
    QTimer::singleShot(0, combo_, [combo] {
        if (combo && combo->isVisible() && !combo->view()->isVisible()) combo->showPopup();
    });
    // In an open list the highlight does not come from the closed field, so it is moved to the new
    // row here.
    if (combo_->view()->isVisible()) combo_->view()->setCurrentIndex(model_->index(combo_->currentIndex(), 0));
    return true;
}

bool SearchableDropdown::eventFilter(QObject* watched, QEvent* event) {
    if (combo_ && watched == combo_->view() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString t = key->text();
        if (t.size() == 1 && t[0].unicode() < 0x80 && DropdownRules::isSearchCharacter(char(t[0].unicode()))) {
            selectItemStartingWith(char(t[0].unicode()));
            // The key is used up even without a match, so the view does not start its own search.
            // Arrow keys, Enter and the like return false and reach the view.
            return true;
        }
        return false;
    }
    return DropdownRendererBase::eventFilter(watched, event);
}

// ---- the button row

ButtonRowDropdown::ButtonRowDropdown(const RendererInput& input, QWidget* parent) : DropdownRendererBase(input, parent) {
    selectedValue_ = DropdownRules::codeOf(control_->initialValue);
    row_ = new QWidget(nullptr);
    row_->setObjectName("dropdownButtons");
    // The layout attaches itself to row_ through its parent argument; buildButtons reaches it
    // later as row_->layout().
    auto* flow = new FlowLayout(row_);
    (void)flow;
    buildFrame(row_, true);
    registerInForm(true);
    buildButtons();
    FieldSupport::applyHidden(this, !control_->isVisible);
    redraw();
}

// The selected button, or the first one when none is selected, so focus enters the row at the
// current choice. An empty row gives null, which callers have to expect.
QWidget* ButtonRowDropdown::focusTarget() const {
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (selectedValue_ && codes_[i] == *selectedValue_) return buttons_[i];
    return buttons_.empty() ? nullptr : buttons_.front();
}

std::vector<QWidget*> ButtonRowDropdown::focusChain() const {
    std::vector<QWidget*> chain;
    for (TinyButton* b : buttons_) chain.push_back(b);
    return chain;
}

// cells_, buttons_ and codes_ are filled together and share one index. Deleting a cell also
// deletes the button inside it, so the old button pointers must not be used before buttons_ is
// cleared.
void ButtonRowDropdown::buildButtons() {
    for (QWidget* cell : cells_) delete cell;
    cells_.clear();
    buttons_.clear();
    codes_.clear();
    builtItems_ = control_->dropdownItems.value_or(std::map<std::string, std::string>{});
    QPointer<ButtonRowDropdown> self(this);
    for (const auto& [code, name] : DropdownRules::orderedItems(*control_)) {
        // An item with an empty name gets no button and no place in the three lists.
        if (name.empty()) continue;
        const std::string text = DropdownRules::textForItem(control_->dropdownDisplayControl, code, name);
        TinyButton::Options o;
        o.name = code + text;
        o.label = text;
        o.textAlign = dropdownAlign(control_->textAlign);
        o.isSelected = selectedValue_ && *selectedValue_ == code;
        // The code is captured as a copy, because the loop's reference does not last until the
        // button is pressed.
        o.onPressed = [self, code] {
            if (self) self->tap(code);
        };
        // The flow puts its items edge to edge: each button brings its own gap.
        auto* cell = new QWidget(row_);
        auto* gap = new QHBoxLayout(cell);
        gap->setContentsMargins(0, 2, 6, 2);
        auto* b = new TinyButton(std::move(o), cell);
        b->setObjectName(QString::fromStdString(code + text));
        b->setEnabled(!control_->isReadOnly);
        gap->addWidget(b);
        watchFocus(b);
        row_->layout()->addWidget(cell);
        cells_.push_back(cell);
        buttons_.push_back(b);
        codes_.push_back(code);
    }
}

// Updates the buttons in place, without building them anew, so a tap does not destroy the button
// it came from.
void ButtonRowDropdown::syncSelection() {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setSelected(selectedValue_ && codes_[i] == *selectedValue_);
        buttons_[i]->setEnabled(!control_->isReadOnly);
    }
}

// A tap on the button already selected does not clear it: the same value is written and checked
// once more.
void ButtonRowDropdown::tap(const std::string& code) {
    if (control_->isReadOnly) return;
    control_->value = GenValue(code);
    selectedValue_ = code;
    syncSelection();
    changed();
}

void ButtonRowDropdown::updateFrom(const GenControl& c) {
    // Buttons are built again only when the items differ, so in a plain update they keep their
    // focus. A record without items builds an empty row each time.
    if (!c.dropdownItems || !builtItems_ || *builtItems_ != *c.dropdownItems) buildButtons();
    syncSelection();
    FieldSupport::applyHidden(this, !control_->isVisible);
    redraw();
}

// ---- the child-table drop-down

ChildTableDropdown::ChildTableDropdown(const RendererInput& input, QWidget* parent) : DropdownRendererBase(input, parent) {
    field_ = new QWidget(nullptr);
    field_->setObjectName(QString::fromStdString(fieldName_ + "_child"));
    field_->setFocusPolicy(Qt::StrongFocus);
    field_->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(field_);
    row->setContentsMargins(0, 0, 0, 0);
    text_ = new DropdownElidedText(field_);
    text_->setObjectName("dropdownDisplay");
    // With the Ignored policy the text takes whatever width the row leaves beside the arrow.
    text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(text_, 1);
    auto* arrow = new QLabel(field_);
    arrow->setFont(iconFont(34));
    arrow->setText(QStringLiteral("arrow_drop_down"));
    QPalette p = arrow->palette();
    p.setColor(QPalette::WindowText, dropdownColor(kDropdownGrey));
    arrow->setPalette(p);
    arrow->setFixedSize(34, 24);
    row->addWidget(arrow);
    // The false keeps the frame out of its error look.
    buildFrame(field_, false);
    setFocusProxy(field_);
    watchFocus(field_);
    field_->installEventFilter(this);
    // Nothing shows, not even the frame, until the record's display text is known.
    decorator()->setVisible(false);
    FieldSupport::applyHidden(this, !control_->isVisible);
    redraw();
    // Comes last because it may answer at once: with no record chosen it calls showDisplay
    // directly, which needs the text and the frame in place.
    askDisplay();
}

QWidget* ChildTableDropdown::focusTarget() const { return field_; }

void ChildTableDropdown::askDisplay() {
    // Raised even when no request follows, so the answer to an earlier request cannot overwrite
    // the empty text.
    const int generation = ++displayGeneration_;
    std::shared_ptr<GenController> controller = state_->context.controller;
    const std::int64_t id = DropdownRules::childValueOf(control_->value);
    // An id of 0 stands for no chosen record. The field then shows an empty text and its frame
    // right away.
    if (!controller || id == 0) {
        showDisplay(generation, std::string());
        return;
    }
    const GenFormArguments arguments = state_->plan ? state_->plan->options.arguments : GenFormArguments{};
    GenRequest r;
    r.args = arguments.getArgs;
    r.objectId = id;
    const PageRef page = pageOfWidget(this, state_->context);
    r.context = page;
    spawn(dropdownDisplayFlow(QPointer<ChildTableDropdown>(this), controller, control_->childTableName, std::move(r), generation),
          reportFlowFailure(page, "The display of " + fieldName_ + " was not found"));
}

void ChildTableDropdown::showDisplay(int generation, std::string text) {
    // If request 2 is still open when a pick starts request 3, the text of 2 is dropped here even
    // when it comes last.
    if (generation != displayGeneration_) return;
    display_ = std::move(text);
    const GenControl& c = *control_;
    text_->setFont(dropdownFont(c, text_->font()));
    QPalette p = text_->palette();
    p.setColor(QPalette::WindowText, dropdownTextColor(c));
    text_->setPalette(p);
    text_->setAlignment(dropdownAlign(c.textAlign));
    // The cast holds because the constructor creates text_ as a DropdownElidedText.
    static_cast<DropdownElidedText*>(text_)->setFullText(QString::fromStdString(*display_));
    decorator()->setVisible(true);
    redraw();
}

// Each update asks for the text again, even for the same id. A changed font, colour or alignment
// shows only with the answer, as showDisplay applies them.
void ChildTableDropdown::updateFrom(const GenControl& c) {
    (void)c;
    FieldSupport::applyHidden(this, !control_->isVisible);
    redraw();
    askDisplay();
}

// A read-only control or a page that is no longer mounted does nothing. An empty search opens the
// list without a search text.
void ChildTableDropdown::goToCards(std::string search) {
    if (control_->isReadOnly) return;
    const PageRef page = pageOfWidget(this, state_->context);
    if (!page.mounted()) return;
    spawn(dropdownPickFlow(QPointer<ChildTableDropdown>(this), state_, page, std::move(search)),
          reportFlowFailure(page, "The list of " + control_->childTableName + " did not open"));
}

// The field is a plain QWidget with no handling of its own, so keys and clicks are turned into
// goToCards here. Focus events fall through to the base class.
bool ChildTableDropdown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                goToCards({});
                return true;
            }
            const QString t = key->text();
            if (t.size() == 1 && t[0].unicode() < 0x80 && DropdownRules::isSearchCharacter(char(t[0].unicode())) &&
                !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                // The typed character becomes the search text: pressing m opens the list with the
                // search m.
                goToCards(t.toStdString());
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            goToCards({});
            return true;
        }
    }
    return DropdownRendererBase::eventFilter(watched, event);
}

// ---- the builder

namespace {

// A drop-down with neither choices nor a child table: nothing.
class EmptyDropdown : public ControlRenderer {
public:
    using ControlRenderer::ControlRenderer;
    QSize sizeHint() const override { return {0, 0}; }
};

}  // namespace

void registerDropdownControls() {
    RendererRegistry::instance().set(GenControlType::dropdown, [](const RendererInput& input, QWidget* parent) -> ControlRenderer* {
        const GenControl& c = *input.slot.control;
        // An empty map counts as no choices, just as a missing one does.
        const bool hasItems = c.dropdownItems && !c.dropdownItems->empty();
        // The order decides: a record with both choices and a child table shows its choices. The
        // isButtons flag has an effect only when there are choices.
        if (hasItems && c.isButtons) return new ButtonRowDropdown(input, parent);
        if (hasItems) return new SearchableDropdown(input, parent);
        if (!c.childTableName.empty()) return new ChildTableDropdown(input, parent);
        return new EmptyDropdown(input.slot.control, input.state, parent);
    });
}

}  // namespace neska
