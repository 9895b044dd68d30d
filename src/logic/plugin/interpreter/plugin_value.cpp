/*
 * Makes, frees, compares, hashes and prints the values a plug-in works with. The make functions
 * build an object and, except for dates, attach it to a Heap, which charges its bytes and links it
 * into a list; the destructor undoes both. Shared pointers free what is no longer held, and
 * collect finds the circles they cannot free, through the eachRef and releaseRefs of the container
 * types. Maps keep insertion order in a vector, with a hash index beside it that relies on
 * ValueHash agreeing with valuesEqual. The text functions write through one size-limited walk that
 * survives values holding themselves.
 */
#include "logic/plugin/interpreter/plugin_value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <system_error>

#include "base/tools/string_tools.h"

namespace neska::plugin_vm {

std::u16string toU16(const std::string& utf8) {
    bool ascii = true;
    // Read as unsigned: where char is signed, a byte from 0x80 up would be negative and pass for
    // ASCII.
    for (unsigned char c : utf8)
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    // Below 0x80 one byte is one UTF-16 unit, so widening each byte is the whole conversion; an
    // empty text takes this way too.
    if (ascii) return std::u16string(utf8.begin(), utf8.end());
    return StringTools::toUtf16(utf8);
}

std::string toU8(const std::u16string& s) {
    bool ascii = true;
    for (char16_t c : s)
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) return std::string(s.begin(), s.end());
    return StringTools::fromUtf16(s);
}

// --- the heap ---

Obj::~Obj() {
    // An object never attached has no charge and no place in the list.
    if (!heap) return;
    heap->live -= charged;
    // The mutex is not recursive: no object of this heap may be freed by a thread that already
    // holds its lock. collect is built around this rule.
    std::lock_guard<std::mutex> lock(heap->mutex);
    if (prev) prev->next = next;
    else if (heap->first == this) heap->first = next;
    if (next) next->prev = prev;
    --heap->objects;
}

// Charges the object and puts it at the front of the heap's list. Call it once per object: a
// second call would charge it twice and break the links. The destructor gives back exactly the
// bytes stored in charged, and lowers live but not made.
void attach(Obj& o, const std::shared_ptr<Heap>& heap, int64_t bytes) {
    if (!heap) return;
    o.heap = heap;
    o.charged = bytes;
    heap->live += bytes;
    heap->made += bytes;
    std::lock_guard<std::mutex> lock(heap->mutex);
    o.next = heap->first;
    if (heap->first) heap->first->prev = &o;
    heap->first = &o;
    ++heap->objects;
}

namespace {

// The objects whose last holder went while this thread frees others: they are freed one after
// the other by the outermost release, never inside one another.
thread_local std::vector<std::shared_ptr<Obj>> tReleased;
// True while the loop in releaseHeld runs on this thread; nested calls then only add to tReleased.
thread_local bool tReleasing = false;

// Set while circles are emptied: everything held is taken out, texts too, so that nothing is
// freed while the heap's list is locked.
thread_local bool tTakeAll = false;

// Values that hold values are freed later, one after the other; texts and the like at once.
void take(Value& v, std::vector<std::shared_ptr<Obj>>& out) {
    // Numbers, null and values already taken hold no object. After the move below the value keeps
    // its kind but its obj is null.
    if (!v.obj) return;
    switch (v.kind) {
    case Kind::List:
    case Kind::Map:
    case Kind::Function:
    case Kind::Future:
    case Kind::Cell: out.push_back(std::move(v.obj)); return;
    default:
        // Otherwise the text stays in the value and goes when its container is cleared or
        // destroyed. During collect that would run its destructor under the lock and block for
        // ever.
        if (tTakeAll) out.push_back(std::move(v.obj));
        return;
    }
}

void refOf(const Value& v, const std::function<void(Obj*)>& f) {
    if (v.obj) f(v.obj.get());
}

}  // namespace

// Frees what an object holds without recursion. For lists nested 100000 deep, freeing one inside
// the other would use up the stack; here a call made during next.reset() adds its values to
// tReleased, returns, and leaves them to the outermost loop.
void releaseHeld(Obj& o) {
    o.releaseRefs(tReleased);
    if (tReleasing) return;
    tReleasing = true;
    while (!tReleased.empty()) {
        // Moved out before the reset, because freeing it can push to tReleased and move that
        // vector's storage.
        std::shared_ptr<Obj> next = std::move(tReleased.back());
        tReleased.pop_back();
        next.reset();
    }
    tReleasing = false;
}

// Reports one call per holder, repeats included: a list with the same object in two places reports
// it twice, matching the two holders in its use count. collect relies on this for every eachRef.
void ListObj::eachRef(const std::function<void(Obj*)>& f) const {
    for (const Value& v : items) refOf(v, f);
}
void ListObj::releaseRefs(std::vector<std::shared_ptr<Obj>>& out) {
    for (Value& v : items) take(v, out);
    items.clear();
}

void MapObj::eachRef(const std::function<void(Obj*)>& f) const {
    for (const auto& [k, v] : entries) {
        refOf(k, f);
        refOf(v, f);
    }
    // The index has its own copies of the keys, so a text key is held twice by one map. Leaving
    // these out would make collect see an outside holder and keep dead circles.
    for (const auto& [k, at] : index) refOf(k, f);
}
void MapObj::releaseRefs(std::vector<std::shared_ptr<Obj>>& out) {
    // Every key of the index is a key of the entries too: dropping the index frees nothing.
    index.clear();
    for (auto& [k, v] : entries) {
        take(k, out);
        take(v, out);
    }
    entries.clear();
    removed.clear();
    holes = 0;
}

void CellObj::eachRef(const std::function<void(Obj*)>& f) const { refOf(value, f); }
void CellObj::releaseRefs(std::vector<std::shared_ptr<Obj>>& out) { take(value, out); }

void FunctionObj::eachRef(const std::function<void(Obj*)>& f) const {
    for (const auto& c : captures)
        if (c) f(c.get());
    refOf(receiver, f);
}
void FunctionObj::releaseRefs(std::vector<std::shared_ptr<Obj>>& out) {
    for (auto& c : captures)
        if (c) out.push_back(std::move(c));
    captures.clear();
    take(receiver, out);
}

void FutureObj::eachRef(const std::function<void(Obj*)>& f) const { refOf(value, f); }
void FutureObj::releaseRefs(std::vector<std::shared_ptr<Obj>>& out) { take(value, out); }

// Frees circles and returns by how many charged bytes live fell. Example: lists a and b hold each
// other and a local holds a. Their counts 2 and 1 become 1 and 0, so a is a root and b is reached
// from it. Without the local, 1 and 1 become 0 and 0, and both are freed.
int64_t collect(const std::shared_ptr<Heap>& heap) {
    if (!heap) return 0;
    const int64_t before = heap->live;
    std::vector<std::shared_ptr<Obj>> garbage;
    {
        std::lock_guard<std::mutex> lock(heap->mutex);
        // Each object's holders less those that are objects of this heap: what is left are
        // holders outside (the machine, the host), which keep it and all it reaches. An object
        // whose last holder just went is on its way out and left alone.
        std::vector<Obj*> alive;
        alive.reserve(heap->objects);
        for (Obj* o = heap->first; o; o = o->next) {
            // Asked through a weak pointer, which adds no holder of its own to the count.
            o->gcCount = o->weak_from_this().use_count();
            o->gcMark = false;
            if (o->gcCount > 0) alive.push_back(o);
        }
        const Heap* h = heap.get();
        for (Obj* o : alive)
            o->eachRef([h](Obj* c) {
                // Objects of another heap or of none are skipped: they are not in this list, so
                // their gcCount was not set here.
                if (c->heap.get() == h) --c->gcCount;
            });
        // Marking uses its own stack, so deeply nested values do not deepen the call stack.
        // Setting gcMark before the push puts an object on it once at most.
        std::vector<Obj*> work;
        for (Obj* o : alive)
            if (o->gcCount > 0) {
                o->gcMark = true;
                work.push_back(o);
            }
        while (!work.empty()) {
            Obj* o = work.back();
            work.pop_back();
            o->eachRef([h, &work](Obj* c) {
                if (c->heap.get() == h && !c->gcMark) {
                    c->gcMark = true;
                    work.push_back(c);
                }
            });
        }
        // The rest hold one another only: kept alive here, emptied, and freed once unlocked.
        for (Obj* o : alive)
            if (!o->gcMark) garbage.push_back(o->shared_from_this());
        // releaseRefs appends to this same vector, so the count is fixed first. Growth moves only
        // the pointers, not the objects being emptied. What is appended needs no emptying here: it
        // is either among the first ones already or is freed in the usual way.
        const size_t unreached = garbage.size();
        tTakeAll = true;
        for (size_t k = 0; k < unreached; ++k) garbage[k]->releaseRefs(garbage);
        tTakeAll = false;
    }
    // Runs after the lock is gone, since each destructor takes it again.
    garbage.clear();
    return before - heap->live;
}

Value makeString(std::u16string s, const std::shared_ptr<Heap>& heap) {
    auto o = std::make_shared<StringObj>();
    o->s = std::move(s);
    // Two bytes per UTF-16 unit on top of the fixed cost; the size is read from o->s because s has
    // been moved from.
    attach(*o, heap, kStringBytes + static_cast<int64_t>(o->s.size()) * 2);
    return Value::ofObj(Kind::String, std::move(o));
}

Value makeString8(const std::string& utf8, const std::shared_ptr<Heap>& heap) { return makeString(toU16(utf8), heap); }

Value makeList(std::vector<Value> items, const std::shared_ptr<Heap>& heap) {
    auto o = std::make_shared<ListObj>();
    o->items = std::move(items);
    attach(*o, heap, kListBytes + static_cast<int64_t>(o->items.size()) * kItemBytes);
    return Value::ofObj(Kind::List, std::move(o));
}

// Charges an empty map only; set, remove and clear do not change the charge.
Value makeMap(const std::shared_ptr<Heap>& heap) {
    auto o = std::make_shared<MapObj>();
    attach(*o, heap, kMapBytes);
    return Value::ofObj(Kind::Map, std::move(o));
}

Value makeError(const std::string& type, const std::string& message, const std::shared_ptr<Heap>& heap) {
    auto o = std::make_shared<ErrorObj>();
    o->type = type;
    o->message = message;
    attach(*o, heap, kErrorBytes + static_cast<int64_t>(message.size()));
    return Value::ofObj(Kind::Error, std::move(o));
}

// Takes no heap, so a date is neither charged nor seen by collect. It holds no other values and
// cannot be part of a circle.
Value makeDateTime(const DateTime& d) {
    auto o = std::make_shared<DateTimeObj>();
    o->value = d;
    return Value::ofObj(Kind::DateTime, std::move(o));
}

Value makeFuture(Value value, const std::shared_ptr<Heap>& heap) {
    // A future is handed back as it is, so one never wraps another.
    if (value.kind == Kind::Future) return value;
    auto f = std::make_shared<FutureObj>();
    f->value = std::move(value);
    attach(*f, heap, kFutureBytes);
    return Value::ofObj(Kind::Future, std::move(f));
}

// Keys that compare equal must hash alike, or the index would miss them. Texts therefore hash by
// content, while lists and maps hash by identity.
size_t ValueHash::operator()(const Value& v) const {
    switch (v.kind) {
    case Kind::Null: return 0x9e3779b9;
    case Kind::Bool: return v.b ? 1231 : 1237;
    case Kind::Int: return std::hash<int64_t>()(v.i);
    case Kind::Double: {
        // An integral real hashes as the integer it equals (1 == 1.0).
        if (std::isfinite(v.d) && v.d == std::trunc(v.d) && std::fabs(v.d) < 9.2e18)
            return std::hash<int64_t>()(static_cast<int64_t>(v.d));
        return std::hash<double>()(v.d);
    }
    case Kind::String: return std::hash<std::u16string>()(str(v));
    case Kind::DateTime: return std::hash<int64_t>()(static_cast<DateTimeObj*>(v.obj.get())->value.wallMicros());
    default: return std::hash<const void*>()(v.obj.get());
    }
}

bool ValueKeyEq::operator()(const Value& a, const Value& b) const { return valuesEqual(a, b); }

// Null when the key is missing. The pointer leads into entries, so it holds only until the map is
// next changed: set may grow the vector and remove may compact it.
const Value* MapObj::find(const Value& key) const {
    auto it = index.find(key);
    if (it == index.end()) return nullptr;
    return &entries[it->second].second;
}

// Returns true for a new key. An existing key keeps its place and its first form: setting 1.0 in a
// map that has 1 changes the value, and the key stays 1.
bool MapObj::set(const Value& key, Value value) {
    // One look-up for both cases: the new entry's place is its index if the key is new.
    auto [it, fresh] = index.try_emplace(key, entries.size());
    if (!fresh) {
        entries[it->second].second = std::move(value);
        return false;
    }
    entries.emplace_back(key, std::move(value));
    removed.push_back(false);
    return true;
}

// Leaves a hole instead of shifting, so the positions in the index stay right. old is written only
// when the key was found.
bool MapObj::remove(const Value& key, Value* old) {
    auto it = index.find(key);
    if (it == index.end()) return false;
    const size_t k = it->second;
    index.erase(it);
    if (old) *old = std::move(entries[k].second);
    // Drops the key and value now; the empty pair only holds the place until compact.
    entries[k] = {};
    removed[k] = true;
    ++holes;
    // Compacting waits until holes are over half, which spreads its cost over many removals. Of 40
    // entries, 20 holes are left alone (40 > 40 fails) and the 21st triggers it.
    if (holes > 16 && holes * 2 > entries.size()) compact();
    return true;
}

void MapObj::clear() {
    entries.clear();
    removed.clear();
    index.clear();
    holes = 0;
}

// Closes the holes and keeps the order. Positions change (with entry 1 removed, entry 2 becomes
// 1), so the index is rebuilt, and any position remembered from before is stale.
void MapObj::compact() {
    std::vector<std::pair<Value, Value>> kept;
    kept.reserve(size());
    for (size_t k = 0; k < entries.size(); ++k)
        if (!removed[k]) kept.push_back(std::move(entries[k]));
    entries = std::move(kept);
    removed.assign(entries.size(), false);
    index.clear();
    for (size_t k = 0; k < entries.size(); ++k) index.emplace(entries[k].first, k);
    holes = 0;
}

// Writes the shortest digits that read back as the same number, always recognisable as a real: 100
// gives "100.0", 1e21 gives "1e+21".
std::string doubleText(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    // Taken before the range test, which would send zero to the scientific form; signbit is needed
    // because -0.0 == 0.
    if (d == 0) return std::signbit(d) ? "-0.0" : "0.0";
    char buf[64];
    const double a = std::fabs(d);
    if (a >= 1e21 || a < 1e-6) {
        auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
        std::string s(buf, r.ptr);
        // "1e+21" as the language writes it: a mantissa without ".0", the sign always.
        const auto e = s.find('e');
        // to_chars pads the exponent to two digits: "1.5e-07" is split into "1.5" and "-07" and
        // comes out as "1.5e-7".
        std::string mant = s.substr(0, e), exp = s.substr(e + 1);
        std::string sign = "+";
        if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
            sign = exp[0] == '-' ? "-" : "+";
            exp = exp.substr(1);
        }
        while (exp.size() > 1 && exp[0] == '0') exp.erase(0, 1);
        return mant + "e" + sign + exp;
    }
    // Between 1e-6 and 1e21 the fixed form has at most 21 digits before the point and fits the
    // buffer.
    auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
    std::string s(buf, r.ptr);
    if (s.find('.') == std::string::npos) s += ".0";
    return s;
}

namespace {

// The lists and maps being written, outermost first: one met again holds itself.
struct TextWalk {
    std::string& out;
    // Limit for the whole of out in bytes, including text that was there before the walk.
    size_t max;
    std::vector<const Obj*> open;
    bool cut = false;
};

// A plain search is enough: the depth limit keeps open at 65 entries or fewer. Entries are popped
// when written, so a list standing twice side by side is written twice.
bool isOpen(const TextWalk& w, const Obj* o) {
    for (const Obj* x : w.open)
        if (x == o) return true;
    return false;
}

void appendText(TextWalk& w, const Value& v);

void appendText(TextWalk& w, const Value& v) {
    std::string& out = w.out;
    if (w.cut) return;
    // Tested on entering a value, so brackets and short texts may carry out a little past max; the
    // callers deal with that.
    if (out.size() > w.max) {
        w.cut = true;
        return;
    }
    // Limits the recursion for deep values that are not circular. Only this branch is shortened;
    // the walk goes on and cut stays false.
    if (w.open.size() > 64) {
        out += "...";
        return;
    }
    switch (v.kind) {
    case Kind::Null:
    case Kind::Absent: out += "null"; return;
    case Kind::Bool: out += v.b ? "true" : "false"; return;
    case Kind::Int: out += std::to_string(v.i); return;
    case Kind::Double: out += doubleText(v.d); return;
    case Kind::String:
        // Compares UTF-16 units with bytes: a unit never takes less than one byte in UTF-8, so a
        // text failing here cannot fit. One that passes may still be too long in bytes, which the
        // next size test finds.
        if (out.size() + str(v).size() > w.max) {
            // What fits, and no more: the text is cut.
            out += toU8(str(v).substr(0, w.max - out.size() + 1));
            w.cut = true;
            return;
        }
        out += toU8(str(v));
        return;
    case Kind::List: {
        if (isOpen(w, v.obj.get())) {
            out += "[...]";
            return;
        }
        w.open.push_back(v.obj.get());
        out += "[";
        bool first = true;
        for (const Value& x : list(v).items) {
            if (!first) out += ", ";
            first = false;
            appendText(w, x);
            if (w.cut) break;
        }
        out += "]";
        w.open.pop_back();
        return;
    }
    case Kind::Map: {
        if (isOpen(w, v.obj.get())) {
            out += "{...}";
            return;
        }
        w.open.push_back(v.obj.get());
        out += "{";
        bool first = true;
        map(v).each([&](const Value& k, const Value& x) {
            // each goes on to the remaining entries, so they are skipped here.
            if (w.cut) return;
            if (!first) out += ", ";
            first = false;
            appendText(w, k);
            out += ": ";
            appendText(w, x);
        });
        out += "}";
        w.open.pop_back();
        return;
    }
    case Kind::Function: out += "Closure"; return;
    case Kind::Future: out += "Instance of 'Future'"; return;
    case Kind::Error: {
        auto* e = static_cast<ErrorObj*>(v.obj.get());
        // These types print a phrase in place of their name: a StateError with "No element" gives
        // "Bad state: No element", and with no message just "Bad state".
        const char* prefix = e->type == "ArgumentError"      ? "Invalid argument(s)"
                             : e->type == "StateError"       ? "Bad state"
                             : e->type == "UnsupportedError" ? "Unsupported operation"
                                                             : nullptr;
        if (e->type == "Exception" || e->type == "FormatException") {
            out += e->type;
            if (!e->message.empty()) out += ": " + e->message;
        } else if (prefix) {
            out += std::string(prefix) + (e->message.empty() ? "" : ": " + e->message);
        } else if (e->message.empty()) {
            out += e->type;
        } else {
            out += e->type + ": " + e->message;
        }
        return;
    }
    case Kind::StackTrace: out += static_cast<StackTraceObj*>(v.obj.get())->text; return;
    case Kind::DateTime: {
        const DateTime& d = static_cast<DateTimeObj*>(v.obj.get())->value;
        out += d.format("yyyy-MM-dd HH:mm:ss.SSS");
        // The pattern ends in milliseconds; the three further digits follow only when not zero, so
        // .123 with microsecond 45 reads ".123045".
        if (d.microsecond() != 0) {
            char b[8];
            std::snprintf(b, sizeof b, "%03d", d.microsecond());
            out += b;
        }
        if (d.isUtc()) out += "Z";
        return;
    }
    case Kind::Cell: out += "cell"; return;
    }
}

}  // namespace

// Returns true when the whole value fitted. On false, out holds a beginning that can be longer
// than maxBytes, and the caller marks or trims it.
bool appendText(std::string& out, const Value& v, size_t maxBytes) {
    TextWalk w{out, maxBytes, {}, false};
    appendText(w, v);
    return !w.cut && out.size() <= maxBytes;
}

std::string shortText(const Value& v, size_t maxBytes) {
    std::string out;
    bool whole = true;
    if (v.kind == Kind::String) {
        const std::u16string& s = str(v);
        whole = s.size() <= maxBytes;
        // One unit more than maxBytes is enough to know the text is too long, so a huge text is
        // not converted whole.
        out = toU8(whole ? s : s.substr(0, maxBytes + 1));
    } else {
        whole = appendText(out, v, maxBytes);
    }
    if (whole && out.size() <= maxBytes) return out;
    // Steps back over UTF-8 continuation bytes so that no character is split. "aé" with a limit of
    // 2 would be cut inside é, so it becomes "a...". The dots come on top of maxBytes.
    size_t cut = std::min(maxBytes, out.size());
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    return out.substr(0, cut) + "...";
}

// A text is returned whole whatever its length; other kinds stop at about kTextCap and end in
// "...".
std::string toText(const Value& v) {
    if (v.kind == Kind::String) return toU8(str(v));
    std::string out;
    if (!appendText(out, v, kTextCap)) out += "...";
    return out;
}

std::u16string toText16(const Value& v) {
    if (v.kind == Kind::String) return str(v);
    return toU16(toText(v));
}

bool valuesEqual(const Value& a, const Value& b) {
    // Two integers are compared exactly; as doubles, 9007199254740993 and 9007199254740992 would
    // be equal. A mixed pair goes through doubles, so 1 equals 1.0.
    if (a.kind == Kind::Int && b.kind == Kind::Int) return a.i == b.i;
    if (a.isNum() && b.isNum()) return a.asDouble() == b.asDouble();
    // A left-out value (Absent) equals null; otherwise different kinds are never equal.
    if (a.kind != b.kind) return (a.kind == Kind::Null || a.kind == Kind::Absent) && (b.kind == Kind::Null || b.kind == Kind::Absent);
    switch (a.kind) {
    case Kind::Null:
    case Kind::Absent: return true;
    case Kind::Bool: return a.b == b.b;
    case Kind::String: return a.obj == b.obj || str(a) == str(b);
    case Kind::DateTime:
        return static_cast<DateTimeObj*>(a.obj.get())->value == static_cast<DateTimeObj*>(b.obj.get())->value;
    case Kind::Function: {
        if (a.obj == b.obj) return true;
        auto* x = static_cast<FunctionObj*>(a.obj.get());
        auto* y = static_cast<FunctionObj*>(b.obj.get());
        // Two closures of one program function are equal if neither captured anything. Captured
        // cells may differ, and a negative index names no program function, so there only the same
        // object is equal.
        return x->function >= 0 && x->function == y->function && x->captures.empty() && y->captures.empty();
    }
    // The remaining kinds compare by identity: two lists with the same items are not equal.
    default: return a.obj == b.obj;
    }
}

std::string kindName(const Value& v) {
    switch (v.kind) {
    case Kind::Null:
    case Kind::Absent: return "Null";
    case Kind::Bool: return "bool";
    case Kind::Int: return "int";
    case Kind::Double: return "double";
    case Kind::String: return "String";
    case Kind::List: return "List<dynamic>";
    case Kind::Map: return "Map<dynamic, dynamic>";
    case Kind::Function: return "Function";
    case Kind::Future: return "Future<dynamic>";
    // An error answers with its own type name, such as "StateError", not a common one.
    case Kind::Error: return static_cast<ErrorObj*>(v.obj.get())->type;
    case Kind::StackTrace: return "StackTrace";
    case Kind::DateTime: return "DateTime";
    case Kind::Cell: return "Cell";
    }
    return "Object";
}

}  // namespace neska::plugin_vm
