#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

namespace neska::test {

// Under the sanitizers memory is kept aside when freed and code runs several times slower: tests
// that bound a process's address space, growth or time leave those bounds out there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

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
