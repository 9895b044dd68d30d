#include "base/tools/stack_trace.h"

#include <execinfo.h>

#include <cstdlib>

namespace neska {

std::string currentStackTrace() {
    void* frames[48];
    const int n = backtrace(frames, 48);
    char** symbols = backtrace_symbols(frames, n);
    std::string out;
    for (int i = 1; i < n; ++i) {
        out += symbols ? symbols[i] : "?";
        out += '\n';
    }
    std::free(symbols);
    return out;
}

}  // namespace neska
