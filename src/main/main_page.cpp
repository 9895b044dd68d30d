/*
 * Builds the main window: it registers itself as the current one, derives the default locale from
 * the system's and fills a page stack whose pages come from generateRoute. Resizes go to Qt first
 * and then to AppGlobals.
 */
#include "main/main_page.h"

#include <QResizeEvent>

#include "main/app_globals.h"
#include "main/app_routes.h"

namespace neska {

namespace {
MainPage* currentMainPage = nullptr;
}

MainPage* MainPage::current() { return currentMainPage; }

MainPage::MainPage(const InitAppData& data, QWidget* parent) : QMainWindow(parent), data_(data) {
    currentMainPage = this;
    setWindowTitle("Neska");
    setObjectName("MainPage");
    resize(1280, 800);

    std::string name = QLocale::system().name().toStdString();
    std::string language = platformLocaleLanguage(name);
    std::string country = platformLocaleCountry(name);
    // The country is optional: "nl" with "BE" gives "nl_BE", while "nl" with an empty country
    // stays "nl".
    locale_ = QLocale(QString::fromStdString(country.empty() ? language : language + "_" + country));
    locales_ = {locale_, QLocale(QLocale::French, QLocale::Belgium), QLocale(QLocale::Dutch, QLocale::Belgium),
                QLocale(QLocale::English)};
    QLocale::setDefault(locale_);

    std::string initial = data_.initialRoute;
    pages_ = new PageStack([initial](const RouteSettings& s) { return generateRoute(s, initial); }, &observer_, this);
    setCentralWidget(pages_);
    // As for a deep first route: the root first, then the first screen on top of it.
    pages_->pushNamed("/");
    pages_->pushNamed(initial);
}

MainPage::~MainPage() {
    // A window built later has taken the pointer over, and the end of this one must not clear it.
    if (currentMainPage == this) currentMainPage = nullptr;
}

void MainPage::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    AppGlobals::instance().didChangeMetrics();
}

}  // namespace neska
