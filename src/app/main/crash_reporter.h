#pragma once

#include <functional>
#include <string>

namespace neska {

// Crash reporting: a fatal signal or an uncaught exception writes a short report with a
// backtrace into the root folder's "crash" folder, and a fatal signal a line into the root
// folder's daily log, before the process ends by that signal. The handlers run on the
// thread's alternate signal stack (SignalStack), so that a stack overflow is reported too, on
// the window thread and on every worker that the program starts.
class CrashReporter {
public:
    static void start(const std::string& reportUrl, const std::function<void()>& run);
    static std::string reportFolder();
};

}  // namespace neska
