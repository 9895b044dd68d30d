#include "store/objectdb_dao/object_db.h"

#include <fcntl.h>
#include <lmdb.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/services/translation_service.h"
#include "base/tools/record_id.h"
#include "model/om_api/base_convert.h"
#include "store/objectdb_dao/collection_descriptor.h"
#include "store/objectdb_dao/page_check.h"
#include "store/objectdb_dao/record_codec.h"
#include "store/services/change_feed.h"
#include "store/services/save_conflict.h"

namespace neska {

namespace fs = std::filesystem;

namespace {

// The address space reserved for a file's map when it opens (a 64-bit process has room for
// thousands of them; the file itself grows only with what is written). A map that still fills
// grows under the writer alone, once the readers' short transactions have ended. Where the
// address space is limited (ulimit -v), the reservation is what the limit allows with as much
// again left to the rest of the process, and so is each growth.
constexpr int64_t kDefaultMapSize = int64_t{64} << 30;
// Maps are sized in whole steps of this, and never smaller.
constexpr int64_t kMapStep = int64_t{1} << 20;
// How long a write whose map is full waits for the transactions open in the process.
constexpr auto kGrowWait = std::chrono::seconds(2);
std::atomic<int64_t> initialMapSize{kDefaultMapSize};
// A text component of an index keeps at most this many bytes in order; a longer one is cut and
// the record is checked again.
constexpr size_t kTextKeyBytes = 96;
// The longest search text kept whole in its entry (LMDB keys hold up to 511 bytes): a longer one
// is cut, and its record is always a candidate.
constexpr size_t kSearchTextBytes = 400;

[[noreturn]] void fail(const std::string& text) { throw ObjectDbError(text); }

std::string mdbText(int rc) { return mdb_strerror(rc); }

MDB_val val(std::string_view s) { return MDB_val{s.size(), const_cast<char*>(s.data())}; }
std::string_view view(const MDB_val& v) { return {static_cast<const char*>(v.mv_data), v.mv_size}; }

// Local ids as keys whose byte order is their numeric order.
std::string idKey(int64_t id) {
    const uint64_t u = static_cast<uint64_t>(id) ^ (uint64_t{1} << 63);
    std::string k(8, '\0');
    for (int i = 0; i < 8; ++i) k[static_cast<size_t>(i)] = static_cast<char>((u >> (8 * (7 - i))) & 0xFF);
    return k;
}
int64_t idOfKey(std::string_view k) {
    uint64_t u = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // One load of the eight bytes, turned round: a walk reads the id of every entry.
        std::memcpy(&u, k.data() + k.size() - 8, 8);
        u = __builtin_bswap64(u);
    } else {
        for (size_t i = k.size() - 8; i < k.size(); ++i) u = (u << 8) | static_cast<unsigned char>(k[i]);
    }
    return static_cast<int64_t>(u ^ (uint64_t{1} << 63));
}

uint64_t fnv1a(std::string_view s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

void appendBE(std::string& out, uint64_t u) {
    for (int i = 7; i >= 0; --i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// The same index name has the same id in every collection.
std::string indexId(const std::string& name) {
    const uint64_t h = fnv1a(name);
    std::string out;
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>((h >> (8 * i)) & 0xFF));
    return out;
}

}  // namespace

// --- The environment of one file, shared by the handles of the process ---

// A read transaction kept reset between the reads of one thread on one environment: renewing it
// costs much less than a begin and an abort. A reset transaction holds no snapshot and no page of
// the map, so the map may grow while it waits. txn is null once aborted.
struct IdleRead {
    std::mutex m;
    MDB_txn* txn = nullptr;
    bool busy = false;  // a read of its thread goes through it; only that thread touches it
};

class ObjectDbEnvironment {
public:
    MDB_env* env = nullptr;
    fs::path file;
    std::string key;
    int refs = 0;
    // Every transaction of the process holds it shared; the map grows only under it alone.
    std::shared_timed_mutex resize;
    // Writers waiting to grow the map: a thread that holds no transaction begins none meanwhile,
    // so that the readers' short transactions end and let the growth through.
    std::atomic<int> growing{0};
    MDB_dbi catalogue = 0;
    // Never reused, unlike the address: the threads' idle read transactions are kept under it.
    uint64_t serial = 0;
    // The idle read transactions of the threads, aborted before the environment closes.
    std::mutex readsMutex;
    std::vector<std::weak_ptr<IdleRead>> reads;
    // The reader slots of dead processes cleared when the environment opened.
    int staleReaders = 0;
    // The library lost its map in a resize that the address space refused at the last moment: no
    // transaction may begin (it would read the pages of a map that is gone).
    bool unmapped = false;
    // Kept in the registry while one thread opens the file (and checks its pages) outside the
    // registry's lock; another opening of the file waits for it (registryMutex guards both).
    bool opening = false;
    int waitingForOpening = 0;

    std::string where() const { return file.string(); }
    [[noreturn]] void failRc(const char* what, int rc) const {
        fail(TS::lArgs("3191^Object database {0}: {1} failed: {2}", {DynValue(where()), DynValue(std::string(what)),
                                                                  DynValue(mdbText(rc))}));
    }
};

struct ObjectDb::Collections {
    struct State {
        std::shared_ptr<const CollectionDescriptor> d;
        StoredLayout layout;
        MDB_dbi data = 0;
        MDB_dbi index = 0;
        std::vector<std::string> indexIds;  // by index number
        // By index number: the layout of the values its entries carry (no slot: none).
        std::vector<StoredLayout> carried;
        std::string searchId;  // the search text's entries (empty without one)
        // Each property an entry's key or carried values are made of (search text included), once.
        std::vector<size_t> entryProperties;
    };
    std::map<std::string, State, std::less<>> byName;
};

namespace {

using State = ObjectDb::Collections;

std::mutex registryMutex;
// An opening of a file ended (opened, or failed and gone from the registry).
std::condition_variable openingEnded;
std::map<std::string, std::shared_ptr<ObjectDbEnvironment>>& registry() {
    static std::map<std::string, std::shared_ptr<ObjectDbEnvironment>> r;
    return r;
}
// Run at the start of each page check of an opening, with the file (a test holds it there).
std::function<void(const fs::path&)> pageCheckHook;

// The write transaction of this thread.
struct Noted {
    std::string collection;
    int64_t id;
    bool whole;
};
struct WriteState {
    ObjectDbEnvironment* env = nullptr;
    MDB_txn* txn = nullptr;
    int depth = 0;
    std::string poisoned;  // the first error of the database inside it: it cannot commit
    bool mapFull = false;
    std::vector<Noted> notes;
    bool unnoted = false;  // a record written without a note (putRawForTest)
    // The next free id of each collection written, with the one the catalogue keeps: a reader
    // takes the greater of it and the id after the last record, so the commit writes it only
    // when that would not give the next id (a record removed from the end, a collection cleared).
    struct NextId {
        MDB_dbi data = 0;
        int64_t next = 1;
        int64_t stored = 0;
    };
    std::map<std::string, NextId> nextIds;
    std::vector<std::pair<std::string, std::function<void()>>> onCommit;
    std::vector<std::function<void()>> onEnd;
    // The stamps that the puts of the transaction gave their records (BaseConvert::readStamp),
    // with the stamp of the record each replaced: a record of a transaction that did not commit
    // keeps the stamp of what it did not store.
    struct Stamped {
        const void* collection = nullptr;
        int64_t id = 0;
        uint64_t before = 0;
        uint64_t after = 0;
    };
    std::vector<Stamped> stamped;
    // The stored bytes of the record that ObjectDb::property last read in the transaction, kept
    // until the next write: a put of that record that follows (a row whose journal type was read
    // first) compares with them instead of looking the record up again.
    struct LastRead {
        bool set = false;
        MDB_dbi dbi = 0;
        int64_t id = 0;
        std::string bytes;
        bool checked = false;  // its checksum was found right when it was read
        // The transaction's cursor on cursorDbi that found it, still on it while set: the put
        // replaces the record through it. The transaction closes it at its end.
        MDB_cursor* cursor = nullptr;
        MDB_dbi cursorDbi = 0;
    } lastRead;
};
thread_local WriteState ws;
// The stamps of the puts of this thread's transactions that did not commit (the last ones): a
// copy that one of them stamped still holds the record as stored before it.
thread_local std::deque<WriteState::Stamped> undoneStamps;
constexpr size_t kUndoneStamps = 4096;

// The stamp of stored bytes, 0 for a record that cannot be read (none to compare with; a copy
// that differs is checked whole).
uint64_t storedStamp(const State::State& c, std::string_view bytes, uint64_t copy) {
    try {
        const uint64_t stamp = RecordCodec::stampOf(bytes, *c.d, c.layout);
        if (stamp != copy && !RecordCodec::check(bytes).empty()) return 0;
        return stamp;
    } catch (const RecordFormatError&) {
        return 0;
    }
}

// Whether the write transaction of this thread put or removed that record already (a record of
// this work's own: a head whose rows set its totals), or noted its whole collection.
bool writtenInThisWrite(const std::string& collection, int64_t id) {
    for (auto it = ws.notes.rbegin(); it != ws.notes.rend(); ++it)
        if ((it->whole || it->id == id) && it->collection == collection) return true;
    return false;
}

// Whether the copy's stamp is the stamp that a put of this thread's transaction that did not
// commit gave it over the record stored now.
bool stampOfUndonePut(const void* collection, int64_t id, uint64_t copy, uint64_t stored) {
    for (auto it = undoneStamps.rbegin(); it != undoneStamps.rend(); ++it)
        if (it->collection == collection && it->id == id && it->after == copy) return it->before == stored;
    return false;
}
// What this thread's last commit wrote (ObjectDb::idsOfOwnCommitSince): its file, its
// transaction id and its notes, none kept past kOwnCommitNotes.
struct OwnCommit {
    uint64_t serial = 0;
    uint64_t txnId = 0;
    bool kept = false;
    std::vector<Noted> notes;
};
constexpr size_t kOwnCommitNotes = 256;
thread_local OwnCommit ownCommit;
// Transactions this thread holds, of any file: the map never grows under one of them.
thread_local int heldTxns = 0;

// A transaction's share of the environment, taken again when another process grew the map.
// Waits while a writer of the process grows the map, unless this thread holds a transaction
// (which the growth waits for).
void awaitGrowth(ObjectDbEnvironment& env) {
    if (heldTxns > 0) return;
    while (env.growing.load(std::memory_order_acquire) > 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
}

// Whether the address space has room for `extra` more bytes of map now: a limit of it (ulimit -v)
// refuses a map past it, reserved pages counted.
bool addressSpaceHasRoom(int64_t extra) {
    if (extra <= 0) return true;
    void* p = mmap(nullptr, static_cast<size_t>(extra), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return false;
    munmap(p, static_cast<size_t>(extra));
    return true;
}

int64_t roundUpToStep(int64_t bytes) { return std::max(kMapStep, (bytes + kMapStep - 1) / kMapStep * kMapStep); }

// Maps env anew at `want` bytes, or at the largest size between `least` and it whose growth the
// address space has room for twice over (looked at before the library lets go of its map, which
// it cannot take back); false, the map as it was, when even `least` does not fit. Only with no
// transaction of the process open (the resize lock held alone).
bool remap(ObjectDbEnvironment& env, int64_t want, int64_t least) {
    MDB_envinfo info;
    if (mdb_env_info(env.env, &info) != 0) return false;
    const int64_t now = static_cast<int64_t>(info.me_mapsize);
    least = roundUpToStep(least);
    for (int64_t size = std::max(roundUpToStep(want), least);;) {
        if (addressSpaceHasRoom(2 * (size - now))) {
            if (mdb_env_set_mapsize(env.env, static_cast<size_t>(size)) == 0) return true;
            // Refused after all (another thread took the room meanwhile): the old map is gone.
            env.unmapped = true;
            return false;
        }
        if (size == least) return false;
        const int64_t half = (size - least) / 2 / kMapStep * kMapStep;
        size = least + half;
    }
}

// The map of env made large enough for the pages that a writer of another process added beyond it.
bool adoptGrownFile(ObjectDbEnvironment& env) {
    MDB_envinfo info;
    MDB_stat st;
    if (mdb_env_info(env.env, &info) != 0 || mdb_env_stat(env.env, &st) != 0) return false;
    const int64_t used = (static_cast<int64_t>(info.me_last_pgno) + 1) * st.ms_psize;
    return remap(env, used * 2, used);
}

MDB_txn* beginTxn(ObjectDbEnvironment& env, unsigned flags, std::shared_lock<std::shared_timed_mutex>& lock) {
    for (int attempt = 0;; ++attempt) {
        awaitGrowth(env);
        lock = std::shared_lock<std::shared_timed_mutex>(env.resize);
        if (env.unmapped) env.failRc("mdb_env_set_mapsize", ENOMEM);
        MDB_txn* txn = nullptr;
        const int rc = mdb_txn_begin(env.env, nullptr, flags, &txn);
        if (rc == 0) return txn;
        lock.unlock();
        if (rc != MDB_MAP_RESIZED || attempt > 2 || heldTxns > 0) env.failRc("mdb_txn_begin", rc);
        std::unique_lock<std::shared_timed_mutex> alone(env.resize);
        adoptGrownFile(env);
    }
}

void abortIdle(IdleRead& r) {
    std::lock_guard<std::mutex> guard(r.m);
    if (r.txn) mdb_txn_abort(r.txn);
    r.txn = nullptr;
}

// The idle read transactions of this thread, by environment serial. A thread that ends aborts
// those whose environment is still open.
struct ThreadReads {
    std::map<uint64_t, std::shared_ptr<IdleRead>> byEnv;
    ~ThreadReads() {
        for (auto& [serial, r] : byEnv) abortIdle(*r);
    }
};
thread_local ThreadReads threadReads;

// This thread's idle read transaction on env, or null while a read of the thread already uses it.
IdleRead* idleRead(ObjectDbEnvironment& env) {
    auto it = threadReads.byEnv.find(env.serial);
    if (it == threadReads.byEnv.end()) {
        // Entries of closed environments were aborted by the close and are of no use any more.
        std::erase_if(threadReads.byEnv, [](const auto& e) {
            std::lock_guard<std::mutex> guard(e.second->m);
            return !e.second->txn && !e.second->busy;
        });
        auto r = std::make_shared<IdleRead>();
        {
            std::lock_guard<std::mutex> guard(env.readsMutex);
            std::erase_if(env.reads, [](const auto& w) { return w.expired(); });
            env.reads.push_back(r);
        }
        it = threadReads.byEnv.emplace(env.serial, std::move(r)).first;
    }
    return it->second->busy ? nullptr : it->second.get();
}

// No lock of r.m here: the environment closes only when no handle is open, so never during a read.
MDB_txn* renewTxn(ObjectDbEnvironment& env, IdleRead& r, std::shared_lock<std::shared_timed_mutex>& lock) {
    if (!r.txn) {
        r.txn = beginTxn(env, MDB_RDONLY, lock);
        return r.txn;
    }
    for (int attempt = 0;; ++attempt) {
        awaitGrowth(env);
        lock = std::shared_lock<std::shared_timed_mutex>(env.resize);
        if (env.unmapped) {
            lock.unlock();
            abortIdle(r);
            env.failRc("mdb_env_set_mapsize", ENOMEM);
        }
        const int rc = mdb_txn_renew(r.txn);
        if (rc == 0) return r.txn;
        lock.unlock();
        if (rc != MDB_MAP_RESIZED || attempt > 2 || heldTxns > 0) {
            abortIdle(r);
            env.failRc("mdb_txn_renew", rc);
        }
        std::unique_lock<std::shared_timed_mutex> alone(env.resize);
        adoptGrownFile(env);
    }
}

// Aborts the idle read transactions of every thread: env is about to close.
void dropIdleReads(ObjectDbEnvironment& env) {
    std::lock_guard<std::mutex> guard(env.readsMutex);
    for (auto& w : env.reads)
        if (auto r = w.lock()) abortIdle(*r);
    env.reads.clear();
}

// The transaction a read goes through: the thread's write transaction on that file, else the
// thread's idle read transaction renewed, so a read after a commit of the thread sees it. A read
// inside another read of the thread takes a short one of its own.
class ReadScope {
public:
    explicit ReadScope(ObjectDbEnvironment& env) {
        if (ws.txn && ws.env == &env) {
            txn = ws.txn;
            return;
        }
        if (IdleRead* idle = idleRead(env)) {
            txn = renewTxn(env, *idle, lock_);
            idle_ = idle;
            idle_->busy = true;
        } else {
            txn = beginTxn(env, MDB_RDONLY, lock_);
        }
        own_ = true;
        ++heldTxns;
    }
    ~ReadScope() {
        if (!own_) return;
        if (idle_) {
            mdb_txn_reset(txn);
            idle_->busy = false;
        } else {
            mdb_txn_abort(txn);
        }
        --heldTxns;
    }
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;
    MDB_txn* txn = nullptr;

private:
    bool own_ = false;
    IdleRead* idle_ = nullptr;
    std::shared_lock<std::shared_timed_mutex> lock_;
};

class Cursor {
public:
    Cursor(ObjectDbEnvironment& env, MDB_txn* txn, MDB_dbi dbi) : env_(env) {
        if (const int rc = mdb_cursor_open(txn, dbi, &c_); rc != 0) env.failRc("mdb_cursor_open", rc);
    }
    ~Cursor() { mdb_cursor_close(c_); }
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;
    // false at the end.
    bool get(MDB_cursor_op op, std::string_view seek = {}) {
        key = val(seek);
        const int rc = mdb_cursor_get(c_, &key, &data, op);
        if (rc == MDB_NOTFOUND) return false;
        if (rc != 0) env_.failRc("mdb_cursor_get", rc);
        return true;
    }
    std::string_view k() const { return view(key); }
    std::string_view v() const { return view(data); }
    MDB_cursor* raw() { return c_; }

private:
    ObjectDbEnvironment& env_;
    MDB_cursor* c_ = nullptr;
    MDB_val key{};
    MDB_val data{};
};

// A failure of the database inside a write transaction leaves it unable to commit.
[[noreturn]] void failWrite(ObjectDbEnvironment& env, const char* what, int rc) {
    try {
        env.failRc(what, rc);
    } catch (const ObjectDbError& e) {
        if (ws.poisoned.empty()) ws.poisoned = e.what();
        if (rc == MDB_MAP_FULL) ws.mapFull = true;
        throw;
    }
}

void putKV(ObjectDbEnvironment& env, MDB_dbi dbi, std::string_view k, std::string_view v) {
    ws.lastRead.set = false;
    MDB_val key = val(k), data = val(v);
    if (const int rc = mdb_put(ws.txn, dbi, &key, &data, 0); rc != 0) failWrite(env, "mdb_put", rc);
}
bool delKV(ObjectDbEnvironment& env, MDB_dbi dbi, std::string_view k) {
    ws.lastRead.set = false;
    MDB_val key = val(k);
    const int rc = mdb_del(ws.txn, dbi, &key, nullptr);
    if (rc == MDB_NOTFOUND) return false;
    if (rc != 0) failWrite(env, "mdb_del", rc);
    return true;
}
// The record of that key looked up in the thread's write transaction through the cursor of
// ws.lastRead (opened once per store and transaction), which stays on it.
std::optional<std::string_view> getAtCursor(ObjectDbEnvironment& env, MDB_dbi dbi, std::string_view k) {
    auto& r = ws.lastRead;
    r.set = false;  // the cursor leaves the record it was on
    if (!r.cursor || r.cursorDbi != dbi) {
        if (r.cursor) mdb_cursor_close(r.cursor);
        r.cursor = nullptr;
        if (const int rc = mdb_cursor_open(ws.txn, dbi, &r.cursor); rc != 0) env.failRc("mdb_cursor_open", rc);
        r.cursorDbi = dbi;
    }
    MDB_val key = val(k), data{};
    const int rc = mdb_cursor_get(r.cursor, &key, &data, MDB_SET_KEY);
    if (rc == MDB_NOTFOUND) return std::nullopt;
    if (rc != 0) env.failRc("mdb_cursor_get", rc);
    return view(data);
}
// The record that ws.lastRead holds, replaced where its cursor stands (the key is its own).
void putAtCursor(ObjectDbEnvironment& env, std::string_view k, std::string_view v) {
    ws.lastRead.set = false;
    MDB_val key = val(k), data = val(v);
    if (const int rc = mdb_cursor_put(ws.lastRead.cursor, &key, &data, MDB_CURRENT); rc != 0)
        failWrite(env, "mdb_cursor_put", rc);
}
std::optional<std::string_view> getKV(ObjectDbEnvironment& env, MDB_txn* txn, MDB_dbi dbi, std::string_view k) {
    MDB_val key = val(k), data{};
    const int rc = mdb_get(txn, dbi, &key, &data);
    if (rc == MDB_NOTFOUND) return std::nullopt;
    if (rc != 0) env.failRc("mdb_get", rc);
    return view(data);
}

// --- Index keys ---

void appendTextKey(std::string& out, std::string_view text) {
    const bool cut = text.size() > kTextKeyBytes;
    if (cut) text = text.substr(0, kTextKeyBytes);
    for (char c : text) {
        out.push_back(c);
        if (c == '\0') out.push_back('\xFF');
    }
    out.push_back('\0');
    out.push_back(cut ? '\x01' : '\0');
}

// A decimal's key in numeric order; -0 is the key of 0, which it equals.
uint64_t orderedDouble(double d) {
    if (d == 0) d = 0.0;
    uint64_t u;
    std::memcpy(&u, &d, 8);
    return (u & (uint64_t{1} << 63)) ? ~u : u | (uint64_t{1} << 63);
}

// One component from a field value: a tag (0 no value, 1 a value), then the value in order.
// A folded component hashes the text with its ASCII letters in lower case.
void appendComponent(std::string& out, StoredKind kind, bool hashed, const FieldValue& v, bool foldCase = false) {
    if (std::holds_alternative<std::monostate>(v)) {
        out.push_back('\0');
        return;
    }
    out.push_back('\x01');
    if (hashed) {
        if (foldCase) {
            std::string text = std::get<std::string>(v);
            for (char& ch : text)
                if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
            appendBE(out, fnv1a(text));
        } else {
            appendBE(out, fnv1a(std::get<std::string>(v)));
        }
        return;
    }
    switch (kind) {
        case StoredKind::Text:
        case StoredKind::OptText: appendTextKey(out, std::get<std::string>(v)); break;
        case StoredKind::Int:
        case StoredKind::OptInt: appendBE(out, static_cast<uint64_t>(std::get<int64_t>(v)) ^ (uint64_t{1} << 63)); break;
        case StoredKind::Double:
        case StoredKind::OptDouble: appendBE(out, orderedDouble(std::get<double>(v))); break;
        case StoredKind::Bool: out.push_back(std::get<bool>(v) ? '\x01' : '\0'); break;
        case StoredKind::DateTime:
            appendBE(out, static_cast<uint64_t>(std::get<DateTime>(v).epochMicros()) ^ (uint64_t{1} << 63));
            break;
        default: fail("a list cannot be indexed");
    }
}

// Where the component that starts at `at` ends; cut tells whether a text was cut.
size_t componentEnd(std::string_view key, size_t at, StoredKind kind, bool hashed, bool& cut) {
    if (at >= key.size()) fail("an index entry is cut short");
    if (key[at] == '\0') return at + 1;
    ++at;
    if (hashed) return at + 8;
    switch (kind) {
        case StoredKind::Text:
        case StoredKind::OptText:
            while (at + 1 < key.size()) {
                if (key[at] == '\0') {
                    if (key[at + 1] == '\xFF') {
                        at += 2;
                        continue;
                    }
                    cut = cut || key[at + 1] == '\x01';
                    return at + 2;
                }
                ++at;
            }
            fail("an index entry is cut short");
        case StoredKind::Bool: return at + 1;
        default: return at + 8;
    }
}

// A query bound as a value of the property's kind.
FieldValue boundValue(const PropertyDescriptor& p, const DynValue& v) {
    if (v.isNull()) return FieldValue{};
    switch (p.kind) {
        case StoredKind::Text:
        case StoredKind::OptText:
            if (v.isString()) return v.asString();
            break;
        case StoredKind::Int:
        case StoredKind::OptInt:
            if (v.isInt()) return v.asInt();
            break;
        case StoredKind::Double:
        case StoredKind::OptDouble:
            if (v.isDouble()) return v.asDouble();
            if (v.isInt()) return static_cast<double>(v.asInt());
            break;
        case StoredKind::Bool:
            if (v.isBool()) return v.asBool();
            break;
        case StoredKind::DateTime:
            if (v.isDateTime()) return v.asDateTime();
            break;
        default: break;
    }
    fail("a bound of the index over " + p.name + " is no " + storedKindName(p.kind));
}

// The entry of a record's search text (CollectionDescriptor::searchText) after the indexes'
// entries: the texts of its properties, list elements one by one, their ASCII letters folded,
// joined by a unit separator and cut at kSearchTextBytes; then whether it was cut, then the id.
// valueOf(n) is property n's value.
template <class ValueOf>
std::string searchKey(const State::State& c, int64_t id, const ValueOf& valueOf) {
    std::string k = c.searchId;
    const size_t start = k.size();
    auto add = [&](const std::string& text) {
        if (k.size() > start) k.push_back('\x1f');
        for (char ch : text) k.push_back(ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch);
    };
    for (size_t n : c.d->searchText) {
        const FieldValue v = valueOf(n);
        if (const auto* text = std::get_if<std::string>(&v)) {
            add(*text);
        } else if (const auto* list = std::get_if<std::vector<std::string>>(&v)) {
            for (const std::string& e : *list) add(e);
        }
    }
    const bool cut = k.size() - start > kSearchTextBytes;
    if (cut) k.resize(start + kSearchTextBytes);
    k.push_back(cut ? '\x01' : '\0');
    k += idKey(id);
    return k;
}

std::vector<std::string> indexKeys(const State::State& c, const BaseConvert& record, int64_t id) {
    std::vector<std::string> keys;
    const std::string suffix = idKey(id);
    for (size_t i = 0; i < c.d->indexes.size(); ++i) {
        std::string k = c.indexIds[i];
        for (const IndexComponent& comp : c.d->indexes[i].components) {
            const PropertyDescriptor& p = c.d->properties[comp.property];
            appendComponent(k, p.kind, comp.hashed, p.field->get(record), comp.foldCase);
        }
        k += suffix;
        keys.push_back(std::move(k));
    }
    if (!c.searchId.empty())
        keys.push_back(searchKey(c, id, [&](size_t n) { return c.d->properties[n].field->get(record); }));
    return keys;
}

// The keys of a stored record, from its indexed properties alone.
std::vector<std::string> storedIndexKeys(const State::State& c, std::string_view bytes, int64_t id) {
    std::vector<std::string> keys;
    const std::string suffix = idKey(id);
    const CheckedRecord record(bytes);  // one checksum for all its indexed properties
    for (size_t i = 0; i < c.d->indexes.size(); ++i) {
        std::string k = c.indexIds[i];
        for (const IndexComponent& comp : c.d->indexes[i].components) {
            const PropertyDescriptor& p = c.d->properties[comp.property];
            appendComponent(k, p.kind, comp.hashed, record.property(*c.d, c.layout, comp.property), comp.foldCase);
        }
        k += suffix;
        keys.push_back(std::move(k));
    }
    if (!c.searchId.empty())
        keys.push_back(searchKey(c, id, [&](size_t n) { return record.property(*c.d, c.layout, n); }));
    return keys;
}

// The value of the record's entry in index i: the properties it carries, "" when none.
std::string entryValue(const State::State& c, size_t i, const BaseConvert& record) {
    const IndexDescriptor& index = c.d->indexes[i];
    return index.carried.empty() ? std::string() : RecordCodec::encodeProperties(record, *c.d, index.carried);
}

// Whether every property that the entries are made of (keys, carried values, search text) holds
// the same stored bytes in the record stored (bytes) and in its new encoding (fresh, of the
// collection's layout): then each of its entries is the stored one. A property the stored record
// lacks counts as changed; checked: the stored bytes' checksum was already found right. Throws
// RecordFormatError for bytes that cannot be read.
bool sameIndexedValues(const State::State& c, std::string_view bytes, std::string_view fresh, bool checked) {
    const CheckedRecord stored = checked ? CheckedRecord::withoutChecksum(bytes) : CheckedRecord(bytes);
    return stored.sameValues(CheckedRecord::withoutChecksum(fresh), *c.d, c.layout, c.entryProperties);
}

std::string recordError(const State::State& c, int64_t id, const std::string& reason) {
    return TS::lArgs("3192^The record {1} of {0} cannot be read: {2}",
                     {DynValue(c.d->name), DynValue(id), DynValue(reason)});
}

// checked: the bytes' checksum was checked already (their header is checked again).
void decodeRecord(const State::State& c, int64_t id, std::string_view bytes, BaseConvert& into, bool checked = false) {
    try {
        if (checked) CheckedRecord::withoutChecksum(bytes).decode(*c.d, c.layout, into);
        else RecordCodec::decode(bytes, *c.d, c.layout, into);
        // The stored records of the server tables are stamped; the local records of runs and
        // the log are written by their own rules.
        if (into.asStored()) {
            into.readStamp = RecordCodec::stampOf(bytes, *c.d, c.layout);
            into.readStampId = id;
        }
    } catch (const RecordFormatError& e) {
        fail(recordError(c, id, e.what()));
    }
    c.d->setId(into, id);
}

FieldValue decodeOne(const State::State& c, int64_t id, std::string_view bytes, size_t number) {
    try {
        return RecordCodec::decodeProperty(bytes, *c.d, c.layout, number);
    } catch (const RecordFormatError& e) {
        fail(recordError(c, id, e.what()));
    }
}

void note(const std::string& collection, int64_t id, bool whole) {
    if (!ws.notes.empty() && ws.notes.back().collection == collection && ws.notes.back().whole && whole) return;
    ws.notes.push_back({collection, id, whole});
}

ChangeSet changeSetOf(const std::vector<Noted>& notes) {
    ChangeSet set;
    for (const Noted& n : notes) {
        auto it = std::find_if(set.tables.begin(), set.tables.end(),
                               [&](const TableChanges& t) { return t.table == n.collection; });
        if (it == set.tables.end()) {
            set.tables.push_back({n.collection, false, {}});
            it = set.tables.end() - 1;
        }
        if (n.whole) it->whole = true;
        else it->ids.push_back(n.id);
    }
    for (TableChanges& t : set.tables) {
        if (t.whole) {
            t.ids.clear();
            continue;
        }
        std::sort(t.ids.begin(), t.ids.end());
        t.ids.erase(std::unique(t.ids.begin(), t.ids.end()), t.ids.end());
    }
    return set;
}

std::string catalogueKey(const char* what, const std::string& collection) { return std::string(what) + "/" + collection; }

int64_t readI64(std::string_view v) {
    if (v.size() != 8) fail("a number of the catalogue is damaged");
    int64_t out;
    std::memcpy(&out, v.data(), 8);
    return out;
}
std::string i64Bytes(int64_t v) {
    std::string out(8, '\0');
    std::memcpy(out.data(), &v, 8);
    return out;
}

enum class Growth { grown, busy, noRoom };

// Doubles the map of env, or grows it by what the address space has room for (a step at least).
Growth grow(ObjectDbEnvironment& env) {
    if (heldTxns > 0) return Growth::busy;
    env.growing.fetch_add(1, std::memory_order_acq_rel);
    std::unique_lock<std::shared_timed_mutex> alone(env.resize, std::defer_lock);
    const bool got = alone.try_lock_for(kGrowWait);
    env.growing.fetch_sub(1, std::memory_order_acq_rel);
    if (!got) return Growth::busy;
    MDB_envinfo info;
    if (mdb_env_info(env.env, &info) != 0) return Growth::busy;
    const int64_t now = static_cast<int64_t>(info.me_mapsize);
    return remap(env, now * 2, now + kMapStep) ? Growth::grown : Growth::noRoom;
}

void runAction(const std::function<void()>& action) {
    try {
        action();
    } catch (...) {
        // An action after the commit never undoes it nor reaches the writer.
    }
}

// Runs work in the thread's write transaction on env, or in a new one.
std::string runWrite(ObjectDbEnvironment& env, const std::function<std::string()>& work) {
    if (ws.txn) {
        if (ws.env != &env)
            return TS::lArgs("3193^The object database {0} is not written: this thread holds a write transaction "
                             "of another database.",
                             {DynValue(env.where())});
        ++ws.depth;
        std::string error;
        try {
            error = work();
        } catch (const std::exception& e) {
            error = e.what();
        }
        --ws.depth;
        return error;
    }
    for (int attempt = 0;; ++attempt) {
        std::shared_lock<std::shared_timed_mutex> lock;
        MDB_txn* txn = nullptr;
        try {
            txn = beginTxn(env, 0, lock);
        } catch (const std::exception& e) {
            return e.what();
        }
        ++heldTxns;
        ws = WriteState{};
        ws.env = &env;
        ws.txn = txn;
        ws.depth = 1;
        std::string error;
        try {
            error = work();
            if (error.empty()) error = ws.poisoned;
            if (error.empty()) {
                for (const auto& [name, next] : ws.nextIds) {
                    Cursor last(env, txn, next.data);
                    const int64_t afterLast = last.get(MDB_LAST) ? idOfKey(last.k()) + 1 : 1;
                    if (std::max(next.stored, afterLast) != next.next)
                        putKV(env, env.catalogue, catalogueKey("next", name), i64Bytes(next.next));
                }
                const uint64_t txnId = mdb_txn_id(txn);
                if (const int rc = mdb_txn_commit(txn); rc != 0) {
                    txn = nullptr;
                    if (rc == MDB_MAP_FULL) ws.mapFull = true;
                    env.failRc("mdb_txn_commit", rc);
                }
                txn = nullptr;
                ownCommit.serial = env.serial;
                ownCommit.txnId = txnId;
                ownCommit.kept = !ws.unnoted && ws.notes.size() <= kOwnCommitNotes;
                ownCommit.notes.clear();
                if (ownCommit.kept) ownCommit.notes = ws.notes;
            }
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (error.empty() && !ws.poisoned.empty()) error = ws.poisoned;
        if (txn) mdb_txn_abort(txn);
        WriteState done = std::move(ws);
        ws = WriteState{};
        --heldTxns;
        lock.unlock();
        if (error.empty()) {
            if (!done.notes.empty()) runAction([&] { ChangeFeed::publish(changeSetOf(done.notes)); });
            for (const auto& [key, action] : done.onCommit) runAction(action);
            for (const auto& action : done.onEnd) runAction(action);
            return "";
        }
        for (const WriteState::Stamped& s : done.stamped) {
            undoneStamps.push_back(s);
            if (undoneStamps.size() > kUndoneStamps) undoneStamps.pop_front();
        }
        const Growth growth = done.mapFull && attempt < 8 ? grow(env) : Growth::busy;
        if (growth == Growth::grown) continue;
        for (const auto& action : done.onEnd) runAction(action);
        if (done.mapFull && growth == Growth::noRoom)
            return TS::lArgs("3284^The object database {0} is full and the address space leaves no room to grow it: "
                             "nothing was written ({1}).",
                             {DynValue(env.where()), DynValue(error)});
        if (done.mapFull)
            return TS::lArgs("3194^The object database {0} is full and cannot grow while a transaction is open: "
                             "nothing was written ({1}).",
                             {DynValue(env.where()), DynValue(error)});
        return error;
    }
}

// Runs a write step in the thread's transaction, or in one of its own.
void inWrite(ObjectDbEnvironment& env, const std::function<void()>& step) {
    if (ws.txn && ws.env == &env) {
        step();
        return;
    }
    ObjectDb::throwIfError(runWrite(env, [&]() -> std::string {
        step();
        return "";
    }));
}

int64_t nextId(ObjectDbEnvironment& env, const State::State& c) {
    auto it = ws.nextIds.find(c.d->name);
    if (it == ws.nextIds.end()) {
        int64_t stored = 0;
        if (auto v = getKV(env, ws.txn, env.catalogue, catalogueKey("next", c.d->name))) stored = readI64(*v);
        int64_t next = stored;
        Cursor cur(env, ws.txn, c.data);
        if (cur.get(MDB_LAST)) next = std::max(next, idOfKey(cur.k()) + 1);
        it = ws.nextIds.emplace(c.d->name, WriteState::NextId{c.data, std::max<int64_t>(next, 1), stored}).first;
    }
    return it->second.next;
}

void bumpNextId(ObjectDbEnvironment& env, const State::State& c, int64_t used) {
    nextId(env, c);
    int64_t& next = ws.nextIds[c.d->name].next;
    if (used >= next) next = used + 1;
}

// Removes every entry of the index store that names this id (a record whose values cannot be
// read any more).
void dropEntriesOfId(ObjectDbEnvironment& env, const State::State& c, int64_t id) {
    const std::string suffix = idKey(id);
    std::vector<std::string> doomed;
    Cursor cur(env, ws.txn, c.index);
    for (bool ok = cur.get(MDB_FIRST); ok; ok = cur.get(MDB_NEXT))
        if (cur.k().size() >= 8 && cur.k().substr(cur.k().size() - 8) == suffix) doomed.emplace_back(cur.k());
    for (const std::string& k : doomed) delKV(env, c.index, k);
}

void dropOldEntries(ObjectDbEnvironment& env, const State::State& c, int64_t id, std::string_view oldBytes) {
    std::vector<std::string> keys;
    try {
        keys = storedIndexKeys(c, oldBytes, id);
    } catch (const RecordFormatError&) {
        dropEntriesOfId(env, c, id);
        return;
    }
    for (const std::string& k : keys) delKV(env, c.index, k);
}

// --- Index walks ---

struct Candidate {
    int64_t id;
    bool recheck;  // the entry alone does not prove the match (a hash, a cut text)
    std::string_view carried;  // the values the entry carries (valid while the walk's transaction lasts)
};

// Whether the n bytes at a and at b are the same, compared where they lie: a walk compares a
// short prefix and a short value at each entry, which costs less so than through memcmp.
bool sameBytes(const char* a, const char* b, size_t n) {
    uint64_t x = 0, y = 0;
    if (n < 8) {
        for (size_t i = 0; i < n; ++i)
            if (a[i] != b[i]) return false;
        return true;
    }
    for (size_t i = 0; i + 8 <= n; i += 8) {
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) return false;
    }
    // The last eight bytes (again some of them when n is no multiple of eight).
    std::memcpy(&x, a + n - 8, 8);
    std::memcpy(&y, b + n - 8, 8);
    return x == y;
}

bool same(std::string_view a, std::string_view b) { return a.size() == b.size() && sameBytes(a.data(), b.data(), a.size()); }

bool startsWith(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && sameBytes(s.data(), p.data(), p.size());
}

// The smallest key after every key that starts with p; empty when there is none.
std::string successor(std::string p) {
    while (!p.empty()) {
        if (static_cast<unsigned char>(p.back()) != 0xFF) {
            p.back() = static_cast<char>(static_cast<unsigned char>(p.back()) + 1);
            return p;
        }
        p.pop_back();
    }
    return p;
}

int compareForSort(const FieldValue& a, const FieldValue& b);

// Calls visit(candidate) for the entries of the walk, in its order; visit answers false to stop.
// A text component keeps kTextKeyBytes of its value in order: entries that share those bytes are
// taken together and handed on in the order of their whole values (read from their records),
// then of the components after it, then of their local ids, so that the walk follows the whole
// value as a sort would.
template <class Visit>
void walkIndex(ObjectDbEnvironment& env, MDB_txn* txn, const State::State& c, const IndexRange& r, const Visit& visit) {
    const IndexDescriptor* index = c.d->findIndex(r.index);
    if (!index) fail(TS::lArgs("3195^The collection {0} has no index {1}", {DynValue(c.d->name), DynValue(r.index)}));
    const bool bounded = r.from || r.to || r.notNull;
    if (r.equal.size() + (bounded ? 1 : 0) > index->components.size())
        fail("the walk of the index " + r.index + " names more values than it has components");
    const size_t number = static_cast<size_t>(index - c.d->indexes.data());
    std::string prefix = c.indexIds[number];
    bool recheckAll = false;
    for (size_t i = 0; i < r.equal.size(); ++i) {
        const IndexComponent& comp = index->components[i];
        const PropertyDescriptor& p = c.d->properties[comp.property];
        const size_t before = prefix.size();
        appendComponent(prefix, p.kind, comp.hashed, boundValue(p, r.equal[i]), comp.foldCase);
        bool cut = false;
        componentEnd(prefix, before, p.kind, comp.hashed, cut);
        recheckAll = recheckAll || comp.hashed || cut;
    }
    const IndexComponent* rangeComp = bounded ? &index->components[r.equal.size()] : nullptr;
    const PropertyDescriptor* rangeProp = rangeComp ? &c.d->properties[rangeComp->property] : nullptr;
    if (rangeComp && rangeComp->hashed) fail("a hashed index component serves equality only");
    std::string from, to;
    if (r.from) appendComponent(from, rangeProp->kind, false, boundValue(*rangeProp, *r.from));
    if (r.to) appendComponent(to, rangeProp->kind, false, boundValue(*rangeProp, *r.to));

    // The component that the bounds test, and whether the entry must be checked on its record.
    // The kind of each component after the equal ones, and whether it is hashed, read once.
    std::vector<std::pair<StoredKind, bool>> rest;
    for (size_t i = r.equal.size(); i < index->components.size(); ++i)
        rest.emplace_back(c.d->properties[index->components[i].property].kind, index->components[i].hashed);
    // Where the first cut component after the equal ones ends in the key (npos: none is cut), and
    // its place among them: entries equal up to there are ordered by their records.
    size_t tieEnd = std::string_view::npos;
    size_t tieFrom = 0;
    auto inspect = [&](std::string_view key, std::string_view& comp, bool& recheck) {
        recheck = recheckAll;
        tieEnd = std::string_view::npos;
        size_t at = prefix.size();
        for (size_t i = 0; i < rest.size(); ++i) {
            bool cut = false;
            const size_t end = componentEnd(key, at, rest[i].first, rest[i].second, cut);
            if (cut && tieEnd == std::string_view::npos) {
                tieEnd = end;
                tieFrom = i;
            }
            recheck = recheck || cut;
            if (i == 0) comp = key.substr(at, end - at);
            at = end;
        }
    };
    // A component equal to a bound in its kept bytes, cut: its whole value decides, on its record.
    auto cutComponent = [](std::string_view comp) { return comp.size() >= 2 && comp.back() == '\x01'; };

    // The entries that share their kept bytes up to a cut component, waiting to be ordered.
    struct Tied {
        int64_t id;
        bool recheck;
        std::string carried;
        std::string key;
    };
    std::vector<Tied> tied;
    std::string tiedPrefix;
    size_t tiedFrom = 0;
    auto flush = [&]() -> bool {
        if (tied.empty()) return true;
        if (tied.size() > 1) {
            std::vector<std::vector<FieldValue>> values(tied.size());
            for (size_t t = 0; t < tied.size(); ++t) {
                const auto bytes = getKV(env, txn, c.data, idKey(tied[t].id));
                if (!bytes) fail(TS::lArgs("3192^The record {1} of {0} cannot be read: {2}",
                                           {DynValue(c.d->name), DynValue(tied[t].id),
                                            DynValue(std::string("an index entry names a missing record"))}));
                for (size_t i = r.equal.size() + tiedFrom; i < index->components.size(); ++i)
                    if (!index->components[i].hashed)
                        values[t].push_back(decodeOne(c, tied[t].id, *bytes, index->components[i].property));
            }
            std::vector<size_t> order(tied.size());
            for (size_t i = 0; i < order.size(); ++i) order[i] = i;
            std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
                for (size_t k = 0; k < values[a].size(); ++k) {
                    const int cmp = compareForSort(values[a][k], values[b][k]);
                    if (cmp != 0) return r.descending ? cmp > 0 : cmp < 0;
                }
                return r.descending ? tied[a].id > tied[b].id : tied[a].id < tied[b].id;
            });
            for (const size_t i : order)
                if (!visit(Candidate{tied[i].id, tied[i].recheck, tied[i].carried})) {
                    tied.clear();
                    return false;
                }
        } else if (!visit(Candidate{tied[0].id, tied[0].recheck, tied[0].carried})) {
            tied.clear();
            return false;
        }
        tied.clear();
        return true;
    };
    // One entry of the walk, in key order: handed on, or kept with those it ties with.
    auto take = [&](std::string_view key, bool recheck, std::string_view carried) -> bool {
        if (!tied.empty() && (tieEnd == std::string_view::npos || !same(key.substr(0, tieEnd), tiedPrefix)))
            if (!flush()) return false;
        if (tieEnd == std::string_view::npos) return visit(Candidate{idOfKey(key), recheck, carried});
        if (tied.empty()) {
            tiedPrefix.assign(key.substr(0, tieEnd));
            tiedFrom = tieFrom;
        }
        tied.push_back({idOfKey(key), recheck, std::string(carried), std::string(key)});
        return true;
    };
    Cursor cur(env, txn, c.index);
    if (!r.descending) {
        std::string seek = prefix;
        if (r.from) seek += from;
        else if (r.notNull) seek += '\x01';
        for (bool ok = cur.get(MDB_SET_RANGE, seek); ok; ok = cur.get(MDB_NEXT)) {
            const std::string_view key = cur.k();
            if (!startsWith(key, prefix)) break;
            std::string_view comp;
            bool recheck = false;
            inspect(key, comp, recheck);
            if (rangeComp) {
                if (r.notNull && comp.size() == 1 && comp[0] == '\0') continue;
                if (r.from && !r.fromInclusive && comp == from && !cutComponent(comp)) continue;
                if (r.to) {
                    const int cmp = comp.compare(to);
                    if (cmp > 0 || (cmp == 0 && !r.toInclusive && !cutComponent(comp))) break;
                }
            }
            if (!take(key, recheck, cur.v())) return;
        }
        flush();
        return;
    }
    std::string seek;
    if (r.to) seek = r.toInclusive ? successor(prefix + to) : prefix + to;
    else seek = successor(prefix);
    // An excluded upper bound that is cut: the entries equal to it in their kept bytes are read too.
    if (r.to && !r.toInclusive && cutComponent(to)) seek = successor(prefix + to);
    bool ok = seek.empty() ? cur.get(MDB_LAST) : cur.get(MDB_SET_RANGE, seek);
    ok = ok ? cur.get(MDB_PREV) : cur.get(MDB_LAST);
    // Ties come by descending local id, the entries' own order walked back, as SQLite walks an
    // index downwards.
    for (; ok; ok = cur.get(MDB_PREV)) {
        const std::string_view key = cur.k();
        if (!startsWith(key, prefix)) break;
        std::string_view comp;
        bool recheck = false;
        inspect(key, comp, recheck);
        if (rangeComp) {
            if (r.notNull && comp.size() == 1 && comp[0] == '\0') break;
            if (r.from) {
                const int cmp = comp.compare(from);
                if (cmp < 0 || (cmp == 0 && !r.fromInclusive && !cutComponent(comp))) break;
            }
        }
        if (!take(key, recheck, cur.v())) return;
    }
    flush();
}

// The conditions an index walk stands for, to check a record that its entry does not prove.
ObjectDbFilter filterOfRange(const State::State& c, const IndexRange& r) {
    const IndexDescriptor* index = c.d->findIndex(r.index);
    std::vector<ObjectDbFilter> all;
    for (size_t i = 0; i < r.equal.size(); ++i) {
        // A folded component stands for an equality that ignores the case of the ASCII letters.
        const bool fold = index->components[i].foldCase;
        all.push_back(ObjectDbFilter::where(
            {c.d->properties[index->components[i].property].name, ObjectDbOp::equal, r.equal[i], !fold, fold}));
    }
    if (r.from || r.to || r.notNull) {
        const std::string& name = c.d->properties[index->components[r.equal.size()].property].name;
        if (r.from)
            all.push_back(ObjectDbFilter::where(
                {name, r.fromInclusive ? ObjectDbOp::greaterOrEqual : ObjectDbOp::greater, *r.from, true}));
        if (r.to)
            all.push_back(
                ObjectDbFilter::where({name, r.toInclusive ? ObjectDbOp::lessOrEqual : ObjectDbOp::less, *r.to, true}));
        if (r.notNull) all.push_back(ObjectDbFilter::where({name, ObjectDbOp::notEqual, DynValue(), true}));
    }
    return ObjectDbFilter::andGroup(std::move(all));
}

// The check of a record on the conditions of the walk that found it (filterOfRange), made at its
// first use. The filter of a walk of equalities is kept per thread and given the walk's values:
// a lookup of one record by a hashed text made it anew at each call. A kept filter is used by one
// walk at a time (a walk inside another's emit makes or takes another), and taken only when its
// conditions name the same properties with the same case rule as filterOfRange would make them.
class RangeCheck {
public:
    RangeCheck(const State::State& c, const IndexRange& r) : c_(c), r_(r) {}
    ~RangeCheck() {
        if (kept_) kept_->busy = false;
    }
    RangeCheck(const RangeCheck&) = delete;
    RangeCheck& operator=(const RangeCheck&) = delete;

    bool matches(const BaseConvert& record) {
        if (!filter_) filter_ = take();
        return filter_->matches(record);
    }

private:
    struct Kept {
        ObjectDbFilter filter;
        bool busy = false;
    };

    // Whether the kept filter is the one filterOfRange makes for the walk, but for its values.
    bool fits(const ObjectDbFilter& f, const IndexDescriptor& index) const {
        if (f.kind != ObjectDbFilter::Kind::andGroup || f.children.size() != r_.equal.size()) return false;
        for (size_t i = 0; i < r_.equal.size(); ++i) {
            const ObjectDbFilter& child = f.children[i];
            const bool fold = index.components[i].foldCase;
            if (child.kind != ObjectDbFilter::Kind::condition || child.condition.op != ObjectDbOp::equal ||
                child.condition.caseSensitive == fold || child.condition.grammarText != fold ||
                child.condition.field != c_.d->properties[index.components[i].property].name)
                return false;
        }
        return true;
    }

    const ObjectDbFilter* take() {
        const IndexDescriptor* index = c_.d->findIndex(r_.index);
        if (!index || r_.from || r_.to || r_.notNull || r_.equal.empty()) {
            own_ = filterOfRange(c_, r_);
            return &*own_;
        }
        constexpr size_t kKept = 8;
        thread_local std::vector<std::unique_ptr<Kept>> kept;
        thread_local size_t next = 0;  // the next one replaced once there are kKept
        Kept* taken = nullptr;
        for (const std::unique_ptr<Kept>& k : kept)
            if (!k->busy && fits(k->filter, *index)) {
                taken = k.get();
                break;
            }
        if (taken) {
            for (size_t i = 0; i < r_.equal.size(); ++i) taken->filter.children[i].condition.value = r_.equal[i];
        } else {
            if (kept.size() < kKept) {
                taken = kept.emplace_back(std::make_unique<Kept>()).get();
            } else {
                for (size_t n = 0; n < kKept && !taken; ++n, next = (next + 1) % kKept)
                    if (!kept[next]->busy) taken = kept[next].get();
            }
            if (!taken) {
                own_ = filterOfRange(c_, r_);
                return &*own_;
            }
            taken->filter = filterOfRange(c_, r_);
        }
        taken->busy = true;
        kept_ = taken;
        return &taken->filter;
    }

    const State::State& c_;
    const IndexRange& r_;
    const ObjectDbFilter* filter_ = nullptr;
    std::optional<ObjectDbFilter> own_;
    Kept* kept_ = nullptr;
};

// The order of two values in a sort, as SQLite orders them: no value first, numbers by value,
// texts byte for byte.
int compareForSort(const FieldValue& a, const FieldValue& b) {
    const bool an = std::holds_alternative<std::monostate>(a), bn = std::holds_alternative<std::monostate>(b);
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    auto number = [](const FieldValue& v, double& out) {
        if (auto i = std::get_if<int64_t>(&v)) return out = static_cast<double>(*i), true;
        if (auto d = std::get_if<double>(&v)) return out = *d, true;
        return false;
    };
    if (auto x = std::get_if<int64_t>(&a))
        if (auto y = std::get_if<int64_t>(&b)) return *x < *y ? -1 : (*x > *y ? 1 : 0);
    double x = 0, y = 0;
    if (number(a, x) && number(b, y)) return x < y ? -1 : (x > y ? 1 : 0);
    if (auto s = std::get_if<std::string>(&a))
        if (auto t = std::get_if<std::string>(&b)) return s->compare(*t) < 0 ? -1 : (*s == *t ? 0 : 1);
    if (auto s = std::get_if<bool>(&a))
        if (auto t = std::get_if<bool>(&b)) return *s == *t ? 0 : (*s ? 1 : -1);
    if (auto s = std::get_if<DateTime>(&a))
        if (auto t = std::get_if<DateTime>(&b)) {
            const int64_t p = s->epochMicros(), q = t->epochMicros();
            return p < q ? -1 : (p > q ? 1 : 0);
        }
    return 0;
}

bool emptyFilter(const ObjectDbFilter& f) { return f.kind == ObjectDbFilter::Kind::andGroup && f.children.empty(); }

// One match of a query: its id, its record when it was read, its bytes.
struct Match {
    int64_t id;
    std::unique_ptr<BaseConvert> record;
};

}  // namespace

// --- Opening and closing ---

namespace {

// The pages of the state that a read transaction of env sees (a writer of another process cannot
// reuse them meanwhile); "" when sound. Looked at again when writers moved past that state's
// header before it was read.
std::string checkPagesOfEnv(ObjectDbEnvironment& env) {
    if (pageCheckHook) pageCheckHook(env.file);
    for (int attempt = 0;; ++attempt) {
        MDB_txn* txn = nullptr;
        if (const int rc = mdb_txn_begin(env.env, nullptr, MDB_RDONLY, &txn); rc != 0) return mdbText(rc);
        bool metaMissing = false;
        std::string bad = checkDatabasePagesOfFile(env.file.string(), mdb_txn_id(txn), metaMissing);
        mdb_txn_abort(txn);
        if (!metaMissing || attempt >= 8) return bad;
    }
}

// Opens the library's environment of env's file with a map of `mapSize` bytes: 0, or the
// library's error (env->env then null).
int openEnvironment(ObjectDbEnvironment& env, size_t mapSize) {
    int rc = mdb_env_create(&env.env);
    if (rc != 0) {
        env.env = nullptr;
        return rc;
    }
    mdb_env_set_mapsize(env.env, mapSize);
    mdb_env_set_maxdbs(env.env, 256);
    mdb_env_set_maxreaders(env.env, 254);
    // MDB_NOMETASYNC: a commit flushes its pages once, and its meta page reaches the disk with
    // the next commit's flush (or the system's): a power loss may undo the last commit, as it
    // may undo the last commits of SQLite in WAL mode with synchronous=NORMAL, and never leaves
    // a meta page whose pages are not on the disk (the earlier meta page stays whole and valid).
    rc = mdb_env_open(env.env, env.file.string().c_str(), MDB_NOSUBDIR | MDB_NOTLS | MDB_NOMETASYNC, 0644);
    if (rc != 0) {
        mdb_env_close(env.env);
        env.env = nullptr;
    }
    return rc;
}

// Opens the library's environment of env.file and checks it before any read of the library: its
// map, its length, every page of its committed state. Throws ObjectDbError (env.env null).
void openAndCheck(ObjectDbEnvironment& env) {
    const fs::path& file = env.file;
    std::error_code ec;
    const bool existed = fs::exists(file, ec);
    int64_t fileBytes = 0;
    if (existed) {
        const auto bytes = fs::file_size(file, ec);
        // The library takes an empty file for a new database: a file that holds nothing is no
        // database (a copy or a disk that stopped before its first page). Only a file that this
        // opening creates starts empty.
        if (!ec && bytes == 0)
            fail(TS::lArgs("3271^The file {0} is no readable object database: {1}",
                           {DynValue(env.where()), DynValue(std::string("empty (0 bytes)"))}));
        fileBytes = ec ? 0 : static_cast<int64_t>(bytes);
    }
    // The map: the reservation, or twice the file when that is more; halved while the address
    // space has not as much again left beside it or refuses it, down to twice the file; at last
    // just what the file holds.
    const int64_t halvedDownTo = roundUpToStep(fileBytes * 2);
    const int64_t atLeast = roundUpToStep(fileBytes);
    for (int64_t size = std::max(initialMapSize.load(), halvedDownTo);;) {
        const int rc = size > halvedDownTo && !addressSpaceHasRoom(2 * size)
                           ? ENOMEM
                           : openEnvironment(env, static_cast<size_t>(size));
        if (rc == 0) break;
        if (rc != ENOMEM || size <= atLeast) {
            // What a refused opening made of a file that was not there is no database either.
            if (!existed && fs::exists(file, ec) && fs::file_size(file, ec) == 0) fs::remove(file, ec);
            env.failRc("mdb_env_open", rc);
        }
        size = size / 2 >= halvedDownTo ? size / 2 / kMapStep * kMapStep : atLeast;
    }
    // A file cut short (a copy or a disk that stopped midway) would be read past its end, and
    // the process stopped by the bus: it must hold every page its header names.
    {
        MDB_envinfo info;
        MDB_stat st;
        mdb_env_info(env.env, &info);
        mdb_env_stat(env.env, &st);
        const std::uintmax_t needed = (static_cast<std::uintmax_t>(info.me_last_pgno) + 1) * st.ms_psize;
        const std::uintmax_t bytes = fs::file_size(file, ec);
        if (ec || bytes < needed) {
            mdb_env_close(env.env);
            env.env = nullptr;
            fail(TS::lArgs("3271^The file {0} is no readable object database: {1}",
                           {DynValue(env.where()), DynValue("cut short (" + std::to_string(ec ? 0 : bytes) + " of " +
                                                             std::to_string(needed) + " bytes)")}));
        }
    }
    // Every page of the committed state checked before the library reads one: a damaged page
    // would stop the process on the library's assertion or be read as records never written.
    if (std::string bad = checkPagesOfEnv(env); !bad.empty()) {
        mdb_env_close(env.env);
        env.env = nullptr;
        fail(TS::lArgs("3271^The file {0} is no readable object database: {1}", {DynValue(env.where()), DynValue(bad)}));
    }
    // Readers left by a process that was killed would hold old pages for ever.
    int dead = 0;
    mdb_reader_check(env.env, &dead);
    env.staleReaders = dead;
}

// The environment of the file, shared with the other handles of the process. The file is opened
// and its pages checked outside the registry's lock, so that the openings and closings of other
// files do not wait for it; an opening of the same file meanwhile waits for that one's end.
std::shared_ptr<ObjectDbEnvironment> acquire(const fs::path& file) {
    std::error_code ec;
    const std::string key = fs::weakly_canonical(file, ec).string();
    std::shared_ptr<ObjectDbEnvironment> env;
    {
        std::unique_lock<std::mutex> lock(registryMutex);
        auto& r = registry();
        for (auto it = r.find(key); it != r.end(); it = r.find(key)) {
            if (!it->second->opening) {
                ++it->second->refs;
                return it->second;
            }
            const std::shared_ptr<ObjectDbEnvironment> other = it->second;
            ++other->waitingForOpening;
            openingEnded.wait(lock, [&] { return !other->opening; });
            --other->waitingForOpening;
        }
        static uint64_t serials = 0;
        env = std::make_shared<ObjectDbEnvironment>();
        env->serial = ++serials;
        env->file = file;
        env->key = key;
        env->opening = true;
        env->refs = 1;
        r.emplace(key, env);
    }
    try {
        openAndCheck(*env);
    } catch (...) {
        if (env->env) mdb_env_close(env->env);
        env->env = nullptr;
        std::lock_guard<std::mutex> guard(registryMutex);
        registry().erase(key);
        env->opening = false;
        openingEnded.notify_all();
        throw;
    }
    std::lock_guard<std::mutex> guard(registryMutex);
    env->opening = false;
    openingEnded.notify_all();
    return env;
}

void release(const std::shared_ptr<ObjectDbEnvironment>& env) {
    std::lock_guard<std::mutex> guard(registryMutex);
    if (--env->refs > 0) return;
    registry().erase(env->key);
    dropIdleReads(*env);
    if (env->env) {
        // The last commit's meta page flushed before the file is closed (see MDB_NOMETASYNC).
        mdb_env_sync(env->env, 1);
        mdb_env_close(env->env);
    }
    env->env = nullptr;
}

MDB_dbi openDbi(ObjectDbEnvironment& env, const std::string& name) {
    MDB_dbi dbi = 0;
    if (const int rc = mdb_dbi_open(ws.txn, name.c_str(), MDB_CREATE, &dbi); rc != 0) failWrite(env, "mdb_dbi_open", rc);
    return dbi;
}

std::vector<std::string> splitLines(std::string_view s) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < s.size()) {
        size_t end = s.find('\n', start);
        if (end == std::string_view::npos) end = s.size();
        out.emplace_back(s.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

}  // namespace

std::shared_ptr<ObjectDb> ObjectDb::open(const fs::path& folder, const std::string& name,
                                         std::vector<std::shared_ptr<const CollectionDescriptor>> collections) {
    if (name.empty()) fail(TS::l("3196^The object database cannot be opened without a name"));
    if (ws.txn)
        fail(TS::lArgs("3193^The object database {0} is not written: this thread holds a write transaction of "
                       "another database.",
                       {DynValue(name)}));
    const fs::path file = folder / (name + "." + kExtension);
    std::shared_ptr<ObjectDb> db(new ObjectDb());
    db->env_ = acquire(file);
    db->name_ = name;
    db->collections_ = std::make_shared<Collections>();
    ObjectDbEnvironment& env = *db->env_;
    auto& byName = db->collections_->byName;
    const std::string error = runWrite(env, [&]() -> std::string {
        byName.clear();
        MDB_dbi cat = 0;
        if (const int rc = mdb_dbi_open(ws.txn, "catalogue", MDB_CREATE, &cat); rc != 0) failWrite(env, "mdb_dbi_open", rc);
        env.catalogue = cat;
        if (auto format = getKV(env, ws.txn, cat, "format")) {
            if (format->size() != 4) fail(TS::lArgs("3197^The object database {0} has no readable catalogue", {DynValue(env.where())}));
            uint32_t f;
            std::memcpy(&f, format->data(), 4);
            if (f > kDatabaseFormat)
                fail(TS::lArgs("3198^The object database {0} was written by a newer program (format {1}, this program "
                               "reads {2}): it is not opened.",
                               {DynValue(env.where()), DynValue(static_cast<int64_t>(f)),
                                DynValue(static_cast<int64_t>(kDatabaseFormat))}));
        } else {
            uint32_t f = kDatabaseFormat;
            putKV(env, cat, "format", std::string_view(reinterpret_cast<const char*>(&f), 4));
        }
        for (const auto& d : collections) {
            State::State c;
            c.d = d;
            c.data = openDbi(env, "d/" + d->name);
            c.index = openDbi(env, "i/" + d->name);
            const std::string layoutKey = catalogueKey("layout", d->name);
            const auto stored = getKV(env, ws.txn, cat, layoutKey);
            bool changed = false;
            try {
                c.layout = StoredLayout::merge(*d, stored ? *stored : std::string_view(), changed);
            } catch (const RecordFormatError& e) {
                fail(TS::lArgs("3197^The object database {0} has no readable catalogue", {DynValue(env.where())}) +
                     ": " + e.what());
            }
            if (changed) putKV(env, cat, layoutKey, c.layout.toBytes());
            for (const IndexDescriptor& i : d->indexes) {
                c.indexIds.push_back(indexId(i.storedName()));
                c.carried.push_back(StoredLayout::ofProperties(*d, i.carried));
            }
            // The search text is kept as one more index, after the collection's own.
            const std::string searchName = d->searchTextName();
            if (!searchName.empty()) c.searchId = indexId(searchName);
            {
                std::vector<bool> seen(d->properties.size(), false);
                auto add = [&](size_t n) {
                    if (seen[n]) return;
                    seen[n] = true;
                    c.entryProperties.push_back(n);
                };
                for (const IndexDescriptor& i : d->indexes) {
                    for (const IndexComponent& comp : i.components) add(comp.property);
                    for (const size_t n : i.carried) add(n);
                }
                for (const size_t n : d->searchText) add(n);
            }
            // The indexes the file keeps for the collection: build the new ones, drop those no
            // longer described.
            const std::string indexesKey = catalogueKey("indexes", d->name);
            const auto builtText = getKV(env, ws.txn, cat, indexesKey);
            const std::vector<std::string> built = builtText ? splitLines(*builtText) : std::vector<std::string>();
            std::string now;
            for (const IndexDescriptor& i : d->indexes) now += i.storedName() + "\n";
            if (!searchName.empty()) now += searchName + "\n";
            if (!builtText || *builtText != now) {
                std::set<std::string> wanted;
                for (const IndexDescriptor& i : d->indexes) wanted.insert(i.storedName());
                if (!searchName.empty()) wanted.insert(searchName);
                for (const std::string& old : built) {
                    if (wanted.count(old)) continue;
                    const std::string id = indexId(old);
                    std::vector<std::string> doomed;
                    Cursor cur(env, ws.txn, c.index);
                    for (bool ok = cur.get(MDB_SET_RANGE, id); ok && startsWith(cur.k(), id); ok = cur.get(MDB_NEXT))
                        doomed.emplace_back(cur.k());
                    for (const std::string& k : doomed) delKV(env, c.index, k);
                }
                std::vector<size_t> fresh;
                for (size_t i = 0; i < d->indexes.size(); ++i)
                    if (std::find(built.begin(), built.end(), d->indexes[i].storedName()) == built.end())
                        fresh.push_back(i);
                if (!searchName.empty() && std::find(built.begin(), built.end(), searchName) == built.end())
                    fresh.push_back(d->indexes.size());
                if (!fresh.empty()) {
                    std::vector<std::pair<std::string, std::string>> entries;
                    Cursor cur(env, ws.txn, c.data);
                    for (bool ok = cur.get(MDB_FIRST); ok; ok = cur.get(MDB_NEXT)) {
                        const int64_t id = idOfKey(cur.k());
                        std::vector<std::string> keys;
                        try {
                            keys = storedIndexKeys(c, cur.v(), id);
                        } catch (const RecordFormatError& e) {
                            fail(recordError(c, id, e.what()));
                        }
                        // The values a fresh index carries, from the record read whole.
                        std::unique_ptr<BaseConvert> record;
                        for (size_t i : fresh) {
                            if (i < d->indexes.size() && !d->indexes[i].carried.empty() && !record) {
                                record = d->make();
                                decodeRecord(c, id, cur.v(), *record);
                            }
                            entries.emplace_back(keys[i], i < d->indexes.size() && record
                                                              ? entryValue(c, i, *record)
                                                              : std::string());
                        }
                    }
                    for (const auto& [k, v] : entries) putKV(env, c.index, k, v);
                }
                putKV(env, cat, indexesKey, now);
            }
            byName.emplace(d->name, std::move(c));
        }
        return "";
    });
    if (!error.empty()) {
        release(db->env_);
        db->env_.reset();
        fail(error);
    }
    db->open_ = true;
    return db;
}

ObjectDb::~ObjectDb() { close(); }

bool ObjectDb::close() {
    if (!open_) return true;
    if (ws.txn && ws.env == env_.get()) return false;
    open_ = false;
    // Each thread opens its own handle: this thread's idle read goes with it.
    if (auto it = threadReads.byEnv.find(env_->serial); it != threadReads.byEnv.end() && !it->second->busy) {
        abortIdle(*it->second);
        threadReads.byEnv.erase(it);
    }
    release(env_);
    return true;
}

const fs::path& ObjectDb::file() const { return env_->file; }

// --- Transactions ---

namespace {

ObjectDbEnvironment& openEnv(const ObjectDb& db, const std::shared_ptr<ObjectDbEnvironment>& env) {
    if (!db.isOpen() || !env)
        fail(TS::lArgs("3199^The object database {0} is closed", {DynValue(db.name())}));
    return *env;
}

const State::State& stateOf(const ObjectDb::Collections& all, std::string_view collection) {
    auto it = all.byName.find(collection);
    if (it == all.byName.end())
        fail(TS::lArgs("3189^The object database has no collection {0}", {DynValue(std::string(collection))}));
    return it->second;
}

}  // namespace

std::string ObjectDb::write(const std::function<std::string()>& work) {
    if (!isOpen()) return TS::lArgs("3199^The object database {0} is closed", {DynValue(name_)});
    return runWrite(*env_, work);
}

bool ObjectDb::inWriteTransaction() { return ws.txn != nullptr; }

std::optional<std::pair<uint64_t, uint64_t>> ObjectDb::committedState() const {
    ObjectDbEnvironment& env = openEnv(*this, env_);
    if (ws.txn) return std::nullopt;
    // The id of the last committed write transaction, read from the file's meta pages.
    MDB_envinfo info;
    if (const int rc = mdb_env_info(env.env, &info); rc != 0) env.failRc("mdb_env_info", rc);
    return std::pair<uint64_t, uint64_t>{env.serial, static_cast<uint64_t>(info.me_last_txnid)};
}

std::optional<std::vector<int64_t>> ObjectDb::idsOfOwnCommitSince(const std::pair<uint64_t, uint64_t>& before,
                                                                  std::string_view collection) const {
    const std::optional<std::pair<uint64_t, uint64_t>> now = committedState();
    if (!now || !ownCommit.kept || ownCommit.serial != now->first || before.first != now->first ||
        ownCommit.txnId != now->second || before.second + 1 != ownCommit.txnId)
        return std::nullopt;
    std::vector<int64_t> ids;
    for (const Noted& n : ownCommit.notes) {
        if (n.collection != collection) continue;
        if (n.whole) return std::nullopt;
        ids.push_back(n.id);
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

void ObjectDb::prepareThread() {
    // Thread-locals end in the reverse order of their making.
    static_cast<void>(threadReads.byEnv.size());
    static_cast<void>(ws.depth);
    static_cast<void>(ownCommit.txnId);
    static_cast<void>(heldTxns);
}

void ObjectDb::afterCommit(std::function<void()> action, const std::string& key) {
    if (!ws.txn) {
        runAction(action);
        return;
    }
    if (!key.empty())
        for (const auto& pending : ws.onCommit)
            if (pending.first == key) return;
    ws.onCommit.emplace_back(key, std::move(action));
}

void ObjectDb::afterWriteEnds(std::function<void()> action) {
    if (!ws.txn) {
        runAction(action);
        return;
    }
    ws.onEnd.push_back(std::move(action));
}

// --- Records ---

void ObjectDb::put(BaseConvert& record) {
    ObjectDbEnvironment& env = openEnv(*this, env_);
    const State::State& c = stateOf(*collections_, record.schema().className);
    inWrite(env, [&] {
        int64_t id = c.d->idOf(record);
        const bool fresh = isNewRecordId(id);
        if (fresh) id = nextId(env, c);
        bumpNextId(env, c, id);
        const std::string bytes = RecordCodec::encodeRepairing(record, *c.d, c.layout);
        // The entries of the record it replaces, one per index: an entry that stays the same is
        // left as it is, and a record stored as it already is is not written again.
        std::vector<std::string> oldKeys;
        bool same = false;
        bool sameEntries = false;
        uint64_t before = 0;  // the stamp of the record it replaces
        // The bytes stay unchanged until the first write below, past their last use; the
        // cursor that found them stays on the record until then (no write of its store between).
        const bool read = !fresh && ws.lastRead.set && ws.lastRead.dbi == c.data && ws.lastRead.id == id;
        auto putRecord = [&] {
            if (read) putAtCursor(env, idKey(id), bytes);
            else putKV(env, c.data, idKey(id), bytes);
        };
        if (!fresh) {
            if (auto old = read ? std::optional<std::string_view>(ws.lastRead.bytes)
                                : getKV(env, ws.txn, c.data, idKey(id))) {
                same = *old == bytes;
                // A copy read before another save changed the record would undo that save.
                if (RecordCodec::isObjectDbStamp(record.readStamp) && record.readStampId == id) {
                    before = storedStamp(c, *old, record.readStamp);
                    if (!same && before != 0 && before != record.readStamp &&
                        !stampOfUndonePut(&c, id, record.readStamp, before) && !writtenInThisWrite(c.d->name, id))
                        throw ObjectDbError(TS::l(kChangedElsewhere));
                }
                if (!same) {
                    try {
                        // Indexed values all as stored (a quantity changed): the entries stay.
                        sameEntries = sameIndexedValues(c, *old, bytes, read && ws.lastRead.checked);
                        if (!sameEntries) oldKeys = storedIndexKeys(c, *old, id);
                    } catch (const RecordFormatError&) {
                        sameEntries = false;
                        dropEntriesOfId(env, c, id);
                    }
                }
            }
        }
        if (!same && sameEntries) putRecord();
        if (!same && !sameEntries) {
            putRecord();
            const std::vector<std::string> keys = indexKeys(c, record, id);
            for (size_t i = 0; i < oldKeys.size(); ++i)
                if (i >= keys.size() || oldKeys[i] != keys[i]) delKV(env, c.index, oldKeys[i]);
            for (size_t i = 0; i < keys.size(); ++i) {
                // An entry that carries values is written again: one of them may have changed.
                const bool carries = i < c.d->indexes.size() && !c.d->indexes[i].carried.empty();
                if (i >= oldKeys.size() || oldKeys[i] != keys[i] || carries)
                    putKV(env, c.index, keys[i], carries ? entryValue(c, i, record) : std::string());
            }
        }
        c.d->setId(record, id);
        // The copy is now the record as stored, for its next save.
        if (record.asStored()) {
            record.readStamp = RecordCodec::stampOf(bytes, *c.d, c.layout);
            record.readStampId = id;
            ws.stamped.push_back({&c, id, before, record.readStamp});
        }
        note(c.d->name, id, false);
    });
}

bool ObjectDb::remove(std::string_view collection, int64_t id) {
    ObjectDbEnvironment& env = openEnv(*this, env_);
    const State::State& c = stateOf(*collections_, collection);
    bool removed = false;
    inWrite(env, [&] {
        const auto old = getKV(env, ws.txn, c.data, idKey(id));
        if (!old) return;
        // The next id as it stands with the record: the commit keeps it when it was the last.
        nextId(env, c);
        dropOldEntries(env, c, id, *old);
        delKV(env, c.data, idKey(id));
        note(c.d->name, id, false);
        removed = true;
    });
    return removed;
}

void ObjectDb::clear(std::string_view collection) {
    ObjectDbEnvironment& env = openEnv(*this, env_);
    const State::State& c = stateOf(*collections_, collection);
    inWrite(env, [&] {
        ws.lastRead.set = false;
        nextId(env, c);  // kept by the commit: the ids of the records cleared are not handed out again
        for (MDB_dbi dbi : {c.data, c.index})
            if (const int rc = mdb_drop(ws.txn, dbi, 0); rc != 0) failWrite(env, "mdb_drop", rc);
        note(c.d->name, 0, true);
    });
}

void ObjectDb::noteWholeCollection(std::string_view collection) {
    ObjectDbEnvironment& env = openEnv(*this, env_);
    const State::State& c = stateOf(*collections_, collection);
    inWrite(env, [&] { note(c.d->name, 0, true); });
}

void ObjectDb::clearAll() {
    throwIfError(write([&]() -> std::string {
        for (const auto& [name, c] : collections_->byName) clear(name);
        return "";
    }));
}

bool ObjectDb::get(std::string_view collection, int64_t id, BaseConvert& into) const {
    ObjectDbEnvironment& env = openEnv(*this, env_);
    const State::State& c = stateOf(*collections_, collection);
    ReadScope scope(env);
    const auto bytes = getKV(env, scope.txn, c.data, idKey(id));
    if (!bytes) return false;
    decodeRecord(c, id, *bytes, into);
    return true;
}

FieldValue ObjectDb::property(std::string_view collection, int64_t id, int64_t number) const {
    ObjectDbEnvironment& env = openEnv(*this, env_);
    const State::State& c = stateOf(*collections_, collection);
    if (number < 0 || number >= static_cast<int64_t>(c.d->properties.size()))
        fail("Unknown property with id " + std::to_string(number));
    ReadScope scope(env);
    // In the thread's write transaction the record is found through the cursor that a put of it
    // which follows replaces it through.
    const bool keep = ws.txn && scope.txn == ws.txn;
    const auto bytes = keep ? getAtCursor(env, c.data, idKey(id)) : getKV(env, scope.txn, c.data, idKey(id));
    if (!bytes) fail(TS::lArgs("3192^The record {1} of {0} cannot be read: {2}",
                               {DynValue(c.d->name), DynValue(id), DynValue(std::string("there is none"))}));
    if (keep) {
        ws.lastRead.bytes.assign(bytes->data(), bytes->size());
        ws.lastRead.dbi = c.data;
        ws.lastRead.id = id;
        ws.lastRead.set = true;
        ws.lastRead.checked = false;
    }
    FieldValue value = decodeOne(c, id, *bytes, static_cast<size_t>(number));
    if (keep) ws.lastRead.checked = true;  // the decode checked the whole record
    return value;
}

// --- Queries ---

namespace {

// The properties that a test of the filter (and of the walk's range) reads, for a match that
// needs no record but the test: false when one of them cannot be read alone. A field that the
// collection does not store keeps the constructor's value, as in a whole decode; the local id is
// set apart.
bool testedProperties(const State::State& c, const ObjectDbFilter& f, std::vector<size_t>& out) {
    if (f.kind != ObjectDbFilter::Kind::condition) {
        for (const ObjectDbFilter& child : f.children)
            if (!testedProperties(c, child, out)) return false;
        return true;
    }
    const int n = c.d->number(f.condition.field);
    if (n < 0) return true;
    if (c.d->properties[static_cast<size_t>(n)].kind == StoredKind::ListEmbedded) return false;
    if (std::find(out.begin(), out.end(), static_cast<size_t>(n)) == out.end()) out.push_back(static_cast<size_t>(n));
    return true;
}

// The filter of a walk whose entries carry what it tests, as a test of the values where they lie
// in an entry (no record made, nothing allocated): an AND of comparisons of a flag with a flag or
// of an integer with an integer, each answering as ObjectDbFilter::matches does. None for a
// filter of anything else, whose entries are then tested on a record made of their values.
struct CarriedTest {
    struct Term {
        size_t k;  // the place of its property in numbers
        ObjectDbOp op;
        int64_t value;  // a flag as 0 or 1
    };
    std::vector<size_t> numbers;
    std::vector<Term> terms;
    std::vector<CheckedRecord::Scalar> values;

    // Its terms, when the filter is of those alone: false when it is not.
    bool add(const State::State& c, const ObjectDbFilter& f) {
        if (f.kind == ObjectDbFilter::Kind::andGroup) {
            for (const ObjectDbFilter& child : f.children)
                if (!add(c, child)) return false;
            return true;
        }
        if (f.kind != ObjectDbFilter::Kind::condition) return false;
        const ObjectDbCondition& cond = f.condition;
        switch (cond.op) {
            case ObjectDbOp::equal:
            case ObjectDbOp::notEqual:
            case ObjectDbOp::greater:
            case ObjectDbOp::greaterOrEqual:
            case ObjectDbOp::less:
            case ObjectDbOp::lessOrEqual: break;
            default: return false;
        }
        const int n = c.d->number(cond.field);
        if (n < 0) return false;
        const StoredKind kind = c.d->properties[static_cast<size_t>(n)].kind;
        int64_t value = 0;
        if (kind == StoredKind::Bool && cond.value.isBool()) value = cond.value.asBool() ? 1 : 0;
        else if ((kind == StoredKind::Int || kind == StoredKind::OptInt) && cond.value.isInt())
            value = cond.value.asInt();
        else return false;
        size_t k = 0;
        while (k < numbers.size() && numbers[k] != static_cast<size_t>(n)) ++k;
        if (k == numbers.size()) numbers.push_back(static_cast<size_t>(n));
        terms.push_back({k, cond.op, value});
        return true;
    }
    // Of the values read into `values`: 1 a match, 0 none, -1 an entry that lacks one of them (an
    // older layout: its default is read on a record).
    int test() const {
        for (const Term& t : terms) {
            const CheckedRecord::Scalar& v = values[t.k];
            if (v.absent) return -1;
            if (v.none) {
                // No value is comparable with none but a null: only notEqual holds.
                if (t.op != ObjectDbOp::notEqual) return 0;
                continue;
            }
            const auto x = static_cast<int64_t>(v.bits);
            bool ok = false;
            switch (t.op) {
                case ObjectDbOp::equal: ok = x == t.value; break;
                case ObjectDbOp::notEqual: ok = x != t.value; break;
                case ObjectDbOp::greater: ok = x > t.value; break;
                case ObjectDbOp::greaterOrEqual: ok = x >= t.value; break;
                case ObjectDbOp::less: ok = x < t.value; break;
                case ObjectDbOp::lessOrEqual: ok = x <= t.value; break;
                default: break;
            }
            if (!ok) return 0;
        }
        return 1;
    }
};

// The record of this thread on which a walk tests its candidates, one per class of record (known
// by the function that makes it): each test sets every property it reads, so that what another
// walk left in it is never read, and a walk run inside another's emit may share it. Made once
// instead of at each walk (a head's is a record of many fields).
BaseConvert& probeRecord(const CollectionDescriptor& d) {
    thread_local std::vector<std::pair<decltype(d.make), std::unique_ptr<BaseConvert>>> kept;
    for (auto& [make, record] : kept)
        if (make == d.make) return *record;
    return *kept.emplace_back(d.make, d.make()).second;
}

// Runs the query and hands each match, in order, to emit(id, bytes, record) (record null when
// none was needed); emit answers false to stop.
template <class Emit>
void runQuery(ObjectDbEnvironment& env, MDB_txn* txn, const State::State& c, const ObjectDbQuery& q,
              bool wantRecords, const Emit& emit) {
    const bool noFilter = emptyFilter(q.filter);
    const bool sorted = !q.sort.empty();
    // The local id, which is no property, sorts as the number kLocalId.
    constexpr size_t kLocalId = static_cast<size_t>(-1);
    std::vector<std::pair<size_t, bool>> sortFields;  // property number, descending
    for (const ObjectDbSort& s : q.sort) {
        if (s.field == "id") {
            sortFields.emplace_back(kLocalId, s.descending);
            continue;
        }
        const int n = c.d->number(s.field);
        if (n < 0 || c.d->properties[static_cast<size_t>(n)].kind == StoredKind::ListEmbedded)
            fail("the collection " + c.d->name + " cannot be sorted by " + s.field);
        sortFields.emplace_back(static_cast<size_t>(n), s.descending);
    }
    // Made at the first entry that needs it (a hashed or cut value), after walkIndex has checked
    // the range against its index: most walks never need it.
    std::optional<RangeCheck> rangeCheck;
    if (q.range) rangeCheck.emplace(c, *q.range);
    int64_t skip = q.offset;
    int64_t taken = 0;
    std::vector<Match> collected;
    // A count, ids or values need no record: only the properties that the tests read are read
    // (the record's checksum still checked), and no record is handed on.
    std::vector<size_t> tested;
    const bool testOnly = !wantRecords && !sorted && testedProperties(c, q.filter, tested);
    if (testOnly && q.range) {
        if (const IndexDescriptor* index = c.d->findIndex(q.range->index)) {
            const size_t walked = q.range->equal.size() + (q.range->from || q.range->to || q.range->notNull ? 1 : 0);
            for (size_t i = 0; i < walked && i < index->components.size(); ++i) {
                const size_t n = index->components[i].property;
                if (std::find(tested.begin(), tested.end(), n) == tested.end()) tested.push_back(n);
            }
        }
    }
    // A walk of an index whose entries carry every property the filter tests: an entry that
    // proves its place in the walk is tested on its values, and no record is read for one that
    // the filter or the offset leaves out.
    std::vector<size_t> carriedTested;
    const StoredLayout* carriedLayout = nullptr;
    if (q.range && !noFilter && testedProperties(c, q.filter, carriedTested))
        if (const IndexDescriptor* index = c.d->findIndex(q.range->index); index && !index->carried.empty() &&
            std::all_of(carriedTested.begin(), carriedTested.end(), [&](size_t n) {
                return std::find(index->carried.begin(), index->carried.end(), n) != index->carried.end();
            }))
            carriedLayout = &c.carried[static_cast<size_t>(index - c.d->indexes.data())];
    std::optional<CarriedTest> carriedTest;
    if (carriedLayout) {
        carriedTest.emplace();
        if (!carriedTest->add(c, q.filter)) carriedTest.reset();
    }
    // One record for every candidate: each test sets all the properties it reads.
    BaseConvert* probe = nullptr;
    // A match handed on; an emit that takes a fourth argument learns whether its bytes' checksum
    // was checked.
    auto hand = [&emit](int64_t id, std::string_view bytes, std::unique_ptr<BaseConvert> r, bool checked) -> bool {
        if constexpr (std::is_invocable_v<const Emit&, int64_t, std::string_view, std::unique_ptr<BaseConvert>, bool>)
            return emit(id, bytes, std::move(r), checked);
        else
            return emit(id, bytes, std::move(r));
    };
    // One candidate: its bytes (looked up for an index walk), checked (unless its entry's values
    // proved it a match), then emitted or kept.
    auto consider = [&](int64_t id, std::string_view bytes, bool recheck, bool proven = false) -> bool {
        std::unique_ptr<BaseConvert> record;
        // Whether the bytes' checksum was checked here (a caller that decodes them need not again).
        bool checked = false;
        if (proven) {
            if (wantRecords || sorted) {
                record = c.d->make();
                decodeRecord(c, id, bytes, *record);
            }
        } else if (testOnly && (!noFilter || recheck)) {
            if (!probe) probe = &probeRecord(*c.d);
            try {
                const CheckedRecord stored(bytes);
                checked = true;
                for (const size_t n : tested) c.d->properties[n].field->set(*probe, stored.property(*c.d, c.layout, n));
            } catch (const RecordFormatError& e) {
                fail(recordError(c, id, e.what()));
            }
            c.d->setId(*probe, id);
            if (recheck && q.range) {
                if (!rangeCheck->matches(*probe)) return true;
            }
            if (!noFilter && !q.filter.matches(*probe)) return true;
        } else if (wantRecords || sorted || !noFilter || recheck) {
            record = c.d->make();
            decodeRecord(c, id, bytes, *record);
            if (recheck && q.range) {
                if (!rangeCheck->matches(*record)) return true;
            }
            if (!noFilter && !q.filter.matches(*record)) return true;
        }
        if (sorted) {
            collected.push_back({id, std::move(record)});
            return true;
        }
        if (skip > 0) {
            --skip;
            return true;
        }
        if (!hand(id, bytes, std::move(record), checked)) return false;
        return !(q.limit > 0 && ++taken >= q.limit);
    };
    if (q.range) {
        // The carried values of the entry tested last, and its answer (a match or none): an entry
        // that carries the same bytes (the rows of one date, mostly) passes the same checks and
        // answers the same, so that only its bytes are compared.
        std::string lastCarried;
        int lastMatched = -1;
        walkIndex(env, txn, c, *q.range, [&](const Candidate& cand) {
            const bool proven = carriedLayout && !cand.recheck;
            if (proven) {
                int matched = -1;
                if (lastMatched >= 0 && same(lastCarried, cand.carried)) matched = lastMatched;
                else {
                    try {
                        const CheckedRecord values(cand.carried);
                        if (carriedTest) {
                            values.scalars(*c.d, *carriedLayout, carriedTest->numbers, carriedTest->values);
                            matched = carriedTest->test();
                            if (matched >= 0) {
                                lastCarried.assign(cand.carried);
                                lastMatched = matched;
                            }
                        }
                        if (matched < 0) {
                            if (!probe) probe = &probeRecord(*c.d);
                            for (const size_t n : carriedTested)
                                c.d->properties[n].field->set(*probe, values.property(*c.d, *carriedLayout, n));
                        }
                    } catch (const RecordFormatError& e) {
                        fail(recordError(c, cand.id, "the values of its entry in " + q.range->index + ": " + e.what()));
                    }
                }
                if (matched < 0) {
                    c.d->setId(*probe, cand.id);
                    matched = q.filter.matches(*probe) ? 1 : 0;
                }
                if (matched == 0) return true;
                if (!sorted && skip > 0) {
                    --skip;
                    return true;
                }
            }
            const auto bytes = getKV(env, txn, c.data, idKey(cand.id));
            if (!bytes) fail(TS::lArgs("3192^The record {1} of {0} cannot be read: {2}",
                                       {DynValue(c.d->name), DynValue(cand.id),
                                        DynValue(std::string("an index entry names a missing record"))}));
            return consider(cand.id, *bytes, cand.recheck, proven);
        });
    } else {
        Cursor data(env, txn, c.data);
        for (bool ok = data.get(MDB_FIRST); ok; ok = data.get(MDB_NEXT))
            if (!consider(idOfKey(data.k()), data.v(), false)) break;
    }
    if (!sorted) return;
    // Sort keys read once per match; a date as its instant, which compares the same: a local
    // date's instant costs a time-zone conversion, too dear for every comparison.
    auto sortKey = [](FieldValue v) {
        if (const auto* d = std::get_if<DateTime>(&v)) return FieldValue(d->epochMicros());
        return v;
    };
    std::vector<std::vector<FieldValue>> keys(collected.size());
    for (size_t i = 0; i < collected.size(); ++i)
        for (const auto& [n, desc] : sortFields)
            keys[i].push_back(n == kLocalId ? FieldValue(collected[i].id)
                                            : sortKey(c.d->properties[n].field->get(*collected[i].record)));
    std::vector<size_t> order(collected.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        for (size_t k = 0; k < sortFields.size(); ++k) {
            const int cmp = compareForSort(keys[a][k], keys[b][k]);
            if (cmp != 0) return sortFields[k].second ? cmp > 0 : cmp < 0;
        }
        // Ties by local id in the direction of the last key, as SQLite's list queries end and as
        // an index walk that way gives them.
        return sortFields.back().second ? collected[a].id > collected[b].id : collected[a].id < collected[b].id;
    });
    for (size_t i : order) {
        if (skip > 0) {
            --skip;
            continue;
        }
        if (!hand(collected[i].id, {}, std::move(collected[i].record), false)) return;
        if (q.limit > 0 && ++taken >= q.limit) return;
    }
}

}  // namespace

std::vector<std::unique_ptr<BaseConvert>> ObjectDb::find(std::string_view collection, const ObjectDbQuery& query) const {
    ObjectDbEnvironment& env = openEnv(*this, env_);
    const State::State& c = stateOf(*collections_, collection);
    ReadScope scope(env);
    std::vector<std::unique_ptr<BaseConvert>> out;
    runQuery(env, scope.txn, c, query, true, [&](int64_t, std::string_view, std::unique_ptr<BaseConvert> r) {
        out.push_back(std::move(r));
        return true;
    });
    return out;
}

void ObjectDb::findInto(std::string_view collection, const ObjectDbQuery& query,
                        const std::function<BaseConvert&()>& fresh,
                        const std::function<void(std::unique_ptr<BaseConvert>)>& take) const {
    ObjectDbEnvironment& env = openEnv(*this, env_);
    const State::State& c = stateOf(*collections_, collection);
    ReadScope scope(env);
    // Asked for no records, the query tests its filter on the properties it reads and hands on
    // each match's bytes, decoded here into the caller's record: no record made and moved; bytes
    // whose checksum the filter's test checked are not checked again.
    runQuery(env, scope.txn, c, query, false,
             [&](int64_t id, std::string_view bytes, std::unique_ptr<BaseConvert> r, bool checked) {
                 if (r) take(std::move(r));
                 else decodeRecord(c, id, bytes, fresh(), checked);
                 return true;
             });
}

std::vector<int64_t> ObjectDb::ids(std::string_view collection, const ObjectDbQuery& query) const {
    ObjectDbEnvironment& env = openEnv(*this, env_);
    const State::State& c = stateOf(*collections_, collection);
    ReadScope scope(env);
    std::vector<int64_t> out;
    runQuery(env, scope.txn, c, query, false, [&](int64_t id, std::string_view, std::unique_ptr<BaseConvert>) {
        out.push_back(id);
        return true;
    });
    return out;
}

int64_t ObjectDb::count(std::string_view collection, const ObjectDbQuery& query) const {
    ObjectDbEnvironment& env = openEnv(*this, env_);
    const State::State& c = stateOf(*collections_, collection);
    ReadScope scope(env);
    if (!query.range && emptyFilter(query.filter) && query.offset == 0 && query.limit == 0) {
        MDB_stat st;
        if (const int rc = mdb_stat(scope.txn, c.data, &st); rc != 0) env.failRc("mdb_stat", rc);
        return static_cast<int64_t>(st.ms_entries);
    }
    // A walk without a filter whose every entry proves its match (no hashed or cut value) counts
    // its entries alone, as the collection's own count above: no record is looked up.
    if (query.range && emptyFilter(query.filter) && query.sort.empty()) {
        const int64_t skip = std::max<int64_t>(query.offset, 0);
        int64_t entries = 0;
        bool proven = true;
        walkIndex(env, scope.txn, c, *query.range, [&](const Candidate& cand) {
            if (cand.recheck) return proven = false;
            ++entries;
            return query.limit <= 0 || entries < skip + query.limit;
        });
        if (proven) {
            const int64_t n = std::max<int64_t>(entries - skip, 0);
            return query.limit > 0 ? std::min(n, query.limit) : n;
        }
    }
    int64_t n = 0;
    runQuery(env, scope.txn, c, query, false, [&](int64_t, std::string_view, std::unique_ptr<BaseConvert>) {
        ++n;
        return true;
    });
    return n;
}

std::vector<FieldValue> ObjectDb::values(std::string_view collection, const ObjectDbQuery& query,
                                         std::string_view property) const {
    ObjectDbEnvironment& env = openEnv(*this, env_);
    const State::State& c = stateOf(*collections_, collection);
    const int n = c.d->number(property);
    if (n < 0 || c.d->properties[static_cast<size_t>(n)].kind == StoredKind::ListEmbedded)
        fail("the collection " + c.d->name + " has no single property " + std::string(property));
    ReadScope scope(env);
    std::vector<FieldValue> out;
    runQuery(env, scope.txn, c, query, false,
             [&](int64_t id, std::string_view bytes, std::unique_ptr<BaseConvert> r) {
                 if (r) out.push_back(c.d->properties[static_cast<size_t>(n)].field->get(*r));
                 else out.push_back(decodeOne(c, id, bytes, static_cast<size_t>(n)));
                 return true;
             });
    return out;
}

namespace {

void scanRecords(ObjectDbEnvironment& env, const State::State& c, const std::vector<std::string>& properties,
                 BaseConvert& into, const std::function<bool(BaseConvert&)>& each, bool checksum) {
    std::vector<size_t> numbers;
    for (const std::string& name : properties) {
        const int n = c.d->number(name);
        if (n < 0 || c.d->properties[static_cast<size_t>(n)].kind == StoredKind::ListEmbedded)
            fail("the collection " + c.d->name + " has no single property " + name);
        numbers.push_back(static_cast<size_t>(n));
    }
    ReadScope scope(env);
    Cursor data(env, scope.txn, c.data);
    for (bool ok = data.get(MDB_FIRST); ok; ok = data.get(MDB_NEXT)) {
        const int64_t id = idOfKey(data.k());
        try {
            const CheckedRecord record = checksum ? CheckedRecord(data.v()) : CheckedRecord::withoutChecksum(data.v());
            for (size_t n : numbers) c.d->properties[n].field->set(into, record.property(*c.d, c.layout, n));
        } catch (const RecordFormatError& e) {
            fail(recordError(c, id, e.what()));
        }
        c.d->setId(into, id);
        if (!each(into)) return;
    }
}

}  // namespace

void ObjectDb::scanPropertiesToSelect(std::string_view collection, const std::vector<std::string>& properties,
                                      BaseConvert& into, const std::function<bool(BaseConvert&)>& each) const {
    ObjectDbEnvironment& env = openEnv(*this, env_);
    scanRecords(env, stateOf(*collections_, collection), properties, into, each, false);
}

std::vector<int64_t> ObjectDb::searchTextCandidates(std::string_view collection, std::string_view folded) const {
    ObjectDbEnvironment& env = openEnv(*this, env_);
    const State::State& c = stateOf(*collections_, collection);
    if (c.searchId.empty()) fail("the collection " + c.d->name + " keeps no search text");
    std::vector<int64_t> ids;
    ReadScope scope(env);
    Cursor index(env, scope.txn, c.index);
    const size_t start = c.searchId.size();
    for (bool ok = index.get(MDB_SET_RANGE, c.searchId); ok && startsWith(index.k(), c.searchId);
         ok = index.get(MDB_NEXT)) {
        const std::string_view k = index.k();
        if (k.size() < start + 9) fail("a search text entry of " + c.d->name + " is cut short");
        const std::string_view text = k.substr(start, k.size() - start - 9);
        if (k[k.size() - 9] != '\0' || text.find(folded) != std::string_view::npos) ids.push_back(idOfKey(k));
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

void ObjectDb::scanProperties(std::string_view collection, const std::vector<std::string>& properties,
                              BaseConvert& into, const std::function<bool(BaseConvert&)>& each) const {
    ObjectDbEnvironment& env = openEnv(*this, env_);
    scanRecords(env, stateOf(*collections_, collection), properties, into, each, true);
}

namespace {

// The property names a filter tests, into out.
void filterFields(const ObjectDbFilter& f, std::set<std::string>& out) {
    if (f.kind == ObjectDbFilter::Kind::condition) out.insert(f.condition.field);
    for (const ObjectDbFilter& child : f.children) filterFields(child, out);
}

}  // namespace

void ObjectDb::scanMatches(std::string_view collection, const ObjectDbQuery& query,
                           const std::vector<std::string>& properties, BaseConvert& into,
                           const std::function<bool(BaseConvert&)>& each) const {
    ObjectDbEnvironment& env = openEnv(*this, env_);
    const State::State& c = stateOf(*collections_, collection);
    if (!query.sort.empty()) fail("the matches of a sorted query of " + c.d->name + " are not scanned");
    std::set<std::string> names(properties.begin(), properties.end());
    filterFields(query.filter, names);
    // The named and tested properties, and those of the walk's index (for an entry that does not
    // prove its match).
    auto numbersOf = [&](const std::set<std::string>& of) {
        std::vector<size_t> out;
        for (const std::string& name : of) {
            const int n = c.d->number(name);
            if (n < 0 && name == "id") continue;  // set from the key
            if (n < 0 || c.d->properties[static_cast<size_t>(n)].kind == StoredKind::ListEmbedded)
                fail("the collection " + c.d->name + " has no single property " + name);
            out.push_back(static_cast<size_t>(n));
        }
        return out;
    };
    const std::vector<size_t> read = numbersOf(names);
    const IndexDescriptor* index = query.range ? c.d->findIndex(query.range->index) : nullptr;
    if (index)
        for (const IndexComponent& comp : index->components) names.insert(c.d->properties[comp.property].name);
    const std::vector<size_t> numbers = numbersOf(names);
    // An index whose entries carry every property read: an entry that proves its match is read
    // alone, its carried values checked as a record's.
    const StoredLayout* carried = nullptr;
    if (index && !index->carried.empty() &&
        std::all_of(read.begin(), read.end(), [&](size_t n) {
            return std::find(index->carried.begin(), index->carried.end(), n) != index->carried.end();
        }))
        carried = &c.carried[static_cast<size_t>(index - c.d->indexes.data())];
    const bool noFilter = emptyFilter(query.filter);
    std::optional<ObjectDbFilter> rangeFilter;
    int64_t skip = query.offset;
    int64_t taken = 0;
    ReadScope scope(env);
    // One candidate: its named properties read (of its entry's values when `fromEntry`),
    // checked, then handed on.
    auto consider = [&](int64_t id, std::string_view bytes, bool recheck, bool fromEntry = false) -> bool {
        try {
            const CheckedRecord record(bytes);
            if (fromEntry) {
                for (size_t n : read) c.d->properties[n].field->set(into, record.property(*c.d, *carried, n));
            } else {
                for (size_t n : numbers) c.d->properties[n].field->set(into, record.property(*c.d, c.layout, n));
            }
        } catch (const RecordFormatError& e) {
            fail(recordError(c, id, fromEntry ? "the values of its entry in " + index->name + ": " + e.what() : e.what()));
        }
        c.d->setId(into, id);
        if (recheck && query.range) {
            if (!rangeFilter) rangeFilter = filterOfRange(c, *query.range);
            if (!rangeFilter->matches(into)) return true;
        }
        if (!noFilter && !query.filter.matches(into)) return true;
        if (skip > 0) {
            --skip;
            return true;
        }
        if (!each(into)) return false;
        return !(query.limit > 0 && ++taken >= query.limit);
    };
    if (query.range) {
        walkIndex(env, scope.txn, c, *query.range, [&](const Candidate& cand) {
            if (carried && !cand.recheck) return consider(cand.id, cand.carried, false, true);
            const auto bytes = getKV(env, scope.txn, c.data, idKey(cand.id));
            if (!bytes) fail(TS::lArgs("3192^The record {1} of {0} cannot be read: {2}",
                                       {DynValue(c.d->name), DynValue(cand.id),
                                        DynValue(std::string("an index entry names a missing record"))}));
            return consider(cand.id, *bytes, cand.recheck);
        });
    } else {
        Cursor data(env, scope.txn, c.data);
        for (bool ok = data.get(MDB_FIRST); ok; ok = data.get(MDB_NEXT))
            if (!consider(idOfKey(data.k()), data.v(), false)) break;
    }
}

// What the entries of one scanCarried share: the collection, the index, the properties, their
// defaults (what an entry that lacks one reads), and the values of the entry at hand.
struct ObjectDb::CarriedEntry::Scan {
    const State::State& c;
    const IndexDescriptor& index;
    const StoredLayout& layout;
    std::vector<size_t> numbers;
    std::vector<StoredKind> kinds;
    std::vector<FieldValue> defaults;
    std::vector<CheckedRecord::Scalar> values;

    [[noreturn]] void failEntry(int64_t id, const std::string& reason) const {
        fail(recordError(c, id, "the values of its entry in " + index.name + ": " + reason));
    }
    [[noreturn]] void failKind(int64_t id, size_t k) const;
    // The value of the property at place k, of one of the two kinds.
    const CheckedRecord::Scalar& value(int64_t id, size_t k, StoredKind a, StoredKind b) const {
        if (k >= kinds.size() || (kinds[k] != a && kinds[k] != b)) failKind(id, k);
        return values[k];
    }
};

void ObjectDb::CarriedEntry::Scan::failKind(int64_t id, size_t k) const {
    if (k >= kinds.size()) failEntry(id, "no property is scanned at place " + std::to_string(k));
    failEntry(id, "the property " + c.d->properties[numbers[k]].name + " is of another kind");
}

bool ObjectDb::CarriedEntry::flag(size_t k) const {
    const CheckedRecord::Scalar& v = scan_.value(id_, k, StoredKind::Bool, StoredKind::Bool);
    if (v.absent) return std::get<bool>(scan_.defaults[k]);
    return v.bits != 0;
}

int64_t ObjectDb::CarriedEntry::integer(size_t k) const {
    const CheckedRecord::Scalar& v = scan_.value(id_, k, StoredKind::Int, StoredKind::OptInt);
    if (v.absent) {
        const int64_t* d = std::get_if<int64_t>(&scan_.defaults[k]);
        return d ? *d : 0;
    }
    return v.none ? 0 : static_cast<int64_t>(v.bits);
}

double ObjectDb::CarriedEntry::decimal(size_t k) const {
    const CheckedRecord::Scalar& v = scan_.value(id_, k, StoredKind::Double, StoredKind::OptDouble);
    if (v.absent) {
        const double* d = std::get_if<double>(&scan_.defaults[k]);
        return d ? *d : 0.0;
    }
    if (v.none) return 0.0;
    double d = 0.0;
    std::memcpy(&d, &v.bits, sizeof d);
    return d;
}

std::string_view ObjectDb::CarriedEntry::text(size_t k) const {
    const CheckedRecord::Scalar& v = scan_.value(id_, k, StoredKind::Text, StoredKind::OptText);
    if (v.absent) {
        const std::string* d = std::get_if<std::string>(&scan_.defaults[k]);
        return d ? std::string_view(*d) : std::string_view();
    }
    return v.text;
}

std::optional<DateTime> ObjectDb::CarriedEntry::dateTime(size_t k) const {
    const CheckedRecord::Scalar& v = scan_.value(id_, k, StoredKind::DateTime, StoredKind::DateTime);
    if (v.absent) {
        const DateTime* d = std::get_if<DateTime>(&scan_.defaults[k]);
        return d ? std::optional<DateTime>(*d) : std::nullopt;
    }
    if (v.none) return std::nullopt;
    return DateTime::fromEpochMicros(static_cast<int64_t>(v.bits));
}

std::optional<int64_t> ObjectDb::CarriedEntry::epochMicros(size_t k) const {
    const CheckedRecord::Scalar& v = scan_.value(id_, k, StoredKind::DateTime, StoredKind::DateTime);
    if (v.absent) {
        const DateTime* d = std::get_if<DateTime>(&scan_.defaults[k]);
        return d ? std::optional<int64_t>(d->epochMicros()) : std::nullopt;
    }
    if (v.none) return std::nullopt;
    return static_cast<int64_t>(v.bits);
}

void ObjectDb::scanCarried(std::string_view collection, const IndexRange& range,
                           const std::vector<std::string>& properties,
                           const std::function<bool(const CarriedEntry&)>& each) const {
    ObjectDbEnvironment& env = openEnv(*this, env_);
    const State::State& c = stateOf(*collections_, collection);
    const IndexDescriptor* index = c.d->findIndex(range.index);
    if (!index)
        fail(TS::lArgs("3195^The collection {0} has no index {1}", {DynValue(c.d->name), DynValue(range.index)}));
    CarriedEntry::Scan scan{c, *index, c.carried[static_cast<size_t>(index - c.d->indexes.data())], {}, {}, {}, {}};
    for (const std::string& name : properties) {
        const int n = c.d->number(name);
        if (n < 0 || std::find(index->carried.begin(), index->carried.end(), static_cast<size_t>(n)) ==
                         index->carried.end())
            fail("the index " + index->name + " of " + c.d->name + " does not carry " + name);
        scan.numbers.push_back(static_cast<size_t>(n));
        scan.kinds.push_back(c.d->properties[static_cast<size_t>(n)].kind);
        scan.defaults.push_back(c.d->properties[static_cast<size_t>(n)].field->get(*c.d->defaults));
    }
    ReadScope scope(env);
    walkIndex(env, scope.txn, c, range, [&](const Candidate& cand) {
        if (cand.recheck)
            scan.failEntry(cand.id, "the entry does not prove its match, and its values are not scanned alone");
        // The entry's checksum checked, then each value named found once.
        try {
            CheckedRecord(cand.carried).scalars(*c.d, scan.layout, scan.numbers, scan.values);
        } catch (const RecordFormatError& e) {
            scan.failEntry(cand.id, e.what());
        }
        return each(CarriedEntry(scan, cand.id));
    });
}

std::optional<FieldValue> ObjectDb::max(std::string_view collection, const ObjectDbQuery& query,
                                        std::string_view property) const {
    std::optional<FieldValue> best;
    for (FieldValue& v : values(collection, query, property)) {
        if (std::holds_alternative<std::monostate>(v)) continue;
        if (!best || compareForSort(v, *best) > 0) best = std::move(v);
    }
    return best;
}

// --- Checks and test seams ---

std::string ObjectDb::checkIndexes(std::string_view collection) const {
    ObjectDbEnvironment& env = openEnv(*this, env_);
    const State::State& c = stateOf(*collections_, collection);
    ReadScope scope(env);
    // Each entry with the values it carries ("" for none).
    std::map<std::string, std::string> expected;
    Cursor data(env, scope.txn, c.data);
    for (bool ok = data.get(MDB_FIRST); ok; ok = data.get(MDB_NEXT)) {
        const int64_t id = idOfKey(data.k());
        auto record = c.d->make();
        decodeRecord(c, id, data.v(), *record);
        std::vector<std::string> keys = indexKeys(c, *record, id);
        for (size_t i = 0; i < keys.size(); ++i)
            expected.emplace(std::move(keys[i]), i < c.d->indexes.size() ? entryValue(c, i, *record) : std::string());
    }
    std::map<std::string, std::string> found;
    Cursor index(env, scope.txn, c.index);
    for (bool ok = index.get(MDB_FIRST); ok; ok = index.get(MDB_NEXT)) found.emplace(index.k(), index.v());
    if (found == expected) return "";
    size_t missing = 0, extra = 0, stale = 0;
    for (const auto& [k, v] : expected) {
        const auto it = found.find(k);
        missing += it == found.end() ? 1 : 0;
        stale += it != found.end() && it->second != v ? 1 : 0;
    }
    for (const auto& [k, v] : found) extra += expected.count(k) ? 0 : 1;
    std::string out = c.d->name + ": " + std::to_string(missing) + " index entries missing, " + std::to_string(extra) +
                      " without their record";
    if (stale > 0) out += ", " + std::to_string(stale) + " carrying other values than their record's";
    return out;
}

std::string ObjectDb::rawForTest(std::string_view collection, int64_t id) const {
    ObjectDbEnvironment& env = openEnv(*this, env_);
    const State::State& c = stateOf(*collections_, collection);
    ReadScope scope(env);
    const auto bytes = getKV(env, scope.txn, c.data, idKey(id));
    return bytes ? std::string(*bytes) : std::string();
}

void ObjectDb::putRawForTest(std::string_view collection, int64_t id, const std::string& bytes) {
    ObjectDbEnvironment& env = openEnv(*this, env_);
    const State::State& c = stateOf(*collections_, collection);
    inWrite(env, [&] {
        putKV(env, c.data, idKey(id), bytes);
        // Announced to nobody, as a damaged record would come; no reader follows it from notes.
        ws.unnoted = true;
    });
}

int64_t ObjectDb::indexEntriesForTest(std::string_view collection) const {
    ObjectDbEnvironment& env = openEnv(*this, env_);
    const State::State& c = stateOf(*collections_, collection);
    ReadScope scope(env);
    MDB_stat st;
    if (const int rc = mdb_stat(scope.txn, c.index, &st); rc != 0) env.failRc("mdb_stat", rc);
    return static_cast<int64_t>(st.ms_entries);
}

int64_t ObjectDb::mapSize() const {
    ObjectDbEnvironment& env = openEnv(*this, env_);
    MDB_envinfo info;
    mdb_env_info(env.env, &info);
    return static_cast<int64_t>(info.me_mapsize);
}

void ObjectDb::setInitialMapSizeForTest(int64_t bytes) { initialMapSize.store(bytes > 0 ? bytes : kDefaultMapSize); }

int ObjectDb::staleReadersClearedForTest() const { return openEnv(*this, env_).staleReaders; }

void ObjectDb::setDatabaseFormatForTest(uint32_t format) {
    ObjectDbEnvironment& env = openEnv(*this, env_);
    inWrite(env, [&] { putKV(env, env.catalogue, "format", std::string_view(reinterpret_cast<const char*>(&format), 4)); });
}


// --- Copies of the file ---

namespace {

// A count of the registry's entry for the file, read under its lock (0 without an entry).
int registryCount(const fs::path& file, int ObjectDbEnvironment::*count) {
    std::error_code ec;
    const std::string key = fs::weakly_canonical(file, ec).string();
    std::lock_guard<std::mutex> guard(registryMutex);
    const auto it = registry().find(key);
    return it == registry().end() ? 0 : (*it->second).*count;
}

}  // namespace

int ObjectDb::handlesOpen(const fs::path& file) { return registryCount(file, &ObjectDbEnvironment::refs); }

void ObjectDb::setPageCheckHookForTest(std::function<void(const fs::path&)> hook) { pageCheckHook = std::move(hook); }

int ObjectDb::openingsWaitingForTest(const fs::path& file) {
    return registryCount(file, &ObjectDbEnvironment::waitingForOpening);
}

int ObjectDb::otherProcessesOpen() const {
    ObjectDbEnvironment& env = openEnv(*this, env_);
    int dead = 0;
    mdb_reader_check(env.env, &dead);
    struct Seen {
        std::set<long> pids;
        long self = static_cast<long>(::getpid());
    } seen;
    // One line per reader slot: its process id, thread and transaction (a header line first).
    mdb_reader_list(
        env.env,
        [](const char* line, void* ctx) -> int {
            auto& s = *static_cast<Seen*>(ctx);
            char* end = nullptr;
            const long pid = std::strtol(line, &end, 10);
            if (end != line && pid > 0 && pid != s.self) s.pids.insert(pid);
            return 0;
        },
        &seen);
    return static_cast<int>(seen.pids.size());
}

void ObjectDb::writeCompactedCopy(const fs::path& target) const {
    ObjectDbEnvironment& env = openEnv(*this, env_);
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int e = errno;
        env.failRc(("open " + target.string()).c_str(), e);
    }
    int rc = 0;
    {
        // A read snapshot of the whole file: the map does not grow under it.
        std::shared_lock<std::shared_timed_mutex> lock(env.resize);
        ++heldTxns;
        rc = mdb_env_copyfd2(env.env, fd, MDB_CP_COMPACT);
        --heldTxns;
    }
    if (rc == 0 && ::fsync(fd) != 0) rc = errno;
    if (::close(fd) != 0 && rc == 0) rc = errno;
    if (rc != 0) {
        std::error_code ec;
        fs::remove(target, ec);
        env.failRc("mdb_env_copyfd2", rc);
    }
}

namespace {

// A read-only look at a file that is no database of the process.
struct FileCheck {
    MDB_env* env = nullptr;
    MDB_txn* txn = nullptr;
    ~FileCheck() {
        if (txn) mdb_txn_abort(txn);
        if (env) mdb_env_close(env);
    }
};

}  // namespace

std::string ObjectDb::checkFile(const fs::path& file,
                                const std::vector<std::shared_ptr<const CollectionDescriptor>>& collections) {
    const std::string where = file.string();
    auto wrong = [&](const std::string& why) {
        return TS::lArgs("3271^The file {0} is no readable object database: {1}", {DynValue(where), DynValue(why)});
    };
    std::error_code ec;
    const auto status = fs::symlink_status(file, ec);
    if (ec || !fs::is_regular_file(status)) return wrong("not a plain file");
    const auto bytes = fs::file_size(file, ec);
    if (ec) return wrong(ec.message());
    if (bytes == 0) return wrong("empty (0 bytes)");
    FileCheck f;
    int rc = mdb_env_create(&f.env);
    if (rc != 0) return wrong(mdbText(rc));
    mdb_env_set_maxdbs(f.env, 1024);
    mdb_env_set_mapsize(f.env, static_cast<size_t>(std::max<std::uintmax_t>(bytes, 1 << 20)));
    rc = mdb_env_open(f.env, file.c_str(), MDB_RDONLY | MDB_NOSUBDIR | MDB_NOLOCK | MDB_NOTLS, 0644);
    if (rc != 0) {
        mdb_env_close(f.env);
        f.env = nullptr;
        return wrong(mdbText(rc));
    }
    // Pages past the end of a cut file are never touched: the file must hold all that its
    // header names.
    MDB_envinfo info;
    MDB_stat st;
    mdb_env_info(f.env, &info);
    mdb_env_stat(f.env, &st);
    const std::uintmax_t needed = (static_cast<std::uintmax_t>(info.me_last_pgno) + 1) * st.ms_psize;
    if (bytes < needed)
        return wrong("cut short (" + std::to_string(bytes) + " of " + std::to_string(needed) + " bytes)");
    rc = mdb_txn_begin(f.env, nullptr, MDB_RDONLY, &f.txn);
    if (rc != 0) return wrong(mdbText(rc));
    // Every page checked before the library reads one (a damaged page stops it on an assertion).
    {
        bool metaMissing = false;
        if (std::string bad = checkDatabasePagesOfFile(file.string(), mdb_txn_id(f.txn), metaMissing); !bad.empty())
            return wrong(bad);
    }
    auto read = [&](MDB_dbi dbi, std::string_view k) -> std::optional<std::string_view> {
        MDB_val key = val(k), data{};
        const int r = mdb_get(f.txn, dbi, &key, &data);
        if (r == MDB_NOTFOUND) return std::nullopt;
        if (r != 0) throw ObjectDbError(mdbText(r));
        return view(data);
    };
    try {
        MDB_dbi cat = 0;
        if (mdb_dbi_open(f.txn, "catalogue", 0, &cat) != 0) return wrong("no catalogue");
        const auto format = read(cat, "format");
        if (!format || format->size() != 4) return wrong("no format in its catalogue");
        uint32_t fmt;
        std::memcpy(&fmt, format->data(), 4);
        if (fmt > kDatabaseFormat)
            return wrong("format " + std::to_string(fmt) + ", this program reads " + std::to_string(kDatabaseFormat));
        for (const auto& d : collections) {
            if (const auto layout = read(cat, catalogueKey("layout", d->name))) {
                bool changed = false;
                try {
                    StoredLayout::merge(*d, *layout, changed);
                } catch (const RecordFormatError& e) {
                    return wrong("the layout of " + d->name + ": " + e.what());
                }
            }
            if (const auto next = read(cat, catalogueKey("next", d->name)); next && next->size() != 8)
                return wrong("the next id of " + d->name);
        }
        // Every collection the file holds, described here or not: each record whole.
        MDB_dbi main = 0;
        if (const int r = mdb_dbi_open(f.txn, nullptr, 0, &main); r != 0) return wrong(mdbText(r));
        std::vector<std::string> dataNames;
        {
            MDB_cursor* cur = nullptr;
            if (const int r = mdb_cursor_open(f.txn, main, &cur); r != 0) return wrong(mdbText(r));
            MDB_val k{}, v{};
            for (int r = mdb_cursor_get(cur, &k, &v, MDB_FIRST); r == 0; r = mdb_cursor_get(cur, &k, &v, MDB_NEXT))
                if (startsWith(view(k), "d/")) dataNames.emplace_back(view(k));
            mdb_cursor_close(cur);
        }
        for (const std::string& name : dataNames) {
            const std::string collection = name.substr(2);
            MDB_dbi dbi = 0;
            if (const int r = mdb_dbi_open(f.txn, name.c_str(), 0, &dbi); r != 0)
                return wrong(collection + ": " + mdbText(r));
            MDB_cursor* cur = nullptr;
            if (const int r = mdb_cursor_open(f.txn, dbi, &cur); r != 0) return wrong(mdbText(r));
            std::string bad;
            MDB_val k{}, v{};
            int r = mdb_cursor_get(cur, &k, &v, MDB_FIRST);
            bool any = false;
            for (; r == 0 && bad.empty(); r = mdb_cursor_get(cur, &k, &v, MDB_NEXT)) {
                any = true;
                if (k.mv_size != 8) bad = "a key of " + collection;
                else if (std::string e = RecordCodec::check(view(v)); !e.empty())
                    bad = "the record " + std::to_string(idOfKey(view(k))) + " of " + collection + ": " + e;
            }
            mdb_cursor_close(cur);
            if (!bad.empty()) return wrong(bad);
            if (r != MDB_NOTFOUND) return wrong(collection + ": " + mdbText(r));
            if (any && !read(cat, catalogueKey("layout", collection))) return wrong("no layout of " + collection);
        }
    } catch (const ObjectDbError& e) {
        return wrong(e.what());
    }
    return "";
}

}  // namespace neska
