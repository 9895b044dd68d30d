#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/tools/date_time.h"

namespace neska {

struct AdminLog;

// One entry for the administration log.
struct LogRecord {
    DateTime created;
    int level = 0;
    std::string message;
    std::optional<std::string> stackTrace;
    std::string createdBy;
};

// The program's one logging facility: debug console, daily log file, administration log.
// State is per thread: a background worker receives the levels and the log folder in its
// environment map and keeps its own copies.
class LogService {
public:
    static thread_local int logLevel;         // 5
    static thread_local int logLevelApi;      // 3
    static thread_local std::string logPath;  // the open folder's LOG folder with a trailing separator
    static thread_local int logLevelConsole;  // 2
    static thread_local bool logPeppol;
    static thread_local bool logPeppolHeader;
    static thread_local int adminLogCount;

    static void verbose(const std::string& text);
    static void info(const std::string& text);
    static void synchro(const std::string& text);
    static void peppol(const std::string& text);
    static void warning(const std::string& text);
    static void error(const std::string& text);
    static void exception(const std::string& text, const std::optional<std::string>& stackTrace = std::nullopt);
    static void logAll(int level, int threshold, const std::string& text, bool isPeppol = false,
                       const std::optional<std::string>& stackTrace = std::nullopt);
    static void infoTitle(const std::string& title);
    static void infoSuperTitle(const std::string& title);
    // The plug-in console rotates at this size: the full file becomes "pluginConsole.old.log".
    static constexpr int64_t kPluginConsoleMaxBytes = 5 << 20;
    static void pluginPrint(const std::string& text, const std::optional<std::string>& stackTrace = std::nullopt);
    // Deletes the daily logs of the open folder's LOG folder older than 30 days.
    static void deleteAllLogs();
    // The same for one folder and a given "now"; returns the number of files deleted.
    static int deleteOldLogs(const std::string& folder, const DateTime& now);
    // "yyyy-MM-dd" of now minus 30 x 24 hours: daily files named below it are deleted.
    static std::string logCutoff(const DateTime& now);

    // The daily file that the next entry goes to.
    static std::string dailyLogFilePath();
    // The name of the daily file of that (local) day: "yyyy-MM-dd.log".
    static std::string dailyLogFileName(const DateTime& day);
    // The administration-log entry that a log record becomes (defined with the administration
    // log's store, which knows the record).
    static AdminLog makeAdminLog(const LogRecord& record);

    // The administration log lives in the folder's store, above this layer: the store installs
    // its writer at start-up. isOpen says whether a folder store is open on this thread; write
    // stores one record. Without a writer, entries go to the console and the daily file only.
    // Makes this service the sink of the helpers below it (tools/log_sink.h).
    static void installAsSink();
    static void setAdminLogWriter(std::function<bool()> isOpen, std::function<void(const LogRecord&)> write);

    // The debug console (standard error).
    static void debugPrint(const std::string& text, int level = 2);

    // What the terminal shows of the debug console: lines at this level or above (the daily log
    // keeps every line). Warnings and errors unless NESKA_LOG_CONSOLE says otherwise at start-up:
    // "all" (every line of the debug console), "info", "warning", "error", or a level 0 to 6.
    static int terminalLevel();
    static void setTerminalLevel(int level);
    // The level that a NESKA_LOG_CONSOLE value names; none for a value it does not know.
    static std::optional<int> terminalLevelFrom(const std::string& value);

    // Test seams: replace the check that the folder's database is open, and the monotonic clock
    // (microseconds) behind the stopwatches; an empty function restores the real one.
    static void setStoreOpenCheckForTest(std::function<bool()> isOpen);
    static void setSteadyClockForTest(std::function<int64_t()> micros);
    // Back to the initial state of a fresh thread (levels, path, stopwatch, count).
    static void resetStateForTest();
};

// Times an operation and writes timing lines while performance monitoring is on.
class Perf {
public:
    explicit Perf(const std::optional<std::string>& message = std::nullopt);
    void start();
    int64_t ms();
    void print(const std::string& label, bool isSynchro = false);

private:
    int64_t startedMicros_ = 0;
    int64_t accumulatedMicros_ = 0;
    bool running_ = false;
};

}  // namespace neska
