#pragma once

namespace neska::test {

// Whether this build runs under a sanitizer: its shadow memory does not fit under a limit of the
// address space, it keeps freed memory aside and runs code several times slower, so tests that
// bound a process's address space, growth or time leave those bounds out there.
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

}  // namespace neska::test
