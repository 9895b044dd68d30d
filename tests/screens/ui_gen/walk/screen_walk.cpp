/*
 * Helpers for walking through the real screens and finding faults in what they show. The
 * application class counts layout events per widget and breaks off endless chains of them, while
 * the other functions look at a page after it has settled. Most checks return a text or a list of
 * texts, where empty means no fault, so a caller can print the answer as it is. Failures are
 * recognised in controls by one shared rule, used for forms as well as list cards. Geometry checks
 * map widgets into window coordinates before comparing them.
 */
#include "screens/ui_gen/walk/screen_walk.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdlib>
#include <regex>
#include <utility>
#include <string>
#include <vector>

#include "base/services/toast.h"
#include "screens/simple_form_generator/list_fetch_controller.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/controls_to_widget.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"
#include "ui/simple_form_generator/gen/ui/shared/toast_overlay.h"

namespace neska::test::walk {

// Resize and layout requests sent while another is being handled come back into this method, so
// depth_ is the nesting and chain_ the receivers from the outside in. Both change together around
// the dispatch.
bool CountingApplication::notify(QObject* receiver, QEvent* event) {
    const QEvent::Type type = event->type();
    // Other events go straight through uncounted. The test for a widget type also makes the casts
    // to QWidget below valid.
    if ((type != QEvent::Resize && type != QEvent::LayoutRequest) || !receiver || !receiver->isWidgetType())
        return QApplication::notify(receiver, event);
    ++total_;
    const int count = ++perWidget_[receiver];
    // The description is built just when a widget sets a new maximum, so its geometry is the one
    // at that moment, and on a tie the earlier widget keeps its place.
    if (count > busiest_) {
        busiest_ = count;
        busiestName_ = describe(static_cast<QWidget*>(receiver));
    }
    // At the limit the event is reported as handled without being delivered. This ends the
    // recursion before the stack runs out, and the widget misses that one event.
    if (depth_ >= kMaxNesting) {
        // The first chain is kept until restart, since later ones would overwrite the text that
        // shows where it began.
        if (runaway_.empty()) {
            // The widgets that take turns in the chain, from its last rounds, a run of one widget
            // written once with its count.
            std::vector<std::pair<std::string, int>> names;
            // The size is compared before subtracting because it is unsigned: 200 entries start at
            // index 140, and 50 start at 0 instead of wrapping around.
            for (std::size_t i = chain_.size() > 60 ? chain_.size() - 60 : 0; i < chain_.size(); ++i) {
                const auto* w = static_cast<const QWidget*>(chain_[i]);
                std::string name = w->metaObject()->className();
                if (!w->objectName().isEmpty()) name += "#" + w->objectName().toStdString();
                // Neighbours with the same name are counted together, so A, A, B reads "A x2 B".
                // Two widgets of one class without object names count as the same.
                if (!names.empty() && names.back().first == name) ++names.back().second;
                else names.emplace_back(name, 1);
            }
            runaway_ = "more than " + std::to_string(kMaxNesting) + " nested layout events, last through:";
            for (const auto& [n, times] : names) runaway_ += " " + n + (times > 1 ? " x" + std::to_string(times) : "");
        }
        return true;
    }
    ++depth_;
    chain_.push_back(receiver);
    const bool done = QApplication::notify(receiver, event);
    chain_.pop_back();
    --depth_;
    return done;
}

CountingApplication* CountingApplication::ensure() {
    // QApplication keeps references to argc and argv for as long as it lives, so they are static
    // and not locals.
    static int argc = 1;
    static char name[] = "screen_walk";
    static char* argv[] = {name, nullptr};
    // Qt allows one application object at a time, so a second call finds the first. It is not
    // deleted here.
    if (!QApplication::instance()) new CountingApplication(argc, argv);
    return instance();
}

// Clears the counts between two screens. depth_ and chain_ stay, because they belong to calls of
// notify that may still be running, which will pop and decrement them.
void CountingApplication::restart() {
    total_ = 0;
    busiest_ = 0;
    busiestName_.clear();
    runaway_.clear();
    perWidget_.clear();
}

// Runs the event loop until the condition holds or the turns are used up. Any event can end a turn
// early, so turns times the interval is no guaranteed waiting time.
bool waitTurns(const std::function<bool()>& done, int turns, std::chrono::milliseconds turn) {
    QTimer tick;
    // Waiting for events blocks when none come; the running timer supplies one per interval, so a
    // turn ends even on an idle screen.
    tick.start(static_cast<int>(turn.count()));
    for (int i = 0; i < turns; ++i) {
        if (done()) return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    // Asked once more, because the last turn may have brought the result. With 0 turns this is the
    // one check made.
    return done();
}

// Names a widget and up to the given number of parents, as in "QLabel#title(10,5 80x20) < QFrame".
// The rectangle is given for the widget itself and is relative to its parent. Null gives an empty
// text.
std::string describe(const QWidget* w, int parents) {
    std::string out;
    for (int i = 0; w && i <= parents; ++i, w = w->parentWidget()) {
        if (!out.empty()) out += " < ";
        out += w->metaObject()->className();
        if (!w->objectName().isEmpty()) out += "#" + w->objectName().toStdString();
        if (i == 0) {
            const QRect g = w->geometry();
            out += "(" + std::to_string(g.x()) + "," + std::to_string(g.y()) + " " + std::to_string(g.width()) + "x" +
                   std::to_string(g.height()) + ")";
        }
    }
    return out;
}

namespace {

// What the user sees as a control: the renderers of the screens' controls, and the Qt widgets that
// show or take something. Scroll bars belong to their areas.
bool isControl(const QWidget* w) {
    // This must come first, since QScrollBar is a QAbstractSlider and would be accepted at the
    // end.
    if (qobject_cast<const QScrollBar*>(w)) return false;
    if (qobject_cast<const ControlRenderer*>(w)) return true;
    // A label without text or picture shows nothing, so it is turned down here and cannot be
    // reported as cut off.
    if (const auto* label = qobject_cast<const QLabel*>(w)) return !label->text().isEmpty() || !label->pixmap().isNull();
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QAbstractItemView*>(w);
}

// The result is in the coordinates of the widget's own window, so two rectangles compare correctly
// just when both widgets share that window.
QRect inWindow(const QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

std::string rectText(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// The red of a screen's failure form.
constexpr ArgbColor kFailureRed = 0xFFFF0000;

// Controls that draw nothing of their own.
bool isMarker(const GenControl& c) {
    // Types not listed count as drawn, so a new marker type has to be added here or failureIn will
    // count it as a shown control.
    switch (c.controlType) {
        case GenControlType::stick:
        case GenControlType::row:
        case GenControlType::startRow:
        case GenControlType::endRow:
        case GenControlType::popupForm:
        case GenControlType::horizontalSpace:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Matches texts such as "Shelves.genFormSave not implemented" or "PARAM.genListGetCard: lookupCode
// id 5 not found", wherever they stand in the label. The expression is static so that it is
// compiled once.
bool namesFailedOperation(const std::string& text) {
    static const std::regex failed(R"(\.gen[A-Z][A-Za-z]*(: | not implemented))");
    return std::regex_search(text, failed);
}

// Two signs count as failure: a text that names a failed operation, whatever stands beside it, or
// a red text that is the one control shown. A red warning next to an input field is therefore no
// failure.
std::string failureIn(const GenControls& controls) {
    const GenControl* only = nullptr;
    int shown = 0;
    for (const GenControlPtr& c : controls) {
        if (!c || !c->isVisible || isMarker(*c)) continue;
        if (c->controlType == GenControlType::text && namesFailedOperation(c->label)) return c->label;
        if (++shown == 1) only = c.get();
    }
    if (shown == 1 && only->controlType == GenControlType::text && only->textStyle &&
        only->textStyle->color == kFailureRed)
        return only->label.empty() ? "(a failure without text)" : only->label;
    return "";
}

// Each visible layout of the page is judged on its own, from the renderers that are visible now. A
// lone red text in one layout is thus found even when another layout holds many controls.
std::string errorShown(QWidget* page) {
    if (!page) return "";
    for (FormLayoutWidget* layout : page->findChildren<FormLayoutWidget*>()) {
        if (!layout->isVisible()) continue;
        GenControls shown;
        for (ControlRenderer* r : layout->renderers())
            if (r && r->control() && r->isVisible()) shown.push_back(r->control());
        const std::string failure = failureIn(shown);
        if (!failure.empty()) return failure;
    }
    return "";
}

// Cards with a real object id are passed over, so a record whose text happens to be red is not
// taken for an error. Columns are judged separately.
std::string errorCard(const ListFetchController& list) {
    for (const GenCardPtr& card : list.cards()) {
        if (!card || card->objectId != 0) continue;
        for (const GenCardColumn& column : card->columns) {
            const std::string failure = failureIn(column.controls);
            if (!failure.empty()) return failure;
        }
    }
    return "";
}

// The controller is also not loading before its first request, so the counters must show that a
// load has taken place.
bool firstPageLoaded(const GenListWidget& list) {
    const ListFetchController& c = *list.controller();
    return list.loadCount() > 0 && c.generation() > 0 && !c.loading();
}

// Returns the first fault found. The checks go from existence to visibility, place and width, and
// the later ones use pointers that the earlier ones have tested, so their order matters.
std::string previewFault(GenListPage& page, PreviewWidths widths) {
    const ListLayout layout = page.shownLayout();
    // No preview is expected in a list-only layout, nor in a split one without a preview page, so
    // neither is a fault.
    if (layout == ListLayout::listOnly || (layout == ListLayout::split && !page.previewPage())) return "";
    ControlsToWidget* preview = page.preview();
    if (!preview) return "the page shows no preview in its layout";
    const QRect pageRect = inWindow(&page);
    // One pixel of slack on each side keeps rounding from being reported.
    const auto inside = [&](const QWidget* w) { return pageRect.adjusted(-1, -1, 1, 1).contains(inWindow(w)); };
    // The preview scrolls in an area of its own: beside the list inside the preview's part, on a
    // phone in the list's place.
    QScrollArea* area = nullptr;
    // Climbs to the nearest scroll area below the page. It can stay null: in the split layout the
    // width check then falls back to the part, and otherwise the missing area is reported as a
    // preview that is not shown.
    for (QWidget* p = preview->parentWidget(); p && p != &page && !area; p = p->parentWidget())
        area = qobject_cast<QScrollArea*>(p);
    QWidget* part = layout == ListLayout::split ? page.previewPage()->previewPart() : area;
    if (!part || !part->isVisible() || !preview->isVisible()) return "the preview is not shown";
    if (part->width() < 40 || part->height() < 40)
        return "the preview's part is " + std::to_string(part->width()) + "x" + std::to_string(part->height());
    if (!inside(part))
        return "the preview's part at " + rectText(inWindow(part)) + " lies outside the page at " + rectText(pageRect);
    const std::vector<ControlRenderer*> renderers = preview->layoutWidget() ? preview->layoutWidget()->renderers()
                                                                           : std::vector<ControlRenderer*>{};
    // none_of is true for an empty list, so a preview without a layout widget ends here and the
    // use of that widget further down is valid.
    if (std::none_of(renderers.begin(), renderers.end(), [](const ControlRenderer* r) { return r->isVisible(); }))
        return "the preview shows no control";
    if (widths.halves && layout == ListLayout::split) {
        const QWidget* listPart = page.previewPage()->listPart();
        const int total = listPart->width() + page.previewPage()->previewPart()->width();
        // Two conditions: on a page 1000 wide, 499 and 500 pass, 480 and 520 differ too much, and
        // 400 and 400 are equal but leave 200 unused.
        if (std::abs(listPart->width() - page.previewPage()->previewPart()->width()) > 2 ||
            total < page.previewPage()->width() - 2)
            return "the list and the preview are " + std::to_string(listPart->width()) + " and " +
                   std::to_string(page.previewPage()->previewPart()->width()) + " wide, not half of " +
                   std::to_string(page.previewPage()->width()) + " each";
    }
    // The viewport is what remains beside a visible scroll bar, so it and not the area's own width
    // is the room for the content.
    const int room = area ? area->viewport()->width() : part->width();
    if (widths.halves && preview->width() > room + 1)
        return "the preview's content is " + std::to_string(preview->width()) + " wide in a part of " +
               std::to_string(room);
    const FormLayoutWidget* controls = preview->layoutWidget();
    // The controls may stop at their layout's maximum: with content 1200 wide and a maximum of 800
    // they must reach 798, with content of 600 they must reach 598.
    const int across = std::min(preview->width(), static_cast<int>(controls->options().maxWidth));
    if (widths.fills && controls->width() < across - 2)
        return "the preview's controls are laid out " + std::to_string(controls->width()) + " wide across a content of " +
               std::to_string(preview->width()) + " (at most " + std::to_string(across) + ")";
    return "";
}

std::string popupTexts(const QWidget* popup) {
    std::string texts;
    // Each text is put in quotes after a space so that it can be appended to a message, and is cut
    // to 120 characters.
    for (const QLabel* l : popup->findChildren<QLabel*>())
        if (l->isVisible() && !l->text().isEmpty()) texts += " \"" + l->text().left(120).toStdString() + "\"";
    return texts;
}

std::vector<std::string> popupsOutsideScreen(const QWidget* window) {
    std::vector<std::string> out;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == window || !top->isVisible()) continue;
        const Qt::WindowType type = top->windowType();
        // Dialogs are recognised by class as well as by window type; other top-level windows are
        // left out, as is the window passed in.
        const bool popup = qobject_cast<QDialog*>(top) || type == Qt::Dialog || type == Qt::Sheet ||
                           type == Qt::Popup || type == Qt::Tool || type == Qt::Drawer;
        if (!popup) continue;
        const QScreen* screen = top->screen();
        if (!screen) continue;
        const QRect room = screen->availableGeometry();
        // The frame includes the title bar, so a popup whose title alone has left the screen is
        // reported too.
        const QRect frame = top->frameGeometry();
        if (room.adjusted(-1, -1, 1, 1).contains(frame)) continue;
        out.push_back(describe(top, 0) + " lies outside the screen: its frame at " + rectText(frame) + ", the screen at " +
                      rectText(room) + popupTexts(top));
    }
    return out;
}

ToastWatch::ToastWatch(ToastOverlay* overlay) : overlay_(overlay) {
    if (overlay) overlay->installEventFilter(this);
}

// The list is emptied as it is handed over, so a failure is reported to one caller and not again
// on the next screen.
std::vector<std::string> ToastWatch::take() { return std::exchange(failures_, {}); }

bool ToastWatch::eventFilter(QObject* watched, QEvent* event) {
    // Each notice shows the overlay anew; its request is set by then.
    if (watched == overlay_ && event->type() == QEvent::Show && overlay_->request().backgroundColor == Toast::kRed)
        failures_.push_back(overlay_->request().message);
    // The filter just listens: the base class lets the event go on to the overlay.
    return QObject::eventFilter(watched, event);
}

// Finds controls that are cut by a container or lie outside the page. Being scrolled out of view
// is no fault, so clipping by a scroll area's viewport is treated apart from clipping by other
// parents.
std::vector<std::string> controlsOutside(QWidget* page) {
    std::vector<std::string> out;
    if (!page || !page->isVisible()) return out;
    // The part of the page beyond its window cannot be seen, so it does not count as page.
    const QRect pageRect = inWindow(page) & page->window()->rect();
    // One line per outermost offender: what lies inside an offending control is not named again.
    std::vector<const QWidget*> named;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        // Children that are windows of their own, such as popups, have other coordinates and are
        // skipped.
        if (w->window() != page->window() || !w->isVisible() || !isControl(w)) continue;
        QRect shown = inWindow(w);
        QRect kept = shown;
        const QWidget* cutBy = nullptr;
        // On the way up, shown shrinks at viewports and kept at each parent. A label 200 wide in a
        // plain frame 150 wide ends with shown 200 and kept 150, and the frame is cutBy. A row
        // half scrolled away shrinks both alike and is not reported.
        for (QWidget* p = w->parentWidget(); p && p != page; p = p->parentWidget()) {
            auto* area = qobject_cast<QAbstractScrollArea*>(p->parentWidget());
            const bool viewport = area && area->viewport() == p;
            if (viewport) shown &= inWindow(p);
            const QRect before = kept;
            kept &= inWindow(p);
            // The innermost parent that cuts is kept, since the ones further out may cut as well
            // without being the cause.
            if (!cutBy && !viewport && kept != before) cutBy = p;
        }
        if (cutBy && !shown.isEmpty() && kept != shown &&
            std::none_of(named.begin(), named.end(), [&](const QWidget* n) { return n->isAncestorOf(w); })) {
            named.push_back(w);
            out.push_back(describe(w) + " is cut by " + describe(cutBy, 0) + ": " + std::to_string(kept.width()) + "x" +
                          std::to_string(kept.height()) + " of it shows");
            // Five lines are enough to show the pattern, and the search stops there.
            if (out.size() >= 5) break;
            continue;
        }
        // An empty rectangle means the control is scrolled out of view; one inside the page, with
        // a pixel of slack, is in place.
        if (shown.isEmpty() || pageRect.adjusted(-1, -1, 1, 1).contains(shown)) continue;
        if (std::any_of(named.begin(), named.end(), [&](const QWidget* n) { return n->isAncestorOf(w); })) continue;
        named.push_back(w);
        const QRect r = shown;
        out.push_back(describe(w) + " shows at " + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
                      std::to_string(r.width()) + "x" + std::to_string(r.height()) + ", the page at " +
                      std::to_string(pageRect.x()) + "," + std::to_string(pageRect.y()) + " " +
                      std::to_string(pageRect.width()) + "x" + std::to_string(pageRect.height()));
        if (out.size() >= 5) break;
    }
    return out;
}

}  // namespace neska::test::walk
