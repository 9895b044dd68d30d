#include "screens/ui_gen/walk/screen_walk.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <algorithm>
#include <utility>
#include <string>
#include <vector>

#include "ui/simple_form_generator/gen/layout/control_renderer.h"

namespace neska::test::walk {

bool CountingApplication::notify(QObject* receiver, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::Resize && type != QEvent::LayoutRequest) || !receiver || !receiver->isWidgetType())
        return QApplication::notify(receiver, event);
    ++total_;
    const int count = ++perWidget_[receiver];
    if (count > busiest_) {
        busiest_ = count;
        busiestName_ = describe(static_cast<QWidget*>(receiver));
    }
    if (depth_ >= kMaxNesting) {
        if (runaway_.empty()) {
            // The widgets that take turns in the chain, from its last rounds, a run of one widget
            // written once with its count.
            std::vector<std::pair<std::string, int>> names;
            for (std::size_t i = chain_.size() > 60 ? chain_.size() - 60 : 0; i < chain_.size(); ++i) {
                const auto* w = static_cast<const QWidget*>(chain_[i]);
                std::string name = w->metaObject()->className();
                if (!w->objectName().isEmpty()) name += "#" + w->objectName().toStdString();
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

void CountingApplication::restart() {
    total_ = 0;
    busiest_ = 0;
    busiestName_.clear();
    runaway_.clear();
    perWidget_.clear();
}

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
    if (qobject_cast<const QScrollBar*>(w)) return false;
    if (qobject_cast<const ControlRenderer*>(w)) return true;
    if (const auto* label = qobject_cast<const QLabel*>(w)) return !label->text().isEmpty() || !label->pixmap().isNull();
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QAbstractItemView*>(w);
}

QRect inWindow(const QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

}  // namespace

std::vector<std::string> controlsOutside(QWidget* page) {
    std::vector<std::string> out;
    if (!page || !page->isVisible()) return out;
    const QRect pageRect = inWindow(page) & page->window()->rect();
    // One line per outermost offender: what lies inside an offending control is not named again.
    std::vector<const QWidget*> named;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (w->window() != page->window() || !w->isVisible() || !isControl(w)) continue;
        QRect shown = inWindow(w);
        QRect kept = shown;
        const QWidget* cutBy = nullptr;
        for (QWidget* p = w->parentWidget(); p && p != page; p = p->parentWidget()) {
            auto* area = qobject_cast<QAbstractScrollArea*>(p->parentWidget());
            const bool viewport = area && area->viewport() == p;
            if (viewport) shown &= inWindow(p);
            const QRect before = kept;
            kept &= inWindow(p);
            if (!cutBy && !viewport && kept != before) cutBy = p;
        }
        if (cutBy && !shown.isEmpty() && kept != shown &&
            std::none_of(named.begin(), named.end(), [&](const QWidget* n) { return n->isAncestorOf(w); })) {
            named.push_back(w);
            out.push_back(describe(w) + " is cut by " + describe(cutBy, 0) + ": " + std::to_string(kept.width()) + "x" +
                          std::to_string(kept.height()) + " of it shows");
            if (out.size() >= 5) break;
            continue;
        }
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
