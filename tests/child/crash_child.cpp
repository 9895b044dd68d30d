// A helper program of the crash-report tests: starts the crash reporter over the given root
// folder and then crashes in the named way, so that the test can read what the report left.
//   crash_child <root folder> <"main-overflow" | "worker-overflow" | "abort">
// Exit 2: bad arguments; 1: still alive after the crash that should have ended it.

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/main/crash_reporter.h"
#include "base/services/background_worker.h"
#include "base/services/file_tools.h"

namespace {

// Never equal to a depth: the recursion has an end for the compiler, none in a run.
volatile int stopAt = -1;

int overflow(int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth == stopAt) return frame[0];
    return overflow(depth + 1) + frame[0];
}

void limit(int resource, rlim_t most) {
    rlimit now{};
    if (getrlimit(resource, &now) != 0) return;
    if (now.rlim_cur == RLIM_INFINITY || now.rlim_cur > most) now.rlim_cur = most;
    setrlimit(resource, &now);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace neska;
    if (argc != 3) return 2;
    const std::string how = argv[2];
    if (how != "main-overflow" && how != "worker-overflow" && how != "abort") return 2;
    // No core file; a main stack of a known size even where the shell allows any.
    limit(RLIMIT_CORE, 0);
    limit(RLIMIT_STACK, rlim_t{8} << 20);
    FileTools::setRootDir(std::filesystem::path(argv[1]));
    CrashReporter::start("", [&] {
        if (how == "main-overflow") {
            overflow(0);
        } else if (how == "worker-overflow") {
            BackgroundWorker::start("overflow", [] { overflow(0); });
            BackgroundWorker::waitAll();
        } else {
            std::abort();
        }
    });
    return 1;
}
