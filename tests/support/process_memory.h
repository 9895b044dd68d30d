#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/sanitized_build.h"

namespace neska::test {

// A figure of this process's memory as /proc/self/status gives it, in kB ("VmRSS:", "VmHWM:",
// "VmSize:"); 0 when it is not there.
inline long statusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::string(key).size());
    return 0;
}

}  // namespace neska::test
