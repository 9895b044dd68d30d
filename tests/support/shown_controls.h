#pragma once

// What a shown window draws, as a user sees it: its controls that are on screen, the controls
// that overlap or that their layout put outside their parent, and the texts it paints.
// Header only: the widget tests and the screen-state program both use it.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QPoint>
#include <QPlainTextEdit>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTextEdit>
#include <QWidget>
#include <string>
#include <vector>

namespace neska::test {

// A control on screen: a visible widget without visible children, its place in its window and
// the part of it that its ancestors do not clip away.
struct ShownControl {
    QWidget* widget = nullptr;
    QRect rect;
    QRect shown;
};

// The widget, and the named widgets it lies in, for a fault report: `QLineEdit in slot_name < row`.
inline std::string describeWidget(const QWidget* w) {
    auto one = [](const QWidget* x) {
        std::string s = x->metaObject()->className();
        if (!x->objectName().isEmpty()) s += " '" + x->objectName().toStdString() + "'";
        QString text;
        if (auto* label = qobject_cast<const QLabel*>(x)) text = label->text();
        if (auto* button = qobject_cast<const QAbstractButton*>(x)) text = button->text();
        if (auto* line = qobject_cast<const QLineEdit*>(x)) text = line->text();
        if (!text.isEmpty()) s += " \"" + text.left(40).toStdString() + "\"";
        return s;
    };
    std::string out = one(w);
    int named = 0;
    bool first = true;
    for (const QWidget* p = w->parentWidget(); p && named < 3; p = p->parentWidget()) {
        if (p->objectName().isEmpty()) continue;
        out += (first ? " in " : " < ") + p->objectName().toStdString();
        first = false;
        ++named;
    }
    return out;
}

// Whether the layout of parent (or one nested in it) places child.
inline bool layoutPlaces(const QLayout* layout, const QWidget* child) {
    if (!layout) return false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (!item) continue;
        if (item->widget() == child) return true;
        if (layoutPlaces(item->layout(), child)) return true;
    }
    return false;
}

inline bool placedByParentLayout(const QWidget* child) {
    const QWidget* parent = child->parentWidget();
    return parent && layoutPlaces(parent->layout(), child);
}

// A scroll area's viewport shows part of what it holds by design.
inline bool clipsByDesign(const QWidget* w) {
    const QWidget* p = w->parentWidget();
    auto* area = p ? qobject_cast<const QAbstractScrollArea*>(p) : nullptr;
    return area && area->viewport() == w;
}

inline QRect rectInWindow(const QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

// The window's controls that show at least one pixel.
inline std::vector<ShownControl> shownControls(QWidget* window) {
    std::vector<ShownControl> out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisible() || w->width() <= 0 || w->height() <= 0) continue;
        bool leaf = true;
        for (QObject* child : w->children()) {
            auto* cw = qobject_cast<QWidget*>(child);
            if (cw && !cw->isWindow() && cw->isVisible()) {
                leaf = false;
                break;
            }
        }
        if (!leaf) continue;
        const QRect rect = rectInWindow(w);
        QRect shown = rect;
        for (QWidget* p = w->parentWidget(); p && !shown.isEmpty(); p = p->parentWidget())
            shown &= p->isWindow() ? p->rect() : rectInWindow(p);
        if (shown.isEmpty()) continue;
        out.push_back({w, rect, shown});
    }
    return out;
}

// The faults of what a shown window draws, one text each: a control that its layout placed
// wholly or partly outside a parent that does not scroll (cut off or missing), and two controls
// that overlap where one layout placed them side by side. Widgets placed by hand (overlays,
// pop-ups, a scroll area's content) may stand over others; a control clipped out of sight is
// not compared.
inline std::vector<std::string> layoutFaults(QWidget* window) {
    std::vector<std::string> faults;
    // Cut: every step up from a visible widget that a layout placed must lie inside its parent.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisible() || w->width() <= 0 || w->height() <= 0) continue;
        if (!placedByParentLayout(w)) continue;
        QWidget* parent = w->parentWidget();
        if (clipsByDesign(parent) || parent->rect().contains(w->geometry())) continue;
        // Only what is still on screen counts: a parent clipped away shows nothing.
        bool parentShown = true;
        QRect shown = rectInWindow(parent);
        for (QWidget* p = parent->parentWidget(); p && parentShown; p = p->parentWidget()) {
            shown &= p->isWindow() ? p->rect() : rectInWindow(p);
            parentShown = !shown.isEmpty();
        }
        if (!parentShown) continue;
        const QRect g = w->geometry();
        faults.push_back(describeWidget(w) + " lies outside its parent " + describeWidget(parent) + ": at (" +
                         std::to_string(g.x()) + "," + std::to_string(g.y()) + ") " + std::to_string(g.width()) +
                         "x" + std::to_string(g.height()) + " in " + std::to_string(parent->width()) + "x" +
                         std::to_string(parent->height()));
    }
    // Overlap of controls that layouts put side by side.
    const std::vector<ShownControl> controls = shownControls(window);
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t k = i + 1; k < controls.size(); ++k) {
            const QRect both = controls[i].shown & controls[k].shown;
            if (both.isEmpty()) continue;
            // The children of the nearest common ancestor that hold each control.
            QWidget* a = controls[i].widget;
            QWidget* b = controls[k].widget;
            QWidget* under = a->parentWidget();
            while (under && !under->isAncestorOf(b)) under = under->parentWidget();
            if (!under) continue;
            QWidget* branchA = a;
            while (branchA->parentWidget() != under) branchA = branchA->parentWidget();
            QWidget* branchB = b;
            while (branchB->parentWidget() != under) branchB = branchB->parentWidget();
            if (!layoutPlaces(under->layout(), branchA) || !layoutPlaces(under->layout(), branchB)) continue;
            faults.push_back(describeWidget(a) + " and " + describeWidget(b) + " overlap by " +
                             std::to_string(both.width()) + "x" + std::to_string(both.height()));
        }
    return faults;
}

// Records the texts painted on it, whatever paints them (labels, buttons, delegates, painters).
class TextRecorder : public QPaintDevice {
public:
    explicit TextRecorder(QSize size) : size_(size) {}
    ~TextRecorder() override = default;
    QPaintEngine* paintEngine() const override { return &engine_; }
    const QStringList& texts() const { return engine_.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth: return size_.width();
            case PdmHeight: return size_.height();
            case PdmWidthMM: return size_.width() * 254 / 960;
            case PdmHeightMM: return size_.height() * 254 / 960;
            case PdmNumColors: return 0x7fffffff;
            case PdmDepth: return 32;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY: return 96;
            case PdmDevicePixelRatio: return 1;
            case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
            default: return 0;
        }
    }

private:
    // All features claimed, so that the painter hands text over as text, never as paths.
    class Engine : public QPaintEngine {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override { texts.push_back(item.text()); }
        Type type() const override { return QPaintEngine::User; }
        QStringList texts;
    };
    QSize size_;
    mutable Engine engine_;
};

// The texts a shown window presents: what it paints, and the texts its text widgets hold.
inline QStringList shownTexts(QWidget* window) {
    TextRecorder recorder(window->size());
    window->render(&recorder);
    QStringList out = recorder.texts();
    out.push_back(window->windowTitle());
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        if (auto* label = qobject_cast<QLabel*>(w)) out.push_back(label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(w)) out.push_back(button->text());
        if (auto* line = qobject_cast<QLineEdit*>(w)) out << line->text() << line->placeholderText();
        if (auto* combo = qobject_cast<QComboBox*>(w)) out.push_back(combo->currentText());
        if (auto* edit = qobject_cast<QTextEdit*>(w)) out.push_back(edit->toPlainText());
        if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) out.push_back(plain->toPlainText());
    }
    return out;
}

// The shown texts that contain what (case-blind), each once.
inline QStringList shownTextsSaying(QWidget* window, const QString& what) {
    QStringList found;
    for (const QString& text : shownTexts(window))
        if (text.contains(what, Qt::CaseInsensitive) && !found.contains(text)) found.push_back(text);
    return found;
}

}  // namespace neska::test
