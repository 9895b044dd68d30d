#pragma once

#include <functional>
#include <string>

namespace neska {

// Crash reporting: a fatal signal or an uncaught exception writes a short report with a
// backtrace into the root folder's "crash" folder before the process ends.
class CrashReporter {
public:
    static void start(const std::string& reportUrl, const std::function<void()>& run);
    static std::string reportFolder();
};

}  // namespace neska
