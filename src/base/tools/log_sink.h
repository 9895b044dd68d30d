#pragma once

#include <string>

namespace neska {

// The lowest end of logging, for the helpers below the log service: the log service installs
// itself here at start-up; until then lines go to standard error.
class LogSink {
public:
    enum class Level { Debug, Exception };
    using Writer = void (*)(Level level, const std::string& text);

    static void install(Writer writer);
    static void write(Level level, const std::string& text);
};

}  // namespace neska
