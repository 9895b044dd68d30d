#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <qcoro/qcorotask.h>

#include "logic/services/isolate_tools.h"

namespace neska {

// The one awaitable type of the screens' flows. Tasks start at once and run until their first
// wait; a task dropped unfinished runs on and frees itself when it ends.
//
// Rules of a flow (scripts/check-coawait checks the first two):
// - a coroutine takes its parameters by value, and a coroutine lambda captures nothing;
// - after every wait that its page can outlive: if (!page.mounted()) co_return;
// - a slot starts a flow only through spawn(), never by calling it and dropping the task;
// - a flow waits only on a task, background(), a page's answer (PageHost) or a signal through
//   untilSignal() (until_signal.h): these end the store's read scopes before the wait.
template <typename T = void>
using Task = QCoro::Task<T>;

// What a flow's error handler receives: the text of what the flow threw.
using FlowError = std::function<void(const std::string& text)>;

// Starts a flow from a slot. Whatever the flow throws, at once or after a wait, is caught and its
// text handed to onError (logged when onError is empty); no exception reaches Qt's event loop.
// From the first spawn on, the thread's event loop also lets go of the store's read scopes each
// time it is about to wait for events (SqliteService::ReadScope::atIdle): a flow suspended with
// one open, on whatever it waits for, holds no read transaction while the window idles.
void spawn(Task<void> flow, FlowError onError);

// Runs job on a worker thread of its own that first rebuilds the calling thread's session (folder,
// user, server parameters, with its own database connection) from the environment map, and
// resumes the flow on the window thread with the job's end, or rethrows there what the job threw
// (a failed rebuild of the session is thrown as a std::runtime_error with its text).
// Called on the window thread, with the Qt application's event loop running.
Task<void> background(std::function<void()> job);
// The same for the start-up screens, before any folder is open: a session without a folder is
// rebuilt without one (a folder that is open but cannot be opened again still fails).
Task<void> backgroundWithoutFolder(std::function<void()> job);

// A task already done with value: the answer of a wait that need not wait.
template <typename T>
Task<T> ready(T value) {
    co_return value;
}

namespace detail {
// Where a flow is about to wait (what names the wait): the thread's read scopes end, and a Debug
// build throws std::logic_error into the flow when one was open (SqliteService::ReadScope::beforeWait).
void beforeFlowWait(std::string_view what);

// The worker's side of a background job: rebuilds the session from the environment map, runs the
// job and answers what it threw (null when it ended). The job's captures are released here, on the
// worker's thread, before the flow goes on.
std::exception_ptr runJobWithSession(const IsolateArgs& environment, std::function<void()>& job,
                                     bool folderOptional = false);
}  // namespace detail

// The same for a job with a value.
template <typename T>
Task<T> background(std::function<T()> job) {
    auto value = std::make_shared<std::optional<T>>();
    co_await background(std::function<void()>([value, job = std::move(job)] { value->emplace(job()); }));
    co_return std::move(**value);
}

}  // namespace neska
