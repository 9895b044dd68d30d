/*
 * Shows a set of controls in a form layout and carries out the commands and shortcuts that come
 * from them. The layout's renderers call a handler that either passes an event on to the owner's
 * callbacks or loads a record's controls and hands them over as a preview. An application-wide
 * event filter catches key presses, and the first control with a matching shortcut has its action
 * started under the page's busy token. Arguments live in a shared block held by the widget, the
 * handler and the running command flows, so a flow can finish after the widget is destroyed.
 */
#include "ui/simple_form_generator/gen/layout/controls_to_widget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "base/services/log_service.h"
#include "screens/simple_form_generator/form_page_model.h"
#include "ui/simple_form_generator/gen/ui/shared/widget_page.h"

namespace neska {

struct ControlsToWidget::Shared {
    ControlsToWidgetArgs args;
    QPointer<ControlsToWidget> view;

    // Once the view is gone this gives an unmounted page, even if the arguments name one, so a
    // late flow stops at its mounted check.
    PageRef page() const { return view ? pageOfWidget(view, FormLayoutContext{.page = args.page}) : PageRef{}; }
};

namespace {

using SharedPtr = std::shared_ptr<ControlsToWidget::Shared>;

// Exact, case-sensitive comparison; an absent command is not a way back.
bool isGoBack(const std::optional<std::string>& command) {
    return command && (*command == "go_back" || *command == "GO_BACK_REFRESH");
}

}  // namespace

namespace controls_to_widget_detail {

Task<void> handleCommand(SharedPtr shared, std::optional<std::int64_t> objectId, std::optional<std::string> command,
                         GenControlPtr control) {
    // The reference stays valid across every co_await because the coroutine's own shared pointer
    // keeps the arguments alive. Their contents may still change meanwhile, for example through
    // setControls.
    const ControlsToWidgetArgs& a = shared->args;
    if (isGoBack(command)) {
        // Going back loads nothing: the owner receives an empty control list with id 0, along with
        // the command's text.
        if (a.onPreviewControls) co_await a.onPreviewControls(GenControls{}, 0, *command);
        co_return;
    }
    if (command && *command == "dropdown") {
        if (control && a.onDropdown) co_await a.onDropdown(control);
        co_return;
    }
    // A card or a refresh always previews the content's own record. With own id 3 and a passed id
    // 7, a card gives 3 and another control 7; without a passed id the result is 3 again.
    const bool ownRecord = (control && control->controlType == GenControlType::genCard) || command == "REFRESH";
    // A command that carries no id previews the content's own record.
    const std::int64_t id = ownRecord ? a.objectId : objectId.value_or(a.objectId);
    PageRef page = shared->page();
    GenRequest request;
    request.objectId = id;
    request.isSelect = a.isSelect;
    request.context = page;
    GenControls preview = co_await a.controller->genPreviewGetControls(a.tableName, std::move(request));
    // The page may have been closed during loading; the loaded controls are then dropped and the
    // owner is not called.
    if (!page.mounted()) co_return;
    if (a.onPreviewControls) co_await a.onPreviewControls(std::move(preview), id, command.value_or(""));
}

// Every parameter is a value held in the coroutine frame, so the busy token lasts as long as the
// action, and controls replaced in the meantime don't affect it.
Task<void> holdWhile(ActionGate::Busy busy, PageRef page, GenControlPtr control, GenControls controls,
                     std::int64_t objectId) {
    (void)busy;  // the page takes no second action while this one runs
    co_await ControlsToWidget::triggerControlAction(page, control, controls, objectId);
}

}  // namespace controls_to_widget_detail

ControlsToWidget::ControlsToWidget(ControlsToWidgetArgs args, QWidget* parent)
    : QWidget(parent), shared_(std::make_shared<Shared>()) {
    shared_->args = std::move(args);
    shared_->view = this;
    // Refers to the stored arguments, since the constructor's parameter has been moved from.
    const ControlsToWidgetArgs& a = shared_->args;
    SharedPtr shared = shared_;
    // Captures the shared block and not this, so a renderer's flow may call the handler even after
    // the widget is destroyed.
    handler_ = [shared](std::optional<std::int64_t> objectId, std::optional<std::string> command,
                        GenControlPtr control) -> Task<void> {
        return controls_to_widget_detail::handleCommand(shared, objectId, std::move(command), std::move(control));
    };

    LayoutOptions options;
    options.arguments.objectId = a.objectId;
    options.arguments.tableName = a.tableName;
    options.arguments.parentTableName = a.parentTableName;
    options.arguments.parentId = a.parentId;
    options.arguments.isSelect = a.isSelect;
    options.arguments.hasTitleBar = true;
    options.splitView = a.splitView;
    options.previewShown = a.previewShown;
    options.inCard = a.inCard;
    options.maxWidth = a.maxWidth;
    options.screen = a.screen;
    options.developerMode = a.developerMode;
    options.embedded = false;
    FormLayoutContext context{
        .translation = a.translation, .controller = a.controller, .formKey = a.formKey, .onCommand = handler_, .page = a.page};

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    layout_ = new FormLayoutWidget(std::move(context), std::move(options), this);
    column->addWidget(layout_);
    space_ = new QWidget(this);
    space_->setObjectName("spaceUnder");
    space_->setFixedHeight(a.inCard ? 0 : 20);
    column->addWidget(space_);
    layout_->setControls(a.controls, a.allControls);
    // Installed on the application so that shortcuts work whichever widget has the focus. The
    // destructor must remove it again.
    qApp->installEventFilter(this);
}

ControlsToWidget::~ControlsToWidget() {
    qApp->removeEventFilter(this);
    // Flows still running see no view from now on.
    shared_->view = nullptr;
}

void ControlsToWidget::setControls(GenControls controls, GenControls allControls) {
    // Copied before the originals are moved into the layout; the other order would store emptied
    // lists. The stored controls are the ones searched for shortcuts.
    shared_->args.controls = controls;
    shared_->args.allControls = allControls;
    layout_->setControls(std::move(controls), std::move(allControls));
}

void ControlsToWidget::setScreen(ScreenMetrics screen) {
    shared_->args.screen = screen;
    layout_->setScreen(screen);
}

bool KeyPressTracker::isNewPress(QObject* watched, const QEvent* event) {
    // Qt offers an unhandled key event to one parent after another, and the filter sees each
    // delivery. The same event reaching an ancestor of the first receiver is therefore not new: an
    // edit field counts, its surrounding panel doesn't. The address alone can't decide, as a later
    // event may reuse it. The first receiver stays remembered, so higher ancestors are recognised
    // too.
    if (event == lastEvent_ && lastReceiver_ && watched != lastReceiver_ && watched->isWidgetType() &&
        lastReceiver_->isWidgetType() &&
        static_cast<QWidget*>(watched)->isAncestorOf(static_cast<QWidget*>(lastReceiver_.data())))
        return false;
    lastEvent_ = event;
    lastReceiver_ = watched;
    return true;
}

bool ControlsToWidget::onTopPage() const { return widgetOnTopPage(this); }

bool ControlsToWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    // Without this check one key press could start an action several times on its way up the
    // parents.
    if (!presses_.isNewPress(watched, event)) return false;
    return handleKeyEvent(watched, static_cast<QKeyEvent*>(event));
}

bool ControlsToWidget::handleKeyEvent(QObject* receiver, QKeyEvent* event) {
    // A key held down acts only once, because its automatic repeats are ignored.
    if (event->type() != QEvent::KeyPress || event->isAutoRepeat()) return false;
    // Keys of another window (a pop-up over the page) are not the page's.
    // Nor those of a widget not shown (a page under the top one).
    if (!receiver || !receiver->isWidgetType()) return false;
    auto* from = static_cast<QWidget*>(receiver);
    if (from->window() != window() || !from->isVisible()) return false;
    if (!onTopPage()) return false;
    // A form page takes the shortcuts of its page itself: one press, one action.
    for (const QWidget* up = parentWidget(); up; up = up->parentWidget())
        if (up->property(kOwnsShortcutsProperty).toBool()) return false;
    const ControlsToWidgetArgs& a = shared_->args;
    // The first match in list order wins and later controls with the same shortcut are not tried.
    // Null entries and controls without a shortcut are passed over.
    for (const GenControlPtr& control : a.controls) {
        if (!control || !control->shortcut || !matchesShortcut(*control->shortcut, event->key(), event->modifiers()))
            continue;
        PageRef page = shared_->page();
        // The token is taken before the flow starts, so a second press finds the page busy while
        // the first action is running.
        std::optional<ActionGate::Busy> busy = page.tryBeginAction();
        // Another action of the page runs (or the page went): the key is dropped.
        if (!busy) return true;
        spawn(controls_to_widget_detail::holdWhile(std::move(*busy), page, control, a.controls, a.objectId),
              reportFlowFailure(page, "A shortcut's action failed"));
        // True stops the event here, so the focused widget doesn't also receive the shortcut as
        // input; unmatched keys travel on.
        return true;
    }
    return false;
}

// Arguments come by value because the coroutine may outlive the caller's variables.
Task<void> ControlsToWidget::triggerControlAction(PageRef page, GenControlPtr control, GenControls controls,
                                                  std::int64_t objectId) {
    co_await FormPageModel::triggerControlAction(std::move(page), std::move(control), std::move(controls), objectId);
}

}  // namespace neska
