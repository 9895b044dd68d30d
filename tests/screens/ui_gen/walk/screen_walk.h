#pragma once

// The walk of every screen of the program's window: the pieces that count a page's layout passes
// and find the controls that lie outside it.

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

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

// A widget's class and object name, and those of its parents up to the window, for reports.
std::string describe(const QWidget* w, int parents = 3);

// The visible controls of the page that lie (wholly or partly) outside its part of the window, or
// that a container of theirs cuts; parts scrolled out of a scroll area's viewport are neither.
// One line per control (none for the controls inside one named), five at most.
std::vector<std::string> controlsOutside(QWidget* page);

}  // namespace neska::test::walk
