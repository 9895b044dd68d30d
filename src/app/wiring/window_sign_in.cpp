#include "app/wiring/window_sign_in.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMetaObject>
#include <QString>
#include <QThread>
#include <QUrl>
#include <QWindow>

#include <exception>
#include <future>
#include <memory>
#include <string>
#include <utility>

namespace neska {

bool WindowSignIn::onWindowThread(std::function<bool()> work, std::chrono::milliseconds limit) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !work) return false;
    if (QThread::currentThread() == app->thread()) return work();
    auto promise = std::make_shared<std::promise<bool>>();
    std::future<bool> answer = promise->get_future();
    QMetaObject::invokeMethod(
        app,
        [promise, work = std::move(work)] {
            try {
                promise->set_value(work());
            } catch (...) {
                promise->set_exception(std::current_exception());
            }
        },
        Qt::QueuedConnection);
    // A wait with a limit: the window thread may be waiting for this job to end.
    if (answer.wait_for(limit) != std::future_status::ready) return false;
    try {
        return answer.get();
    } catch (const std::exception&) {
        return false;
    }
}

SignInWindowHooks WindowSignIn::hooks() {
    SignInWindowHooks h;
    h.openBrowser = [](const std::string& address) {
        return onWindowThread([address] {
            return QDesktopServices::openUrl(QUrl(QString::fromStdString(address), QUrl::StrictMode));
        });
    };
    h.bringToFront = [] {
        onWindowThread([] {
            if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
            for (QWindow* w : QGuiApplication::topLevelWindows()) {
                if (!w->isVisible() || w->transientParent()) continue;
                w->raise();
                w->requestActivate();
            }
            return true;
        });
    };
    return h;
}

void WindowSignIn::install() { GoogleSignIn::setWindowHooks(hooks()); }

}  // namespace neska
