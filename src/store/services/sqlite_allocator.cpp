#include "store/services/sqlite_allocator.h"

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace neska {

namespace {

// Each block starts with a header of 16 bytes (the C library's alignment, kept for what follows)
// that holds the block's usable size and its size class, or kBig for a block of the C library's
// own size.
constexpr size_t kHeader = 16;
constexpr std::array<uint32_t, 8> kClasses = {32, 64, 96, 128, 192, 256, 384, 512};
static_assert(kClasses.back() == SqliteAllocator::kLargestKept);
constexpr uint32_t kBig = UINT32_MAX;

struct Header {
    uint64_t usable;
    uint32_t sizeClass;
    uint32_t unused;
};
static_assert(sizeof(Header) == kHeader);

uint32_t classOf(size_t n) {
    for (uint32_t c = 0; c < kClasses.size(); ++c)
        if (n <= kClasses[c]) return c;
    return kBig;
}

Header* headerOf(void* p) { return reinterpret_cast<Header*>(static_cast<char*>(p) - kHeader); }

// Trivially destructible, so that it can still be reached while the thread's other objects are
// destroyed (a connection closed by one of them releases its memory then).
struct Lists {
    std::array<std::array<void*, SqliteAllocator::kKeptPerClass>, kClasses.size()> blocks;
    std::array<uint16_t, kClasses.size()> count;
    bool registered;
    bool closed;  // the thread is ending: nothing more is kept
};
// The library is loaded with the program, never opened later: its thread data can sit in the
// threads' own blocks, reached without a call.
[[gnu::tls_model("initial-exec")]] thread_local Lists lists{};

// Empties the thread's lists when the thread ends.
struct Emptier {
    ~Emptier() {
        for (size_t c = 0; c < kClasses.size(); ++c) {
            for (size_t i = 0; i < lists.count[c]; ++i) std::free(lists.blocks[c][i]);
            lists.count[c] = 0;
        }
        lists.closed = true;
    }
};

void* fresh(size_t usable, uint32_t sizeClass) {
    void* raw = std::malloc(kHeader + usable);
    if (!raw) return nullptr;
    auto* h = static_cast<Header*>(raw);
    h->usable = usable;
    h->sizeClass = sizeClass;
    h->unused = 0;
    return static_cast<char*>(raw) + kHeader;
}

void* allocate(int size) {
    if (size <= 0) return nullptr;
    const auto n = static_cast<size_t>(size);
    const uint32_t c = classOf(n);
    if (c == kBig) return fresh(n, kBig);
    if (!lists.closed && lists.count[c] > 0) return static_cast<char*>(lists.blocks[c][--lists.count[c]]) + kHeader;
    return fresh(kClasses[c], c);
}

void release(void* p) {
    if (!p) return;
    Header* h = headerOf(p);
    const uint32_t c = h->sizeClass;
    if (c != kBig && !lists.closed && lists.count[c] < SqliteAllocator::kKeptPerClass) {
        if (!lists.registered) {
            // The first block kept on this thread: its lists are emptied when it ends.
            thread_local Emptier emptier;
            (void)emptier;
            lists.registered = true;
        }
        lists.blocks[c][lists.count[c]++] = h;
        return;
    }
    std::free(h);
}

int usableSize(void* p) { return p ? static_cast<int>(headerOf(p)->usable) : 0; }

void* reallocate(void* p, int size) {
    if (!p) return allocate(size);
    if (size <= 0) return nullptr;  // the engine never asks for it
    const auto n = static_cast<size_t>(size);
    Header* h = headerOf(p);
    if (h->sizeClass == kBig && classOf(n) == kBig) {
        void* raw = std::realloc(h, kHeader + n);
        if (!raw) return nullptr;
        static_cast<Header*>(raw)->usable = n;
        return static_cast<char*>(raw) + kHeader;
    }
    if (n <= h->usable && h->sizeClass != kBig) return p;
    void* moved = allocate(size);
    if (!moved) return nullptr;
    std::memcpy(moved, p, n < h->usable ? n : h->usable);
    release(p);
    return moved;
}

int roundUp(int size) {
    if (size <= 0) return size;
    const uint32_t c = classOf(static_cast<size_t>(size));
    return c == kBig ? (size + 7) & ~7 : static_cast<int>(kClasses[c]);
}

int init(void*) { return SQLITE_OK; }
void shutdown(void*) {}

}  // namespace

bool SqliteAllocator::install() {
    static const sqlite3_mem_methods methods{&allocate, &release,  &reallocate, &usableSize,
                                             &roundUp,  &init,     &shutdown,   nullptr};
    return sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
}

size_t SqliteAllocator::keptOnThisThread() {
    size_t n = 0;
    for (uint16_t c : lists.count) n += c;
    return n;
}

}  // namespace neska
