#pragma once

#include <QFont>
#include <QToolButton>

#include "ui/simple_form_generator/gen/ui/shared/icon_font.h"

namespace neska {

// A plain white icon button of the chrome: the icon by name, a click cursor, reachable by Tab,
// pressed by Space or Enter.
class BarIconButton : public QToolButton {
    Q_OBJECT
public:
    BarIconButton(const QString& iconName, const QString& objectName, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace neska
