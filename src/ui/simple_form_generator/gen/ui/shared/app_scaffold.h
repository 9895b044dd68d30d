#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_style.h"
#include "screens/simple_form_generator/menu_frame.h"
#include "ui/simple_form_generator/gen/ui/shared/title_bar.h"

class QVBoxLayout;

namespace neska {

class AppScaffold;
class AppText;

// One row of the side menu: the entry's icon and caption; Enter, Return, Space or a click taps it.
class DrawerRow : public QWidget {
    Q_OBJECT
public:
    DrawerRow(const std::string& label, const std::optional<GenIcon>& icon, std::function<void()> onTap,
              QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QString label() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::function<void()> onTap_;
    AppText* caption_ = nullptr;
    bool selected_ = false;
    bool hovered_ = false;
};

// The drawer of every generic page: a header with the product, version, engine, company, folder
// and user; one row per entry of the menu "Main" (taken from the process's cached load); and the
// sign-out button. A row's tap marks its line, closes the drawer and opens the entry, through the
// page's one-action guard. Tab stays inside the drawer; Escape closes it.
class SideMenu : public QWidget {
    Q_OBJECT
public:
    enum class View { loading, rows, error };

    explicit SideMenu(AppScaffold* scaffold, QWidget* parent = nullptr);

    View view() const { return view_; }
    // The drawer line last tapped: 0 is the header, so nothing is marked at first.
    int selectedIndex() const { return selectedIndex_; }
    // Fetches the main menu again, replacing the cached load.
    void retryLoadMenu();
    std::vector<DrawerRow*> rows() const;
    // The line of a row, counted from the header (line 0).
    void tapLine(int line, const GenMenuItem& item);
    QSize sizeHint() const override;

    static constexpr int kWidth = 304;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void follow(std::shared_ptr<MenuLoad> load);
    void rebuild();
    QWidget* buildLoading();
    QWidget* buildError();
    QWidget* buildRows(const MenuItems& items);
    QWidget* buildHeader(QWidget* parent);
    void addCloseButton(QWidget* view);
    void closeDrawer();

    QPointer<AppScaffold> scaffold_;
    std::shared_ptr<MenuLoad> load_;
    View view_ = View::loading;
    int selectedIndex_ = 0;
    QVBoxLayout* layout_ = nullptr;
    QWidget* content_ = nullptr;
    std::vector<std::pair<int, DrawerRow*>> rows_;
};

// The frame of every generated page: the title bar, the page body on its vertical background
// gradient, and the side menu as a drawer shown as an overlay panel over the page.
class AppScaffold : public QWidget {
    Q_OBJECT
public:
    explicit AppScaffold(QWidget* parent = nullptr);

    // None: no title bar. The bar's menu button opens this frame's drawer.
    void setTitleBar(std::optional<TitleBar::Args> args);
    TitleBar* titleBar() const { return titleBar_; }
    // Takes the body; the previous one is deleted.
    void setBody(QWidget* body);
    QWidget* body() const { return body_; }
    void setDrawerDragEnabled(bool enabled);
    bool drawerDragEnabled() const { return dragEnabled_; }
    void setBackgroundColors(std::vector<ArgbColor> colors);
    const std::vector<ArgbColor>& backgroundColors() const { return colors_; }

    void openDrawer();
    void closeDrawer();
    bool isDrawerOpen() const;
    // The drawer, once it was first opened.
    SideMenu* sideMenu() const { return sideMenu_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeOverlay();

    QVBoxLayout* layout_ = nullptr;
    TitleBar* titleBar_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* scrim_ = nullptr;
    QWidget* edge_ = nullptr;
    SideMenu* sideMenu_ = nullptr;
    QPointer<QWidget> focusBeforeDrawer_;
    bool dragEnabled_ = false;
    int dragStartX_ = -1;
    std::vector<ArgbColor> colors_{0xFFF8FAFD, 0xFFF8FAFD};
};

// One tile of a menu page's card: the leading view, the label and a forward arrow on a white
// clickable surface; unless it ends its card, a divider below.
QWidget* settingsTile(std::function<void()> onTap, const std::string& label, QWidget* leading, bool isLast,
                      QWidget* parent = nullptr);


}  // namespace neska
