/*
 * Hands change announcements to the window thread: subscribe gives ChangeFeed a delivery that
 * queues each handler call on the Qt application object's event loop.
 */
#include "screens/simple_form_generator/window_changes.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "base/services/log_service.h"

namespace neska {

ChangeFeed::Deliver WindowChanges::queuedOnWindowThread() {
    return [](std::function<void()> call) {
        // The application object lives on the window thread as long as any window does.
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) {
            LogService::warning("Changes announced without an application to show them");
            return;
        }
        // The call is moved into the queued event, since it runs after this function has returned.
        QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
    };
}

ChangeSubscription WindowChanges::subscribe(std::vector<std::string> tables,
                                            std::function<void(const ChangeSet&)> onChanges) {
    return ChangeFeed::subscribe(std::move(tables), std::move(onChanges), queuedOnWindowThread());
}

}  // namespace neska
