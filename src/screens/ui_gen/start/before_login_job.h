#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "screens/simple_form_generator/task.h"

namespace neska {

// Runs a server call of the start-up screens as background() does, on a worker that first rebuilds
// the caller's session (language, log, server parameters), and resumes the flow on the window
// thread with the job's end, or rethrows there what the job threw. background() refuses a session
// without a folder, which is what the initialise screen has: here such a worker simply has no
// folder either. A folder that is open but cannot be opened again is thrown as a
// std::runtime_error with its text, as background() does.
// Called on the window thread, with the Qt application's event loop running.
Task<void> runBeforeLogin(std::function<void()> job);

template <typename T>
Task<T> runBeforeLogin(std::function<T()> job) {
    auto value = std::make_shared<std::optional<T>>();
    co_await runBeforeLogin(std::function<void()>([value, job = std::move(job)] { value->emplace(job()); }));
    co_return std::move(**value);
}

}  // namespace neska
