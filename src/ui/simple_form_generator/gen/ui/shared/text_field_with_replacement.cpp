/*
 * Feeds an editor's text and caret to the replacement engine and shows what the engine offers in a
 * small pop-up under the field. Editor signals arrive in onEdited and onCaretMoved and key presses
 * in eventFilter; these run engine_.check and then bring the pop-up in line through refreshPopup.
 * An accepted replacement is written back by applyEdit, with settingText_ muting the signals that
 * the write itself raises. The list of replacements runs as a coroutine, started by openList and
 * closed by finishList, which may come long after the key press.
 */
#include "ui/simple_form_generator/gen/ui/shared/text_field_with_replacement.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolButton>

#include "base/services/log_service.h"
#include "base/tools/string_tools.h"
#include "ui/simple_form_generator/gen/ui/shared/icon_font.h"
#include "ui/simple_form_generator/gen/ui/shared/widget_page.h"

namespace neska {

namespace {

// Qt caps a corner radius at half the side, so a box lower than 40 px gets fully round ends.
constexpr int kPopupRadius = 20;
// The pop-up's left edge stands this far left of the caret.
constexpr int kPopupLead = 20;

// Sizes and caret positions count UTF-16 units on both sides, so a caret goes to the engine
// unchanged: an emoji stored as a surrogate pair counts 2 in each.
std::u16string toU16(const QString& text) { return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), text.size()); }

QString fromU16(const std::u16string& text) {
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

// The result other also decides what eventFilter claims: a key that maps to it stays open to the
// page's shortcuts while the pop-up shows.
TextReplacementEngine::Key engineKey(int key) {
    using K = TextReplacementEngine::Key;
    switch (key) {
        case Qt::Key_Tab: return K::tab;
        case Qt::Key_Space: return K::space;
        case Qt::Key_Return: return K::enter;
        case Qt::Key_Enter: return K::numpadEnter;
        case Qt::Key_Comma: return K::comma;
        case Qt::Key_Period: return K::period;
        case Qt::Key_Escape: return K::escape;
        default: return K::other;
    }
}

// The arguments are taken by value because they must live in the coroutine's frame across the
// wait. The field may be destroyed while the list is open, hence the QPointer and the test after
// co_await. A result that holds no id still reaches finishList, as no choice, so that the engine's
// list state is ended.
Task<void> textReplacementListFlow(QPointer<TextReplacementDriver> driver, PageRef page, int insertAt) {
    GenListArguments list;
    list.tableName = "TextReplacement";
    list.isSelect = true;
    const PageResult result = co_await page.push(RouteSettings{"/gen_list", std::move(list)});
    if (!driver) co_return;
    std::optional<std::int64_t> chosen;
    if (std::holds_alternative<std::int64_t>(result)) chosen = std::get<std::int64_t>(result);
    driver->finishList(chosen, insertAt);
}

}  // namespace

// ---- TextReplacementPopup

TextReplacementPopup::TextReplacementPopup(std::function<void()> onClose, QWidget* parent) : QFrame(parent) {
    setObjectName("textReplacementPopup");
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    // Room for the soft shadow below and to the right.
    row->setContentsMargins(14, 7, 12, 10);
    row->setSpacing(8);
    label_ = new QLabel(this);
    label_->setObjectName("textReplacementText");
    QFont f = label_->font();
    f.setPixelSize(14);
    label_->setFont(f);
    QPalette p = label_->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    label_->setPalette(p);
    close_ = new QToolButton(this);
    close_->setObjectName("textReplacementClose");
    close_->setFocusPolicy(Qt::NoFocus);
    close_->setAutoRaise(true);
    close_->setFont(iconFont(16));
    close_->setText(QStringLiteral("close"));
    close_->setCursor(Qt::PointingHandCursor);
    connect(close_, &QToolButton::clicked, this, [onClose = std::move(onClose)] {
        if (onClose) onClose();
    });
    row->addWidget(label_);
    row->addWidget(close_);
}

void TextReplacementPopup::setText(const std::string& text) {
    label_->setText(QString::fromStdString(text));
    adjustSize();
}

std::string TextReplacementPopup::text() const { return label_->text().toStdString(); }

// Three faint layers, shifted down by 3, 2 and 1 px, overlap into a shadow that is darkest next to
// the box. The box ends 5 px above the widget's bottom edge, so the lowest layer is not cut off.
void TextReplacementPopup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 1, -4, -5);
    for (int i = 3; i >= 1; --i) {
        QPainterPath shadow;
        shadow.addRoundedRect(box.translated(0, i), kPopupRadius, kPopupRadius);
        p.fillPath(shadow, QColor(0, 0, 0, 12));
    }
    QPainterPath path;
    path.addRoundedRect(box, kPopupRadius, kPopupRadius);
    p.fillPath(path, QColor(0xF5, 0xF5, 0xF5));
    p.setPen(QPen(QColor(0xD0, 0xD0, 0xD0), 1));
    p.drawPath(path);
}

// ---- TextReplacementDriver

TextReplacementDriver::TextReplacementDriver(QLineEdit* editor, Options options)
    : QObject(editor), line_(editor), options_(std::move(options)), engine_(options_.enabled, false) {
    // attach comes before the connections so that lastText_ already holds the starting text when
    // the first signal arrives. The engine is built from options_.enabled, so options_ must stay
    // declared before engine_.
    attach(editor);
    connect(editor, &QLineEdit::textChanged, this, [this] { onEdited(); });
    connect(editor, &QLineEdit::cursorPositionChanged, this, [this] { onCaretMoved(); });
}

TextReplacementDriver::TextReplacementDriver(QPlainTextEdit* editor, Options options)
    : QObject(editor), plain_(editor), options_(std::move(options)), engine_(options_.enabled, false) {
    attach(editor);
    connect(editor, &QPlainTextEdit::textChanged, this, [this] { onEdited(); });
    connect(editor, &QPlainTextEdit::cursorPositionChanged, this, [this] { onCaretMoved(); });
}

// The pop-up is a child of the window, not of the driver, and would outlive it if it were not
// released here.
TextReplacementDriver::~TextReplacementDriver() {
    *alive_ = false;
    hidePopup();
}

void TextReplacementDriver::attach(QWidget* editor) {
    editor_ = editor;
    lastText_ = editorText();
    editor->installEventFilter(this);
}

QString TextReplacementDriver::editorText() const {
    if (line_) return line_->text();
    if (plain_) return plain_->toPlainText();
    return {};
}

int TextReplacementDriver::caret() const {
    if (line_) return line_->cursorPosition();
    if (plain_) return plain_->textCursor().position();
    return 0;
}

// In the editor's coordinates; refreshPopup uses the left edge alone and takes the height from the
// editor or its anchor.
QRect TextReplacementDriver::caretRect() const {
    if (plain_) return plain_->cursorRect();
    if (!line_) return {};
    // QLineEdit's own cursorRect() is protected: the caret's place from the text before it.
    const QString before = line_->text().left(line_->cursorPosition());
    const QMargins m = line_->textMargins();
    // Hidden text is measured as bullets: with the caret after "ab" in a password field, the width
    // is that of two bullets, not of the letters.
    const int x = m.left() + 4 + line_->fontMetrics().horizontalAdvance(
                                     line_->echoMode() == QLineEdit::Normal ? before : QString(before.size(), QChar(0x2022)));
    return QRect(x, 0, 1, line_->height());
}

// The flag goes up first because setText and setPlainText emit their signals before they return,
// which would report this text as the user's. Setting the text also moves the caret, so the caret
// is placed afterwards. QTextCursor refuses a position out of range, hence the clamp; QLineEdit
// limits it by itself.
void TextReplacementDriver::setEditorText(const QString& text, int caret) {
    settingText_ = true;
    lastText_ = text;
    if (line_) {
        line_->setText(text);
        line_->setCursorPosition(caret);
    } else if (plain_) {
        plain_->setPlainText(text);
        QTextCursor cursor = plain_->textCursor();
        cursor.setPosition(std::clamp(caret, 0, int(text.size())));
        plain_->setTextCursor(cursor);
    }
    settingText_ = false;
}

std::string TextReplacementDriver::text() const { return editorText().toStdString(); }

void TextReplacementDriver::setTextFromOutside(const std::string& text, bool caretAtEnd) {
    const QString next = QString::fromStdString(text);
    // An equal text stops here, so a value echoed back by onChanged does not disturb the caret
    // while the user types.
    if (next == editorText()) return;
    // A caret past the new end is pulled back: at 5, with "abc" coming in, it lands on 3.
    const int at = caretAtEnd ? int(next.size()) : std::min(caret(), int(next.size()));
    setEditorText(next, at);
    engine_.check(toU16(next), at);
    refreshPopup();
}

void TextReplacementDriver::setEnabled(bool enabled) {
    engine_.setEnabled(enabled);
    refreshPopup();
}

// Does nothing while the engine is off or the rules are in, so callers may ask freely. The load
// may finish after the field has gone, which the QPointer catches.
void TextReplacementDriver::loadRules() {
    TextReplacementConfig& config = TextReplacementConfig::instance();
    if (!engine_.enabled() || config.isLoaded()) return;
    QPointer<TextReplacementDriver> self(this);
    // The check runs again on what the field holds once the rules are in, also when another
    // field started the load: its text was checked against the rules it replaces.
    config.loadInBackground([self] {
        if (self) self->onCaretMoved();
    });
}

void TextReplacementDriver::onEdited() {
    if (settingText_) return;
    const QString now = editorText();
    if (now == lastText_) return;
    lastText_ = now;
    // The field takes the new text first; the check then judges it and the pop-up follows the caret.
    if (options_.onChanged) {
        // The callback may destroy this driver, for example by rebuilding the form. The weak
        // pointer is a local, so it can be asked afterwards without touching a member.
        std::weak_ptr<bool> alive = alive_;
        options_.onChanged(now.toStdString());
        if (alive.expired()) return;
    }
    loadRules();
    engine_.check(toU16(now), caret());
    refreshPopup();
}

void TextReplacementDriver::onCaretMoved() {
    if (settingText_) return;
    engine_.check(toU16(editorText()), caret());
    refreshPopup();
}

// The engine is checked with the very text and caret just written, since the muted signals did not
// bring them to it.
void TextReplacementDriver::applyEdit(const TextReplacementEngine::Edit& edit) {
    setEditorText(fromU16(edit.text), edit.caret);
    engine_.check(edit.text, edit.caret);
    refreshPopup();
    // One report of the change: the text was set without the editor's own one.
    if (options_.onChanged) options_.onChanged(editorText().toStdString());
}

// The close button calls this from its own click, so the pop-up must not be deleted at once.
// Clearing popup_ right away lets refreshPopup build a new one before the old one is gone.
void TextReplacementDriver::hidePopup() {
    if (popup_) popup_->deleteLater();
    popup_.clear();
    if (editor_) editor_->setProperty(kKeysTakenProperty, false);
}

void TextReplacementDriver::refreshPopup() {
    if (!editor_ || !engine_.popupShown() || !editor_->isVisible()) {
        hidePopup();
        return;
    }
    // As a child of the window the pop-up can reach beyond the field's parent without being
    // clipped.
    QWidget* host = editor_->window();
    if (!popup_) {
        QPointer<TextReplacementDriver> self(this);
        popup_ = new TextReplacementPopup(
            [self] {
                if (!self) return;
                self->engine_.cancel();
                self->hidePopup();
            },
            host);
    }
    popup_->setText(engine_.popupText());
    const QRect c = caretRect();
    QPoint at = editor_->mapTo(host, QPoint(c.left(), editor_->height()));
    // Just under the field's box, left of the caret.
    if (anchor_ && anchor_->isAncestorOf(editor_)) at.setY(anchor_->mapTo(host, QPoint(0, anchor_->height())).y());
    // A caret at 90 puts the pop-up at 70; one at 12 would give -8 and is held at 0.
    at.setX(std::max(0, at.x() - kPopupLead));
    popup_->move(at);
    popup_->show();
    popup_->raise();
    editor_->setProperty(kKeysTakenProperty, true);
}

// Sees the editor's events before the editor does; returning true keeps a key from being typed.
bool TextReplacementDriver::eventFilter(QObject* watched, QEvent* event) {
    if (watched != editor_) return false;
    if (event->type() == QEvent::FocusIn) {
        loadRules();
        return false;
    }
    if (event->type() == QEvent::Hide || event->type() == QEvent::FocusOut) {
        if (event->type() == QEvent::Hide) hidePopup();
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // While the pop-up shows, its keys are the field's, not a shortcut's.
        auto* key = static_cast<QKeyEvent*>(event);
        if (engine_.popupShown() && engineKey(key->key()) != TextReplacementEngine::Key::other) {
            // An accepted ShortcutOverride makes Qt send the key on as a normal KeyPress, which is
            // handled below.
            event->accept();
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // A held key's repeats go straight to the editor, so one long press cannot answer the pop-up
    // twice.
    if (key->isAutoRepeat() || !engine_.popupShown()) return false;
    // The engine judges the text as it is now.
    engine_.check(toU16(editorText()), caret());
    const TextReplacementEngine::KeyAnswer answer = engine_.key(engineKey(key->key()), toU16(key->text()));
    if (answer.openList) {
        openList();
        return true;
    }
    if (answer.edit) {
        applyEdit(*answer.edit);
        return true;
    }
    // The key may have changed what the engine offers even without an edit. If it was not
    // consumed, the editor still types it.
    refreshPopup();
    return answer.consumed;
}

void TextReplacementDriver::openList() {
    hidePopup();
    const int insertAt = engine_.beginList();
    PageRef page = options_.page ? options_.page() : PageRef{};
    // With no page to open the list on, the list just begun is ended at once as no choice.
    if (!page.mounted()) {
        finishList(std::nullopt, insertAt);
        return;
    }
    spawn(textReplacementListFlow(QPointer<TextReplacementDriver>(this), page, insertAt),
          reportWidgetFailure(page, "The text replacements did not open"));
}

// The edit is worked out on the text the field holds now, not on the text from when the list
// opened. After an insertion the focus goes back to the editor so that typing can go on.
void TextReplacementDriver::finishList(std::optional<std::int64_t> chosenId, int insertAt) {
    const std::optional<TextReplacementEngine::Edit> edit = engine_.endList(chosenId, toU16(editorText()), insertAt);
    loadRules();
    if (edit) {
        applyEdit(*edit);
        if (editor_) editor_->setFocus(Qt::OtherFocusReason);
        return;
    }
    refreshPopup();
}

}  // namespace neska
