#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "screens/simple_form_generator/control_validation.h"
#include "screens/simple_form_generator/page_commands.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"

namespace neska {

// The inner box of a field: its fill (light blue while focused), clipped to its frame's corners.
class FieldBody : public QWidget {
    Q_OBJECT
public:
    FieldBody(BorderRadius radius, const char* name, QWidget* parent = nullptr);
    void setFill(ArgbColor fill);
    ArgbColor fill() const { return fill_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BorderRadius radius_;
    ArgbColor fill_ = 0xFFFFFFFF;
};

// What the field renderers share: their form, their page, the input of their checks, the
// message pop-up and the hidden form. Window thread only.
namespace FieldSupport {

// The form the renderer's fields register in (through the page's form key); null when none.
std::shared_ptr<GenFormFields> formOf(const FormLayoutState& state);
// The screen's table name and the record id of the page the controls are laid out for.
std::string tableNameOf(const FormLayoutState& state);
std::int64_t objectIdOf(const FormLayoutState& state);
// The controls handed to callbacks.
GenControls controlsOf(const FormLayoutState& state);

// The form's verdict on the renderer's field: its rules' message ("" when valid), none when the
// form has no such field. Without a form, the control's own rules answer.
std::optional<std::string> verdictOf(const ControlRenderer* renderer, const FormLayoutState& state);

// The input of a check of the renderer's control: the form's verdict on its field (asked now),
// its page, the page's command handler, and whether the renderer is still on screen.
FieldCheckInput checkInputOf(ControlRenderer* renderer, const FormLayoutStatePtr& state);

// The list a field opens to pick a record of its child table: selection mode, the form's parent
// table and record as parent, the calling control.
GenListArguments childListOf(const GenControlPtr& control, const FormLayoutState& state, std::string searchText = {});

// The message pop-up of the controls: the message and one button, captioned caption, that closes
// it. Ends when it closes (at once when the page went).
Task<void> showMessage(PageRef page, std::string message, std::string caption);

// A field's fill: light blue while it has the focus, else the control's backColor, else white.
ArgbColor backgroundOf(const GenControl& control, bool focused);

// A control whose isVisible is false but which is still built: a box 1 pixel wide and 0 high
// that hands the keyboard focus on to the next control when it gets it.
void applyHidden(QWidget* renderer, bool hidden);
// Passes the focus on from focusTarget when the renderer is hidden; call from the focus-in of the
// renderer's focus target (answers true when it passed the focus on).
bool passFocusWhenHidden(QWidget* renderer, QWidget* focusTarget);

}  // namespace FieldSupport

}  // namespace neska
