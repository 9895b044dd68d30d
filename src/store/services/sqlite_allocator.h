#pragma once

#include <cstddef>

namespace neska {

// The memory of the SQLite engine, handed out from small free lists kept per thread in front of
// the C library's allocator. The engine copies every text column of a row into a buffer of its own
// at each step and frees them all when the statement is reset, so that a lookup of a wide row makes
// about fifty allocations and as many releases; the engine of this system is built without its own
// small-allocation pool, and the C library keeps only a few blocks of each size per thread, so
// most of them reached its slower paths. Blocks of up to kLargestKept bytes come back to the
// thread that releases them (whichever made them) for its next allocation of the same size class;
// larger ones, and those past a list's length, go back to the C library at once. A thread's lists
// are emptied when it ends; after that, its releases go to the C library directly.
class SqliteAllocator {
public:
    static constexpr size_t kLargestKept = 512;
    // Blocks kept per size class and thread (at most about 0.23 MB a thread in all).
    static constexpr size_t kKeptPerClass = 128;

    // Makes the engine allocate through these lists. Only before the engine's first use: later the
    // engine refuses it and keeps the C library's allocator (false).
    static bool install();

    // What the lists of the calling thread hold now, in blocks (for the tests).
    static size_t keptOnThisThread();
};

}  // namespace neska
