#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/title_bar_plan.h"

namespace neska {

class AppText;
class SynchronizationStatusWidget;

// The 40-pixel bar at the top of the list, form and menu pages: the title centred, a back arrow or
// the menu button, the delete, save and clear actions the page offers, the synchronisation
// indicator and, in developer mode, the developer button on an orange bar.
//
// Save and delete are flows of the page: they run through its one-action guard, so a second
// press while one runs is ignored, and their caption looks busy until the flow ends or throws.
class TitleBar : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void()>;
    using PageAction = std::function<Task<void>(PageRef page)>;

    struct Args {
        std::string title;
        bool isDeveloperMode = false;
        // The save caption; none: "Save", translated.
        std::optional<std::string> saveLabel;
        bool showBack = false;
        bool hideSyncIcon = false;
        bool hideWarningIcon = false;
        // The menu button, taken only without the back arrow.
        bool showMenu = false;
        Action onPluginCode;
        // Empty: no such action.
        PageAction onSave;
        PageAction onDelete;
        Action onBack;
        Action onClear;
        // What the menu button does: open the page's drawer.
        Action onMenu;
    };

    explicit TitleBar(Args args, QWidget* parent = nullptr);

    // Builds the bar again for new arguments.
    void setArgs(Args args);
    const Args& args() const { return args_; }
    const TitleBarPlan& plan() const { return plan_; }
    SynchronizationStatusWidget* indicator() const { return indicator_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void placeTitle();
    bool onPhone() const;
    QWidget* makeItem(const TitleBarItem& item, QWidget* row);
    void runAction(QWidget* caption, const PageAction& action);

    Args args_;
    TitleBarPlan plan_;
    bool phone_ = false;
    QPointer<QWidget> watchedWindow_;
    QWidget* row_ = nullptr;
    QWidget* leading_ = nullptr;
    std::vector<QWidget*> actions_;
    AppText* title_ = nullptr;
    SynchronizationStatusWidget* indicator_ = nullptr;
};

}  // namespace neska
