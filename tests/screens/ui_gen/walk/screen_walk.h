#pragma once

// The walk of every screen of the program's window: the pieces that count a page's layout passes
// and find the controls that lie outside it.

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <QPointer>
#include <map>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_control.h"

namespace neska {
class GenListPage;
class GenListWidget;
class ListFetchController;
class ToastOverlay;
}  // namespace neska

namespace neska::test::walk {

// The window's application, counting the layout events (resizes and layout requests) that reach
// widgets. A resize delivered inside kMaxNesting other layout events of the same call chain is a
// layout that feeds itself: it is noted and not delivered, so that the loop ends and the walk goes
// on to report it.
class CountingApplication : public QApplication {
public:
    static constexpr int kMaxNesting = 400;

    CountingApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    static CountingApplication* instance() { return dynamic_cast<CountingApplication*>(QCoreApplication::instance()); }
    // Makes the program's application when there is none yet; null when another kind runs.
    static CountingApplication* ensure();

    bool notify(QObject* receiver, QEvent* event) override;

    // Forgets what was counted.
    void restart();
    int total() const { return total_; }
    // The most layout events that one widget received since restart, and which widget.
    int busiest() const { return busiest_; }
    const std::string& busiestName() const { return busiestName_; }
    // The chain of widgets of the first runaway nesting since restart, or "".
    const std::string& runaway() const { return runaway_; }

private:
    int depth_ = 0;
    int total_ = 0;
    int busiest_ = 0;
    std::string busiestName_;
    std::string runaway_;
    std::map<const QObject*, int> perWidget_;
    std::vector<const QObject*> chain_;
};

// Lets the thread take what comes to it, one turn of its event loop at a time, until done holds;
// a turn waits for the next event, at most `turn` when none comes. False when done still fails
// after `turns` turns: what never comes is given up after a bounded number of turns.
bool waitTurns(const std::function<bool()>& done, int turns, std::chrono::milliseconds turn);

// A widget's class and object name, and those of its parents up to the window, for reports.
std::string describe(const QWidget* w, int parents = 3);

// The visible controls of the page that lie (wholly or partly) outside its part of the window, or
// that a container of theirs cuts; parts scrolled out of a scroll area's viewport are neither.
// One line per control (none for the controls inside one named), five at most.
std::vector<std::string> controlsOutside(QWidget* page);

// Whether the text is that of a screen's operation that failed, as the controller and the screens'
// base answer it ("T.genFormGetControls: ...", "T.genListGetCards not implemented").
bool namesFailedOperation(const std::string& text);

// The failure a screen answers in place of its controls (its one control a text in the failure's
// red), or a text of a screen's operation that failed ("T.genFormGetControls: ...", "T.genListGetCards
// not implemented"), among these controls: its text, else "".
std::string failureIn(const GenControls& controls);

// The first failure shown on the page, in the control lists it lays out (a form, a preview, the
// header of a list, a pop-up form of the page): its text, else "". The cards are read from their
// list (errorCard).
std::string errorShown(QWidget* page);

// The text of the first loaded card of no record that holds a failure, else "".
std::string errorCard(const ListFetchController& list);

// The list has the answer to its first page (cards or none): a fetch from the start was asked
// and none is running.
bool firstPageLoaded(const GenListWidget& list);

// The widths a preview is held to besides being shown inside its page.
struct PreviewWidths {
    // Beside the list, half of the page each; its content no wider than its part.
    bool halves = true;
    // Its controls laid out across its content, up to the page's most width.
    bool fills = true;
};

// What is wrong with the preview of a list page that shows one (beside the list, or on a phone in
// its place): not shown, outside the page, empty, or not of the widths asked. "" when it is laid
// out, or when the page shows none.
std::string previewFault(GenListPage& page, PreviewWidths widths);

// The pop-up windows shown besides window (dialogs, message boxes, pop-up lists and menus) whose
// frame lies outside the available part of their screen: one line each, with the texts they show.
std::vector<std::string> popupsOutsideScreen(const QWidget* window);

// The texts a pop-up window shows, for reports: its labels, quoted, at most 120 characters each.
std::string popupTexts(const QWidget* popup);

// The failure notices (red toasts) of a window's toast overlay, each noted as it shows.
class ToastWatch : public QObject {
public:
    explicit ToastWatch(ToastOverlay* overlay);
    // The failures noted since the last call.
    std::vector<std::string> take();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<ToastOverlay> overlay_;
    std::vector<std::string> failures_;
};

}  // namespace neska::test::walk
