#pragma once

#include <QFrame>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/text_replacement.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace neska {

// The small pop-up under a field that says what a typed shortcut would put in its place; its
// close icon forgets the shortcut. It never takes the keyboard focus.
class TextReplacementPopup : public QFrame {
    Q_OBJECT
public:
    TextReplacementPopup(std::function<void()> onClose, QWidget* parent);
    void setText(const std::string& text);
    std::string text() const;
    QToolButton* closeButton() const { return close_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* label_;
    QToolButton* close_;
};

// The text replacements of one editor (a one-line or a multi-line one): it feeds each change of
// text and caret to the typing check, shows the pop-up at the caret, takes the accept and
// rejection keys while the pop-up shows, and opens the list of all replacements for the special
// trigger. onChanged hears every change the user made (typed, pasted, a replacement accepted or
// inserted), once each, and never a text set from outside.
class TextReplacementDriver : public QObject {
    Q_OBJECT
public:
    struct Options {
        // The page that opens the list of replacements; none: the list does not open.
        std::function<PageRef()> page;
        std::function<void(const std::string& text)> onChanged;
        // False: no check and no pop-up (an obscured text).
        bool enabled = true;
    };

    TextReplacementDriver(QLineEdit* editor, Options options);
    TextReplacementDriver(QPlainTextEdit* editor, Options options);
    ~TextReplacementDriver() override;

    // The editor's text from outside (the control's value): the caret stays where it was (at the
    // end with caretAtEnd), the check runs, onChanged does not.
    void setTextFromOutside(const std::string& text, bool caretAtEnd = false);
    std::string text() const;
    void setEnabled(bool enabled);
    // The box the pop-up stands under (the field's frame); the editor when none.
    void setAnchor(QWidget* anchor) { anchor_ = anchor; }
    TextReplacementEngine& engine() { return engine_; }
    // Null while no pop-up shows.
    TextReplacementPopup* popup() const { return popup_; }
    // The editor carries this property while the pop-up takes its keys, so that a page's
    // shortcut leaves them to it.
    static constexpr const char* kKeysTakenProperty = "neskaReplacementKeys";
    // The list of replacements closed with the chosen code's id (none: no choice).
    void finishList(std::optional<std::int64_t> chosenId, int insertAt);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attach(QWidget* editor);
    // Asks for the rules on a worker when they are not in yet.
    void loadRules();
    void onEdited();
    void onCaretMoved();
    void refreshPopup();
    void hidePopup();
    void applyEdit(const TextReplacementEngine::Edit& edit);
    void openList();
    QString editorText() const;
    int caret() const;
    QRect caretRect() const;
    void setEditorText(const QString& text, int caret);

    QPointer<QLineEdit> line_;
    QPointer<QPlainTextEdit> plain_;
    QPointer<QWidget> editor_;
    QPointer<QWidget> anchor_;
    Options options_;
    TextReplacementEngine engine_;
    QPointer<TextReplacementPopup> popup_;
    bool settingText_ = false;
    // The text last reported or set: a filter that keeps the text as it was reports nothing.
    QString lastText_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace neska
