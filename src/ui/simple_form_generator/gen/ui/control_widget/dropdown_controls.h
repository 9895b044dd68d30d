#pragma once

#include <QAbstractListModel>
#include <QComboBox>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screens/simple_form_generator/control_validation.h"
#include "screens/simple_form_generator/dropdown_rules.h"
#include "screens/simple_form_generator/page_commands.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"

class QLabel;

namespace neska {

class BorderDecorator;
class CaptionBoxWidget;
class TinyButton;

// The entries of a drop-down's list, over one vector (a list of thousands is set in one go).
class DropdownEntryModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit DropdownEntryModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void setEntries(std::vector<DropdownRules::DropdownEntry> entries);
    const std::vector<DropdownRules::DropdownEntry>& entries() const { return entries_; }
    // The row of the code (entries are in code order); -1 when it is none of them.
    int rowOf(const std::string& code) const;

private:
    std::vector<DropdownRules::DropdownEntry> entries_;
};

// The closed list: the chosen text (written its own way, not as in the list) and the arrow.
class DropdownCombo : public QComboBox {
    Q_OBJECT
public:
    explicit DropdownCombo(QWidget* parent = nullptr);
    void setClosedText(const QString& text, Qt::Alignment align, const QFont& font, const QColor& color);
    QString closedText() const { return closedText_; }
    // Handed each letter or digit typed; answers whether it took it.
    std::function<bool(char)> onSearchCharacter;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString closedText_;
    Qt::Alignment align_ = Qt::AlignLeft | Qt::AlignVCenter;
    QColor color_ = Qt::black;
};

// What the drop-downs share: the frame with its title or label column, the error line, the fill,
// the focus look, and the error check whose latest run alone is shown.
class DropdownRendererBase : public ControlRenderer {
    Q_OBJECT
public:
    DropdownRendererBase(const RendererInput& input, QWidget* parent);
    ~DropdownRendererBase() override;

    bool hasError() const { return hasError_; }
    const std::string& errorText() const { return errorText_; }
    bool hasFocus() const { return focused_; }
    BorderDecorator* decorator() const { return frame_; }
    CaptionBoxWidget* caption() const { return caption_; }
    QLabel* errorLine() const { return errorLine_; }
    // The frame's title as drawn ("" with a label column).
    std::string title() const;
    // Runs the error check (the form's save pass runs it too).
    void setError();
    // Draws the outcome of a check.
    void showCheck(const FieldCheck& check);
    // Bumped by each change and check; an answer of an older one is dropped.
    int generation() const { return generation_; }

protected:
    // Puts the body (the field right of the label column) into the frame.
    void buildFrame(QWidget* field, bool canError);
    void redraw();
    // Required and nothing chosen.
    bool isEmpty() const;
    // The value was changed by the user: the change notice, then the check.
    void changed();
    void registerInForm(bool withSaveCheck);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void watchFocus(QWidget* w);
    void setFieldEnabled(QWidget* w);
    QWidget* body() const { return body_; }

    Stick stick_;
    bool hasError_ = false;
    std::string errorText_;
    bool focused_ = false;
    int generation_ = 0;

private:
    QWidget* body_ = nullptr;
    BorderDecorator* frame_ = nullptr;
    CaptionBoxWidget* caption_ = nullptr;
    QLabel* errorLine_ = nullptr;
    bool canError_ = true;
    GenFormFields::Registration registration_;
};

// The searchable drop-down: the list of the choices, type-to-select, the "???" choice for a code
// not among them. The wheel style opens the same list.
class SearchableDropdown : public DropdownRendererBase {
    Q_OBJECT
public:
    SearchableDropdown(const RendererInput& input, QWidget* parent);

    DropdownCombo* comboBox() const { return combo_; }
    DropdownEntryModel* model() const { return model_; }
    QWidget* focusTarget() const override;
    const std::optional<std::string>& selectedValue() const { return selectedValue_; }
    // The text of the closed field.
    std::string closedText() const;
    // How many times the list's entries were built (once unless the choices change).
    int buildCount() const { return buildCount_; }

    void onChange(std::string newValue);
    // Type-to-select; answers whether a choice was found.
    bool selectItemStartingWith(char character);
    void setClockForTest(DropdownRules::Clock clock) { typing_ = DropdownRules::TypeToSelect(std::move(clock)); }

protected:
    void updateFrom(const GenControl& control) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncList();
    void syncChoice();
    void chosenInList(int row);

    DropdownCombo* combo_ = nullptr;
    DropdownEntryModel* model_ = nullptr;
    std::optional<std::string> selectedValue_;
    DropdownRules::TypeToSelect typing_;
    // What the entries were built from.
    std::optional<std::map<std::string, std::string>> builtItems_;
    GenDropdownDisplay builtDisplay_ = GenDropdownDisplay::codeAndName;
    int buildCount_ = 0;
};

// The button row: one small button per named choice, the chosen one selected.
class ButtonRowDropdown : public DropdownRendererBase {
    Q_OBJECT
public:
    ButtonRowDropdown(const RendererInput& input, QWidget* parent);

    QWidget* focusTarget() const override;
    std::vector<QWidget*> focusChain() const override;
    const std::vector<TinyButton*>& buttons() const { return buttons_; }
    const std::optional<std::string>& selectedValue() const { return selectedValue_; }
    void tap(const std::string& code);

protected:
    void updateFrom(const GenControl& control) override;

private:
    void buildButtons();
    void syncSelection();

    QWidget* row_ = nullptr;
    std::vector<QWidget*> cells_;
    std::vector<TinyButton*> buttons_;
    std::vector<std::string> codes_;
    std::optional<std::map<std::string, std::string>> builtItems_;
    std::optional<std::string> selectedValue_;
};

// The child-table drop-down: a record of another table, picked on its list page and written by
// its display text.
class ChildTableDropdown : public DropdownRendererBase {
    Q_OBJECT
public:
    ChildTableDropdown(const RendererInput& input, QWidget* parent);

    QWidget* focusTarget() const override;
    // The record's display text; none until the first answer.
    const std::optional<std::string>& displayText() const { return display_; }
    // Opens the list page, searching for search.
    void goToCards(std::string search);
    void showDisplay(int generation, std::string text);
    void askDisplay();

protected:
    void updateFrom(const GenControl& control) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* field_ = nullptr;
    QLabel* text_ = nullptr;
    std::optional<std::string> display_;
    int displayGeneration_ = 0;
};

// Installs the renderers in the renderer registry.
void registerDropdownControls();

}  // namespace neska
