// Placeholder: the full daily log replaces this file.
#include "services/log_service.h"

#include <iostream>

namespace neska {

thread_local int LogService::logLevel = 5;
thread_local int LogService::logLevelApi = 3;
thread_local std::string LogService::logPath;
thread_local int LogService::logLevelConsole = 2;
thread_local bool LogService::logPeppol = false;
thread_local bool LogService::logPeppolHeader = false;
thread_local int LogService::adminLogCount = 0;

void LogService::debugPrint(const std::string& text, int) { std::cerr << text << '\n'; }
void LogService::logAll(int level, int, const std::string& text, bool, const std::optional<std::string>&) {
    if (level >= logLevelConsole) debugPrint(text, level);
}
void LogService::verbose(const std::string& t) { logAll(1, logLevel, "VER:" + t); }
void LogService::info(const std::string& t) { logAll(2, logLevel, "INF:" + t); }
void LogService::synchro(const std::string& t) { logAll(3, logLevelApi, "SYN:" + t); }
void LogService::peppol(const std::string& t) { logAll(3, logLevelApi, "PPL:" + t, true); }
void LogService::warning(const std::string& t) { logAll(4, logLevel, "WRN:" + t); }
void LogService::error(const std::string& t) { logAll(5, logLevel, "ERR:" + t); }
void LogService::exception(const std::string& t, const std::optional<std::string>& st) {
    logAll(6, logLevel, "EXC:" + t, false, st);
}
void LogService::infoTitle(const std::string& t) { info(t); }
void LogService::infoSuperTitle(const std::string& t) { info(t); }
void LogService::pluginPrint(const std::string& t, const std::optional<std::string>&) { debugPrint(t); }
void LogService::deleteAllLogs() {}

Perf::Perf(const std::optional<std::string>&) {}
void Perf::start() {}
int64_t Perf::ms() { return 0; }
void Perf::print(const std::string&, bool) {}

}  // namespace neska
