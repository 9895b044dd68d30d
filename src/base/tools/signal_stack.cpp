#include "base/tools/signal_stack.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>

namespace neska {

namespace {

size_t pageSize() {
    const long page = ::sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<size_t>(page) : 4096;
}

// Enough for a handler that unwinds the faulting stack and writes a few files, and at least
// four times what the system asks of a signal stack.
size_t usableSize() {
    const long asked = ::sysconf(_SC_SIGSTKSZ);
    size_t bytes = std::max<size_t>(size_t{64} << 10, asked > 0 ? static_cast<size_t>(asked) * 4 : 0);
    const size_t page = pageSize();
    return (bytes + page - 1) / page * page;
}

// The mapping of this thread's stack; unset on a thread that has none of ours. Its destructor
// runs at the thread's end: the stack is first taken out of use, then unmapped.
struct ThreadStack {
    void* mapping = nullptr;
    size_t mappedBytes = 0;

    ~ThreadStack() {
        if (!mapping) return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        stack_t current{};
        // Unless a handler runs on it just now (then the thread ends by that signal anyway).
        if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_ONSTACK)) return;
        ::sigaltstack(&off, nullptr);
        ::munmap(mapping, mappedBytes);
    }
};

thread_local ThreadStack threadStack;

}  // namespace

size_t SignalStack::size() {
    static const size_t bytes = usableSize();
    return bytes;
}

bool SignalStack::activeOnThisThread() {
    stack_t current{};
    return ::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE);
}

bool SignalStack::ensureForThisThread() {
    if (threadStack.mapping || activeOnThisThread()) return true;
    const size_t guard = pageSize();
    const size_t bytes = size() + guard;
    void* mapping = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED) return false;
    // The stack grows down: a handler that runs past its end faults on the guard page instead
    // of writing over whatever lies below.
    if (::mprotect(mapping, guard, PROT_NONE) != 0) {
        ::munmap(mapping, bytes);
        return false;
    }
    stack_t stack{};
    stack.ss_sp = static_cast<char*>(mapping) + guard;
    stack.ss_size = bytes - guard;
    stack.ss_flags = 0;
    if (::sigaltstack(&stack, nullptr) != 0) {
        ::munmap(mapping, bytes);
        return false;
    }
    threadStack.mapping = mapping;
    threadStack.mappedBytes = bytes;
    return true;
}

}  // namespace neska
