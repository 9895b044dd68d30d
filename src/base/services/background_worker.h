#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace neska {

// Background workers: each runs one function on a thread of its own, which starts with empty
// per-thread statics. Running workers are tracked so that the program (and tests) can wait for
// them; whatever a worker throws is caught at its edge and logged, never ending the program.
class BackgroundWorker {
public:
    // Starts work on a new thread and returns at once; name appears in the log of a failure.
    static void start(const std::string& name, std::function<void()> work);
    // Waits until every worker has ended, also those started meanwhile by other workers.
    // Called at program exit; never from a worker itself.
    static void waitAll();
    // Workers started and not yet ended.
    static size_t runningCount();
};

}  // namespace neska
