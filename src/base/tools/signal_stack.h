#pragma once

#include <cstddef>

namespace neska {

// An alternate stack for the signal handlers of the calling thread, so that a handler of a
// fatal signal (installed with SA_ONSTACK) still runs when the thread's own stack has
// overflowed. Every thread that the program starts calls ensureForThisThread when it begins;
// the stack is mapped once per thread, with a guard page below it, and given back when the
// thread ends. Nothing here is done inside a handler.
class SignalStack {
public:
    // Gives the calling thread its alternate stack unless it has one already (of ours or of
    // anyone else's). False when the stack could not be mapped or set.
    static bool ensureForThisThread();
    // Whether the calling thread has an alternate signal stack.
    static bool activeOnThisThread();
    // The usable size of the stacks this class maps.
    static size_t size();
};

}  // namespace neska
