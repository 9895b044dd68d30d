#include "ui/simple_form_generator/gen/ui/shared/bar_icon_button.h"

#include <QKeyEvent>

namespace neska {

BarIconButton::BarIconButton(const QString& iconName, const QString& objectName, QWidget* parent)
    : QToolButton(parent) {
    setObjectName(objectName);
    setText(iconName);
    setAccessibleName(iconName);
    setFont(iconFont(24));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(40, 40);
    setStyleSheet(QStringLiteral("QToolButton { color: white; border: none; background: transparent; }"
                                 "QToolButton:hover, QToolButton:focus { background: rgba(255, 255, 255, 40);"
                                 " border-radius: 20px; }"));
}

void BarIconButton::keyPressEvent(QKeyEvent* event) {
    if (!event->isAutoRepeat() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        click();
        return;
    }
    QToolButton::keyPressEvent(event);
}

}  // namespace neska
