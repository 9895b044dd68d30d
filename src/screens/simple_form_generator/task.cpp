#include "screens/simple_form_generator/task.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <coroutine>
#include <exception>
#include <stdexcept>
#include <string_view>

#include "base/services/background_worker.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "logic/services/isolate_tools.h"
#include "store/services/sqlite_service.h"

namespace neska {

namespace {

void report(const FlowError& onError, const std::string& text) {
    if (onError) {
        try {
            onError(text);
            return;
        } catch (const std::exception& e) {
            LogService::error("The error handler of a flow failed: " + std::string(e.what()));
        } catch (...) {
            LogService::error("The error handler of a flow failed");
        }
    }
    LogService::error("A flow failed: " + text);
}

Task<void> runFlow(Task<void> flow, FlowError onError) {
    try {
        co_await flow;
    } catch (const std::exception& e) {
        report(onError, e.what());
    } catch (...) {
        report(onError, "unknown error");
    }
}

// Suspends the flow, runs the job on a worker with the session of the thread that awaited, and
// resumes the flow on the application's thread.
struct BackgroundAwaiter {
    std::function<void()> job;
    IsolateArgs environment;
    std::exception_ptr error;
    bool folderOptional = false;

    bool await_ready() const noexcept { return false; }

    bool await_suspend(std::coroutine_handle<> flow) {
        // The flow waits: no read of the store's stays open through it (a fault in a Debug build,
        // thrown here into the flow).
        SqliteService::ReadScope::beforeWait("a flow's wait for a background job");
        QPointer<QCoreApplication> app(QCoreApplication::instance());
        if (!app) {
            error = std::make_exception_ptr(std::runtime_error("A background job needs the application's event loop"));
            return false;
        }
        BackgroundWorker::start("background job", [this, flow, app] {
            error = detail::runJobWithSession(environment, job, folderOptional);
            if (!app || !QMetaObject::invokeMethod(app, [flow] { flow.resume(); }, Qt::QueuedConnection)) {
                LogService::error("A background job ended after the application: its flow is dropped");
            }
        });
        return true;
    }

    void await_resume() {
        if (error) std::rethrow_exception(error);
    }
};

}  // namespace

std::exception_ptr detail::runJobWithSession(const IsolateArgs& environment, std::function<void()>& job,
                                             bool folderOptional) {
    std::exception_ptr error;
    try {
        const std::string failed = IsolateTools::restoreEnvironmentFromArgs(environment);
        // The open of the folder is the rebuild's last step: without a folder it is the only one
        // that fails, and the worker has the rest of the session.
        if (!failed.empty() && !(folderOptional && SessionService::dbName().empty())) throw std::runtime_error(failed);
        job();
    } catch (...) {
        error = std::current_exception();
    }
    job = nullptr;
    // The folder's connections go on to the next job rather than being opened again there.
    SqliteService::release();
    return error;
}

namespace {

// Once for each thread that runs flows (each event dispatcher): when its event loop is about to
// wait for events, no step of a flow runs, so a read scope still open then belongs to a flow
// suspended with it and is let go.
void letGoOfReadScopesAtIdle() {
    static thread_local QPointer<QAbstractEventDispatcher> watched;
    if (watched) return;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) return;
    watched = dispatcher;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher,
                     [] { SqliteService::ReadScope::atIdle(); });
}

}  // namespace

void detail::beforeFlowWait(std::string_view what) { SqliteService::ReadScope::beforeWait(what); }

void spawn(Task<void> flow, FlowError onError) {
    letGoOfReadScopesAtIdle();
    // The runner's task is dropped at once: an unfinished task runs on and frees itself at its end.
    auto runner = runFlow(std::move(flow), std::move(onError));
    (void)runner;
}

Task<void> background(std::function<void()> job) {
    BackgroundAwaiter awaiter{std::move(job), IsolateTools::createArgsFromEnvironment(), nullptr};
    co_await awaiter;
}

Task<void> backgroundWithoutFolder(std::function<void()> job) {
    BackgroundAwaiter awaiter{std::move(job), IsolateTools::createArgsFromEnvironment(), nullptr, true};
    co_await awaiter;
}

}  // namespace neska
