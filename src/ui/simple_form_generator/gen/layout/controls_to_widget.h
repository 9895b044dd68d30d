#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "screens/simple_form_generator/page_primitives.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"

namespace neska {

// Set (true) on a page that handles its controls' shortcuts itself; a ControlsToWidget inside it
// leaves them to that page.
inline constexpr const char* kOwnsShortcutsProperty = "neskaOwnsShortcuts";

// Tells a key press seen by an application event filter from the same press travelling up to
// the parents of its first receiver.
class KeyPressTracker {
public:
    // False when event is the press last seen and watched is a parent of its first receiver.
    bool isNewPress(QObject* watched, const QEvent* event);

private:
    const QEvent* lastEvent_ = nullptr;
    QPointer<QObject> lastReceiver_;
};

// What a ControlsToWidget is made from.
struct ControlsToWidgetArgs {
    std::shared_ptr<TranslationService> translation;
    std::shared_ptr<GenController> controller;
    std::string tableName;
    std::string parentTableName;
    std::int64_t parentId = 0;
    // The record shown; -1 when there is none (card columns).
    std::int64_t objectId = -1;
    GenControls controls;
    GenControls allControls;
    GenFormKey formKey;
    bool isSelect = false;
    bool splitView = false;
    bool previewShown = false;
    // A column of a card: no space under the content.
    bool inCard = false;
    // The owner's handler of the commands raised inside the content: preview controls, id, command.
    std::function<Task<void>(GenControls controls, std::int64_t objectId, std::string command)> onPreviewControls;
    // Run for the page-internal command "dropdown".
    std::function<Task<void>(GenControlPtr control)> onDropdown;
    double maxWidth = 1000;
    bool developerMode = false;
    ScreenMetrics screen;
    // The page the flows run on; none: the page of the page stack that holds the widget.
    std::optional<PageRef> page;
};

// A control list laid out outside the form page (a card column, a list page's preview on a
// phone). It steers its owner through onPreviewControls and gives the shortcuts of its controls
// effect while its page is the top page.
class ControlsToWidget : public QWidget {
    Q_OBJECT
public:
    explicit ControlsToWidget(ControlsToWidgetArgs args, QWidget* parent = nullptr);
    ~ControlsToWidget() override;

    FormLayoutWidget* layoutWidget() const { return layout_; }
    void setControls(GenControls controls, GenControls allControls = {});
    // The window has another size: the controls' widths follow it, the widgets stay.
    void setScreen(ScreenMetrics screen);
    // The command handler the renderers are given.
    const GenCommandHandler& commandHandler() const { return handler_; }
    // A key press matching a control's shortcut starts that control's action (answered handled).
    bool handleKeyEvent(QObject* receiver, QKeyEvent* event);
    // Whether this widget is shown on the top page of its page stack (or on no stack at all).
    bool onTopPage() const;

    // The first that applies: validate, select (when the record id is not -1), onChanged.
    static Task<void> triggerControlAction(PageRef page, GenControlPtr control, GenControls controls,
                                           std::int64_t objectId);

    // What the flows of the view share with it; they outlive it.
    struct Shared;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<Shared> shared_;
    GenCommandHandler handler_;
    FormLayoutWidget* layout_ = nullptr;
    QWidget* space_ = nullptr;
    // The key press seen last and where, so that its propagation to the parents is not taken
    // for a second press.
    KeyPressTracker presses_;
};

}  // namespace neska
