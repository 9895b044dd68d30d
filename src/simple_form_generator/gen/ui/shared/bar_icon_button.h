#pragma once

#include <QFont>
#include <QToolButton>

namespace neska {

// The icon font's family; icons are drawn from it by name ("menu", "sync").
inline constexpr const char* kIconFontFamily = "Material Icons";

// The icon font at that pixel size.
QFont iconFont(int pixelSize);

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
