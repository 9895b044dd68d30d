#include "base/services/log_service.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>

#include "base/services/file_tools.h"
#include "base/services/session_service.h"
#include "base/tools/log_sink.h"
#include "base/tools/string_tools.h"

namespace neska {

namespace fs = std::filesystem;

thread_local int LogService::logLevel = 5;
thread_local int LogService::logLevelApi = 3;
thread_local std::string LogService::logPath;
thread_local int LogService::logLevelConsole = 2;
thread_local bool LogService::logPeppol = false;
thread_local bool LogService::logPeppolHeader = false;
thread_local int LogService::adminLogCount = 0;

namespace {

constexpr int64_t kHeaderPauseMs = 2000;
constexpr int kKeepDays = 30;
constexpr int kAdminLogFallBackAfter = 100;

thread_local std::function<bool()> storeOpenCheck;
thread_local std::function<int64_t()> steadyClock;
// Time of the last write to a log file; empty until the first entry of this thread.
thread_local std::optional<int64_t> lastWriteMicros;
// Set while an entry is handed to the administration log, so that a line logged by the store
// itself does not feed back into it.
thread_local bool inAdminLog = false;

int64_t steadyMicros() {
    if (steadyClock) return steadyClock();
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A log file kept open between entries: opening it for every line cost more than the line. It
// is opened again when the name no longer leads to it: removed or replaced (the open file has no
// name left, which its own status tells; asked at most once every 10 ms, as that question costs
// about as much as the write of a line), or renamed away (the name is looked up again at most
// once a second).
struct OpenLogFile {
    std::mutex lock;
    std::FILE* file = nullptr;
    dev_t device = 0;
    ino_t inode = 0;
    int64_t nameCheckedMicros = 0;
    int64_t linkCheckedMicros = 0;
};
constexpr int64_t kNameCheckMicros = 1'000'000;
constexpr int64_t kLinkCheckMicros = 10'000;

// Threads append to the same files: one entry per file path for the whole process. A new path
// closes the files of the others beyond a few, so that folders opened one after the other do
// not hold their logs open.
OpenLogFile& openLogFile(const std::string& path) {
    constexpr size_t kKeptOpen = 4;
    static std::mutex mapMutex;
    static std::map<std::string, OpenLogFile> files;
    std::lock_guard guard(mapMutex);
    auto [at, added] = files.try_emplace(path);
    if (added && files.size() > kKeptOpen) {
        for (auto& [other, log] : files) {
            if (&log == &at->second || !log.lock.try_lock()) continue;
            if (log.file) std::fclose(log.file);
            log.file = nullptr;
            log.lock.unlock();
        }
    }
    return at->second;
}

// Appends the pieces of one entry with the file's lock held; flushed at once (one write), so
// that a crash loses no line. now: the steady clock at the entry.
void appendToLogFile(OpenLogFile& log, const std::string& path, std::initializer_list<std::string_view> entry,
                     int64_t now) {
    if (log.file) {
        bool reopen = false;
        if (now - log.linkCheckedMicros >= kLinkCheckMicros || now < log.linkCheckedMicros) {
            // The link count alone: a status that asks the file's times too makes the kernel give
            // the next write a fine-grained change time, which writes the inode at every entry.
#ifdef STATX_NLINK
            struct statx opened {};
            reopen = ::statx(fileno(log.file), "", AT_EMPTY_PATH, STATX_NLINK, &opened) != 0 ||
                     ((opened.stx_mask & STATX_NLINK) && opened.stx_nlink == 0);
#else
            struct stat opened {};
            reopen = ::fstat(fileno(log.file), &opened) != 0 || opened.st_nlink == 0;
#endif
            log.linkCheckedMicros = now;
        }
        if (!reopen && (now - log.nameCheckedMicros >= kNameCheckMicros || now < log.nameCheckedMicros)) {
            struct stat named {};
            reopen = ::stat(path.c_str(), &named) != 0 || named.st_dev != log.device || named.st_ino != log.inode;
            log.nameCheckedMicros = now;
        }
        if (reopen) {
            std::fclose(log.file);
            log.file = nullptr;
        }
    }
    if (!log.file) {
        log.file = std::fopen(path.c_str(), "ab");
        if (!log.file) return;
        struct stat opened {};
        if (::fstat(fileno(log.file), &opened) == 0) {
            log.device = opened.st_dev;
            log.inode = opened.st_ino;
        }
        log.nameCheckedMicros = steadyMicros();
        log.linkCheckedMicros = log.nameCheckedMicros;
    }
    bool written = true;
    for (const std::string_view piece : entry)
        if (!piece.empty()) written = written && std::fwrite(piece.data(), 1, piece.size(), log.file) == piece.size();
    if (std::fflush(log.file) != 0 || !written) {
        std::fclose(log.file);
        log.file = nullptr;
    }
}

std::string timeText() { return DateTime::now().format("dd/MM/yy HH:mm:ss"); }

// Appends one entry; a failed append is ignored, as logging never raises.
// rotateAt: a file that would grow past that many bytes is first renamed to "<name>.old.log"
// (replacing the one before), so that it never grows without bound; 0: never.
void appendEntry(const std::string& path, std::string_view text, const std::optional<std::string>& stackTrace,
                 int64_t rotateAt = 0) {
    try {
        int64_t now = steadyMicros();
        std::string header;
        if (lastWriteMicros && (now - *lastWriteMicros) / 1000 > kHeaderPauseMs)
            header = "\n\n" + SessionService::dbName() + " " + timeText() + "\n";
        // The entry: the header after a pause, then "\n<text>[\nStackTrace:\n<trace>]\n", written
        // in its pieces (no copy of the text).
        const std::string_view trace = stackTrace ? std::string_view(*stackTrace) : std::string_view();
        const std::string_view traceTitle = stackTrace ? std::string_view("\nStackTrace:\n") : std::string_view();
        const size_t entrySize = header.size() + 1 + text.size() + traceTitle.size() + trace.size() + 1;
        {
            OpenLogFile& log = openLogFile(path);
            // The log has nowhere to report its own failure.
            std::lock_guard guard(log.lock);
            struct stat named {};
            if (rotateAt > 0 && ::stat(path.c_str(), &named) == 0 &&
                named.st_size + static_cast<int64_t>(entrySize) > rotateAt) {
                const std::string old = path.substr(0, path.size() - 4) + ".old.log";
                std::rename(path.c_str(), old.c_str());
                // The open file is the old one now: the entry goes to a new file of the name.
                if (log.file) std::fclose(log.file);
                log.file = nullptr;
            }
            appendToLogFile(log, path, {header, "\n", text, traceTitle, trace, "\n"}, now);
        }
        lastWriteMicros = now;
    } catch (...) {
    }
}

// Installed once at start-up, before any worker starts.
struct AdminLogWriter {
    std::function<bool()> isOpen;
    std::function<void(const LogRecord&)> write;
};

AdminLogWriter& adminLogWriter() {
    static AdminLogWriter w;
    return w;
}

bool storeOpen() {
    if (storeOpenCheck) return storeOpenCheck();
    const AdminLogWriter& w = adminLogWriter();
    return w.isOpen && w.isOpen();
}

void writeAdminLog(const LogRecord& record) {
    if (inAdminLog) return;
    if (!SessionService::isDbReady() || !storeOpen() || !adminLogWriter().write) return;
    inAdminLog = true;
    try {
        adminLogWriter().write(record);
        int n = LogService::adminLogCount;
        LogService::adminLogCount = n + 1;
        // A lowered level must not flood the table: back to the usual levels.
        if (n > kAdminLogFallBackAfter) {
            LogService::logLevel = 5;
            SessionService::setApiLogLevel(3);
            LogService::adminLogCount = 0;
        }
    } catch (const std::exception& e) {
        LogService::debugPrint(std::string("Error writing the administration log: ") + e.what(), 5);
    } catch (...) {
    }
    inAdminLog = false;
}

std::string frame(char c) { return std::string(79, c); }

constexpr int kTerminalDefault = 4;
// Process-wide, read from the environment at the first line; -1 until then.
std::atomic<int> terminalThreshold{-1};

}  // namespace

std::optional<int> LogService::terminalLevelFrom(const std::string& value) {
    const std::string v = StringTools::toLower(StringTools::trim(value));
    if (v == "all") return 0;
    if (v == "info") return 2;
    if (v == "warning") return 4;
    if (v == "error") return 5;
    if (v.size() == 1 && v[0] >= '0' && v[0] <= '6') return v[0] - '0';
    return std::nullopt;
}

int LogService::terminalLevel() {
    int level = terminalThreshold.load(std::memory_order_relaxed);
    if (level >= 0) return level;
    level = kTerminalDefault;
    const char* env = std::getenv("NESKA_LOG_CONSOLE");
    std::optional<int> named = env && *env ? terminalLevelFrom(env) : std::nullopt;
    if (named) level = *named;
    int unset = -1;
    if (terminalThreshold.compare_exchange_strong(unset, level) && env && *env && !named) {
        std::string line = std::string("NESKA_LOG_CONSOLE=") + env +
                           ": expected all, info, warning, error or a level 0 to 6; the terminal shows warnings "
                           "and errors\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    return terminalThreshold.load(std::memory_order_relaxed);
}

void LogService::setTerminalLevel(int level) { terminalThreshold.store(level < 0 ? 0 : level); }

void LogService::debugPrint(const std::string& text, int level) {
    if (level < terminalLevel()) return;
    std::string line = text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

std::string LogService::dailyLogFileName(const DateTime& day) { return day.format("yyyy-MM-dd") + ".log"; }

std::string LogService::dailyLogFilePath() {
    // The path of the last entry of this thread while the folder and the local day are the same;
    // the folder of a log path is known by the path it was made of (logPath: the same text, the
    // same folder).
    struct Day {
        std::string logPath;  // the log path the folder was made of, "" for the root folder
        std::string folder;
        int64_t day = 0;
        std::string path;
    };
    thread_local std::optional<Day> last;
    const DateTime now = DateTime::now();
    const int64_t day = DateTime::floorDiv(now.wallMicros(), int64_t{86400} * 1'000'000);
    if (last && last->day == day && !logPath.empty() && last->logPath == logPath) return last->path;
    std::string folder = logPath.empty() ? FileTools::getRootPathSlashSync() : FileTools::addSlash(logPath);
    if (last && last->day == day && last->folder == folder) {
        last->logPath = logPath;
        return last->path;
    }
    std::string path = folder + dailyLogFileName(now);
    last = Day{logPath, std::move(folder), day, path};
    return path;
}

namespace {

// Where an entry of that level goes besides the file: the console (debugPrint's terminal level
// too) and the administration log, both of which read the tagged text.
bool toConsole(int level) { return level >= LogService::logLevelConsole && level >= LogService::terminalLevel(); }
bool toAdminLog(int level, int threshold, bool isPeppol) { return level >= threshold && !(isPeppol && level == 3); }

}  // namespace

void LogService::logAll(int level, int threshold, const std::string& text, bool isPeppol,
                        const std::optional<std::string>& stackTrace) {
    try {
        if (toConsole(level)) debugPrint(text, level);
        if (level >= 2) {
            std::string_view fileText = text;
            if (level == 2 && StringTools::startsWith(text, "INF:")) fileText.remove_prefix(4);
            appendEntry(dailyLogFilePath(), fileText, stackTrace);
        }
        if (toAdminLog(level, threshold, isPeppol))
            writeAdminLog(LogRecord{DateTime::now(), level, text, stackTrace, ""});
    } catch (...) {
    }
}

void LogService::verbose(const std::string& t) { logAll(1, logLevel, "VER:" + t); }
void LogService::info(const std::string& t) {
    // The tagged text is read only by the console and the administration log: a line for the file
    // alone is written as it is, as logAll writes it there (the tag taken off).
    if (!toConsole(2) && !toAdminLog(2, logLevel, false)) {
        try {
            appendEntry(dailyLogFilePath(), t, std::nullopt);
        } catch (...) {
        }
        return;
    }
    logAll(2, logLevel, "INF:" + t);
}
void LogService::synchro(const std::string& t) { logAll(3, logLevelApi, "SYN:" + t); }
void LogService::peppol(const std::string& t) { logAll(3, logLevelApi, "PPL:" + t, true); }
void LogService::warning(const std::string& t) { logAll(4, logLevel, "WRN:" + t); }
void LogService::error(const std::string& t) { logAll(5, logLevel, "ERR:" + t); }
void LogService::exception(const std::string& t, const std::optional<std::string>& st) {
    logAll(6, logLevel, "EXC:" + t, false, st);
}

void LogService::infoTitle(const std::string& title) {
    std::string f = frame('-');
    logAll(2, logLevel, "\n" + f + "\n" + SessionService::dbName() + " " + timeText() + "\n" + title + "\n" + f + "\n");
}

void LogService::infoSuperTitle(const std::string& title) {
    std::string f = frame('*');
    std::string text = "\n" + f + "\n" + f + "\n**\n** " + SessionService::dbName() + " " + timeText() + " (version " +
                       SessionService::version() + " build " + SessionService::build() + ")\n**\n** " + title +
                       "\n**\n" + f + "\n" + f + "\n";
    logAll(2, logLevel, text);
}

void LogService::pluginPrint(const std::string& text, const std::optional<std::string>& stackTrace) {
    debugPrint("pluginPrint: " + text);
    if (stackTrace) debugPrint("pluginPrint stackTrace: " + *stackTrace);
    if (logPath.empty()) return;
    appendEntry(FileTools::addSlash(logPath) + "pluginConsole.log", text, stackTrace, kPluginConsoleMaxBytes);
}

std::string LogService::logCutoff(const DateTime& now) {
    constexpr int64_t kKeepMicros = int64_t{kKeepDays} * 24 * 3600 * 1000000;
    return DateTime::fromEpochMicros(now.epochMicros() - kKeepMicros).format("yyyy-MM-dd");
}

int LogService::deleteOldLogs(const std::string& folder, const DateTime& now) {
    int64_t started = steadyMicros();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return 0;
    std::string cutoff = logCutoff(now);
    int count = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        if (!it->is_regular_file(fileEc)) continue;
        // Chosen by the file's own name: "pluginConsole.log" and the cutoff day sort above.
        std::string name = it->path().filename().string();
        if (!StringTools::endsWith(name, ".log") || !(name < cutoff)) continue;
        debugPrint("Deleting log file: " + name);
        std::error_code rmEc;
        if (fs::remove(it->path(), rmEc)) {
            ++count;
        } else {
            debugPrint("Error deleting log file: " + name + " " + rmEc.message(), 5);
        }
    }
    debugPrint("Deleted " + std::to_string(count) + " log files older than " + std::to_string(kKeepDays) + " days in " +
               std::to_string((steadyMicros() - started) / 1000) + " ms");
    return count;
}

void LogService::deleteAllLogs() {
    try {
        deleteOldLogs(FileTools::getDbLogDir(SessionService::dbName()).string(), DateTime::now());
    } catch (const std::exception& e) {
        debugPrint(std::string("Error deleting log files: ") + e.what(), 5);
    }
}

void LogService::installAsSink() {
    LogSink::install([](LogSink::Level level, const std::string& text) {
        if (level == LogSink::Level::Exception) exception(text);
        else debugPrint(text);
    });
}

void LogService::setAdminLogWriter(std::function<bool()> isOpen, std::function<void(const LogRecord&)> write) {
    adminLogWriter() = AdminLogWriter{std::move(isOpen), std::move(write)};
}

void LogService::setStoreOpenCheckForTest(std::function<bool()> isOpen) { storeOpenCheck = std::move(isOpen); }
void LogService::setSteadyClockForTest(std::function<int64_t()> micros) {
    steadyClock = std::move(micros);
    // A time of the clock before says nothing of a pause on this one.
    lastWriteMicros.reset();
}

void LogService::resetStateForTest() {
    logLevel = 5;
    logLevelApi = 3;
    logPath.clear();
    logLevelConsole = 2;
    logPeppol = false;
    logPeppolHeader = false;
    adminLogCount = 0;
    lastWriteMicros.reset();
    inAdminLog = false;
}

// --- Perf ---

Perf::Perf(const std::optional<std::string>& message) {
    start();
    if (message && SessionService::monitorPerformance()) LogService::info(*message);
}

void Perf::start() {
    if (running_) return;
    startedMicros_ = steadyMicros();
    running_ = true;
}

int64_t Perf::ms() {
    int64_t now = steadyMicros();
    int64_t elapsed = accumulatedMicros_ + (running_ ? now - startedMicros_ : 0);
    accumulatedMicros_ = 0;
    startedMicros_ = now;
    return elapsed / 1000;
}

void Perf::print(const std::string& label, bool isSynchro) {
    if (SessionService::monitorPerformance() || (isSynchro && LogService::logLevelApi > 2))
        LogService::info(label + " in " + std::to_string(ms()) + " ms");
}

}  // namespace neska
