#include "app/main/main_page.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QResizeEvent>

#include "app/main/app_globals.h"
#include "app/main/app_routes.h"
#include "app/main/plugin_navigator.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "logic/business_logic/menu_tools/developer/navigate.h"
#include "logic/services/login_service.h"
#include "ui/simple_form_generator/gen/ui/control_widget/control_renderers.h"
#include "screens/simple_form_generator/app_navigator.h"
#include "screens/simple_form_generator/menu_frame.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_layout.h"
#include "screens/ui_gen/start/ui_gen_login.h"
#include "screens/ui_gen/tools/ui_gen_browse.h"

namespace neska {

namespace {
MainPage* currentMainPage = nullptr;
}

MainPage* MainPage::current() { return currentMainPage; }

MainPage::MainPage(const InitAppData& data, QWidget* parent) : QMainWindow(parent), data_(data) {
    currentMainPage = this;
    installControlRenderers();
    UiGenSettingsLayout::setClipboardWriter(
        [](const std::string& text) { QGuiApplication::clipboard()->setText(QString::fromStdString(text)); });
    setWindowTitle("Neska");
    setObjectName("MainPage");
    resize(1280, 800);

    std::string name = QLocale::system().name().toStdString();
    std::string language = platformLocaleLanguage(name);
    std::string country = platformLocaleCountry(name);
    locale_ = QLocale(QString::fromStdString(country.empty() ? language : language + "_" + country));
    locales_ = {locale_, QLocale(QLocale::French, QLocale::Belgium), QLocale(QLocale::Dutch, QLocale::Belgium),
                QLocale(QLocale::English)};
    QLocale::setDefault(locale_);

    std::string initial = data_.initialRoute;
    pages_ = new PageStack([initial](const RouteSettings& s) { return generateRoute(s, initial); }, this);
    setCentralWidget(pages_);
    QPointer<MainPage> self(this);
    installSignOut([self] {
        if (self) self->signOut();
    });
    AppNavigator::install([self](const RouteSettings& route) { return self && self->pageStack()->replaceAll(route); });
    // Plug-ins open their pages on this window's stack.
    setNavigationHook(PluginNavigator::hookFor(pages_));
    // The table browser shows as many rows as the window's height leaves room for.
    UiGenBrowse::setWindowHeightHook([self]() -> double { return self ? self->height() : 900.0; });
    // A session open from the start shows its first screen as the root, as after a login.
    if (data_.sessionOpen) UiGenLogin::openSession(PageRef());
    if (pages_->size() == 0) {
        // As for a deep first route: the root first, then the first screen on top of it.
        pages_->pushNamed("/");
        pages_->pushNamed(initial);
    }
}

void MainPage::signOut() {
    // The pages go first, so that no flow of theirs reads the folder once it is closed; the
    // window replaces them, whatever became of the drawer that asked.
    if (!pages_->replaceAll(signOutRoute())) LogService::warning("Sign-out: no login form to show");
    LoginService::logout();
    MainMenuCache::drop();
    // The server account typed on the initialise screen does not outlive the session it opened.
    SessionService::setApiAccount("", "");
}

MainPage::~MainPage() {
    if (currentMainPage == this) {
        currentMainPage = nullptr;
        installSignOut({});
        AppNavigator::install({});
        setNavigationHook({});
        UiGenBrowse::setWindowHeightHook({});
    }
}

void MainPage::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    AppGlobals::instance().didChangeMetrics();
}

}  // namespace neska
