/*
 * Implements the built-in properties, methods and functions that interpreted plug-in code can use
 * on texts, numbers, lists, maps, dates and errors. A member name is turned once into an integer
 * id by coreMethodId; getCoreProperty and callCoreMethod then switch first on the kind of the
 * receiver and next on that id, while callBuiltin picks a free function or constructor by its
 * name. Arguments go through Args, which raises a language-level error on a wrong count or kind.
 * Work is charged to the Machine with walk() and memory with need(), needList(), needText() or
 * Scratch, in general before the work is done, so a new operation has to charge for itself in the
 * same way.
 */
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "base/services/log_service.h"
#include "base/tools/plugin_lang/plugin_lexer.h"
#include "base/tools/string_tools.h"
#include "logic/plugin/interpreter/plugin_machine.h"

namespace neska::plugin_vm {

namespace {

// The one list of member names, expanded once into enum ids and once into strings, so the two
// cannot get out of step. A name added here also needs a case in getCoreProperty or
// callCoreMethod, and one in walkedBefore if its cost grows with the size of the receiver.
#define NESKA_CORE_METHODS(X)                                                                                    \
    X(toString) X(length) X(isEmpty) X(isNotEmpty) X(trim) X(trimLeft) X(trimRight) X(toUpperCase)             \
    X(toLowerCase) X(padLeft) X(padRight) X(replaceAll) X(replaceFirst) X(contains) X(startsWith) X(endsWith)   \
    X(indexOf) X(lastIndexOf) X(substring) X(split) X(codeUnitAt) X(compareTo) X(round) X(floor) X(ceil)       \
    X(truncate) X(abs) X(toInt) X(toDouble) X(toStringAsFixed) X(clamp) X(remainder) X(isNaN) X(isNegative)   \
    X(isFinite) X(isInfinite) X(isEven) X(isOdd) X(first) X(last) X(reversed) X(add) X(addAll) X(insert)        \
    X(removeAt) X(remove) X(removeLast) X(removeWhere) X(retainWhere) X(clear) X(indexWhere) X(firstWhere)     \
    X(lastWhere) X(where) X(map) X(toList) X(any) X(every) X(forEach) X(join) X(sort) X(sublist) X(fold)        \
    X(reduce) X(take) X(skip) X(elementAt) X(keys) X(values) X(containsKey) X(containsValue) X(putIfAbsent)     \
    X(year) X(month) X(day) X(hour) X(minute) X(second) X(millisecond) X(weekday) X(millisecondsSinceEpoch)    \
    X(isUtc) X(toIso8601String) X(isBefore) X(isAfter) X(isAtSameMomentAs) X(toUtc) X(toLocal) X(message)      \
    X(runtimeType) X(hashCode) X(codeUnits) X(single)

// Ids follow the order of the list from 0, so M_toString is 0 and M_length is 1. They are used
// directly as indexes into kMethodNames.
enum Method {
#define X(n) M_##n,
    NESKA_CORE_METHODS(X)
#undef X
    M_index,
    // The two operators cannot be spelled as identifiers, so they stand outside the macro. They
    // must keep this order, because their texts close kMethodNames in the same order.
    M_setIndex,
    // Equals the number of real ids and bounds the loops and checks over kMethodNames; it has to
    // stay last.
    M_count
};

// Entry k is the source name of id k. A string missing or out of place at the end would give the
// operators a wrong name in the lookup table and in error messages.
const char* const kMethodNames[] = {
#define X(n) #n,
    NESKA_CORE_METHODS(X)
#undef X
    "[]", "[]="};

// Built on the first call and kept for the life of the process. The initialisation of a local
// static is thread-safe in C++, and the table is const afterwards.
const std::unordered_map<std::string, int>& methodTable() {
    static const std::unordered_map<std::string, int> table = [] {
        std::unordered_map<std::string, int> t;
        for (int k = 0; k < M_count; ++k) t.emplace(kMethodNames[k], k);
        return t;
    }();
    return table;
}

// The name to show in an error. Ids of -1 stand for names outside the table, and then the text the
// caller passed is the one thing that tells which member was meant; with an empty name the id is
// looked up instead, and "?" covers an id out of range.
std::string methodName(int id, const std::string& name) {
    if (!name.empty()) return name;
    return id >= 0 && id < M_count ? kMethodNames[id] : "?";
}

// --- values of the arguments ---

struct Args {
    // The members are references, so the argument vector, the names and the text bound to what
    // must outlive the Args object.
    Machine& m;
    // Positional values come first, followed by the named ones in the order of names. For
    // firstWhere(f, orElse: g) v is {f, g}, names is {"orElse"}, and positional() is 1.
    std::vector<Value>& v;
    const std::vector<std::string>& names;
    const std::string& what;

    // Needs v to hold at least one value for each name; with fewer the unsigned subtraction would
    // wrap to a huge count.
    size_t positional() const { return v.size() - names.size(); }
    // Both bounds are inclusive and named values are not counted. count(1, 2) accepts substring(3)
    // and substring(3, 5).
    void count(size_t low, size_t high) const {
        const size_t n = positional();
        if (n < low || n > high)
            m.raise("ArgumentError", "'" + what + "' takes " + std::to_string(low) + (low == high ? "" : " to " + std::to_string(high)) +
                                         " values, " + std::to_string(n) + " given");
    }
    // The k-th name belongs to the k-th value after the positional ones. Returns null when the
    // name was not given; a name given with the value null returns a pointer to that null, so
    // callers test both.
    const Value* named(const std::string& name) const {
        for (size_t k = 0; k < names.size(); ++k)
            if (names[k] == name) return &v[positional() + k];
        return nullptr;
    }
    // An empty list of allowed names means that the call takes no named value at all.
    void onlyNamed(std::initializer_list<const char*> allowed) const {
        for (const std::string& n : names) {
            bool ok = false;
            for (const char* a : allowed) ok = ok || n == a;
            if (!ok) m.raise("ArgumentError", "'" + what + "' has no parameter named '" + n + "'");
        }
    }
    // No bounds check and no kind check here, unlike the typed readers below, so k must be known
    // to be within v.
    const Value& at(size_t k) const { return v[k]; }
    // An optional value given as null counts as not given: substring(2, null) runs to the end of
    // the text just as substring(2) does.
    bool has(size_t k) const { return k < positional() && !v[k].isNull() && v[k].kind != Kind::Absent; }
    // Strict about the kind: a double such as 2.0 is refused, not converted. The message counts
    // from 1, so k = 0 is reported as value 1.
    int64_t integer(size_t k) const {
        if (k >= positional() || v[k].kind != Kind::Int) m.raise("ArgumentError", "value " + std::to_string(k + 1) + " of '" + what + "' must be an int");
        return v[k].i;
    }
    // Accepts an int as well and hands it over as a double, so a large int can lose its low
    // digits. Callers that need exact integers look at the kind first.
    double number(size_t k) const {
        if (k >= positional() || !v[k].isNum()) m.raise("ArgumentError", "value " + std::to_string(k + 1) + " of '" + what + "' must be a number");
        return v[k].asDouble();
    }
    // Returns a reference to the text inside the argument, without a copy. TextSearch keeps such a
    // reference, which is valid as long as the argument itself stays in place.
    const std::u16string& text(size_t k) const {
        if (k >= positional() || v[k].kind != Kind::String) m.raise("ArgumentError", "value " + std::to_string(k + 1) + " of '" + what + "' must be a String");
        return str(v[k]);
    }
    const Value& function(size_t k) const {
        if (k >= positional() || v[k].kind != Kind::Function) m.raise("ArgumentError", "value " + std::to_string(k + 1) + " of '" + what + "' must be a function");
        return v[k];
    }
    ListObj& list(size_t k) const {
        if (k >= positional() || v[k].kind != Kind::List) m.raise("ArgumentError", "value " + std::to_string(k + 1) + " of '" + what + "' must be a List");
        // Qualified because this member hides the free function of the same name; without the
        // qualifier the call would look up the member itself.
        return plugin_vm::list(v[k]);
    }
};

// There is no truthiness: an answer of null, 0 or a text from a callback raises instead of being
// read as false or true.
bool truth(Machine& m, const Value& v, const std::string& what) {
    if (v.kind != Kind::Bool) m.raise("TypeError", "the test of '" + what + "' answered '" + kindName(v) + "', not bool");
    return v.b;
}

Value call1(Machine& m, const Value& f, const Value& x) { return m.callValue(f, {x}); }

// Hands the index back when it is in range, so that the call can stand inside a subscript. The
// valid range is 0 to size - 1, which means that nothing is valid for an empty list or text.
int64_t checkIndex(Machine& m, int64_t i, size_t size, const std::string& what) {
    // The negative test comes first, because a negative number cast to size_t would turn into a
    // huge positive one and the message would no longer rest on a plain comparison.
    if (i < 0 || static_cast<size_t>(i) >= size)
        m.raise("RangeError", "index " + std::to_string(i) + " is out of range for '" + what + "' of length " + std::to_string(size));
    return i;
}

// Three-way order shared by compareTo, sort, clamp, min and max: -1, 0 or 1. Numbers compare
// across int and double, the other kinds with their own kind only, and a mixed pair such as an int
// and a text raises.
int compareValues(Machine& m, const Value& a, const Value& b) {
    if (a.isNum() && b.isNum()) {
        // Two ints are compared as ints, since doubles cannot tell neighbours apart above 2^53:
        // 9007199254740993 and 9007199254740992 would come out equal.
        if (a.kind == Kind::Int && b.kind == Kind::Int) return a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
        const double x = a.asDouble(), y = b.asDouble();
        // A NaN is neither less nor greater than anything, so it compares as 0 with each number,
        // itself included.
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.kind == Kind::String && b.kind == Kind::String) {
        // A comparison can read at most as many characters as the shorter text has, and that is
        // what is charged before it starts.
        m.walk(static_cast<int64_t>(std::min(str(a).size(), str(b).size())));
        // Compares UTF-16 code units, not letters of a language: "Z" (90) comes before "a" (97).
        // When one text begins the other, the shorter is the lesser.
        const int c = str(a).compare(str(b));
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (a.kind == Kind::DateTime && b.kind == Kind::DateTime) {
        const auto& x = static_cast<DateTimeObj*>(a.obj.get())->value;
        const auto& y = static_cast<DateTimeObj*>(b.obj.get())->value;
        return x < y ? -1 : y < x ? 1 : 0;
    }
    // false comes before true.
    if (a.kind == Kind::Bool && b.kind == Kind::Bool) return a.b == b.b ? 0 : a.b ? 1 : -1;
    m.raise("TypeError", "'" + kindName(a) + "' and '" + kindName(b) + "' cannot be compared");
}

// A merge sort: safe with any comparator, even one that contradicts itself.
void mergeSort(std::vector<Value>& items, const std::function<bool(const Value&, const Value&)>& less) {
    const size_t n = items.size();
    std::vector<Value> buffer(n);
    // Works bottom up without recursion: runs of width 1 are merged into runs of 2, then 4, and so
    // on. {3, 1, 2} becomes {1, 3, 2} after the first pass and {1, 2, 3} after the second. Lists
    // of zero or one item never enter the loop.
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            // The last block may be short or have no right half. Clamping to n makes mid and hi
            // equal then, and the left run is copied through unchanged.
            const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            // The comparison below asks whether the right item is strictly less than the left one.
            // On a tie the left item is taken, which keeps equal items in their first order and
            // makes the sort stable.
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) buffer[k++] = less(items[j], items[i]) ? items[j++] : items[i++];
            while (i < mid) buffer[k++] = items[i++];
            while (j < hi) buffer[k++] = items[j++];
        }
        // After the swap items holds the result of this pass, so the outcome is in items however
        // many passes there were; the buffer is simply overwritten by the next one.
        items.swap(buffer);
    }
}

// The case helpers work on UTF-8, so the text is converted there and back.
std::u16string lowerOrUpper(const std::u16string& s, bool upper) {
    const std::string u8 = toU8(s);
    return toU16(upper ? StringTools::toUpper(u8) : StringTools::toLower(u8));
}

bool isSpace16(char16_t c) { return c == ' ' || (c >= 9 && c <= 13) || c == 0x85 || c == 0xA0 || c == 0xFEFF || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x3000 || c == 0x1680 || c == 0x202F || c == 0x205F; }

// Each side is trimmed on request. The right-hand loop stops at b, so a text of blanks alone gives
// an empty result and the length e - b cannot wrap.
std::u16string trim16(const std::u16string& s, bool left, bool right) {
    size_t b = 0, e = s.size();
    if (left) while (b < e && isSpace16(s[b])) ++b;
    if (right) while (e > b && isSpace16(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// A search for one pattern, in time linear in the text and the pattern, as what it is charged
// (their characters) says: the standard library's search compares the pattern again from every
// place where its first character is, the text's length times the pattern's at the worst.
class TextSearch {
public:
    static constexpr size_t npos = std::u16string::npos;

    // The pattern is kept by reference and must outlive the search. The memory charged is that of
    // the border table, one size_t for each character; patterns of zero or one character use no
    // table and are charged nothing.
    TextSearch(Machine& m, const std::u16string& pattern)
        : t_(pattern), held_(m, t_.size() > 1 ? static_cast<int64_t>(t_.size() * sizeof(size_t)) : 0) {
        // Such short patterns go to the standard search in find and findLast, which is linear for
        // them anyway, so border_ stays empty and must not be read.
        if (t_.size() <= 1) return;
        // For each beginning of the pattern, the length of the longest shorter part that both
        // begins and ends it: where the search goes on after a mismatch, without reading the
        // text again.
        border_.assign(t_.size(), 0);
        // b is the length of the border of the part before k. For "abab" the table becomes 0, 0,
        // 1, 2: at k = 2 the "a" matches the first character, at k = 3 the "b" matches the second.
        for (size_t k = 1, b = 0; k < t_.size(); ++k) {
            while (b > 0 && t_[k] != t_[b]) b = border_[b - 1];
            if (t_[k] == t_[b]) ++b;
            // Earlier entries are final by the time the loop above falls back on them, because b
            // is never larger than k.
            border_[k] = b;
        }
    }

    // The first place at or after from where the pattern is; npos when there is none.
    size_t find(const std::u16string& s, size_t from) const {
        // An empty pattern is found at from itself, provided from is not past the end of the text.
        if (t_.size() <= 1) return s.find(t_, from);
        for (size_t k = from, b = 0; k < s.size(); ++k) {
            // Looking for "aab" in "aaab", the third "a" breaks a match of 2; the table falls back
            // to 1, the "a" then makes it 2 again, and "b" completes it at k = 3. The result is 3
            // + 1 - 3 = 1, and no character of the text was read twice.
            b = next(b, s[k]);
            if (b == t_.size()) return k + 1 - b;
        }
        return npos;
    }

    // The last place where the pattern is; npos when there is none.
    size_t findLast(const std::u16string& s) const {
        // An empty pattern answers the length of the text here, the last place where it fits.
        if (t_.size() <= 1) return s.rfind(t_);
        size_t last = npos;
        for (size_t k = 0, b = 0; k < s.size(); ++k) {
            b = next(b, s[k]);
            if (b == t_.size()) {
                last = k + 1 - b;
                // A full match falls back to its longest border, so overlapping matches are seen
                // too: "aa" in "aaa" is found at 0 and then at 1. It also brings b below the
                // pattern's length again, as next() requires.
                b = border_[b - 1];
            }
        }
        return last;
    }

private:
    // How much of the pattern is matched after c, when b characters of it were.
    size_t next(size_t b, char16_t c) const {
        while (b > 0 && c != t_[b]) b = border_[b - 1];
        // Either b has dropped to 0 or the character fits at b; a character that does not even fit
        // at the start leaves 0 matched. b must be less than the pattern's length on entry.
        return c == t_[b] ? b + 1 : b;
    }

    // Declared before held_ because members are initialised in the order of declaration and the
    // size charged there is read from t_.
    const std::u16string& t_;
    const Scratch held_;
    std::vector<size_t> border_;
};

// s with from replaced by to, the first time only or everywhere (an empty pattern is met before
// each character and at the end); its size is known, and charged, before it is made.
Value replaceText(Machine& m, const std::u16string& s, const std::u16string& from, const std::u16string& to, bool onlyFirst) {
    // One search object serves both the counting pass and the building pass, so the border table
    // is made and charged once.
    const TextSearch search(m, from);
    const auto size = static_cast<int64_t>(s.size());
    int64_t count = 0;
    // An empty pattern has to be handled apart: the general loop would move on by 0 characters
    // after a match and never end.
    if (from.empty()) {
        count = onlyFirst ? 1 : size + 1;
    } else {
        // Going on behind the whole match keeps matches from overlapping: "aa" occurs once in
        // "aaa" for this purpose. For replaceFirst the count stops at 1 before another search is
        // made.
        for (size_t at = 0, f; !(onlyFirst && count == 1) && (f = search.find(s, at)) != TextSearch::npos; at = f + from.size()) ++count;
    }
    // The length of the result: what is removed goes out, what is put in comes in. Replacing "X"
    // by "--" in "aXbX" gives 4 - 2 * 1 + 2 * 2 = 6. A short text with many matches and a long
    // replacement can become very large, which is why this is known before anything is allocated.
    const int64_t chars = sizePlus(size - count * static_cast<int64_t>(from.size()), sizeTimes(count, static_cast<int64_t>(to.size())));
    m.needText(chars);
    m.walk(chars);
    std::u16string out;
    out.reserve(static_cast<size_t>(chars));
    if (from.empty()) {
        out += to;
        // The first place of an empty pattern is before the first character, so the replacement is
        // put in front of the text.
        if (onlyFirst) return m.str(std::move(out += s));
        // "ab" with an empty pattern and "-" becomes "-a-b-", which is the 2 + 3 * 1 characters
        // counted above.
        for (char16_t c : s) {
            out += c;
            out += to;
        }
        return m.str(std::move(out));
    }
    size_t at = 0;
    for (int64_t k = 0; k < count; ++k) {
        // Repeats the steps of the counting pass exactly, so a match is there for each k below
        // count. If the two loops moved on differently, f could be npos and the piece appended
        // would be wrong.
        const size_t f = search.find(s, at);
        out.append(s, at, f - at);
        out += to;
        at = f + from.size();
    }
    // What follows the last match, or the whole text when there was none.
    out.append(s, at);
    return m.str(std::move(out));
}

// Infinity and NaN have no decimal places and get their ordinary text instead.
std::string fixed(double d, int64_t digits) {
    if (!std::isfinite(d)) return doubleText(d);
    // Large enough for the longest case callers allow: the greatest double has 309 digits before
    // the point, and with a sign, the point and 20 decimals that makes 331 characters.
    char buf[512];
    // Half away from zero on the exact binary value, as the language does.
    auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, static_cast<int>(digits));
    if (r.ec != std::errc()) return doubleText(d);
    return std::string(buf, r.ptr);
}

// mode is 0 for round, 1 for floor, 2 for ceil and anything else for truncation. An int is
// returned as it is, without a trip through double that could change it.
Value roundNum(Machine& m, const Value& v, int mode) {
    if (v.kind == Kind::Int) return v;
    const double d = v.d;
    if (!std::isfinite(d)) m.raise("UnsupportedError", "Infinity or NaN toInt");
    // std::round takes halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    double r = mode == 0 ? std::round(d) : mode == 1 ? std::floor(d) : mode == 2 ? std::ceil(d) : std::trunc(d);
    // Casting a double outside the range of int64_t is undefined, so the range is checked first.
    // The upper literal rounds to 2^63 as a double, hence >=; the lower one is exactly -2^63,
    // which is a valid int and is let through.
    if (r >= 9.223372036854775807e18 || r < -9.223372036854775808e18) m.raise("UnsupportedError", "the number is too large for an int");
    return Value::integer(static_cast<int64_t>(r));
}

// --- JSON ---

void appendJsonString(std::string& out, const std::string& s) {
    out += '"';
    // Read as unsigned so that the bytes of UTF-8 sequences, 0x80 and above, are not taken for
    // control characters by the test below 0x20; they are copied through as they are.
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c < 0x20) {
                char b[8];
                std::snprintf(b, sizeof b, "\\u%04x", c);
                out += b;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

// A JSON text being written, charged as it grows: its characters as work, the text and its wide
// copy against the memory limit.
struct JsonOut {
    Machine& m;
    std::string text;
    // How much of text has already been paid for as work; never more than its size, since the text
    // is only appended to.
    size_t charged = 0;

    // Work is charged for the growth since the last call, memory for the whole text so far. The
    // factor 3 is one byte in the UTF-8 text plus two for a UTF-16 unit; characters outside ASCII
    // need no more than that per byte.
    void charge() {
        m.walk(static_cast<int64_t>(text.size() - charged));
        charged = text.size();
        m.need(sizeTimes(static_cast<int64_t>(text.size()), 3));
    }
};

// Writes the value at the end of the shared text and calls itself for lists and maps. The depth is
// the only thing that stops a list that contains itself, so it must grow by one with each nested
// call.
void appendJson(JsonOut& json, const Value& v, int depth) {
    Machine& m = json.m;
    std::string& out = json.text;
    if (depth > 200) m.raise("JsonUnsupportedObjectError", "the value is nested too deeply (or holds itself)");
    // Charging in portions of 65536 bytes lets a huge structure hit the limits while it is being
    // written, without a call for each small value. The remainder is charged by jsonText.
    if (out.size() - json.charged >= 65536) json.charge();
    switch (v.kind) {
    case Kind::Null:
    case Kind::Absent: out += "null"; return;
    case Kind::Bool: out += v.b ? "true" : "false"; return;
    case Kind::Int: out += std::to_string(v.i); return;
    case Kind::Double:
        // JSON has no spelling for Infinity and NaN, so they raise rather than produce a text that
        // no reader accepts.
        if (!std::isfinite(v.d)) m.raise("JsonUnsupportedObjectError", "Converting object to an encodable object failed: " + doubleText(v.d));
        out += doubleText(v.d);
        return;
    case Kind::String: appendJsonString(out, toU8(str(v))); return;
    case Kind::List: {
        out += '[';
        bool first = true;
        for (const Value& x : list(v).items) {
            if (!first) out += ',';
            first = false;
            appendJson(json, x, depth + 1);
        }
        out += ']';
        return;
    }
    case Kind::Map: {
        out += '{';
        bool first = true;
        map(v).each([&](const Value& k, const Value& x) {
            // Keys are not converted: {1: "a"} raises, and the program has to make texts of its
            // keys itself.
            if (k.kind != Kind::String) m.raise("JsonUnsupportedObjectError", "a map key that is not a String: " + toText(k));
            if (!first) out += ',';
            first = false;
            appendJsonString(out, toU8(str(k)));
            out += ':';
            appendJson(json, x, depth + 1);
        });
        out += '}';
        return;
    }
    // Dates, functions, errors and other objects end here; no method of the object is asked for a
    // form that could be written.
    default: m.raise("JsonUnsupportedObjectError", "Converting object to an encodable object failed: Instance of '" + kindName(v) + "'");
    }
}

// The values of a JSON text made as the parser reads it, each checked against the memory limit
// before it is made: no tree of the whole text is built beside them.
class JsonReader : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit JsonReader(Machine& m) : m_(m) {}
    // Moves the result out, so it may be called once, after the parse has ended.
    Value done() { return std::move(root_); }

    bool null() override { return add(Value()); }
    bool boolean(bool b) override { return add(Value::boolean(b)); }
    bool number_integer(number_integer_t i) override { return add(Value::integer(i)); }
    // The parser reports integers without a minus sign here. Those above the greatest int64 are
    // kept as doubles: 9223372036854775808 becomes 9.223372036854775808e18 instead of wrapping to
    // a negative number.
    bool number_unsigned(number_unsigned_t u) override {
        if (u > static_cast<uint64_t>(INT64_MAX)) return add(Value::real(static_cast<double>(u)));
        return add(Value::integer(static_cast<int64_t>(u)));
    }
    bool number_float(number_float_t d, const string_t&) override { return add(Value::real(d)); }
    bool string(string_t& s) override { return add(m_.str8(s)); }
    bool binary(binary_t&) override { return true; }  // not in a JSON text
    bool start_object(std::size_t) override { return open(m_.newMap()); }
    bool key(string_t& k) override {
        // Only remembered for now; the entry is made when its value is complete, which may be many
        // events later if the value is a list or a map.
        keys_.back() = m_.str8(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(m_.newList()); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        // Does not return, so a malformed text never reaches done() with half a value.
        m_.raise("FormatException", std::string("Unexpected character in JSON: ") + e.what());
    }

private:
    void deepest() {
        if (open_.size() > 200) m_.raise("FormatException", "the JSON text is nested more than 200 deep");
    }
    // Places a finished value where it belongs: as the root when nothing is open, at the end of
    // the innermost list, or in the innermost map under the key last read for it.
    bool add(Value v) {
        deepest();
        if (open_.empty()) root_ = std::move(v);
        else if (open_.back().kind == Kind::List) m_.listPush(list(open_.back()), std::move(v));
        else m_.mapSet(map(open_.back()), keys_.back(), std::move(v));
        return true;
    }
    // A slot for a key is pushed for lists too, although they do not use it, so that keys_.back()
    // always belongs to open_.back().
    bool open(Value container) {
        deepest();
        open_.push_back(std::move(container));
        keys_.emplace_back();
        return true;
    }
    // The container has to leave the stack before add(), which would otherwise put it into itself.
    // In {"a":[1]} the end of the array pops the list and adds it to the map under "a"; the end of
    // the object pops the map, which becomes the root.
    bool close() {
        Value v = std::move(open_.back());
        open_.pop_back();
        keys_.pop_back();
        return add(std::move(v));
    }

    Machine& m_;
    std::vector<Value> open_;  // the lists and maps being read, outermost first
    std::vector<Value> keys_;  // the key of each map's entry being read
    Value root_;
};

// No value means "not a number", and the caller decides whether that raises or answers null.
// Blanks around the number are allowed, anything else beside it is not.
std::optional<int64_t> parseInt16(const std::u16string& s16, int radix) {
    const std::u16string t = trim16(s16, true, true);
    std::string s;
    for (char16_t c : t) {
        // Checked before narrowing to char, which would otherwise cut a wide character down to
        // some unrelated ASCII one.
        if (c > 0x7F) return std::nullopt;
        s += static_cast<char>(c);
    }
    if (s.empty()) return std::nullopt;
    bool negative = false;
    size_t at = 0;
    // The sign is read by hand, because from_chars takes no plus sign, and no minus sign when it
    // reads an unsigned number. A second sign is refused there for the same reason.
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        at = 1;
    }
    // The prefix counts with radix 10 only and needs a digit behind it: "0x1F" gives 31 and
    // "-0x10" gives -16, while "0x" alone keeps radix 10 and fails at the "x".
    if (radix == 10 && s.size() > at + 2 && s[at] == '0' && (s[at + 1] == 'x' || s[at + 1] == 'X')) {
        radix = 16;
        at += 2;
    }
    if (at >= s.size()) return std::nullopt;
    uint64_t v = 0;
    auto r = std::from_chars(s.data() + at, s.data() + s.size(), v, radix);
    // The second test makes sure that the whole text was used; from_chars by itself would read
    // "12ab" as 12.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    // The negative side reaches one further than the positive one: 9223372036854775808 is accepted
    // with a minus sign and refused without.
    if (v > static_cast<uint64_t>(INT64_MAX) + (negative ? 1 : 0)) return std::nullopt;
    // Negated as an unsigned number, which wraps by definition. For 2^63 that gives 2^63 again,
    // and the cast makes it the least int; negating it as a signed number would overflow.
    return negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
}

std::optional<double> parseDouble16(const std::u16string& s16) {
    const std::u16string t = trim16(s16, true, true);
    std::string s;
    for (char16_t c : t) {
        if (c > 0x7F) return std::nullopt;
        s += static_cast<char>(c);
    }
    if (s == "NaN") return NAN;
    if (s == "Infinity" || s == "+Infinity") return INFINITY;
    if (s == "-Infinity") return -INFINITY;
    // from_chars also understands "inf" and "nan" in any mix of cases. Both contain an "n", so
    // this test leaves the exact spellings above as the only ones accepted.
    if (s.empty() || s.find_first_of("xXnN") != std::string::npos) return std::nullopt;
    const char* b = s.data();
    // from_chars does not take a leading plus sign, so it is stepped over.
    if (*b == '+') ++b;
    double d = 0;
    auto r = std::from_chars(b, s.data() + s.size(), d);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return d;
}

// The characters or items a value holds, for the work a call over it does.
int64_t sizeOf(const Value& v) {
    switch (v.kind) {
    case Kind::String: return static_cast<int64_t>(str(v).size());
    case Kind::List: return static_cast<int64_t>(list(v).items.size());
    case Kind::Map: return static_cast<int64_t>(map(v).size());
    default: return 0;
    }
}

int64_t textChars(const Value& v) { return v.kind == Kind::String ? static_cast<int64_t>(str(v).size()) : 0; }

// What each core method is charged before it runs, in characters or items (walk() takes one step
// per 8): R is the size of the receiver (a text's characters, a list's items, a map's entries),
// V the sizes of the values given (texts, lists, maps), K the characters of a text key. What a
// method makes, or the texts it compares, it charges itself as it goes (marked "+"):
//   texts  length isEmpty isNotEmpty codeUnitAt [] runtimeType ............ nothing
//          startsWith endsWith ............................................ V (compared)
//          trim trimLeft trimRight toUpperCase toLowerCase toString hashCode
//          codeUnits ...................................................... R
//          contains indexOf lastIndexOf split ............................. R + V (a linear search)
//          replaceAll replaceFirst ........................................ R + V, + the text made
//          substring ...................................................... + the text made
//          padLeft padRight ............................................... + the repetitions and the text made
//          compareTo ...................................................... + the characters compared
//   lists  length isEmpty isNotEmpty first last single add removeLast [] []=
//          elementAt hashCode runtimeType ................................. nothing
//          insert removeAt clear toList reversed where map any every forEach
//          firstWhere lastWhere indexWhere fold reduce removeWhere
//          retainWhere (and the steps of each callback) ................... R
//          contains indexOf remove ........................................ R, + the characters of texts compared
//          join ........................................................... R, + the text made
//          sort ........................................................... R log R, + the characters of texts compared
//          addAll ......................................................... V
//          sublist take skip .............................................. + the items made
//   maps   length isEmpty isNotEmpty hashCode runtimeType .................. nothing
//          [] containsKey putIfAbsent remove .............................. K (hashed and compared); remove
//                                                                           + every key when it compacts the map
//          []= (and every entry put by any means) ......................... + K
//          containsValue .................................................. R, + the characters of texts compared
//          forEach clear keys values ...................................... R
//          addAll ......................................................... V, + each entry's K
//   numbers, dates, errors: nothing. The text form of a value (toString, interpolation, print)
//   is charged by its characters as it is made (Machine::text).
int64_t walkedBefore(const Value& recv, int id, const std::vector<Value>& values) {
    // The sizes are taken when the call begins. What callbacks do later, and what the method
    // makes, is charged where it happens.
    const int64_t r = sizeOf(recv);
    int64_t given = 0;
    for (const Value& v : values) given += sizeOf(v);
    switch (recv.kind) {
    case Kind::String:
        switch (id) {
        case M_startsWith: case M_endsWith: return given;
        case M_trim: case M_trimLeft: case M_trimRight: case M_toUpperCase: case M_toLowerCase: case M_toString:
        case M_hashCode: case M_codeUnits: return r;
        case M_contains: case M_indexOf: case M_lastIndexOf: case M_split: case M_replaceAll: case M_replaceFirst:
            return r + given;
        default: return 0;
        }
    case Kind::List:
        switch (id) {
        case M_insert: case M_removeAt: case M_clear: case M_toList: case M_reversed: case M_where: case M_map:
        case M_any: case M_every: case M_forEach: case M_firstWhere: case M_lastWhere: case M_indexWhere:
        case M_fold: case M_reduce: case M_removeWhere: case M_retainWhere: case M_contains: case M_indexOf:
        case M_remove: case M_join: return r;
        // R for the copy plus R for each halving: 8 items give 8 + 3 * 8 = 32 units, which is 4
        // steps.
        case M_sort: {
            int64_t units = r;
            for (int64_t n = r; n > 1; n >>= 1) units += r;
            return units;
        }
        case M_addAll: return given;
        default: return 0;
        }
    case Kind::Map:
        switch (id) {
        case M_index: case M_containsKey: case M_putIfAbsent: case M_remove:
            // The guard is needed because the call may have come without a value, and the count of
            // the values is checked only later.
            return values.empty() ? 0 : textChars(values[0]);
        case M_containsValue: case M_forEach: case M_clear: case M_keys: case M_values: return r;
        case M_addAll: return given;
        default: return 0;
        }
    default: return 0;
    }
}

// Makes a function value out of a receiver and a method id, as in "final f = list.add". The
// receiver is stored in the object, so it stays alive as long as the function does.
Value boundMethod(Machine& m, const Value& recv, int id) {
    m.need(kFunctionBytes);
    auto fo = std::make_shared<FunctionObj>();
    attach(*fo, m.runtime.heap(), kFunctionBytes);
    // -1 marks that there is no compiled function behind it; builtinMethod and receiver tell what
    // to call.
    fo->function = -1;
    fo->builtinMethod = id;
    fo->receiver = recv;
    return Value::ofObj(Kind::Function, std::move(fo));
}

}  // namespace

// Answers -1 for a name that is no core member. The two functions below take that id and then
// report the name they were given with it.
int coreMethodId(const std::string& name) {
    auto it = methodTable().find(name);
    return it == methodTable().end() ? -1 : it->second;
}

std::string jsonText(Machine& m, const Value& v) {
    JsonOut json{m, {}};
    appendJson(json, v, 0);
    // Charges the last portion, which is smaller than the threshold in appendJson; for short texts
    // this is the only charge.
    json.charge();
    // The explicit move is needed because a member of a local object is not moved automatically on
    // return.
    return std::move(json.text);
}

Value fromJsonText(Machine& m, const std::string& text) {
    JsonReader reader(m);
    // The answer of sax_parse can be ignored: the handlers of the reader return true, and a parse
    // error raises.
    nlohmann::json::sax_parse(text, &reader);
    return reader.done();
}

Value getCoreProperty(Machine& m, const Value& recv, int id, const std::string& name) {
    // Only these properties do work that grows with the size of the receiver, so the others skip
    // the charge. It must come before the switch, where the work is done.
    if (id == M_reversed || id == M_keys || id == M_values || id == M_codeUnits || id == M_hashCode)
        m.walk(walkedBefore(recv, id, {}));
    // This and the hash code are answered before the switch on the kind, so they work on null as
    // well, where other properties raise.
    if (id == M_runtimeType) return m.str8(kindName(recv));
    // The mask clears the two highest bits, so the number is never negative and stays below 2^62.
    if (id == M_hashCode) return Value::integer(static_cast<int64_t>(ValueHash()(recv) & 0x3FFFFFFFFFFFFFFF));
    switch (recv.kind) {
    case Kind::String: {
        const auto& s = str(recv);
        switch (id) {
        case M_length: return Value::integer(static_cast<int64_t>(s.size()));
        case M_isEmpty: return Value::boolean(s.empty());
        case M_isNotEmpty: return Value::boolean(!s.empty());
        case M_codeUnits: {
            m.needList(static_cast<int64_t>(s.size()));
            std::vector<Value> items;
            items.reserve(s.size());
            for (char16_t c : s) items.push_back(Value::integer(c));
            return m.newList(std::move(items));
        }
        default: break;
        }
        break;
    }
    case Kind::Int:
    case Kind::Double: {
        const double d = recv.asDouble();
        switch (id) {
        case M_isNaN: return Value::boolean(std::isnan(d));
        // The sign bit is looked at for zero, so -0.0 counts as negative; a NaN does not, whatever
        // its sign bit.
        case M_isNegative: return Value::boolean(d < 0 || (d == 0 && std::signbit(d)));
        case M_isFinite: return Value::boolean(std::isfinite(d));
        case M_isInfinite: return Value::boolean(std::isinf(d));
        case M_isEven:
        case M_isOdd:
            // Leaves only the inner switch, so a double goes on to the torn-off method at the end,
            // like any other name its kind does not have.
            if (recv.kind != Kind::Int) break;
            // The remainder of a negative odd number is -1, not 1, so the test is against 0 and
            // isOdd is its opposite.
            return Value::boolean((recv.i % 2 == 0) == (id == M_isEven));
        default: break;
        }
        break;
    }
    case Kind::List: {
        const auto& items = list(recv).items;
        switch (id) {
        case M_length: return Value::integer(static_cast<int64_t>(items.size()));
        case M_isEmpty: return Value::boolean(items.empty());
        case M_isNotEmpty: return Value::boolean(!items.empty());
        case M_first:
        case M_last:
        case M_single:
            // Must come before front() and back(), which are undefined for an empty vector.
            if (items.empty()) m.raise("StateError", "No element");
            if (id == M_single && items.size() > 1) m.raise("StateError", "Too many elements");
            return id == M_last ? items.back() : items.front();
        case M_reversed:
            m.needList(static_cast<int64_t>(items.size()));
            // A new list, not a view: later changes of the original do not show in it. The same
            // holds for the keys and values of a map below.
            return m.newList(std::vector<Value>(items.rbegin(), items.rend()));
        default: break;
        }
        break;
    }
    case Kind::Map: {
        const MapObj& mo = map(recv);
        switch (id) {
        case M_length: return Value::integer(static_cast<int64_t>(mo.size()));
        case M_isEmpty: return Value::boolean(mo.size() == 0);
        case M_isNotEmpty: return Value::boolean(mo.size() != 0);
        case M_keys:
        case M_values: {
            m.needList(static_cast<int64_t>(mo.size()));
            std::vector<Value> items;
            items.reserve(mo.size());
            mo.each([&](const Value& k, const Value& v) { items.push_back(id == M_keys ? k : v); });
            return m.newList(std::move(items));
        }
        default: break;
        }
        break;
    }
    case Kind::DateTime: {
        const DateTime& d = static_cast<DateTimeObj*>(recv.obj.get())->value;
        switch (id) {
        case M_year: return Value::integer(d.year());
        case M_month: return Value::integer(d.month());
        case M_day: return Value::integer(d.day());
        case M_hour: return Value::integer(d.hour());
        case M_minute: return Value::integer(d.minute());
        case M_second: return Value::integer(d.second());
        case M_millisecond: return Value::integer(d.millisecond());
        case M_weekday: return Value::integer(d.weekday());
        case M_millisecondsSinceEpoch: return Value::integer(d.millisecondsSinceEpoch());
        case M_isUtc: return Value::boolean(d.isUtc());
        default: break;
        }
        break;
    }
    case Kind::Error:
        if (id == M_message) return m.str8(static_cast<ErrorObj*>(recv.obj.get())->message);
        break;
    case Kind::Null:
        m.raise("NoSuchMethodError", "The getter '" + methodName(id, name) + "' was called on null");
    default: break;
    }
    if (id >= 0 && id != M_index && id != M_setIndex) {
        // A method torn off as a value; a name the kind does not have fails when it is called.
        return boundMethod(m, recv, id);
    }
    m.raise("NoSuchMethodError", "'" + kindName(recv) + "' has no property '" + methodName(id, name) + "'");
}

Value callCoreMethod(Machine& m, const Value& recv, int id, const std::string& nameIn, std::vector<Value>& values,
                     const std::vector<std::string>& names) {
    // A named local and not a temporary, because Args keeps a reference to it for the whole call.
    const std::string name = methodName(id, nameIn);
    const Args a{m, values, names, name};
    // These ids are left out because some of them look at the named values themselves in their own
    // case.
    if (id != M_firstWhere && id != M_lastWhere && id != M_sort && id != M_padLeft) a.onlyNamed({});
    // Paid before anything is done, so a program that has run out of steps stops here and not in
    // the middle of a change to a list or map.
    m.walk(walkedBefore(recv, id, values));
    // Stands before the switch and so serves all kinds, null included. With a value given it falls
    // through to the errors about an unknown method.
    if (id == M_toString && a.positional() == 0) return m.str(m.text16(recv));
    switch (recv.kind) {
    case Kind::String: {
        const std::u16string& s = str(recv);
        switch (id) {
        case M_trim: a.count(0, 0); return m.str(trim16(s, true, true));
        case M_trimLeft: a.count(0, 0); return m.str(trim16(s, true, false));
        case M_trimRight: a.count(0, 0); return m.str(trim16(s, false, true));
        case M_toUpperCase: a.count(0, 0); return m.str(lowerOrUpper(s, true));
        case M_toLowerCase: a.count(0, 0); return m.str(lowerOrUpper(s, false));
        case M_padLeft:
        case M_padRight: {
            a.count(1, 2);
            const int64_t width = a.integer(0);
            // Static so that pad can be bound by reference either to this or to the argument,
            // without a copy.
            static const std::u16string space = u" ";
            const std::u16string& pad = a.has(1) ? a.text(1) : space;
            // A text that is wide enough already is returned as it is, never cut; this covers a
            // negative width too. Behind this line missing is at least 1: "42" with width 5 gives
            // 3.
            if (width <= static_cast<int64_t>(s.size())) return recv;
            const int64_t missing = width - static_cast<int64_t>(s.size());
            return m.str(id == M_padLeft ? m.repeated(pad, missing, {}, s) : m.repeated(pad, missing, s, {}));
        }
        case M_replaceAll:
        case M_replaceFirst: a.count(2, 2); return replaceText(m, s, a.text(0), a.text(1), id == M_replaceFirst);
        case M_contains: a.count(1, 1); return Value::boolean(TextSearch(m, a.text(0)).find(s, 0) != TextSearch::npos);
        // rfind with position 0 looks at the very start only, so the cost is that of the prefix
        // and not of the whole text.
        case M_startsWith: a.count(1, 1); return Value::boolean(s.rfind(a.text(0), 0) == 0);
        case M_endsWith: {
            a.count(1, 1);
            const auto& t = a.text(0);
            // The comparison of the sizes must come first, as the unsigned subtraction behind it
            // would wrap for a suffix longer than the text.
            return Value::boolean(t.size() <= s.size() && s.compare(s.size() - t.size(), t.size(), t) == 0);
        }
        case M_indexOf:
        case M_lastIndexOf: {
            a.count(1, 2);
            size_t r;
            const TextSearch search(m, a.text(0));
            if (id == M_indexOf) {
                const int64_t from = a.has(1) ? a.integer(1) : 0;
                // A start outside the text finds nothing instead of raising. A start equal to the
                // length is allowed, since an empty pattern is still found there.
                r = from < 0 || static_cast<size_t>(from) > s.size() ? TextSearch::npos : search.find(s, static_cast<size_t>(from));
            } else {
                r = search.findLast(s);
            }
            return Value::integer(r == std::u16string::npos ? -1 : static_cast<int64_t>(r));
        }
        case M_substring: {
            a.count(1, 2);
            const int64_t start = a.integer(0);
            const int64_t end = a.has(1) ? a.integer(1) : static_cast<int64_t>(s.size());
            // All three tests together give 0 <= start <= end <= length, which the casts and the
            // subtraction below rely on. An empty range is allowed.
            if (start < 0 || end < start || end > static_cast<int64_t>(s.size()))
                m.raise("RangeError", "substring(" + std::to_string(start) + ", " + std::to_string(end) + ") of a text of length " + std::to_string(s.size()));
            m.needText(end - start);
            m.walk(end - start);
            return m.str(s.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
        }
        case M_split: {
            a.count(1, 1);
            const std::u16string& sep = a.text(0);
            Value out = m.newList();
            // Without a separator the text falls apart into single UTF-16 units, so a character
            // outside the basic plane gives two pieces. An empty text gives an empty list.
            if (sep.empty()) {
                for (char16_t c : s) m.listPush(list(out), m.str(std::u16string(1, c)));
                return out;
            }
            const TextSearch search(m, sep);
            size_t at = 0;
            for (;;) {
                const size_t f = search.find(s, at);
                if (f == TextSearch::npos) break;
                m.listPush(list(out), m.str(s.substr(at, f - at)));
                at = f + sep.size();
            }
            // The piece behind the last separator is always added, even when it is empty: "a,b,"
            // gives "a", "b" and "", and an empty text gives one empty piece.
            m.listPush(list(out), m.str(s.substr(at)));
            return out;
        }
        case M_codeUnitAt: a.count(1, 1); return Value::integer(s[static_cast<size_t>(checkIndex(m, a.integer(0), s.size(), name))]);
        case M_compareTo: a.count(1, 1); return Value::integer(compareValues(m, recv, a.at(0)));
        case M_index: {
            const int64_t i = a.integer(0);
            return m.str(std::u16string(1, s[static_cast<size_t>(checkIndex(m, i, s.size(), "[]"))]));
        }
        default: break;
        }
        break;
    }
    case Kind::Int:
    case Kind::Double: {
        switch (id) {
        case M_round: a.count(0, 0); return roundNum(m, recv, 0);
        case M_floor: a.count(0, 0); return roundNum(m, recv, 1);
        case M_ceil: a.count(0, 0); return roundNum(m, recv, 2);
        case M_truncate:
        case M_toInt: a.count(0, 0); return roundNum(m, recv, 3);
        case M_abs:
            a.count(0, 0);
            // Computed as unsigned because the least int has no positive counterpart: it comes
            // back unchanged instead of overflowing.
            return recv.kind == Kind::Int ? Value::integer(recv.i < 0 ? static_cast<int64_t>(0 - static_cast<uint64_t>(recv.i)) : recv.i)
                                          : Value::real(std::fabs(recv.d));
        case M_toDouble: a.count(0, 0); return Value::real(recv.asDouble());
        case M_toStringAsFixed: {
            a.count(1, 1);
            const int64_t digits = a.integer(0);
            // Keeps the result within the buffer of fixed().
            if (digits < 0 || digits > 20) m.raise("RangeError", "toStringAsFixed takes 0 to 20 digits");
            return m.str8(fixed(recv.asDouble(), digits));
        }
        case M_compareTo: a.count(1, 1); return Value::integer(compareValues(m, recv, a.at(0)));
        case M_clamp: {
            a.count(2, 2);
            // Returns the bound itself with its own kind, so 5.clamp(0, 3.0) gives the double 3.0.
            if (compareValues(m, recv, a.at(0)) < 0) return a.at(0);
            if (compareValues(m, recv, a.at(1)) > 0) return a.at(1);
            return recv;
        }
        case M_remainder: {
            a.count(1, 1);
            if (recv.kind == Kind::Int && a.at(0).kind == Kind::Int) {
                // Division by zero would bring down the host process, so it becomes an error of
                // the program.
                if (a.at(0).i == 0) m.raise("UnsupportedError", "IntegerDivisionByZeroException");
                // Every int is divisible by -1. The special case is needed because the least int %
                // -1 overflows in C++ and can stop the process.
                if (a.at(0).i == -1) return Value::integer(0);
                // The result has the sign of the receiver: -7 and 3 give -1. fmod below does the
                // same for doubles.
                return Value::integer(recv.i % a.at(0).i);
            }
            return Value::real(std::fmod(recv.asDouble(), a.number(0)));
        }
        default: break;
        }
        break;
    }
    case Kind::List: {
        ListObj& l = list(recv);
        auto& items = l.items;
        switch (id) {
        case M_index: return items[static_cast<size_t>(checkIndex(m, a.integer(0), items.size(), "[]"))];
        // Writes within the present length only; an index equal to the length raises, so a list
        // cannot be extended this way.
        case M_setIndex: items[static_cast<size_t>(checkIndex(m, a.integer(0), items.size(), "[]="))] = a.at(1); return Value();
        case M_add: a.count(1, 1); m.listPush(l, a.at(0)); return Value();
        case M_addAll: {
            a.count(1, 1);
            const Scratch held(m, static_cast<int64_t>(a.list(0).items.size()) * kItemBytes);
            // The items are copied first because the list may be given to itself:
            // list.addAll(list) would otherwise read from a vector that grows and moves while it
            // is being read, and would not come to an end.
            const std::vector<Value> more = a.list(0).items;
            for (const Value& x : more) m.listPush(l, x);
            return Value();
        }
        case M_insert: {
            a.count(2, 2);
            const int64_t i = a.integer(0);
            // An index equal to the length is valid here and appends, unlike for the other
            // methods, hence the size + 1.
            if (i < 0 || static_cast<size_t>(i) > items.size()) checkIndex(m, i, items.size() + 1, name);
            // Grows the list by one the way add does, so that the growth is accounted for; the
            // placeholder is taken off again, and the insert finds its room in the capacity left
            // behind.
            m.listPush(l, Value());
            items.pop_back();
            items.insert(items.begin() + i, a.at(1));
            return Value();
        }
        case M_removeAt: {
            a.count(1, 1);
            const int64_t i = checkIndex(m, a.integer(0), items.size(), name);
            // Copied out before the erase, which moves the later items over this place.
            Value v = items[static_cast<size_t>(i)];
            items.erase(items.begin() + i);
            return v;
        }
        case M_remove: {
            a.count(1, 1);
            for (size_t k = 0; k < items.size(); ++k)
                if (m.equal(items[k], a.at(0))) {
                    // Only the first equal item goes; the loop has to end here, as its index no
                    // longer fits the list.
                    items.erase(items.begin() + static_cast<std::ptrdiff_t>(k));
                    return Value::boolean(true);
                }
            return Value::boolean(false);
        }
        case M_removeLast: {
            a.count(0, 0);
            if (items.empty()) m.raise("RangeError", "removeLast of an empty list");
            Value v = items.back();
            items.pop_back();
            return v;
        }
        case M_removeWhere:
        case M_retainWhere: {
            a.count(1, 1);
            const Value f = a.function(0);
            const Scratch held(m, static_cast<int64_t>(items.size()) * kItemBytes);
            // The callbacks may change the list, which could move its items in memory, so the loop
            // runs over a copy. The same pattern returns in the other methods with callbacks:
            // charge for the copy, make it, then call.
            const std::vector<Value> copy = items;
            std::vector<Value> kept;
            for (const Value& x : copy)
                if (truth(m, call1(m, f, x), name) == (id == M_retainWhere)) kept.push_back(x);
            // Set only after the last callback, so an error in one of them leaves the list as it
            // was. What callbacks put into the list in the meantime is replaced.
            list(recv).items = std::move(kept);
            return Value();
        }
        case M_clear: a.count(0, 0); items.clear(); return Value();
        case M_contains: {
            a.count(1, 1);
            for (const Value& x : items)
                if (m.equal(x, a.at(0))) return Value::boolean(true);
            return Value::boolean(false);
        }
        case M_indexOf: {
            a.count(1, 2);
            const int64_t from = a.has(1) ? a.integer(1) : 0;
            for (size_t k = static_cast<size_t>(std::max<int64_t>(from, 0)); k < items.size(); ++k)
                if (m.equal(items[k], a.at(0))) return Value::integer(static_cast<int64_t>(k));
            return Value::integer(-1);
        }
        case M_indexWhere: {
            a.count(1, 2);
            const Value f = a.function(0);
            const int64_t from = a.has(1) ? a.integer(1) : 0;
            // Without a copy here, the size and the item are read anew from the receiver in each
            // round, so the loop stays in bounds when a callback shortens the list.
            for (size_t k = static_cast<size_t>(std::max<int64_t>(from, 0)); k < list(recv).items.size(); ++k) {
                // A copy and not a reference, which would dangle if the callback made the list
                // move its items.
                const Value x = list(recv).items[k];
                if (truth(m, call1(m, f, x), name)) return Value::integer(static_cast<int64_t>(k));
            }
            return Value::integer(-1);
        }
        case M_firstWhere:
        case M_lastWhere: {
            // Checked here, because the general test at the top skips this method.
            a.onlyNamed({"orElse"});
            a.count(1, 1);
            const Value f = a.function(0);
            const Scratch held(m, static_cast<int64_t>(items.size()) * kItemBytes);
            const std::vector<Value> copy = items;
            if (id == M_firstWhere) {
                for (const Value& x : copy)
                    if (truth(m, call1(m, f, x), name)) return x;
            } else {
                for (auto it = copy.rbegin(); it != copy.rend(); ++it)
                    if (truth(m, call1(m, f, *it), name)) return *it;
            }
            // An orElse given as null counts as not given and leads to the error. Its answer is
            // returned unchecked, whatever its kind.
            if (const Value* orElse = a.named("orElse"); orElse && !orElse->isNull()) return m.callValue(*orElse, {});
            m.raise("StateError", "No element");
        }
        case M_where:
        case M_map: {
            a.count(1, 1);
            const Value f = a.function(0);
            const Scratch held(m, static_cast<int64_t>(items.size()) * kItemBytes);
            const std::vector<Value> copy = items;
            // The result is a complete list made at once, not a lazy sequence: all callbacks have
            // run by the time it is returned, once for each item and in order.
            Value out = m.newList();
            for (const Value& x : copy) {
                Value r = call1(m, f, x);
                if (id == M_map) m.listPush(list(out), std::move(r));
                else if (truth(m, r, name)) m.listPush(list(out), x);
            }
            return out;
        }
        case M_toList:
            a.count(0, 0);
            m.needList(static_cast<int64_t>(items.size()));
            return m.newList(items);
        case M_any:
        case M_every: {
            a.count(1, 1);
            const Value f = a.function(0);
            const Scratch held(m, static_cast<int64_t>(items.size()) * kItemBytes);
            const std::vector<Value> copy = items;
            // any stops at the first true and every at the first false, and the answer is then
            // already settled: true for any, false for every. Later items are not tested.
            for (const Value& x : copy)
                if (truth(m, call1(m, f, x), name) == (id == M_any)) return Value::boolean(id == M_any);
            // Nothing settled it, so any is false and every is true, which is also the answer for
            // an empty list.
            return Value::boolean(id == M_every);
        }
        case M_forEach: {
            a.count(1, 1);
            const Value f = a.function(0);
            const Scratch held(m, static_cast<int64_t>(items.size()) * kItemBytes);
            const std::vector<Value> copy = items;
            for (const Value& x : copy) call1(m, f, x);
            return Value();
        }
        case M_join: {
            a.count(0, 1);
            static const std::u16string none;
            const std::u16string& sep = a.has(0) ? a.text(0) : none;
            std::u16string out;
            for (size_t k = 0; k < items.size(); ++k) {
                // The separator goes before each item but the first, so one item gives no
                // separator and an empty list an empty text. The text is built through the
                // machine's append, which charges it as it grows.
                if (k > 0) m.append(out, sep);
                m.append(out, items[k]);
            }
            return m.str(std::move(out));
        }
        case M_sort: {
            a.count(0, 1);
            const Scratch held(m, static_cast<int64_t>(items.size()) * kItemBytes);
            // Sorting a copy keeps the vector being sorted out of reach of the compare function,
            // which may change the list itself.
            std::vector<Value> copy = items;
            if (a.has(0)) {
                const Value f = a.function(0);
                mergeSort(copy, [&](const Value& x, const Value& y) {
                    const Value r = m.callValue(f, {x, y});
                    if (r.kind != Kind::Int) m.raise("TypeError", "the compare function of sort answered '" + kindName(r) + "', not int");
                    // Only the sign counts, and only "less" is asked for; 0 and positive answers
                    // both leave the left item first.
                    return r.i < 0;
                });
            } else {
                mergeSort(copy, [&](const Value& x, const Value& y) { return compareValues(m, x, y) < 0; });
            }
            // Reached only when the sort went through, so a compare function that raises leaves
            // the list in its old order.
            list(recv).items = std::move(copy);
            return Value();
        }
        case M_sublist: {
            a.count(1, 2);
            const int64_t start = a.integer(0);
            const int64_t end = a.has(1) ? a.integer(1) : static_cast<int64_t>(items.size());
            // Gives 0 <= start <= end <= length, so the iterators below stay within the vector.
            if (start < 0 || end < start || end > static_cast<int64_t>(items.size()))
                m.raise("RangeError", "sublist(" + std::to_string(start) + ", " + std::to_string(end) + ") of a list of length " + std::to_string(items.size()));
            m.needList(end - start);
            m.walk(end - start);
            return m.newList(std::vector<Value>(items.begin() + start, items.begin() + end));
        }
        case M_take:
        case M_skip: {
            a.count(1, 1);
            // Clamped rather than refused: take(10) of 3 items gives all 3, skip(10) gives none,
            // and a negative number counts as 0.
            const int64_t n = std::clamp<int64_t>(a.integer(0), 0, static_cast<int64_t>(items.size()));
            const int64_t made = id == M_take ? n : static_cast<int64_t>(items.size()) - n;
            m.needList(made);
            m.walk(made);
            if (id == M_take) return m.newList(std::vector<Value>(items.begin(), items.begin() + n));
            return m.newList(std::vector<Value>(items.begin() + n, items.end()));
        }
        case M_elementAt: a.count(1, 1); return items[static_cast<size_t>(checkIndex(m, a.integer(0), items.size(), name))];
        case M_fold: {
            a.count(2, 2);
            const Value f = a.function(1);
            // The starting value is also the answer for an empty list, so fold never raises for
            // lack of items, as reduce does.
            Value acc = a.at(0);
            const Scratch held(m, static_cast<int64_t>(items.size()) * kItemBytes);
            const std::vector<Value> copy = items;
            for (const Value& x : copy) acc = m.callValue(f, {acc, x});
            return acc;
        }
        case M_reduce: {
            a.count(1, 1);
            const Value f = a.function(0);
            const Scratch held(m, static_cast<int64_t>(items.size()) * kItemBytes);
            const std::vector<Value> copy = items;
            if (copy.empty()) m.raise("StateError", "No element");
            // The first item is the starting value and the loop begins with the second: {1, 2, 3}
            // with addition goes 1, 3, 6. A single item is returned without any callback.
            Value acc = copy[0];
            for (size_t k = 1; k < copy.size(); ++k) acc = m.callValue(f, {acc, copy[k]});
            return acc;
        }
        default: break;
        }
        break;
    }
    case Kind::Map: {
        MapObj& mo = map(recv);
        switch (id) {
        case M_index: {
            const Value* v = mo.find(a.at(0));
            // A missing key and a key stored with null both answer null; containsKey tells them
            // apart.
            return v ? *v : Value();
        }
        case M_setIndex: m.mapSet(mo, a.at(0), a.at(1)); return Value();
        case M_containsKey: a.count(1, 1); return Value::boolean(mo.find(a.at(0)) != nullptr);
        case M_containsValue: {
            a.count(1, 1);
            bool found = false;
            // All entries are visited, but once a value is found the short circuit spares the
            // comparisons, which are the costly part.
            mo.each([&](const Value&, const Value& v) { found = found || m.equal(v, a.at(0)); });
            return Value::boolean(found);
        }
        case M_remove: {
            a.count(1, 1);
            Value old;
            // Compared with the count after the removal: fewer holes than before means that the
            // map was rebuilt, and that extra work is charged below as one unit for each entry
            // plus the characters of its text key.
            const size_t holes = mo.holes;
            mo.remove(a.at(0), &old);
            if (mo.holes < holes) {
                // The map was compacted: every key hashed again.
                int64_t units = 0;
                mo.each([&](const Value& k, const Value&) { units += 1 + textChars(k); });
                m.walk(units);
            }
            return old;
        }
        case M_putIfAbsent: {
            a.count(2, 2);
            if (const Value* v = mo.find(a.at(0))) return *v;
            const Value key = a.at(0);
            // The callback may change the map, so nothing found before it is used afterwards: the
            // key is a copy, and the map is taken from the receiver again for the insertion.
            Value v = m.callValue(a.function(1), {});
            m.mapSet(map(recv), key, v);
            return v;
        }
        case M_addAll: {
            a.count(1, 1);
            if (a.at(0).kind != Kind::Map) m.raise("ArgumentError", "addAll takes a Map");
            const Scratch held(m, static_cast<int64_t>(map(a.at(0)).size()) * 2 * kItemBytes);
            // Collected first because the source may be the receiver itself, whose entries must
            // not be put while they are being walked over. The factor 2 in the charge is for key
            // and value.
            std::vector<std::pair<Value, Value>> entries;
            map(a.at(0)).each([&](const Value& k, const Value& v) { entries.emplace_back(k, v); });
            for (auto& [k, v] : entries) m.mapSet(mo, k, v);
            return Value();
        }
        case M_forEach: {
            a.count(1, 1);
            const Value f = a.function(0);
            const Scratch held(m, static_cast<int64_t>(mo.size()) * 2 * kItemBytes);
            // The callback gets the entries as they were at the start, so it may add or remove
            // keys without disturbing the walk.
            std::vector<std::pair<Value, Value>> entries;
            mo.each([&](const Value& k, const Value& v) { entries.emplace_back(k, v); });
            for (auto& [k, v] : entries) m.callValue(f, {k, v});
            return Value();
        }
        case M_clear: a.count(0, 0); mo.clear(); return Value();
        default: break;
        }
        break;
    }
    case Kind::DateTime: {
        const DateTime& d = static_cast<DateTimeObj*>(recv.obj.get())->value;
        // Checks the count and the kind at the moment the value is needed, so the comparisons
        // below share the same errors.
        auto other = [&]() -> const DateTime& {
            a.count(1, 1);
            if (a.at(0).kind != Kind::DateTime) m.raise("ArgumentError", "'" + name + "' takes a DateTime");
            return static_cast<DateTimeObj*>(a.at(0).obj.get())->value;
        };
        switch (id) {
        case M_toIso8601String: a.count(0, 0); return m.str8(d.toIso8601());
        case M_isBefore: return Value::boolean(d < other());
        case M_isAfter: return Value::boolean(other() < d);
        // Compares the instants alone, so a UTC date and a local date of the same moment are equal
        // here.
        case M_isAtSameMomentAs: return Value::boolean(d.epochMicros() == other().epochMicros());
        case M_compareTo: return Value::integer(compareValues(m, recv, a.at(0)));
        case M_toUtc: return makeDateTime(d.toUtc());
        case M_toLocal: return makeDateTime(d.toLocal());
        default: break;
        }
        break;
    }
    case Kind::Null:
        m.raise("NoSuchMethodError", "The method '" + name + "' was called on null");
    default: break;
    }
    // Reached by a kind without the operator; an unknown name or a torn-off method that its kind
    // does not have ends in the line after it.
    if (id == M_index || id == M_setIndex) m.raise("NoSuchMethodError", "'" + kindName(recv) + "' has no operator '" + name + "'");
    m.raise("NoSuchMethodError", "'" + kindName(recv) + "' has no method '" + name + "'");
}

Value callBuiltin(Machine& m, int builtin, std::vector<Value>& values, const std::vector<std::string>& names) {
    // builtin is an index into the table of names and is not checked here, so it must come from
    // that table. The tests below go by name, which keeps them independent of its order.
    const std::string& name = builtinNames()[static_cast<size_t>(builtin)];
    const Args a{m, values, names, name};
    // What the core functions are charged, in characters or items (walk() takes one step per 8):
    //   Future.value identical ........................ nothing
    //   print ......................................... the text form of its value (Machine::text)
    //   the others .................................... the sizes of their values (texts, lists,
    //                                                   maps; nothing for numbers and dates)
    // and, as they go: List.filled and utf8.encode the items they make, jsonEncode its text,
    // Map.from and jsonDecode the keys of the entries they put, the errors the text form of their
    // value; everything made is checked against the memory limit before it is made.
    if (name != "Future.value" && name != "identical" && name != "print") {
        int64_t units = 0;
        for (const Value& v : values) units += sizeOf(v);
        m.walk(units);
    }
    if (name != "int.parse" && name != "DateTime.utc" && name != "DateTime.fromMillisecondsSinceEpoch" && name != "jsonDecode" && name != "List.filled")
        a.onlyNamed({});
    // The one optional value becomes the message through its text form, so an int or a list can be
    // given as well; without it the message is empty.
    auto errorOf = [&](const std::string& type) {
        a.count(0, 1);
        return makeError(type, a.has(0) ? m.text(a.at(0)) : "", m.runtime.heap());
    };
    if (name == "print") {
        a.count(1, 1);
        LogService::pluginPrint(m.text(a.at(0)));
        return Value();
    }
    if (name == "identical") {
        a.count(2, 2);
        const Value& x = a.at(0);
        const Value& y = a.at(1);
        // Values that hold an object are identical only when it is the same object; plain ones
        // need the same kind and an equal value. So 1 and 1.0 are not identical, nor are two equal
        // dates made apart.
        return Value::boolean((x.obj && x.obj == y.obj) || (!x.obj && !y.obj && x.kind == y.kind && valuesEqual(x, y)));
    }
    if (name == "int.parse" || name == "int.tryParse") {
        a.onlyNamed({"radix"});
        a.count(1, 1);
        int radix = 10;
        // A radix given as null means 10, as when it is left out.
        if (const Value* r = a.named("radix"); r && !r->isNull()) {
            if (r->kind != Kind::Int || r->i < 2 || r->i > 36) m.raise("RangeError", "radix must be 2 to 36");
            radix = static_cast<int>(r->i);
        }
        const auto v = parseInt16(a.text(0), radix);
        if (v) return Value::integer(*v);
        if (name == "int.tryParse") return Value();
        m.raise("FormatException", "Invalid radix-" + std::to_string(radix) + " number: '" + toU8(a.text(0)) + "'");
    }
    if (name == "double.parse" || name == "double.tryParse" || name == "num.parse" || name == "num.tryParse") {
        a.count(1, 1);
        // The num functions try an int first, so "5" gives the int 5 and "5.0" goes on to become a
        // double. The double functions give a double in both cases.
        if (name[0] == 'n')
            if (const auto i = parseInt16(a.text(0), 10)) return Value::integer(*i);
        const auto v = parseDouble16(a.text(0));
        if (v) return Value::real(*v);
        if (name.find("try") != std::string::npos) return Value();
        m.raise("FormatException", "Invalid double: '" + toU8(a.text(0)) + "'");
    }
    if (name == "DateTime" || name == "DateTime.utc") {
        a.count(1, 7);
        // Fields left out keep these values: month and day start at 1, the time at 0. The year has
        // no usable default, and the count above makes sure it is given.
        int f[7] = {0, 1, 1, 0, 0, 0, 0};
        for (size_t k = 0; k < a.positional(); ++k) {
            const int64_t v = a.integer(k);
            // A coarse bound that keeps the cast to int exact; the proper range of month, day and
            // time is checked after the loop. Fields do not carry over: month 13 raises.
            if (v < -100000 || v > 100000) m.raise("ArgumentError", "a date field is out of range");
            f[k] = static_cast<int>(v);
        }
        if (f[1] < 1 || f[1] > 12 || f[2] < 1 || f[2] > 31 || f[3] < 0 || f[3] > 23 || f[4] < 0 || f[4] > 59 || f[5] < 0 || f[5] > 59 || f[6] < 0 || f[6] > 999)
            m.raise("ArgumentError", "a date field is out of range");
        return makeDateTime(name == "DateTime" ? DateTime::local(f[0], f[1], f[2], f[3], f[4], f[5], f[6])
                                               : DateTime::utc(f[0], f[1], f[2], f[3], f[4], f[5], f[6]));
    }
    if (name == "DateTime.now") {
        a.count(0, 0);
        return makeDateTime(DateTime::now());
    }
    if (name == "DateTime.parse" || name == "DateTime.tryParse") {
        a.count(1, 1);
        const auto d = DateTime::parseIso8601(toU8(a.text(0)));
        if (d) return makeDateTime(*d);
        if (name == "DateTime.tryParse") return Value();
        m.raise("FormatException", "Invalid date format: '" + toU8(a.text(0)) + "'");
    }
    if (name == "DateTime.fromMillisecondsSinceEpoch") {
        a.onlyNamed({"isUtc"});
        a.count(1, 1);
        const Value* utc = a.named("isUtc");
        const int64_t ms = a.integer(0);
        // The bound also protects the product below: 8.64e15 * 1000 is 8.64e18, still under the
        // int64 limit of about 9.22e18.
        if (ms > 8'640'000'000'000'000 || ms < -8'640'000'000'000'000) m.raise("RangeError", "the time is out of range");
        return makeDateTime(DateTime::fromEpochMicros(ms * 1000, utc && utc->kind == Kind::Bool && utc->b));
    }
    if (name == "Exception" || name == "FormatException" || name == "ArgumentError" || name == "StateError" ||
        name == "RangeError" || name == "Error" || name == "UnsupportedError")
        return errorOf(name);
    if (name == "jsonEncode" || name == "json.encode") {
        a.count(1, 1);
        return m.str8(jsonText(m, a.at(0)));
    }
    if (name == "jsonDecode" || name == "json.decode") {
        a.count(1, 1);
        return fromJsonText(m, toU8(a.text(0)));
    }
    if (name == "min" || name == "max") {
        a.count(2, 2);
        // Called for their checks alone; the results are dropped. compareValues would also accept
        // two texts or dates, which min and max must refuse.
        a.number(0);
        a.number(1);
        const int c = compareValues(m, a.at(0), a.at(1));
        // On a tie min gives the first value and max the second, so max(1, 1.0) is 1.0. For max(2,
        // 1) c is 1, both sides of the comparison are false, and the first value is chosen.
        return (name == "min") == (c <= 0) ? a.at(0) : a.at(1);
    }
    if (name == "sqrt" || name == "sin" || name == "cos" || name == "tan" || name == "log" || name == "exp") {
        a.count(1, 1);
        const double x = a.number(0);
        const double r = name == "sqrt" ? std::sqrt(x) : name == "sin" ? std::sin(x) : name == "cos" ? std::cos(x)
                         : name == "tan" ? std::tan(x) : name == "log" ? std::log(x) : std::exp(x);
        return Value::real(r);
    }
    if (name == "pow") {
        a.count(2, 2);
        // A negative exponent cannot give an int in general, so pow(2, -1) takes the double path
        // and gives 0.5.
        if (a.at(0).kind == Kind::Int && a.at(1).kind == Kind::Int && a.at(1).i >= 0) {
            // Unsigned, because a result too large for an int wraps instead of being undefined:
            // pow(2, 64) gives 0.
            uint64_t base = static_cast<uint64_t>(a.at(0).i), r = 1;
            // Squares base and multiplies it in for each set bit of the exponent, so 64 rounds are
            // enough for any exponent. For 3 to the 5th, r goes from 1 to 3, skips a round, and
            // becomes 3 * 81 = 243.
            for (int64_t e = a.at(1).i; e > 0; e >>= 1) {
                if (e & 1) r *= base;
                base *= base;
            }
            return Value::integer(static_cast<int64_t>(r));
        }
        return Value::real(std::pow(a.number(0), a.number(1)));
    }
    if (name == "Future.value") {
        a.count(0, 1);
        return m.future(a.has(0) ? a.at(0) : Value());
    }
    if (name == "List.from" || name == "List.of") {
        a.count(1, 1);
        m.needList(static_cast<int64_t>(a.list(0).items.size()));
        // A shallow copy: the list is new, but objects in it are shared with the source.
        return m.newList(a.list(0).items);
    }
    if (name == "List.empty") {
        a.count(0, 0);
        return m.newList();
    }
    if (name == "List.filled") {
        a.onlyNamed({"growable"});
        a.count(2, 2);
        const int64_t n = a.integer(0);
        if (n < 0) m.raise("RangeError", "a negative length");
        m.needList(n);
        m.walk(n);
        // The same value goes into each place. If it is a list or a map, all places share that one
        // object, and a change through one shows in the others.
        return m.newList(std::vector<Value>(static_cast<size_t>(n), a.at(1)));
    }
    if (name == "Map.from" || name == "Map.of") {
        a.count(1, 1);
        if (a.at(0).kind != Kind::Map) m.raise("ArgumentError", "'" + name + "' takes a Map");
        Value out = m.newMap();
        map(a.at(0)).each([&](const Value& k, const Value& v) { m.mapSet(map(out), k, v); });
        return out;
    }
    if (name == "StackTrace.current") {
        auto st = std::make_shared<StackTraceObj>();
        // The text is made first because its length is part of the size that is charged.
        st->text = m.traceText();
        m.need(kErrorBytes + static_cast<int64_t>(st->text.size()));
        attach(*st, m.runtime.heap(), kErrorBytes + static_cast<int64_t>(st->text.size()));
        return Value::ofObj(Kind::StackTrace, std::move(st));
    }
    if (name == "utf8.encode") {
        a.count(1, 1);
        const std::string bytes = toU8(a.text(0));
        m.needList(static_cast<int64_t>(bytes.size()));
        m.walk(static_cast<int64_t>(bytes.size()));
        std::vector<Value> items;
        items.reserve(bytes.size());
        // Read as unsigned so that the items are 0 to 255; "é" gives 195 and 169, not negative
        // numbers.
        for (unsigned char c : bytes) items.push_back(Value::integer(c));
        return m.newList(std::move(items));
    }
    // Turns a list of ints into raw bytes for the decoders and encoders below. An item of another
    // kind or out of range raises rather than being cut to its low eight bits.
    auto bytesOf = [&](const ListObj& l) {
        std::string bytes;
        for (const Value& v : l.items) {
            if (v.kind != Kind::Int || v.i < 0 || v.i > 255) m.raise("FormatException", "'" + name + "' takes bytes (0 to 255)");
            bytes += static_cast<char>(v.i);
        }
        return bytes;
    };
    if (name == "utf8.decode") {
        a.count(1, 1);
        const std::string bytes = bytesOf(a.list(0));
        // Checked before the conversion, so malformed input raises instead of coming out as some
        // altered text.
        if (plugin_lang::invalidUtf8At(bytes) >= 0) m.raise("FormatException", "the bytes are not UTF-8");
        return m.str8(bytes);
    }
    if (name == "base64Encode") {
        a.count(1, 1);
        static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const std::string b = bytesOf(a.list(0));
        std::string out;
        for (size_t k = 0; k < b.size(); k += 3) {
            // Three bytes make one 24-bit number, with zeros for those missing at the end; the
            // casts to uint8_t keep bytes above 127 from spreading their sign into the upper bits.
            const uint32_t n = (static_cast<uint8_t>(b[k]) << 16) | (k + 1 < b.size() ? static_cast<uint8_t>(b[k + 1]) << 8 : 0) |
                               (k + 2 < b.size() ? static_cast<uint8_t>(b[k + 2]) : 0);
            out += digits[(n >> 18) & 63];
            out += digits[(n >> 12) & 63];
            // Padding takes the place of a digit that would carry no data. The bytes 0x4D 0x61
            // give the digits 19, 22 and 4, so "TWE=".
            out += k + 1 < b.size() ? digits[(n >> 6) & 63] : '=';
            out += k + 2 < b.size() ? digits[n & 63] : '=';
        }
        return m.str8(out);
    }
    if (name == "base64Decode") {
        a.count(1, 1);
        const std::string t = toU8(a.text(0));
        // Six bits a character: at most three bytes for four.
        m.needList(static_cast<int64_t>(t.size() / 4 * 3 + 2));
        std::vector<Value> items;
        // Holds the bits read but not yet given out, in its low end. Older bits are shifted out at
        // the top, which does no harm as they were used long before.
        uint32_t acc = 0;
        int bits = 0;
        size_t pad = 0;
        for (char c : t) {
            int v;
            if (c >= 'A' && c <= 'Z') v = c - 'A';
            else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
            else if (c >= '0' && c <= '9') v = c - '0' + 52;
            else if (c == '+' || c == '-') v = 62;
            else if (c == '/' || c == '_') v = 63;
            else if (c == '=') {
                // Padding is only counted; a digit after it raises below, so it can stand at the
                // end alone.
                ++pad;
                continue;
            } else {
                m.raise("FormatException", "Invalid character in base64 text");
            }
            if (pad) m.raise("FormatException", "Invalid base64 padding");
            acc = (acc << 6) | static_cast<uint32_t>(v);
            bits += 6;
            // "TWE=" reaches 12 bits at "W", gives 0x4D and keeps 4; "E" makes 10, gives 0x61 and
            // keeps 2. Bits left over at the end are dropped.
            if (bits >= 8) {
                bits -= 8;
                items.push_back(Value::integer((acc >> bits) & 0xFF));
            }
        }
        // Padding may be left out altogether, so "TWE" decodes like "TWE=". Where it is used, the
        // whole text must be a multiple of four long.
        if ((t.size() % 4) != 0 && pad) m.raise("FormatException", "Invalid base64 length");
        return m.newList(std::move(items));
    }
    if (name == "String.fromCharCode") {
        a.count(1, 1);
        const int64_t c = a.integer(0);
        if (c < 0 || c > 0x10FFFF) m.raise("RangeError", "not a character code");
        std::u16string s;
        // Characters beyond 16 bits become a surrogate pair: 0x1F600 minus 0x10000 is 0xF600,
        // whose upper ten bits give 0xD83D and lower ten 0xDE00.
        if (c > 0xFFFF) {
            s += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            s += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            s += static_cast<char16_t>(c);
        }
        return m.str(std::move(s));
    }
    if (name == "String.fromCharCodes") {
        a.count(1, 1);
        std::u16string s;
        for (const Value& v : a.list(0).items) {
            // The items are UTF-16 units, not whole characters: one above 0xFFFF raises here, and
            // such a character has to be given as its two surrogates.
            if (v.kind != Kind::Int || v.i < 0 || v.i > 0xFFFF) m.raise("RangeError", "not a character code");
            s += static_cast<char16_t>(v.i);
        }
        return m.str(std::move(s));
    }
    // Reached by a name in the table that none of the tests above handles, so it raises in the
    // program instead of returning without a value.
    m.raise("UnsupportedError", "'" + name + "' is not available");
}

}  // namespace neska::plugin_vm
