#include "app/main/crash_reporter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/services/file_tools.h"
#include "base/services/log_service.h"
#include "base/tools/date_time.h"
#include "base/tools/signal_stack.h"

namespace neska {

namespace {

// Everything the handler uses is made before any crash: a signal handler may not allocate,
// take a lock or ask for the local time. It only opens, writes and closes.
constexpr size_t kPathBytes = 4096;
char crashFilePath[kPathBytes] = {0};

// The daily log of the root folder: its folder (with the separator), and the names of the
// files of the coming days with the instant at which each day starts, so that a crash after
// midnight writes to the file of its own day.
struct LogDay {
    int64_t startsAt = 0;  // seconds since the epoch
    char name[24] = {0};
};
constexpr int kLogDays = 400;
char logFolder[kPathBytes] = {0};
size_t logFolderBytes = 0;
LogDay logDays[kLogDays];
int logDayCount = 0;
// The daily file's path, put together by the one thread that reports.
char logFilePath[kPathBytes + sizeof(LogDay::name)] = {0};

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// The thread that writes the report (its kernel id), 0 while none does.
std::atomic<pid_t> reportingThread{0};
static_assert(std::atomic<pid_t>::is_always_lock_free, "the handler takes no lock");

const char* fatalSignalText(int sig) {
    switch (sig) {
        case SIGSEGV: return "fatal signal SIGSEGV";
        case SIGABRT: return "fatal signal SIGABRT";
        case SIGBUS: return "fatal signal SIGBUS";
        case SIGFPE: return "fatal signal SIGFPE";
        case SIGILL: return "fatal signal SIGILL";
        default: return "fatal signal";
    }
}

void put(int fd, const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t n = ::write(fd, text, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        left -= static_cast<size_t>(n);
    }
}

const char* dailyLogPath() {
    if (!logFolderBytes || !logDayCount) return nullptr;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    int day = 0;
    for (int i = logDayCount - 1; i > 0; --i) {
        if (logDays[i].startsAt <= now.tv_sec) {
            day = i;
            break;
        }
    }
    std::memcpy(logFilePath, logFolder, logFolderBytes);
    std::memcpy(logFilePath + logFolderBytes, logDays[day].name, sizeof(LogDay::name));
    return logFilePath;
}

// One entry of the daily log, as the log service writes an exception's.
void writeLogLine(const char* what) {
    const char* path = dailyLogPath();
    if (!path) return;
    int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    put(fd, "\nEXC:");
    put(fd, what);
    if (crashFilePath[0]) {
        put(fd, ", the crash report is in ");
        put(fd, crashFilePath);
    }
    put(fd, "\n");
    ::close(fd);
}

// The crash file: what happened, then the frames of the calling thread's stack. The log line
// goes between the two, so that it is written even when the unwinding of a broken stack fails.
void writeReport(const char* what, bool withLogLine) {
    int fd = crashFilePath[0] ? ::open(crashFilePath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
    if (fd >= 0) {
        put(fd, what);
        put(fd, "\n");
    }
    if (withLogLine) writeLogLine(what);
    if (fd < 0) return;
    void* frames[64];
    int n = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, n, fd);
    ::close(fd);
}

// Ends the process by the signal itself, with its default action, so that the exit status
// still says what killed it.
void dieOf(int sig) {
    struct sigaction fallBack {};
    fallBack.sa_handler = SIG_DFL;
    sigemptyset(&fallBack.sa_mask);
    ::sigaction(sig, &fallBack, nullptr);
    ::raise(sig);
    // The signal waits while its handler runs: let it through.
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
}

void onFatalSignal(int sig, siginfo_t*, void*) {
    const pid_t self = ::gettid();
    pid_t none = 0;
    if (!reportingThread.compare_exchange_strong(none, self)) {
        // Another thread reports and then ends the process: wait for it, not for ever.
        if (none != self) {
            for (int i = 0; i < 500; ++i) {
                timespec pause{0, 10'000'000};
                ::nanosleep(&pause, nullptr);
            }
        }
        // A fault inside the report itself (the same fault again cannot come here: its signal
        // is held while its handler runs, so the system ends the process at once).
        dieOf(sig);
        return;
    }
    writeReport(fatalSignalText(sig), true);
    dieOf(sig);
}

void prepareDailyLog() {
    const std::string folder = FileTools::getRootPathSlashSync();
    logFolderBytes = 0;
    logDayCount = 0;
    if (folder.empty() || folder.size() >= sizeof(logFolder)) return;
    std::memcpy(logFolder, folder.c_str(), folder.size() + 1);
    const DateTime today = DateTime::now().startOfDay();
    for (int i = 0; i < kLogDays; ++i) {
        const DateTime day = today.addCalendarDays(i);
        const std::string name = LogService::dailyLogFileName(day);
        if (name.size() >= sizeof(LogDay::name)) return;
        logDays[i].startsAt = DateTime::floorDiv(day.epochMicros(), 1'000'000);
        std::memcpy(logDays[i].name, name.c_str(), name.size() + 1);
        logDayCount = i + 1;
    }
    logFolderBytes = folder.size();
}

void installHandlers() {
    // The first unwinding loads the unwinder's library, which allocates: done here, not in a crash.
    void* warmUp[1];
    ::backtrace(warmUp, 1);
    SignalStack::ensureForThisThread();
    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    // On the thread's alternate stack: a stack overflow leaves no room on the stack itself.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int sig : kFatalSignals) ::sigaction(sig, &action, nullptr);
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
    prepareDailyLog();
    if (!reportUrl.empty()) LogService::info("CrashReporter: reports are kept locally in " + folder);
    installHandlers();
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
        writeReport(what.c_str(), false);
        std::abort();
    });
    run();
}

}  // namespace neska
