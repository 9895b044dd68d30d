/*
 * Reads the two meta pages, picks the one of the wanted state, and from it walks the tree of free
 * pages, then the main tree and, as its entries are met, the trees they name. One Walk object
 * carries what these walks share: the marks of pages already reached, the pages listed as free and
 * the first error text. The free list can be held against the marks only once both walks are done.
 * Values read from the file are bounded before they serve as an offset, a page number or a length,
 * so the order of the tests matters.
 */
#include "store/objectdb_dao/page_check.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

namespace neska {

namespace {

// The library's on-disk layout (LMDB 0.9, 64-bit): a page starts with its number (8 bytes), two
// bytes of padding, its flags (2), then the lower and upper bounds of its free space (2 + 2), or
// for an overflow page the number of pages it spans (4); then the offsets of its nodes (2 each).
constexpr size_t kPageHeader = 16;
constexpr uint16_t kBranch = 0x01;
constexpr uint16_t kLeaf = 0x02;
constexpr uint16_t kOverflow = 0x04;
constexpr uint16_t kMeta = 0x08;
// Flags of a page in memory that may reach the disk with it.
constexpr uint16_t kMemoryFlags = 0x10 | 0x4000 | 0x8000;
// A node: data size (or a child's page number) in 4 bytes, its flags (or the page number's high
// bits), its key's size, then the key and the data.
constexpr size_t kNodeHeader = 8;
constexpr uint16_t kBigData = 0x01;
constexpr uint16_t kSubData = 0x02;
constexpr uint16_t kDupData = 0x04;
// A tree's header (MDB_db): pad 4, flags 2, depth 2, branch, leaf and overflow pages, entries,
// root (8 each).
constexpr size_t kDbSize = 48;
constexpr uint16_t kDupSort = 0x04;
constexpr uint16_t kIntegerKey = 0x08;
// As a root this marks a tree without pages; take would refuse the number, so tree tests for it
// first.
constexpr uint64_t kNoPage = ~uint64_t{0};
constexpr uint32_t kMagic = 0xBEEFC0DE;
// Bounds the recursion of page, since the depth comes from the file itself: levels run from 0 to
// at most 39.
constexpr int kMaxDepth = 40;

// The readers copy bytes because a value may lie at an odd address, as data follows a key of any
// length. Bytes are taken in the machine's own order.
uint16_t rd16(const unsigned char* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
uint32_t rd32(const unsigned char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
uint64_t rd64(const unsigned char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

struct Tree {
    uint16_t flags = 0;
    uint16_t depth = 0;
    uint64_t entries = 0;
    uint64_t root = kNoPage;
};
// Needs kDbSize readable bytes at p. The page counts at offsets 8 to 31 are passed over, as the
// walk does not use them.
Tree treeAt(const unsigned char* p) {
    Tree t;
    t.flags = rd16(p + 4);
    t.depth = rd16(p + 6);
    t.entries = rd64(p + 32);
    t.root = rd64(p + 40);
    return t;
}

// One end of the key range a parent allows its child. While set is false that side is open, which
// an empty key could not express. The view points into the file's bytes.
struct Bound {
    std::string_view key;
    bool set = false;
};

// One Walk serves a whole state, since a page shared by two trees shows only when both mark the
// same list. The bytes at base must hold lastPage + 1 full pages, which the caller tests
// beforehand.
class Walk {
public:
    Walk(const unsigned char* base, size_t psize, uint64_t lastPage)
        : base_(base), psize_(psize), last_(lastPage), seen_(lastPage + 1, false) {}

    std::string wrong;
    std::vector<uint64_t> freePages;

    // Called for the two trees of the meta page, and again by page for each tree named in the main
    // one. Every call counts its own entries, so a named tree adds one to the main tree's count
    // whatever it holds itself.
    bool tree(const Tree& t, const std::string& name, bool isMain, bool isFree) {
        if (t.root == kNoPage) {
            if (t.entries != 0 || t.depth != 0) return fail(name + ": an empty tree that counts entries");
            return true;
        }
        if (t.depth < 1 || t.depth > kMaxDepth) return fail(name + ": a tree of depth " + std::to_string(t.depth));
        if (t.flags & kDupSort) return fail(name + ": a tree of a kind this program never writes");
        // The free pages' tree is keyed by transaction numbers, compared as numbers.
        TreeWalk w{name, t.depth, (t.flags & kIntegerKey) != 0 || isFree, isMain, isFree, 0};
        if (!page(w, t.root, 0, Bound{}, Bound{})) return false;
        if (w.entries != t.entries)
            return fail(name + ": " + std::to_string(w.entries) + " entries where its header counts " +
                        std::to_string(t.entries));
        return true;
    }

    bool seen(uint64_t pgno) const { return pgno <= last_ && seen_[pgno]; }

private:
    struct TreeWalk {
        std::string name;
        int depth;
        bool integerKeys;
        bool isMain;
        bool isFree;
        uint64_t entries;
    };

    const unsigned char* base_;
    size_t psize_;
    uint64_t last_;
    std::vector<bool> seen_;

    // Keeps the first reason given; the callers up the recursion only pass the false on.
    bool fail(const std::string& why) {
        if (wrong.empty()) wrong = why;
        return false;
    }

    // Number keys must both have 8 bytes, which page tests before it compares. They cannot go
    // through memcmp: on a little-endian machine 256 would sort before 1. Other keys compare
    // bytewise, the shorter first on a tie, so "ab" comes before "abc".
    int compare(const TreeWalk& w, std::string_view a, std::string_view b) const {
        if (w.integerKeys) {
            const uint64_t x = rd64(reinterpret_cast<const unsigned char*>(a.data()));
            const uint64_t y = rd64(reinterpret_cast<const unsigned char*>(b.data()));
            return x < y ? -1 : x > y ? 1 : 0;
        }
        const size_t n = std::min(a.size(), b.size());
        if (const int c = n ? std::memcmp(a.data(), b.data(), n) : 0; c != 0) return c;
        return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
    }

    // Takes the page for this walk: in the file, not reached before, carrying its number.
    const unsigned char* take(const TreeWalk& w, uint64_t pgno) {
        // Pages 0 and 1 are the meta pages, so no tree may refer to them.
        if (pgno < 2 || pgno > last_) {
            fail(w.name + ": a reference to page " + std::to_string(pgno) + ", outside the file's " +
                 std::to_string(last_ + 1) + " pages");
            return nullptr;
        }
        // This also ends a loop of references, where a page leads back to one above it.
        if (seen_[pgno]) {
            fail(w.name + ": page " + std::to_string(pgno) + " is reached twice");
            return nullptr;
        }
        seen_[pgno] = true;
        const unsigned char* p = base_ + pgno * psize_;
        if (rd64(p) != pgno) {
            fail("page " + std::to_string(pgno) + " (" + w.name + ") is damaged: it does not carry its own number");
            return nullptr;
        }
        return p;
    }

    // Checks one page and, through its nodes, all below it. The root is level 0 and leaves are at
    // depth - 1, so a tree of depth 1 is a single leaf. Keys must be at least lo and below hi.
    bool page(TreeWalk& w, uint64_t pgno, int level, Bound lo, Bound hi) {
        const unsigned char* p = take(w, pgno);
        if (!p) return false;
        const std::string where = "page " + std::to_string(pgno) + " (" + w.name + ")";
        const bool leaf = level == w.depth - 1;
        const uint16_t flags = rd16(p + 10) & static_cast<uint16_t>(~kMemoryFlags);
        if (flags != (leaf ? kLeaf : kBranch))
            return fail(where + " is damaged: not the " + (leaf ? "leaf" : "branch") + " page its tree expects");
        // The offsets fill the space from the header up to lower, 2 bytes each: lower 22 gives (22
        // - 16) / 2 = 3 nodes. Equal bounds mean a full page.
        const size_t lower = rd16(p + 12), upper = rd16(p + 14);
        if (lower < kPageHeader || (lower - kPageHeader) % 2 != 0 || lower > upper || upper > psize_)
            return fail(where + " is damaged: its bounds do not fit the page");
        const size_t n = (lower - kPageHeader) / 2;
        if (!leaf && n < 1) return fail(where + " is damaged: a branch page without children");
        std::vector<std::string_view> keys(n);
        std::vector<const unsigned char*> nodes(n);
        for (size_t i = 0; i < n; ++i) {
            // The node's header must fit before its key size is read, and the key must fit before
            // a view of it is made.
            const size_t off = rd16(p + kPageHeader + 2 * i);
            if (off < upper || off % 2 != 0 || off + kNodeHeader > psize_)
                return fail(where + " is damaged: a node outside its space");
            const unsigned char* node = p + off;
            const size_t ksize = rd16(node + 6);
            if (off + kNodeHeader + ksize > psize_) return fail(where + " is damaged: a key past the page's end");
            nodes[i] = node;
            keys[i] = std::string_view(reinterpret_cast<const char*>(node + kNodeHeader), ksize);
            // The first key of a branch page stands for everything below the second one.
            if (!leaf && i == 0) continue;
            if (w.integerKeys && ksize != 8) return fail(where + " is damaged: a number key of " + std::to_string(ksize) + " bytes");
            // A branch's first key is not compared, so its second has no predecessor and is held
            // against the lower bound instead.
            const bool hasPrev = leaf ? i > 0 : i > 1;
            if (hasPrev && compare(w, keys[i - 1], keys[i]) >= 0) return fail(where + " is damaged: keys out of order");
            // Equality is allowed here, as a child may start with the very key its parent gives
            // for it; the upper bound belongs to the next child and is refused.
            if (!hasPrev && lo.set && compare(w, lo.key, keys[i]) > 0)
                return fail(where + " is damaged: a key below its parent's bound");
            if (hi.set && compare(w, keys[i], hi.key) >= 0) return fail(where + " is damaged: a key above its parent's bound");
        }
        if (!leaf) {
            for (size_t i = 0; i < n; ++i) {
                const unsigned char* node = nodes[i];
                // A child's page number is 48 bits in three parts, lowest first: 5, 1, 0 gives 5 +
                // 65536 = 65541.
                const uint64_t child = uint64_t{rd16(node)} | (uint64_t{rd16(node + 2)} << 16) | (uint64_t{rd16(node + 4)} << 32);
                // With second and third keys "g" and "p", the three children get the ranges lo to
                // "g", "g" to "p" and "p" to hi.
                const Bound childLo = i == 0 ? lo : Bound{keys[i], true};
                const Bound childHi = i + 1 < n ? Bound{keys[i + 1], true} : hi;
                if (!page(w, child, level + 1, childLo, childHi)) return false;
            }
            return true;
        }
        for (size_t i = 0; i < n; ++i) {
            const unsigned char* node = nodes[i];
            const size_t off = static_cast<size_t>(node - p);
            const size_t dsize = size_t{rd16(node)} | (size_t{rd16(node + 2)} << 16);
            const uint16_t nflags = rd16(node + 4);
            const size_t ksize = keys[i].size();
            if (nflags & ~(kBigData | kSubData | kDupData)) return fail(where + " is damaged: a node of unknown kind");
            if (nflags & kDupData) return fail(where + ": a node of a kind this program never writes");
            const unsigned char* data = node + kNodeHeader + ksize;
            if (nflags & kBigData) {
                if (nflags & kSubData) return fail(where + " is damaged: a node of unknown kind");
                // A large value leaves only the 8-byte number of its first page in the node; dsize
                // is still the length of the value itself.
                if (off + kNodeHeader + ksize + 8 > psize_) return fail(where + " is damaged: a value past the page's end");
                const uint64_t first = rd64(data);
                const unsigned char* op = take(w, first);
                if (!op) return false;
                if ((rd16(op + 10) & static_cast<uint16_t>(~kMemoryFlags)) != kOverflow)
                    return fail("page " + std::to_string(first) + " (" + w.name + ") is damaged: not the large value's page");
                const uint64_t pages = rd32(op + 12);
                // Zero pages is ruled out first, so that the subtraction cannot wrap. With pages
                // of 4096 bytes, a value of 5000 needs 16 + 5000 = 5016 bytes and so two pages.
                if (pages < 1 || first + pages - 1 > last_ || pages * psize_ < kPageHeader + dsize)
                    return fail("page " + std::to_string(first) + " (" + w.name + ") is damaged: its large value does not fit");
                // Only the first page of a large value has a header, so the others are marked here
                // without going through take.
                for (uint64_t k = 1; k < pages; ++k) {
                    if (seen_[first + k]) return fail(w.name + ": page " + std::to_string(first + k) + " is reached twice");
                    seen_[first + k] = true;
                }
                // From here on data is the value's bytes wherever they are stored, so a long list
                // of free pages is read like a short one.
                data = op + kPageHeader;
            } else if (off + kNodeHeader + ksize + dsize > psize_) {
                return fail(where + " is damaged: a value past the page's end");
            }
            ++w.entries;
            if (nflags & kSubData) {
                // Trees are named in the main tree alone, so the nesting stops at one level.
                if (!w.isMain || dsize != kDbSize) return fail(where + " is damaged: a tree where none belongs");
                const std::string name(keys[i]);
                if (!tree(treeAt(data), name, false, false)) return false;
            } else if (w.isFree) {
                if (ksize != 8 || dsize < 8 || dsize % 8 != 0) return fail(where + " is damaged: a list of free pages");
                const uint64_t count = rd64(data);
                // The first 8 bytes are the count and the numbers follow: 32 bytes of data leave
                // room for at most 32 / 8 - 1 = 3.
                if (count > dsize / 8 - 1) return fail(where + " is damaged: a list of free pages");
                for (uint64_t k = 1; k <= count; ++k) freePages.push_back(rd64(data + 8 * k));
            }
        }
        return true;
    }
};

}  // namespace

std::string checkDatabasePages(const unsigned char* base, size_t size, std::optional<uint64_t> txnId,
                               bool& metaMissing) {
    metaMissing = false;
    // A meta page is read up to 136 bytes past its header, so this must come before the first
    // read.
    if (size < 2 * kPageHeader + 136) return "too short for its header";
    // The meta pages: page 0 at the start, page 1 one page further (the page size is in the first).
    auto metaOf = [&](const unsigned char* p) { return p + kPageHeader; };
    const unsigned char* m0 = metaOf(base);
    if (rd32(m0) != kMagic || !(rd16(base + 10) & kMeta)) return "its first header is damaged";
    const size_t psize = rd32(m0 + 24);  // the free tree's pad holds the page size
    if (psize < 512 || psize > 65536 || (psize & (psize - 1)) != 0) return "its first header is damaged";
    if (size < 2 * psize) return "too short for its header";
    const unsigned char* metas[2] = {m0, metaOf(base + psize)};
    if (rd32(metas[1]) != kMagic || !(rd16(base + psize + 10) & kMeta)) return "its second header is damaged";
    int use = -1;
    // With a txnId only an exact match will do. Otherwise the higher transaction number wins, 9
    // over 8, and page 0 on a tie.
    for (int i = 0; i < 2; ++i) {
        const uint64_t id = rd64(metas[i] + 128);
        if (txnId) {
            if (id == *txnId) use = i;
        } else if (use < 0 || id > rd64(metas[use] + 128)) {
            use = i;
        }
    }
    if (use < 0) {
        metaMissing = true;
        return "no header of the state read";
    }
    const unsigned char* m = metas[use];
    const uint64_t last = rd64(m + 120);
    // The last page number must be below the count of whole pages: 40960 bytes in pages of 4096
    // allow at most 9. This also limits the size of the list of marks.
    if (last < 1 || last >= size / psize) return "its header names " + std::to_string(last + 1) + " pages, the file holds fewer";
    Walk walk(base, psize, last);
    // This walk fills freePages, but the main tree has marked nothing yet, so the numbers are
    // judged after both.
    if (!walk.tree(treeAt(m + 24), "free pages", false, true)) return walk.wrong;
    if (!walk.tree(treeAt(m + 24 + kDbSize), "main", true, false)) return walk.wrong;
    for (const uint64_t pg : walk.freePages) {
        if (pg < 2 || pg > last) return "the free pages name page " + std::to_string(pg) + ", outside the file";
        if (walk.seen(pg)) return "the free pages name page " + std::to_string(pg) + ", which is in use";
    }
    return "";
}

std::string checkDatabasePagesOfFile(const std::string& path, std::optional<uint64_t> txnId, bool& metaMissing) {
    metaMissing = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // Saved because close may overwrite errno.
        const int e = errno;
        ::close(fd);
        return std::strerror(e);
    }
    const size_t size = static_cast<size_t>(st.st_size);
    if (size == 0) {
        ::close(fd);
        return "empty (0 bytes)";
    }
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) return std::strerror(errno);
    // The answer is a string with its own storage, so it outlives the mapping it was made from.
    std::string out = checkDatabasePages(static_cast<const unsigned char*>(map), size, txnId, metaMissing);
    ::munmap(map, size);
    return out;
}

}  // namespace neska
