#include "app/main/crash_reporter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <exception>
#include <filesystem>

#include "base/services/file_tools.h"
#include "base/services/log_service.h"

namespace neska {

namespace {

// Made before any crash: a signal handler may not allocate.
char crashFilePath[4096] = {0};

void writeReport(const char* what) {
    if (!crashFilePath[0]) return;
    int fd = ::open(crashFilePath, O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0) return;
    ssize_t ignored = ::write(fd, what, std::strlen(what));
    ignored = ::write(fd, "\n", 1);
    (void)ignored;
    void* frames[64];
    int n = backtrace(frames, 64);
    backtrace_symbols_fd(frames, n, fd);
    ::close(fd);
}

void onSignal(int sig) {
    writeReport(sig == SIGSEGV ? "fatal signal SIGSEGV" : sig == SIGABRT ? "fatal signal SIGABRT" : "fatal signal");
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

}  // namespace

std::string CrashReporter::reportFolder() {
    auto root = FileTools::rememberedRootDir();
    return root ? (*root / "crash").string() : std::string();
}

void CrashReporter::start(const std::string& reportUrl, const std::function<void()>& run) {
    std::string folder = reportFolder();
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        std::string path = (std::filesystem::path(folder) / "crash.log").string();
        if (path.size() < sizeof(crashFilePath)) std::strncpy(crashFilePath, path.c_str(), sizeof(crashFilePath) - 1);
    }
    if (!reportUrl.empty()) LogService::info("CrashReporter: reports are kept locally in " + folder);
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) std::signal(sig, onSignal);
    std::set_terminate([] {
        std::string what = "uncaught exception";
        if (auto e = std::current_exception()) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                what += std::string(": ") + ex.what();
            } catch (...) {
            }
        }
        LogService::exception(what);
        writeReport(what.c_str());
        std::abort();
    });
    run();
}

}  // namespace neska
