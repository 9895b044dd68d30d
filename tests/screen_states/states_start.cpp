/*
 * Builds the initialise and login screens as states: one function opens the window, another waits
 * until its form can be seen. Each opener goes through openStartWindow, which runs the program's
 * start-up, so whatever a screen has to find in storage must be saved before that call. A failed
 * store or start-up throws, while waitForStartForm answers a text, with "" for success. Language,
 * device and remembered values go through shared services and do not belong to the window.
 */
#include <QTest>
#include <stdexcept>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/session_service.h"
#include "base/services/shared_pref.h"
#include "screen_state.h"
#include "store/dao_client/cloud_db_access_ldao.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"

namespace neska {
namespace {

CloudDbAccess startStateFolder(const std::string& dbName, const std::string& dbType, const std::string& prefixId) {
    CloudDbAccess a;
    a.dbType = dbType;
    a.dbName = dbName;
    a.dbToken = "local";
    a.prefixId = prefixId;
    return a;
}

// The window as the program opens it on this device's folder list, in that session language,
// on a device named "Front desk".
std::unique_ptr<QWidget> openStartWindow(const std::string& language, const std::string& route) {
    // The language is set before initAppData, so that start-up already runs in it. The device is
    // named afterwards, with its current id handed back, so that only the name changes.
    SessionService::setLanguage(language);
    InitAppResult init = initAppData();
    if (!init.data) throw std::runtime_error(init.error);
    SessionService::setDevice(SessionService::apiParam().deviceId, "Front desk");
    auto window = std::make_unique<MainPage>(InitAppData{route});
    window->resize(900, 860);
    return window;
}

// Holds the language by value and builds nothing yet: the window is made when the returned
// function is called, not when the list of states is put together.
std::function<std::unique_ptr<QWidget>()> openInitialize(const std::string& language) {
    return [language] { return openStartWindow(language, "/initialize"); };
}

// Two folders, the last user and folder remembered.
std::unique_ptr<QWidget> openLoginWithFolders() {
    if (std::string e = CloudDbAccessLDAO::saveListLocal({startStateFolder("demo", "local-only", "DM"),
                                                          startStateFolder("garage", "logistics", "GA")});
        !e.empty())
        throw std::runtime_error(e);
    // The same name as the first folder saved above; the two must stay equal for that folder to be
    // the remembered one.
    if (std::string e = SharedPref::set("lastDb", "demo"); !e.empty()) throw std::runtime_error(e);
    if (std::string e = SharedPref::set("lastUser", "ANNA"); !e.empty()) throw std::runtime_error(e);
    return openStartWindow("E", "/login");
}

std::unique_ptr<QWidget> openLoginWithoutFolders() { return openStartWindow("E", "/login"); }

std::string waitForStartForm(QWidget& window) {
    auto* main = qobject_cast<MainPage*>(&window);
    auto* page = main ? qobject_cast<GenFormPage*>(main->pageStack()->currentWidget()) : nullptr;
    if (!page) return "the window shows no form page";
    // The page can be there before its layout is, so both are polled. qWaitFor gives up after five
    // seconds by default.
    if (!QTest::qWaitFor([&] { return page->layoutWidget() && !page->layoutWidget()->renderers().empty(); }))
        return "the form page shows no controls";
    QTest::qWait(50);
    return "";
}

}  // namespace

std::vector<ScreenState> startStates() {
    return {
        {"initialize-e", "the initialise screen in English", openInitialize("E"), waitForStartForm},
        {"initialize-f", "the initialise screen in French", openInitialize("F"), waitForStartForm},
        {"initialize-n", "the initialise screen in Dutch", openInitialize("N"), waitForStartForm},
        {"login-folders", "the login screen with two folders, the last user and folder remembered",
         openLoginWithFolders, waitForStartForm},
        {"login-no-folder", "the login screen of a device without any folder", openLoginWithoutFolders,
         waitForStartForm},
    };
}

}  // namespace neska
