#include "app/main/app_start.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QUrl>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "store/dao_client/admin_log_ldao.h"
#include "store/dao_client/bridge/dbf_tools.h"
#include "store/dao_client/cloud_db_access_ldao.h"
#include "store/dao_client/device_ldao.h"
#include "logic/invoice/ubl/zavivi_request_base.h"
#include "app/main/app_config.h"
#include "app/main/app_globals.h"
#include "app/main/auto_updater.h"
#include "app/main/crash_reporter.h"
#include "app/main/main_page.h"
#include "app/wiring/window_sign_in.h"
#include "base/services/background_worker.h"
#include "base/services/file_tools.h"
#include "base/services/log_service.h"
#include "base/services/secure_storage.h"
#include "base/services/session_service.h"
#include "base/services/shared_pref.h"
#include "base/services/toast.h"
#include "logic/email/email_service.h"
#include "logic/services/login_service.h"
#include "base/tools/string_tools.h"
#include "ui/simple_form_generator/gen/ui/control_widget/file_save_dialog.h"
#include "ui/simple_form_generator/gen/ui/control_widget/picture_picker.h"
#include "ui/simple_form_generator/gen/ui/shared/app_look.h"
#include "ui/simple_form_generator/gen/ui/shared/qt_timer_host.h"
#include "ui/simple_form_generator/gen/ui/shared/toast_overlay.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/task.h"
#include "screens/ui_gen/dashboard/ui_gen_dashboard.h"
#include "screens/ui_gen/gen_item/picture_tools.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_email.h"
#include "screens/ui_gen/register/register_gen_list_form.h"
#include "screens/ui_gen/start/ui_gen_login.h"
#include "logic/business_logic/start_up/tasks_start_up.h"

namespace neska {

std::map<std::string, std::string> getNamedArgs(const std::vector<std::string>& arguments) {
    std::map<std::string, std::string> named;
    for (const std::string& arg : arguments) {
        if (arg.rfind("--", 0) != 0 || arg.find('=') == std::string::npos) continue;
        std::string rest = arg.substr(2);
        size_t eq = rest.find('=');
        if (rest.find('=', eq + 1) != std::string::npos) continue;  // more than two parts
        named[rest.substr(0, eq)] = rest.substr(eq + 1);
    }
    return named;
}

std::string chooseInitialRoute(const std::optional<std::string>& lastDb, const std::vector<CloudDbAccess>& accesses,
                               const DateTime& now) {
    if (lastDb && !lastDb->empty() && !accesses.empty()) {
        const CloudDbAccess& first = accesses.front();
        if (!first.dbTokenExpiringDate || !(*first.dbTokenExpiringDate < now)) return "/login";
    }
    return "/initialize";
}

InitAppResult initAppData() {
    auto [id, name] = DeviceLDAO::getDeviceIdAndName();
    if (id.empty()) return {std::nullopt, "device id is empty"};
    SessionService::setDevice(id, name);

    std::optional<std::string> last = SharedPref::get("lastDb");
    std::vector<CloudDbAccess> list;
    if (last && !last->empty()) list = CloudDbAccessLDAO::getListLocal();
    return {InitAppData{chooseInitialRoute(last, list, DateTime::now())}, ""};
}

std::string platformLocaleLanguage(const std::string& localeName) {
    return localeName.size() < 2 ? std::string("en") : localeName.substr(0, 2);
}

std::string platformLocaleCountry(const std::string& localeName) {
    return localeName.size() == 5 ? localeName.substr(3, 2) : std::string();
}

std::string openFirstFolder(const std::string& dbName) {
    if (dbName.empty() || !CloudDbAccessLDAO::getListLocal().empty()) return "";
    if (std::string e = CloudDbAccessLDAO::lastError(); !e.empty()) return e;
    CloudDbAccess access;
    access.dbType = "local-only";
    access.dbName = dbName;
    access.dbToken = "local";
    access.prefixId = "DM";
    if (std::string e = CloudDbAccessLDAO::saveListLocal({access}); !e.empty()) return e;
    if (std::string e = SharedPref::set("lastDb", dbName); !e.empty()) return e;
    // The login registers the folder's screens itself, here on the window thread, before any page opens.
    std::string error = LoginService::login(dbName, access.dbToken, "", "ADMIN", access.prefixId);
    // The next start's login offers the folder's user, as after a sign-in by the form.
    if (error.empty()) UiGenLogin::rememberUser("ADMIN");
    return error;
}

InitAppResult firstFolderStart(const std::string& dbName) {
    const std::string error = openFirstFolder(dbName);
    if (!error.empty()) LogService::error("The first folder " + dbName + " is not ready: " + error);
    InitAppResult init = initAppData();
    if (init.data) init.data->sessionOpen = error.empty() && SessionService::user().has_value();
    return init;
}

namespace {

int fail(const std::string& text) {
    LogService::error(text);
    std::cerr << "neska: " << text << std::endl;
    return kExitFailed;
}

}  // namespace

// The headless sending, answered by the exit status: wrong arguments are named on stderr.
int runHeadlessSending(const std::map<std::string, std::string>& named) {
    if (const std::vector<std::string> wrong = DbfTools::headlessArgumentErrors(named); !wrong.empty()) {
        std::string lines;
        for (const std::string& w : wrong) lines += "\n  " + w;
        LogService::error("Headless sending refused, wrong arguments:" + lines);
        std::cerr << "neska: wrong arguments for the headless sending:" << lines << "\nusage: "
                  << DbfTools::headlessUsage() << std::flush;
        return kExitBadArguments;
    }
    // The sending works inside the named folder, as its user.
    const std::string folder = StringTools::trim(named.at("folder"));
    const std::string user = StringTools::trim(named.at("user"));
    const std::optional<CloudDbAccess> access = CloudDbAccessLDAO::getByDbNameLocal(folder);
    if (!access) return fail("The folder " + folder + " is not in the folder list");
    // The password of unattended runs, as stored for this folder and user ("" when none is).
    const std::string password = SecureStorage::get(DbfTools::unattendedPasswordKey(folder, user));
    if (std::string error = LoginService::login(access->dbName, access->dbToken, password, user, access->prefixId);
        !error.empty())
        return fail("Cannot log in as " + user + " to " + folder + ": " + error);
    std::string error = DbfTools::sendDocsToPeppolWithoutUI(named);
    LoginService::logout();
    if (!error.empty()) {
        std::cerr << "neska: " << error << std::endl;
        return kExitFailed;
    }
    return kExitOk;
}

int storeUnattendedPassword(const std::map<std::string, std::string>& named, std::istream& in) {
    std::vector<std::string> wrong;
    for (const auto& [name, value] : named)
        if (name != "storeUnattendedPassword" && name != "folder" && name != "user")
            wrong.push_back("--" + name + " is not an argument of --storeUnattendedPassword");
    for (const char* name : {"folder", "user"}) {
        auto it = named.find(name);
        if (it == named.end() || StringTools::trim(it->second).empty()) wrong.push_back(std::string("--") + name + " is missing");
    }
    if (!wrong.empty()) {
        std::string lines;
        for (const std::string& w : wrong) lines += "\n  " + w;
        std::cerr << "neska: wrong arguments:" << lines
                  << "\nusage: neska --storeUnattendedPassword=1 --folder=FOLDER --user=USER < password-file"
                  << std::endl;
        return kExitBadArguments;
    }
    std::string password;
    std::getline(in, password);
    if (!password.empty() && password.back() == '\r') password.pop_back();
    const std::string folder = StringTools::trim(named.at("folder"));
    const std::string user = StringTools::trim(named.at("user"));
    if (std::string e = SecureStorage::save(DbfTools::unattendedPasswordKey(folder, user), password); !e.empty())
        return fail("Cannot keep the password: " + e);
    LogService::info("The password for unattended runs of " + user + " in " + folder + " was stored.");
    return kExitOk;
}


int runMain(int argc, char** argv, void (*installHooks)()) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    auto named = getNamedArgs(arguments);

    // The headless mode never shows a window, so it needs no display; its PDFs need fonts,
    // which the offscreen platform gives.
    std::unique_ptr<QCoreApplication> app;
    if (named.empty()) {
        app = std::make_unique<QApplication>(argc, argv);
        applyAppLook();
    } else {
        // Always offscreen: a platform named for the desktop would need a display it may not have.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName("Neska");
    installHooks();
    TimerHost::install(std::make_shared<QtTimerHost>());
    // The log's repeats counted in memory are written every second on the window thread.
    AdminLogLDAO::startCountTimer();
    if (named.empty()) AppGlobals::init();

    if (std::string err = SharedPref::init(); !err.empty()) return fail(err);
    CloudDbAccessLDAO::init();
    GenListForm::clearRegisteredAll();
    RegisterGenListForm::common();
    TasksStartUp::registerAll();
    // A desktop window has no orientation to lock on a narrow screen.
    SessionService::setDbfPackage(DbfTools::getDbfPackageName());
    SessionService::setSqlite(true);
    try {
        FileTools::getRootDir();
    } catch (const std::exception& e) {
        return fail(std::string("Cannot create the root folder: ") + e.what());
    }
    InitAppResult init = initAppData();
    if (!init.data) return fail(init.error);
    SessionService::setBaseUrl(AppConfig::restBaseUrl());
    ZaviviRequestBase::setBaseAddress(AppConfig::peppolAccessPointUrl());
    SessionService::setVersion("1.0.0", "43");

    if (named.count("storeUnattendedPassword")) return storeUnattendedPassword(named, std::cin);
    if (!named.empty()) return runHeadlessSending(named);

    // A first start from scripts/run: a local-only folder to look around in, made once.
    if (const char* first = std::getenv("NESKA_FIRST_FOLDER"); first && *first) {
        init = firstFolderStart(first);
        if (!init.data) return fail(init.error);
    }

    if (SharedPref::isAutoUpdate()) {
        AutoUpdater& updater = AutoUpdater::instance();
        updater.setFeedURL(AppConfig::updateFeedUrl());
        updater.setScheduledCheckInterval(14400);
        updater.checkForUpdates();
    }

    UiGenDashboard::setGuideAddresses({AppConfig::guideLocalFrenchUrl(), AppConfig::guideLocalDutchUrl(),
                                       AppConfig::guideDbfFrenchUrl(), AppConfig::guideDbfDutchUrl()});
    UiGenDashboard::setWebOpener([](const std::string& address) {
        return QDesktopServices::openUrl(QUrl(QString::fromStdString(address), QUrl::StrictMode));
    });
    // A sending runs in a background job: the mail program is opened on the window thread, the
    // job waiting a while for whether it opened (never for ever: the window may be closing).
    EmailService::setLinkOpener([](const std::string& link) {
        const QUrl url(QString::fromStdString(link), QUrl::StrictMode);
        if (QThread::currentThread() == qApp->thread()) return QDesktopServices::openUrl(url);
        auto opened = std::make_shared<std::promise<bool>>();
        std::future<bool> answer = opened->get_future();
        QMetaObject::invokeMethod(qApp, [opened, url] { opened->set_value(QDesktopServices::openUrl(url)); },
                                  Qt::QueuedConnection);
        try {
            return answer.wait_for(std::chrono::seconds(20)) == std::future_status::ready && answer.get();
        } catch (const std::future_error&) {
            return false;  // the window went before it could open it
        }
    });

    // The screens ask where to write a file: a dialog opened over the window and awaited.
    installFileSaveDialog();

    int status = 0;
    CrashReporter::start(AppConfig::crashReportUrl(), [&] {
        auto window = std::make_unique<MainPage>(*init.data);
        window->show();
        // Toasts may come from any thread: the window shows them over itself, one at a time.
        ToastOverlay::install(window.get());
        // The Google sign-in of a sending opens the browser through the window.
        WindowSignIn::install();
        PictureTools::setPicker(std::make_shared<QtPicturePicker>(QPointer<QWidget>(window.get())));
        UiGenSettingsEmailTest::setFilesPicker(
            [over = QPointer<QWidget>(window.get())] { return pickFilesDialog(over); });
        status = QApplication::exec();
        UiGenSettingsEmailTest::setFilesPicker({});
        Toast::setSink({});
    });
    // Background runs finish their records before the program goes.
    BackgroundWorker::waitAll();
    return status;
}

}  // namespace neska
