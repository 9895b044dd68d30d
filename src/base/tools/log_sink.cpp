/*
 * Passes each text to the installed writer, or to standard error with a newline added; the atomic
 * pointer lets install run while other threads write.
 */
#include "base/tools/log_sink.h"

#include <atomic>
#include <cstdio>

namespace neska {

namespace {
std::atomic<LogSink::Writer> sinkWriter{nullptr};
}  // namespace

void LogSink::install(Writer writer) { sinkWriter.store(writer); }

void LogSink::write(Level level, const std::string& text) {
    if (Writer w = sinkWriter.load()) {
        w(level, text);
        return;
    }
    const std::string line = text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace neska
