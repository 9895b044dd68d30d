/*
 * Gives the pop-up controls of a painted card hidden form holders, so that a flow can open a
 * pop-up from code. Arming a card makes one holder for each keyed pop-up control, as a direct
 * child of the widget that the anchor search finds, and names it after the key so that a later
 * lookup can find it again. Commands from a pop-up come back through a slot shared with the
 * handler and end in a coroutine that acts on the dialog open at that moment. A holder whose
 * dialog is open is never replaced.
 */
#include "ui/simple_form_generator/gen/ui/control_widget/card_popups.h"

#include <QDialog>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/services/log_service.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/layout_plan.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/ui/control_widget/popup_form.h"

namespace neska {

namespace {

// The holder's one pop-up form renderer.
PopUpWidget* popupOf(const FormLayoutWidget* holder) {
    return holder ? holder->findChild<PopUpWidget*>() : nullptr;
}

// The parameters are taken by value because a coroutine copies them into its frame, where
// references could dangle. If the holder is deleted before this runs, the QPointer is null, no
// dialog is found and the command is dropped.
Task<void> cardPopupCommand(QPointer<FormLayoutWidget> holder, std::optional<std::string> command) {
    PopUpWidget* popup = popupOf(holder);
    PopUpFormDialog* dialog = popup ? popup->openDialog() : nullptr;
    if (!command || !dialog) co_return;
    if (*command == "CLOSE_FORM") {
        dialog->done(QDialog::Rejected);
    } else if (*command == "UPDATE_CONTROLS") {
        // The same controls again: the fields take their values in place.
        if (FormLayoutWidget* form = dialog->form()) form->setControls(form->plan().controls, form->plan().allControls);
    } else {
        LogService::warning("A card's pop-up does not take the command " + *command);
    }
    co_return;
}

}  // namespace

CardPopups::CardPopups(QWidget* owner, std::shared_ptr<GenController> controller,
                       std::shared_ptr<TranslationService> translation)
    : owner_(owner), controller_(std::move(controller)), translation_(std::move(translation)) {}

// The search starts at the owner itself and goes up by class name, so the list's header is not
// needed here. With the owner gone the loop does not run and the result is null, which holder and
// arm both check.
QWidget* CardPopups::anchor() const {
    for (QWidget* w = owner_; w; w = w->parentWidget())
        if (w->inherits("neska::GenList")) return w;
    return owner_;
}

FormLayoutWidget* CardPopups::holder(const std::string& key) const {
    QWidget* at = anchor();
    return at ? at->findChild<FormLayoutWidget*>(QString::fromStdString("cardPopup-" + key), Qt::FindDirectChildrenOnly)
              : nullptr;
}

void CardPopups::arm(const GenCard& card, const PageRef& page) {
    QWidget* at = anchor();
    if (!at) return;
    for (const GenCardColumn& column : card.columns) {
        for (const GenControlPtr& c : column.controls) {
            if (!c || c->controlType != GenControlType::popupForm || !c->key) continue;
            FormLayoutWidget* old = holder(*c->key);
            // Holders are named by key alone, so a second card with the same key takes over the
            // first one's holder, unless its dialog is open: then the old one stays with its own
            // card's controls.
            if (PopUpWidget* open = popupOf(old); open && open->openDialog()) continue;
            delete old;
            // The handler knows its holder once it is made.
            auto slot = std::make_shared<QPointer<FormLayoutWidget>>();
            FormLayoutContext context;
            context.translation = translation_;
            context.controller = controller_;
            context.formKey = fields_;
            context.page = page;
            context.onCommand = [slot](std::optional<std::int64_t>, std::optional<std::string> command,
                                       GenControlPtr) { return cardPopupCommand(*slot, std::move(command)); };
            // The pop-up lays its controls out with these: the window's size.
            LayoutOptions options;
            const QWidget* frame = at->window();
            options.screen = ScreenMetrics{double(frame->width()), double(frame->height())};
            auto* made = new FormLayoutWidget(std::move(context), std::move(options), at);
            *slot = made;
            made->setObjectName(QString::fromStdString("cardPopup-" + *c->key));
            made->hide();
            made->setControls(column.controls, column.controls);
        }
    }
}

}  // namespace neska
