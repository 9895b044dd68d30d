#pragma once

#include <QLocale>
#include <QMainWindow>
#include <vector>

#include "app/main/app_start.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"

namespace neska {

// The main window: owns the page stack, the window's only navigator, and shows the first screen.
class MainPage : public QMainWindow {
    Q_OBJECT
public:
    explicit MainPage(const InitAppData& data, QWidget* parent = nullptr);
    ~MainPage() override;

    PageStack* pageStack() const { return pages_; }
    const std::vector<QLocale>& supportedLocales() const { return locales_; }
    const QLocale& platformLocale() const { return locale_; }
    const InitAppData& initAppData() const { return data_; }

    // Leaves the login form as the only page, the old pages unmounted, and then closes the folder
    // and drops what the screens kept of the session, the server account of the initialise screen
    // with it. The side menu's sign-out ends here.
    void signOut();

    // The main window of the process, when one is shown.
    static MainPage* current();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    InitAppData data_;
    PageStack* pages_ = nullptr;
    QLocale locale_;
    std::vector<QLocale> locales_;
};

}  // namespace neska
