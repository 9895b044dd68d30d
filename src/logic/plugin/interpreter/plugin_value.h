#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/tools/date_time.h"

namespace neska::plugin_vm {

struct Obj;

// What a runtime has allocated and may still allocate; shared by every object it made, so that an
// object that outlives its runtime gives its bytes back safely. It also knows every object it
// charged, so that values holding one another in a circle are found and freed (collect).
struct Heap {
    std::atomic<int64_t> live{0};
    std::atomic<int64_t> made{0};  // every byte ever charged
    int64_t limit = 0;  // 0: none
    std::mutex mutex;   // guards the list of objects
    Obj* first = nullptr;
    size_t objects = 0;
};

// The kinds of interpreter value. Absent stands for a value left out of a call, never seen by code.
enum class Kind : uint8_t {
    Null,
    Bool,
    Int,
    Double,
    String,
    List,
    Map,
    Function,
    Future,
    Error,
    StackTrace,
    DateTime,
    Cell,
    Absent,
};

// One interpreter value: the scalars inline, the rest shared by reference (lists and maps are
// mutable and shared as in the plug-in language).
struct Value {
    Kind kind = Kind::Null;
    union {
        bool b;
        int64_t i;
        double d;
    };
    std::shared_ptr<Obj> obj;

    Value() : i(0) {}
    static Value null() { return Value(); }
    static Value absent() {
        Value v;
        v.kind = Kind::Absent;
        return v;
    }
    static Value boolean(bool x) {
        Value v;
        v.kind = Kind::Bool;
        v.b = x;
        return v;
    }
    static Value integer(int64_t x) {
        Value v;
        v.kind = Kind::Int;
        v.i = x;
        return v;
    }
    static Value real(double x) {
        Value v;
        v.kind = Kind::Double;
        v.d = x;
        return v;
    }
    static Value ofObj(Kind k, std::shared_ptr<Obj> o) {
        Value v;
        v.kind = k;
        v.obj = std::move(o);
        return v;
    }

    bool isNull() const { return kind == Kind::Null; }
    bool isNum() const { return kind == Kind::Int || kind == Kind::Double; }
    double asDouble() const { return kind == Kind::Int ? static_cast<double>(i) : d; }
};

// Objects charge their bytes to the heap of the runtime that made them (none for host-made ones),
// and are listed in it. Objects that hold values free what they hold without recursion, so that a
// list nested a million deep is freed like a long one.
struct Obj : std::enable_shared_from_this<Obj> {
    std::shared_ptr<Heap> heap;
    int64_t charged = 0;
    Obj* prev = nullptr;
    Obj* next = nullptr;
    int64_t gcCount = 0;
    bool gcMark = false;
    Obj() = default;
    Obj(const Obj&) = delete;
    Obj& operator=(const Obj&) = delete;
    virtual ~Obj();
    // Calls f with every object this one holds (as often as it holds it).
    virtual void eachRef(const std::function<void(Obj*)>& f) const { (void)f; }
    // Empties the object: what it holds that holds values goes into out (to be freed one after
    // the other), the rest is freed at once; while circles are emptied, everything goes into out.
    virtual void releaseRefs(std::vector<std::shared_ptr<Obj>>& out) { (void)out; }
    // Charges bytes more to the heap, if any (the caller checked the limit).
    void charge(int64_t bytes) {
        if (!heap) return;
        heap->live += bytes;
        heap->made += bytes;
        charged += bytes;
    }
};

// What each kind of object is charged: about what it takes in memory, its shared count included.
inline constexpr int64_t kStringBytes = 128;    // and 2 per character
inline constexpr int64_t kListBytes = 128;      // and kItemBytes per item
inline constexpr int64_t kItemBytes = 32;
inline constexpr int64_t kMapBytes = 256;       // and kEntryBytes per entry (with its index)
inline constexpr int64_t kEntryBytes = 160;
inline constexpr int64_t kCellBytes = 128;
inline constexpr int64_t kFunctionBytes = 160;  // and 16 per capture
inline constexpr int64_t kFutureBytes = 128;
inline constexpr int64_t kErrorBytes = 160;     // and its message

// Lists the object in the heap and charges it bytes; nothing without a heap.
void attach(Obj& o, const std::shared_ptr<Heap>& heap, int64_t bytes);
// Frees, without recursion, what an object holds (the destructors of holding objects call it).
void releaseHeld(Obj& o);
// Frees the heap's objects that only objects of the heap hold, in circles: what no value outside
// them (a machine's stack or globals, a host's value) reaches. Answers the bytes given back. To be
// called while nothing else uses the heap's objects (the runtime's lock held).
int64_t collect(const std::shared_ptr<Heap>& heap);

struct StringObj : Obj {
    std::u16string s;
};

struct ListObj : Obj {
    std::vector<Value> items;
    ~ListObj() override { releaseHeld(*this); }
    void eachRef(const std::function<void(Obj*)>& f) const override;
    void releaseRefs(std::vector<std::shared_ptr<Obj>>& out) override;
};

struct ValueHash {
    size_t operator()(const Value& v) const;
};
struct ValueKeyEq {
    bool operator()(const Value& a, const Value& b) const;
};

// A map that keeps insertion order; removed entries leave a hole until the map compacts.
struct MapObj : Obj {
    std::vector<std::pair<Value, Value>> entries;
    std::vector<bool> removed;
    size_t holes = 0;
    std::unordered_map<Value, size_t, ValueHash, ValueKeyEq> index;

    size_t size() const { return entries.size() - holes; }
    const Value* find(const Value& key) const;
    // Inserts or replaces; answers whether a new entry was made.
    bool set(const Value& key, Value value);
    bool remove(const Value& key, Value* old = nullptr);
    void clear();
    template <class F>
    void each(F&& f) const {
        for (size_t k = 0; k < entries.size(); ++k)
            if (!removed[k]) f(entries[k].first, entries[k].second);
    }
    void compact();
    ~MapObj() override { releaseHeld(*this); }
    void eachRef(const std::function<void(Obj*)>& f) const override;
    void releaseRefs(std::vector<std::shared_ptr<Obj>>& out) override;
};

struct Function;

struct CellObj : Obj {
    Value value;
    ~CellObj() override { releaseHeld(*this); }
    void eachRef(const std::function<void(Obj*)>& f) const override;
    void releaseRefs(std::vector<std::shared_ptr<Obj>>& out) override;
};

// A plug-in function with the cells it captured, or a core-library function bound to a receiver.
struct FunctionObj : Obj {
    int function = -1;  // index of the program's function; -1 for a bound core method
    std::vector<std::shared_ptr<CellObj>> captures;
    int builtinMethod = -1;  // for a bound core method
    Value receiver;
    ~FunctionObj() override { releaseHeld(*this); }
    void eachRef(const std::function<void(Obj*)>& f) const override;
    void releaseRefs(std::vector<std::shared_ptr<Obj>>& out) override;
};

struct FutureObj : Obj {
    Value value;
    ~FutureObj() override { releaseHeld(*this); }
    void eachRef(const std::function<void(Obj*)>& f) const override;
    void releaseRefs(std::vector<std::shared_ptr<Obj>>& out) override;
};

// A thrown error of the core library or of the plug-in (Exception, FormatException, ...).
struct ErrorObj : Obj {
    std::string type;  // "Exception", "FormatException", "StateError", ...
    std::string message;
};

struct StackTraceObj : Obj {
    std::string text;
};

struct DateTimeObj : Obj {
    DateTime value;
};

// The text of a UTF-8 string as an interpreter text.
std::u16string toU16(const std::string& utf8);
std::string toU8(const std::u16string& s);

Value makeString(std::u16string s, const std::shared_ptr<Heap>& heap = nullptr);
Value makeString8(const std::string& utf8, const std::shared_ptr<Heap>& heap = nullptr);
Value makeList(std::vector<Value> items = {}, const std::shared_ptr<Heap>& heap = nullptr);
Value makeMap(const std::shared_ptr<Heap>& heap = nullptr);
Value makeError(const std::string& type, const std::string& message, const std::shared_ptr<Heap>& heap = nullptr);
Value makeDateTime(const DateTime& d);
Value makeFuture(Value value, const std::shared_ptr<Heap>& heap = nullptr);

inline const std::u16string& str(const Value& v) { return static_cast<StringObj*>(v.obj.get())->s; }
inline ListObj& list(const Value& v) { return *static_cast<ListObj*>(v.obj.get()); }
inline MapObj& map(const Value& v) { return *static_cast<MapObj*>(v.obj.get()); }

// The text form of a value, as the plug-in language's toString gives it: a list or map inside
// itself shows as "[...]" or "{...}", values nested deeper than 64 as "...".
// The plain forms stop at kTextCap bytes and end with "..."; appendText stops past maxBytes and
// answers false (its text is then cut), so that the machine refuses what its memory cannot hold.
inline constexpr size_t kTextCap = size_t{16} << 20;
std::string toText(const Value& v);
std::u16string toText16(const Value& v);
bool appendText(std::string& out, const Value& v, size_t maxBytes);
// The text form cut to about maxBytes (at a character's start) and "..." when longer.
std::string shortText(const Value& v, size_t maxBytes);
// == of the plug-in language: numbers by value, texts by content, lists and maps by identity.
bool valuesEqual(const Value& a, const Value& b);
// The name of a value's kind as the language's runtimeType shows it ("int", "String", ...).
std::string kindName(const Value& v);

// The number's text as the language writes it: 1.0, 0.5, 1e+21, NaN, Infinity.
std::string doubleText(double d);

}  // namespace neska::plugin_vm
