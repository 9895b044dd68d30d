#include "ui_gen/start/before_login_job.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <coroutine>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "services/base/background_worker.h"
#include "services/base/log_service.h"
#include "services/base/session_service.h"
#include "services/isolate_tools.h"

namespace neska {

namespace {

struct BeforeLoginAwaiter {
    std::function<void()> job;
    IsolateArgs environment;
    std::exception_ptr error;

    bool await_ready() const noexcept { return false; }

    bool await_suspend(std::coroutine_handle<> flow) {
        QPointer<QCoreApplication> app(QCoreApplication::instance());
        if (!app) {
            error = std::make_exception_ptr(std::runtime_error("A server call needs the application's event loop"));
            return false;
        }
        BackgroundWorker::start("server call", [this, flow, app] {
            try {
                // The open of the folder is the last step of the rebuild: without a folder it is
                // the only one that fails, and the worker has the rest of the session.
                const std::string failed = IsolateTools::restoreEnvironmentFromArgs(environment);
                if (!failed.empty() && !SessionService::dbName().empty()) throw std::runtime_error(failed);
                job();
            } catch (...) {
                error = std::current_exception();
            }
            // Its captures go here, on the worker.
            job = nullptr;
            if (!app || !QMetaObject::invokeMethod(app, [flow] { flow.resume(); }, Qt::QueuedConnection))
                LogService::error("A server call ended after the application: its flow is dropped");
        });
        return true;
    }

    void await_resume() {
        if (error) std::rethrow_exception(error);
    }
};

}  // namespace

Task<void> runBeforeLogin(std::function<void()> job) {
    BeforeLoginAwaiter awaiter{std::move(job), IsolateTools::createArgsFromEnvironment(), nullptr};
    co_await awaiter;
}

}  // namespace neska
