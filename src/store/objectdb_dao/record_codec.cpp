/*
 * Turns a record into bytes and back, driven by a CollectionDescriptor (the properties) and a
 * StoredLayout (the slot of each property). The bytes are a 12-byte header, a directory with one
 * four-byte offset for each slot, then the values those offsets point to. Encoding runs through
 * encodeBody and encodeValue and sets the checksum last, once the other bytes are final. Reading
 * checks the header first, then finds a value through Body and walks it with a bounds-checked
 * Reader. StoredLayout::merge keeps the stored slots and appends new ones, so records written
 * under an earlier layout can still be read.
 */
#include "store/objectdb_dao/record_codec.h"

#include <libdeflate.h>

#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/tools/date_time.h"
#include "model/om_api/base_convert.h"
#include "store/objectdb_dao/collection_descriptor.h"

namespace neska {

namespace {

// Byte 0 is the format version, bytes 1 to 3 are zero, bytes 4 to 7 hold the checksum and bytes 8
// to 11 the slot count. A record with no slots is exactly this long, so nothing shorter can be
// one.
constexpr size_t kHeader = 12;
// Offset 0 would point at the slot count itself, so no value can start there and the number is
// free to mean a null.
constexpr uint32_t kNoValue = 0;
// What four 0xFF bytes read as, so a directory filled with them starts with its slots absent.
// Absent is not null: decode leaves an absent property as it is but empties a null one.
constexpr uint32_t kNotWritten = 0xFFFFFFFFu;

// Values are little-endian: on such a machine a copy of the bytes, elsewhere byte by byte.
constexpr bool kLittle = std::endian::native == std::endian::little;

// Both branches write the same bytes: 0x0102 as a uint32_t is stored as 02 01 00 00. The target
// needs no alignment, since memcpy takes any address.
template <typename U>
void storeLE(char* at, U v) {
    if constexpr (kLittle) {
        std::memcpy(at, &v, sizeof v);
    } else {
        for (size_t i = 0; i < sizeof v; ++i) at[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}
template <typename U>
U loadLE(const char* p) {
    U v = 0;
    if constexpr (kLittle) {
        std::memcpy(&v, p, sizeof v);
    } else {
        // Starts at the highest byte and shifts it up as the lower ones follow: 02 01 00 00 gives
        // 0, 0, 1 and then 0x0102.
        for (size_t i = sizeof v; i-- > 0;) v = static_cast<U>((v << 8) | static_cast<unsigned char>(p[i]));
    }
    return v;
}

void putU32(std::string& out, uint32_t v) {
    char b[4];
    storeLE(b, v);
    out.append(b, 4);
}
void putU64(std::string& out, uint64_t v) {
    char b[8];
    storeLE(b, v);
    out.append(b, 8);
}
// Overwrites four bytes already in the string and does not grow it, so at + 4 must lie within its
// size. Directory entries, element lengths and the checksum are first appended as placeholders and
// then filled in through this.
void setU32(std::string& out, size_t at, uint32_t v) { storeLE(out.data() + at, v); }
uint32_t getU32(const char* p) { return loadLE<uint32_t>(p); }
uint64_t getU64(const char* p) { return loadLE<uint64_t>(p); }
// Copies the bit pattern and does not convert the number, so fractions and the sign of -0.0 are
// kept.
uint64_t doubleBits(double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    return u;
}
double bitsDouble(uint64_t u) {
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

// The CRC-32 of zlib and gzip over everything but the checksum itself (bytes 4 to 8), computed
// by libdeflate: the same value as zlib's crc32, several times faster on a record.
uint32_t crcOf(std::string_view bytes) {
    // The first four bytes are a version and three zeros in every record: their CRC is looked up.
    static const std::array<uint32_t, 256> versions = [] {
        // One entry for each possible first byte. The table is built at the first call, and C++
        // makes the initialisation of a local static thread-safe.
        std::array<uint32_t, 256> crcs{};
        for (size_t v = 0; v < crcs.size(); ++v) {
            const unsigned char head[4] = {static_cast<unsigned char>(v), 0, 0, 0};
            crcs[v] = libdeflate_crc32(0, head, 4);
        }
        return crcs;
    }();
    // A header with other bytes in places 1 to 3 has no entry in the table and is computed. At
    // least 8 bytes must be there, or the size below would wrap around: check tests this first,
    // and the encoders append 8 bytes before anything else.
    const uint32_t head = bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0
                              ? versions[static_cast<unsigned char>(bytes[0])]
                              : libdeflate_crc32(0, bytes.data(), 4);
    // The first CRC passed in as the starting value is continued, so the result is that of the two
    // pieces joined. With bytes 4 to 7 left out, the answer is the same before the checksum is
    // filled in and after.
    return libdeflate_crc32(head, bytes.data() + 8, bytes.size() - 8);
}

// The instant of a date-time as stored. The conversion of a local one reads the time zone's
// rules again at each call (the C library looks at the zone file each time): the last few wall
// seconds converted on this thread are kept, each with the shift from the wall clock to the
// instant, which is the same for every microsecond of that second.
int64_t storedMicros(const DateTime& x) {
    if (x.isUtc()) return x.epochMicros();
    struct Kept {
        int64_t second = 0;
        int64_t shift = 0;
        // Keeps an unused entry, whose second is also 0, from matching the wall second 0.
        bool set = false;
    };
    // Each thread has its own ring, so no lock is needed. A fifth second not yet kept overwrites
    // the oldest entry.
    constexpr size_t kKept = 4;
    thread_local Kept kept[kKept];
    thread_local size_t next = 0;
    const int64_t wall = x.wallMicros();
    const int64_t second = DateTime::floorDiv(wall, 1'000'000);
    for (const Kept& k : kept)
        if (k.set && k.second == second) return wall + k.shift;
    const int64_t instant = x.epochMicros();
    // In a zone two hours ahead of UTC the shift is -7,200,000,000 microseconds, and later calls
    // for the same wall second just add it.
    kept[next] = {second, instant - wall, true};
    next = (next + 1) % kKept;
    return instant;
}

// A text that the reader would refuse, met while encoding.
class InvalidText : public RecordFormatError {
public:
    using RecordFormatError::RecordFormatError;
};

// A text is its byte length in four bytes, then its bytes with no terminator. An empty text is
// therefore four zero bytes, which is not the same as a null. InvalidText is a type of its own so
// that encodeRepairing can catch this case and let other format errors pass.
void putText(std::string& out, const std::string& s, const std::string& property = "") {
    // Texts are kept in UTF-8 only, as the reader takes them: a text it would refuse is never
    // written (encodeRepairing mends the record's own texts first).
    if (!RecordCodec::validUtf8(s))
        throw InvalidText(property.empty() ? "a text is not valid UTF-8"
                                           : "the text of " + property + " is not valid UTF-8");
    putU32(out, static_cast<uint32_t>(s.size()));
    out.append(s);
}

// Declared ahead because encodeBody and encodeValue call each other: an embedded record is a body
// inside a value.
void encodeBody(std::string& out, size_t start, const BaseConvert& record, const CollectionDescriptor& d,
                const StoredLayout& layout);

// Appends the value of a field read in place (FieldInfo::ref: m points to the member, of the type
// of its kind), the same bytes as from its FieldValue, and answers `at`, or kNoValue for none.
uint32_t encodeMember(std::string& out, uint32_t at, const void* m, FieldKind kind, const std::string& property) {
    // A null returns before a byte is appended, so it costs its directory entry and nothing more.
    // The casts rely on the kind: it must match the real type of the member, or a wrong object
    // would be read.
    switch (kind) {
        case FieldKind::Text: putText(out, *static_cast<const std::string*>(m), property); break;
        case FieldKind::OptText: {
            const auto& v = *static_cast<const std::optional<std::string>*>(m);
            if (!v) return kNoValue;
            putText(out, *v, property);
            break;
        }
        case FieldKind::Int: putU64(out, static_cast<uint64_t>(*static_cast<const int64_t*>(m))); break;
        case FieldKind::OptInt: {
            const auto& v = *static_cast<const std::optional<int64_t>*>(m);
            if (!v) return kNoValue;
            putU64(out, static_cast<uint64_t>(*v));
            break;
        }
        case FieldKind::Double: putU64(out, doubleBits(*static_cast<const double*>(m))); break;
        case FieldKind::OptDouble: {
            const auto& v = *static_cast<const std::optional<double>*>(m);
            if (!v) return kNoValue;
            putU64(out, doubleBits(*v));
            break;
        }
        case FieldKind::Bool: out.push_back(*static_cast<const bool*>(m) ? 1 : 0); break;
        case FieldKind::DateTime: {
            // The member is an optional although its kind has no Opt in the name, which is why
            // allowsNone lists DateTime too.
            const auto& v = *static_cast<const std::optional<DateTime>*>(m);
            if (!v) return kNoValue;
            putU64(out, static_cast<uint64_t>(storedMicros(*v)));
            break;
        }
        case FieldKind::ListText: {
            const auto& v = *static_cast<const std::vector<std::string>*>(m);
            putU32(out, static_cast<uint32_t>(v.size()));
            for (const std::string& s : v) putText(out, s, property);
            break;
        }
        case FieldKind::ListInt: {
            const auto& v = *static_cast<const std::vector<int64_t>*>(m);
            putU32(out, static_cast<uint32_t>(v.size()));
            for (int64_t e : v) putU64(out, static_cast<uint64_t>(e));
            break;
        }
        case FieldKind::ListDouble: {
            const auto& v = *static_cast<const std::vector<double>*>(m);
            putU32(out, static_cast<uint32_t>(v.size()));
            for (double e : v) putU64(out, doubleBits(e));
            break;
        }
        case FieldKind::ListBool: {
            const auto& v = *static_cast<const std::vector<bool>*>(m);
            putU32(out, static_cast<uint32_t>(v.size()));
            // The vector packs its elements into bits, so there is no array to copy: each goes out
            // as one byte.
            for (bool e : v) out.push_back(e ? 1 : 0);
            break;
        }
    }
    return at;
}

// Appends the value of one property and answers its offset from `start` (kNoValue for none).
uint32_t encodeValue(std::string& out, size_t start, const BaseConvert& record, const PropertyDescriptor& p,
                     const StoredLayout* embedded) {
    // Taken before anything is appended, so it is where the value will begin. Counting from start
    // and not from the front of the string keeps the offsets of an embedded body right wherever
    // that body lies in the outer record.
    const uint32_t at = static_cast<uint32_t>(out.size() - start);
    if (p.kind == StoredKind::ListEmbedded) {
        const size_t n = p.access.count(record);
        // An empty list is written as a count of 0. That is a value like others and not a null,
        // which decodeProperty would refuse for this kind.
        putU32(out, static_cast<uint32_t>(n));
        for (size_t i = 0; i < n; ++i) {
            const size_t lengthAt = out.size();
            // The length is known only once the element is encoded, so a zero holds its place
            // until then. The four bytes of the length itself are not counted in it.
            putU32(out, 0);
            const size_t elementStart = out.size();
            // The element's own start is passed on, so its offsets count from its own slot count.
            // An element has no version or checksum: those of the outer record cover it.
            encodeBody(out, elementStart, p.access.at(record, i), *p.embedded, *embedded);
            setU32(out, lengthAt, static_cast<uint32_t>(out.size() - elementStart));
        }
        return at;
    }
    // Read in place where the field tells where it lies: no value built.
    if (p.field->ref) return encodeMember(out, at, p.field->ref(record), p.field->kind, p.name);
    // The slower way, for a field without ref. It must give the same bytes as encodeMember,
    // because nothing in the record tells the reader which of the two wrote a value.
    const FieldValue v = p.field->get(record);
    if (std::holds_alternative<std::monostate>(v)) return kNoValue;
    std::visit(
        [&out, &p](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::string>) putText(out, x, p.name);
            else if constexpr (std::is_same_v<T, int64_t>) putU64(out, static_cast<uint64_t>(x));
            else if constexpr (std::is_same_v<T, double>) putU64(out, doubleBits(x));
            else if constexpr (std::is_same_v<T, bool>) out.push_back(x ? 1 : 0);
            else if constexpr (std::is_same_v<T, DateTime>) putU64(out, static_cast<uint64_t>(storedMicros(x)));
            else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
                putU32(out, static_cast<uint32_t>(x.size()));
                for (const std::string& s : x) putText(out, s, p.name);
            } else if constexpr (std::is_same_v<T, std::vector<int64_t>>) {
                putU32(out, static_cast<uint32_t>(x.size()));
                for (int64_t e : x) putU64(out, static_cast<uint64_t>(e));
            } else if constexpr (std::is_same_v<T, std::vector<double>>) {
                putU32(out, static_cast<uint32_t>(x.size()));
                for (double e : x) putU64(out, doubleBits(e));
            } else if constexpr (std::is_same_v<T, std::vector<bool>>) {
                putU32(out, static_cast<uint32_t>(x.size()));
                for (bool e : x) out.push_back(e ? 1 : 0);
            }
        },
        v);
    return at;
}

// The slot count, the offsets and the values, offsets counted from `start`.
void encodeBody(std::string& out, size_t start, const BaseConvert& record, const CollectionDescriptor& d,
                const StoredLayout& layout) {
    const uint32_t slots = static_cast<uint32_t>(layout.slots.size());
    putU32(out, slots);
    const size_t directory = out.size();
    // A slot that no property maps to, such as one kept from an earlier layout, stays filled with
    // 0xFF and reads as absent. With two slots the directory takes offsets 4 to 11 and the first
    // value gets offset 12, which is byte 20 of a top-level record.
    out.append(size_t{slots} * 4, '\xFF');
    for (size_t i = 0; i < d.properties.size(); ++i) {
        const uint32_t offset = encodeValue(out, start, record, d.properties[i], layout.embedded[i].get());
        // The directory is remembered as an index and not as a pointer, because the values
        // appended meanwhile may have moved the string's buffer. slotOf and embedded go by
        // property number, so the layout must have been made for this same descriptor.
        setU32(out, directory + size_t{layout.slotOf[i]} * 4, offset);
    }
}

// A reader over one value that refuses to step past its record.
struct Reader {
    const char* p;
    const char* end;

    // Compares n with the bytes left and does not compute p + n, which could run past the buffer
    // for a large n. p must not lie beyond end, or the difference would become a huge size.
    void need(size_t n) const {
        if (static_cast<size_t>(end - p) < n) throw RecordFormatError("the record is cut short");
    }
    uint32_t u32() {
        need(4);
        const uint32_t v = getU32(p);
        p += 4;
        return v;
    }
    uint64_t u64() {
        need(8);
        const uint64_t v = getU64(p);
        p += 8;
        return v;
    }
    bool flag() {
        need(1);
        const unsigned char b = static_cast<unsigned char>(*p++);
        // The writer stores 0 or 1, so another byte means damage or a wrong offset.
        if (b > 1) throw RecordFormatError("a true/false value holds " + std::to_string(b));
        return b == 1;
    }
    // The next text, checked, as a view of the record's bytes.
    std::string_view textView() {
        const uint32_t n = u32();
        need(n);
        const std::string_view s(p, n);
        // The same test as on writing. The view points into the record and lasts no longer than
        // its bytes.
        if (!RecordCodec::validUtf8(s)) throw RecordFormatError("a text is not valid UTF-8");
        p += n;
        return s;
    }
    // elementSize is the fewest bytes one element can take. Testing the whole list here stops a
    // damaged count from making the caller allocate for it: 1,000,000 texts need at least
    // 4,000,000 bytes after the count. The position is left at the first element.
    size_t count(size_t elementSize) {
        const uint32_t n = u32();
        need(size_t{n} * elementSize);
        return n;
    }
};

// A record body: where its slots' values start.
struct Body {
    // The first byte of the slot count, from which the offsets are counted; end is one past the
    // last byte of the body.
    const char* start;
    const char* end;
    uint32_t slots;

    static Body at(const char* start, const char* end) {
        Reader r{start, end};
        const uint32_t slots = r.u32();
        // Tested once for the whole directory, so that offset can read an entry without a test of
        // its own.
        r.need(size_t{slots} * 4);
        return {start, end, slots};
    }
    // nullptr: not written (absent); kNoValue gives a null with `none`.
    bool offset(uint32_t slot, uint32_t& out) const {
        // A body written when the layout had fewer slots has no entry for the later ones. Slot 5
        // of a body with 5 slots is absent, not damaged.
        if (slot >= slots) return false;
        out = getU32(start + 4 + size_t{slot} * 4);
        return out != kNotWritten;
    }
    Reader value(uint32_t offset) const {
        // Tests where the value starts; its length is tested by the returned Reader as it is read.
        if (offset >= static_cast<size_t>(end - start)) throw RecordFormatError("a value lies outside the record");
        return {start + offset, end};
    }
};

// Declared ahead for the same recursion on the way back: an element of an embedded list is decoded
// as a body of its own.
void decodeBody(const Body& body, const CollectionDescriptor& d, const StoredLayout& layout, BaseConvert& into);

// The Opt kinds share the branches of the plain ones, because a null has no offset and is handled
// before this is called.
FieldValue readValue(Reader r, StoredKind kind) {
    switch (kind) {
        case StoredKind::Text:
        case StoredKind::OptText: {
            // Built in place: no text moved from a temporary.
            const std::string_view text = r.textView();
            return FieldValue(std::in_place_type<std::string>, text.data(), text.size());
        }
        case StoredKind::Int:
        case StoredKind::OptInt: return static_cast<int64_t>(r.u64());
        case StoredKind::Double:
        case StoredKind::OptDouble: return bitsDouble(r.u64());
        case StoredKind::Bool: return r.flag();
        case StoredKind::DateTime: return DateTime::fromEpochMicros(static_cast<int64_t>(r.u64()));
        case StoredKind::ListText: {
            // Four bytes is what an empty text takes: its length and nothing else.
            const size_t n = r.count(4);
            std::vector<std::string> v;
            v.reserve(n);
            for (size_t i = 0; i < n; ++i) v.emplace_back(r.textView());
            return v;
        }
        case StoredKind::ListInt: {
            const size_t n = r.count(8);
            std::vector<int64_t> v(n);
            for (size_t i = 0; i < n; ++i) v[i] = static_cast<int64_t>(r.u64());
            return v;
        }
        case StoredKind::ListDouble: {
            const size_t n = r.count(8);
            std::vector<double> v(n);
            for (size_t i = 0; i < n; ++i) v[i] = bitsDouble(r.u64());
            return v;
        }
        case StoredKind::ListBool: {
            const size_t n = r.count(1);
            std::vector<bool> v(n);
            for (size_t i = 0; i < n; ++i) v[i] = r.flag();
            return v;
        }
        case StoredKind::ListEmbedded: break;
    }
    throw RecordFormatError("a list of records has no single value");
}

// For the other kinds an offset of 0 is an error and is never taken as an empty value.
bool allowsNone(StoredKind kind) {
    return kind == StoredKind::OptText || kind == StoredKind::OptInt || kind == StoredKind::OptDouble ||
           kind == StoredKind::DateTime;
}

// Reads the value at r into the member itself (FieldInfo::ref: m points to the member, of the
// type of its kind): the value readValue gives, set as the field's set would set it, with no
// value built between (a text assigned where it lies, a list sized once).
void readMember(Reader r, void* m, FieldKind kind) {
    // As in encodeMember, the kind must match the real type of the member. A list is sized before
    // its elements are read, so a throw midway can leave it partly filled.
    switch (kind) {
        case FieldKind::Text: {
            // Most texts of a record are empty: those need no copy at all.
            const std::string_view text = r.textView();
            auto& v = *static_cast<std::string*>(m);
            if (text.empty()) v.clear();
            else v.assign(text.data(), text.size());
            return;
        }
        case FieldKind::OptText: {
            const std::string_view text = r.textView();
            auto& v = *static_cast<std::optional<std::string>*>(m);
            // Assigning to a string that is already there lets it reuse its buffer.
            if (v) v->assign(text.data(), text.size());
            else v.emplace(text.data(), text.size());
            return;
        }
        case FieldKind::Int: *static_cast<int64_t*>(m) = static_cast<int64_t>(r.u64()); return;
        case FieldKind::OptInt: *static_cast<std::optional<int64_t>*>(m) = static_cast<int64_t>(r.u64()); return;
        case FieldKind::Double: *static_cast<double*>(m) = bitsDouble(r.u64()); return;
        case FieldKind::OptDouble: *static_cast<std::optional<double>*>(m) = bitsDouble(r.u64()); return;
        case FieldKind::Bool: *static_cast<bool*>(m) = r.flag(); return;
        case FieldKind::DateTime:
            *static_cast<std::optional<DateTime>*>(m) = DateTime::fromEpochMicros(static_cast<int64_t>(r.u64()));
            return;
        case FieldKind::ListText: {
            const size_t n = r.count(4);
            auto& v = *static_cast<std::vector<std::string>*>(m);
            // Strings already in the list stay and are overwritten whole by assign, so no old text
            // remains and their buffers can be reused.
            v.resize(n);
            for (size_t i = 0; i < n; ++i) {
                const std::string_view text = r.textView();
                v[i].assign(text.data(), text.size());
            }
            return;
        }
        case FieldKind::ListInt: {
            const size_t n = r.count(8);
            auto& v = *static_cast<std::vector<int64_t>*>(m);
            v.resize(n);
            for (size_t i = 0; i < n; ++i) v[i] = static_cast<int64_t>(r.u64());
            return;
        }
        case FieldKind::ListDouble: {
            const size_t n = r.count(8);
            auto& v = *static_cast<std::vector<double>*>(m);
            v.resize(n);
            for (size_t i = 0; i < n; ++i) v[i] = bitsDouble(r.u64());
            return;
        }
        case FieldKind::ListBool: {
            const size_t n = r.count(1);
            auto& v = *static_cast<std::vector<bool>*>(m);
            v.resize(n);
            for (size_t i = 0; i < n; ++i) v[i] = r.flag();
            return;
        }
    }
}

// A value of no value into the member itself (a kind that allows none).
void clearMember(void* m, FieldKind kind) {
    // decodeProperty has already refused the kinds that allow no null, so the default branch has
    // nothing to clear.
    switch (kind) {
        case FieldKind::OptText: static_cast<std::optional<std::string>*>(m)->reset(); return;
        case FieldKind::OptInt: static_cast<std::optional<int64_t>*>(m)->reset(); return;
        case FieldKind::OptDouble: static_cast<std::optional<double>*>(m)->reset(); return;
        case FieldKind::DateTime: static_cast<std::optional<DateTime>*>(m)->reset(); return;
        default: return;
    }
}

void decodeProperty(const Body& body, const PropertyDescriptor& p, uint32_t slot, const StoredLayout* embedded,
                    BaseConvert& into) {
    uint32_t offset = 0;
    if (!body.offset(slot, offset)) return;  // the writer did not know it: the constructor's value stays
    // The member where the field tells where it lies (the record is the caller's to fill).
    void* const member = p.field && p.field->ref ? const_cast<void*>(p.field->ref(into)) : nullptr;
    if (offset == kNoValue) {
        // An embedded list with offset 0 ends here as well, so the lines below never use p.field
        // for one.
        if (!allowsNone(p.kind)) throw RecordFormatError("the property " + p.name + " holds no value");
        if (member) clearMember(member, p.field->kind);
        else p.field->set(into, FieldValue{});
        return;
    }
    Reader r = body.value(offset);
    // Tested before the embedded list, so a property of that kind must not have a field with ref.
    if (member) {
        readMember(r, member, p.field->kind);
        return;
    }
    if (p.kind == StoredKind::ListEmbedded) {
        // Each element takes at least the four bytes of its length.
        const size_t n = r.count(4);
        // append adds to what the record already holds, so without this a record decoded into
        // twice would have its elements doubled.
        p.access.clear(into);
        for (size_t i = 0; i < n; ++i) {
            const uint32_t length = r.u32();
            r.need(length);
            // The element's own end is given, not that of the record, so a damaged offset inside
            // one element cannot read into the next.
            const Body element = Body::at(r.p, r.p + length);
            decodeBody(element, *p.embedded, *embedded, p.access.append(into));
            // Steps by the stored length and not by what was decoded, so slots that this layout
            // does not use are skipped too.
            r.p += length;
        }
        return;
    }
    p.field->set(into, readValue(r, p.kind));
}

// Goes by the properties of the descriptor and not by the slots of the body, so a stored slot that
// no property maps to is ignored.
void decodeBody(const Body& body, const CollectionDescriptor& d, const StoredLayout& layout, BaseConvert& into) {
    for (size_t i = 0; i < d.properties.size(); ++i)
        decodeProperty(body, d.properties[i], layout.slotOf[i], layout.embedded[i].get(), into);
}

// The record's body starts with its slot count, after the version and the checksum (checked).
Body bodyOf(std::string_view bytes) { return Body::at(bytes.data() + 8, bytes.data() + bytes.size()); }

}  // namespace

namespace {

// The header of a record: its size, version and slot count (not its checksum).
std::string checkHeader(std::string_view bytes) {
    if (bytes.size() < kHeader) return "the record is cut short";
    const auto version = static_cast<unsigned char>(bytes[0]);
    // Tested before the rest of the header, so a record of a later format is reported as such,
    // even if that format uses bytes 1 to 3.
    if (version > RecordCodec::kFormatVersion)
        return "the record has format " + std::to_string(version) + ", newer than this program reads (" +
               std::to_string(RecordCodec::kFormatVersion) + ")";
    if (version == 0 || bytes[1] || bytes[2] || bytes[3]) return "the record has no known header";
    const uint32_t slots = getU32(bytes.data() + 8);
    // Dividing the bytes left avoids a product that could overflow. A record of 28 bytes has 16
    // after its header, so up to 4 slots pass.
    if ((bytes.size() - kHeader) / 4 < slots) return "the record is cut short";
    return "";
}

}  // namespace

// The rules of checkHeader with the checksum among them, so a change to the header belongs in
// both. An empty answer means that the record passed.
std::string RecordCodec::check(std::string_view bytes) {
    if (bytes.size() < kHeader) return "the record is cut short";
    const auto version = static_cast<unsigned char>(bytes[0]);
    if (version > kFormatVersion)
        return "the record has format " + std::to_string(version) + ", newer than this program reads (" +
               std::to_string(kFormatVersion) + ")";
    if (version == 0 || bytes[1] || bytes[2] || bytes[3]) return "the record has no known header";
    // Comes after the version, so that a record of a later format is called newer and not damaged,
    // and before the slot count, which the checksum covers.
    if (getU32(bytes.data() + 4) != crcOf(bytes)) return "the record's checksum does not match";
    const uint32_t slots = getU32(bytes.data() + 8);
    if ((bytes.size() - kHeader) / 4 < slots) return "the record is cut short";
    return "";
}

// Throws when a text is not valid UTF-8 and leaves the record as it was; encodeRepairing is the
// variant that mends.
std::string RecordCodec::encode(const BaseConvert& record, const CollectionDescriptor& d, const StoredLayout& layout) {
    std::string out;
    // Room for a directory entry and an eight-byte value in each slot. It is an estimate: longer
    // texts make the string grow.
    out.reserve(kHeader + layout.slots.size() * 12 + 64);
    out.push_back(static_cast<char>(kFormatVersion));
    // Three zeros that belong to the header and four bytes held for the checksum, so the body
    // starts at byte 8, the start passed below.
    out.append(7, '\0');
    encodeBody(out, 8, record, d, layout);
    // Must stay last: a byte changed after this would make check refuse the record.
    setU32(out, 4, crcOf(out));
    return out;
}

// Writes a small record of the listed properties: slot k holds the k-th one, whatever slot it has
// in the layout of the collection. It is to be read with StoredLayout::ofProperties for the same
// list in the same order.
std::string RecordCodec::encodeProperties(const BaseConvert& record, const CollectionDescriptor& d,
                                          const std::vector<size_t>& properties) {
    std::string out;
    out.reserve(kHeader + properties.size() * 16);
    out.push_back(static_cast<char>(kFormatVersion));
    out.append(7, '\0');
    putU32(out, static_cast<uint32_t>(properties.size()));
    const size_t directory = out.size();
    out.append(properties.size() * 4, '\xFF');
    for (size_t k = 0; k < properties.size(); ++k) {
        const PropertyDescriptor& p = d.properties.at(properties[k]);
        // Refused before encodeValue is called, which would need the layout of the embedded
        // records and is given nullptr here.
        if (p.kind == StoredKind::ListEmbedded) throw RecordFormatError("the list " + p.name + " has no single value");
        setU32(out, directory + k * 4, encodeValue(out, 8, record, p, nullptr));
    }
    setU32(out, 4, crcOf(out));
    return out;
}

// Tries the plain encode first, so a record with valid texts pays nothing for the mending.
// Otherwise the record itself is changed, and the caller sees the mended texts afterwards. An
// error of the second encode goes to the caller.
std::string RecordCodec::encodeRepairing(BaseConvert& record, const CollectionDescriptor& d,
                                         const StoredLayout& layout) {
    try {
        return encode(record, d, layout);
    } catch (const InvalidText&) {
        // Rare: the texts of the record mended, then written.
        for (const PropertyDescriptor& p : d.properties) {
            if (p.kind == StoredKind::ListEmbedded) continue;
            // The value is mended here and put back with set, and only if something was wrong.
            // Numbers and nulls match neither branch below.
            FieldValue v = p.field->get(record);
            if (auto* text = std::get_if<std::string>(&v)) {
                if (validUtf8(*text)) continue;
                p.field->set(record, FieldValue(repairedUtf8(*text)));
            } else if (auto* list = std::get_if<std::vector<std::string>>(&v)) {
                bool mended = false;
                for (std::string& element : *list) {
                    if (validUtf8(element)) continue;
                    element = repairedUtf8(element);
                    mended = true;
                }
                if (mended) p.field->set(record, std::move(v));
            }
        }
        return encode(record, d, layout);
    }
}

// Keeps each valid character and puts U+FFFD in place of each other byte, so the result passes
// validUtf8. The three bytes 61 FF 62 become 61 EF BF BD 62. It can grow to three times its size.
std::string RecordCodec::repairedUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 8);
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The length that the first byte promises, or 0 for a byte that cannot start a character,
        // such as a continuation byte.
        size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        // The size is tested first because substr would cut the piece short at the end of the
        // text. validUtf8 then judges the whole character, including overlong forms and
        // surrogates.
        if (n > 0 && i + n <= s.size() && validUtf8(s.substr(i, n))) {
            out.append(s, i, n);
            i += n;
        } else {
            out.append("\xEF\xBF\xBD");
            // Steps over one byte and not over the promised length, so a good character after a
            // broken start is kept: E2 41 gives U+FFFD and then A.
            ++i;
        }
    }
    return out;
}

// Properties that the record lacks keep the values already in the target, so a freshly built one
// is needed to get the defaults.
void RecordCodec::decode(std::string_view bytes, const CollectionDescriptor& d, const StoredLayout& layout,
                         BaseConvert& into) {
    CheckedRecord(bytes).decode(d, layout, into);
}

// The number is the index in d.properties. The checksum of the whole record is computed at each
// call, so for several properties it is cheaper to keep one CheckedRecord and ask it.
FieldValue RecordCodec::decodeProperty(std::string_view bytes, const CollectionDescriptor& d,
                                       const StoredLayout& layout, size_t number) {
    return CheckedRecord(bytes).property(d, layout, number);
}

// Throws unless check passes, so the methods of an object built this way need not test the header
// or the checksum again.
CheckedRecord::CheckedRecord(std::string_view bytes) : bytes_(bytes) {
    if (const std::string e = RecordCodec::check(bytes); !e.empty()) throw RecordFormatError(e);
}

// Saves the pass over all the bytes. Damage within the values is then noticed only where a bound,
// a true/false byte or the UTF-8 test of a text fails; a changed digit of a number goes unseen.
CheckedRecord CheckedRecord::withoutChecksum(std::string_view bytes) {
    if (const std::string e = checkHeader(bytes); !e.empty()) throw RecordFormatError(e);
    return CheckedRecord(bytes, NoChecksum{});
}

// If a value is refused midway, the properties before it have already been set in the target.
void CheckedRecord::decode(const CollectionDescriptor& d, const StoredLayout& layout, BaseConvert& into) const {
    decodeBody(bodyOf(bytes_), d, layout, into);
}

namespace {

constexpr uint64_t kObjectDbStampMark = uint64_t{1} << 62;
// The two top bits of a stamp form its mark, and both have to be compared.
constexpr uint64_t kStampMarks = uint64_t{3} << 62;

}  // namespace

// Bit 62 set and bit 63 clear: 0x4000000000000001 passes, 0xC000000000000001 does not.
bool RecordCodec::isObjectDbStamp(uint64_t stamp) { return (stamp & kStampMarks) == kObjectDbStampMark; }

// Two records of one layout that differ in nothing but the unstamped flag get the same stamp, so a
// change of that flag alone does not show.
uint64_t RecordCodec::stampOf(std::string_view bytes, const CollectionDescriptor& d, const StoredLayout& layout) {
    // Read from the header and not computed again, so the bytes must be a whole record with its
    // checksum in place. A negative d.unstamped means that no property is left out.
    uint64_t crc = getU32(bytes.data() + 4);
    if (d.unstamped >= 0 && static_cast<size_t>(d.unstamped) < layout.slotOf.size()) {
        // The flag (one byte) left out: the checksum of the bytes before it and after it.
        const Body body = bodyOf(bytes);
        uint32_t offset = 0;
        if (body.offset(layout.slotOf[static_cast<size_t>(d.unstamped)], offset) && offset != kNoValue) {
            // Offsets count from byte 8, so offset 20 is byte 28 of the record, and the first
            // piece below is the 20 bytes from 8 to 27.
            const size_t at = static_cast<size_t>(body.start - bytes.data()) + offset;
            if (at + 1 <= bytes.size()) {
                const uint32_t before = libdeflate_crc32(0, bytes.data() + 8, at - 8);
                // The second piece continues the CRC of the first. Bit 32 lies above the checksum,
                // so a stamp made without the flag cannot equal one made from the plain checksum.
                crc = libdeflate_crc32(before, bytes.data() + at + 1, bytes.size() - at - 1) |
                      (uint64_t{1} << 32);
            }
        }
    }
    // A plain checksum of 0x12345678 gives the stamp 0x4000000012345678.
    return crc | kObjectDbStampMark;
}

// Goes straight to one value through the directory and reads no other.
FieldValue CheckedRecord::property(const CollectionDescriptor& d, const StoredLayout& layout, size_t number) const {
    const Body body = bodyOf(bytes_);
    const PropertyDescriptor& p = d.properties.at(number);
    if (p.kind == StoredKind::ListEmbedded) throw RecordFormatError("the list " + p.name + " has no single value");
    uint32_t offset = 0;
    // With no target record to keep a value from, an absent property is answered from the default
    // record of the descriptor.
    if (!body.offset(layout.slotOf[number], offset)) return p.field->get(*d.defaults);
    if (offset == kNoValue) {
        if (!allowsNone(p.kind)) throw RecordFormatError("the property " + p.name + " holds no value");
        return FieldValue{};
    }
    return readValue(body.value(offset), p.kind);
}

// Reads several single values in one pass and builds no FieldValue for them. Entry k of the result
// belongs to numbers[k].
void CheckedRecord::scalars(const CollectionDescriptor& d, const StoredLayout& layout,
                            const std::vector<size_t>& numbers, std::vector<Scalar>& out) const {
    const Body body = bodyOf(bytes_);
    const size_t count = numbers.size();
    // Sized before the pointer is taken; the vector must not grow in the loop, or the pointer
    // would be left dangling.
    out.resize(count);
    Scalar* const values = out.data();
    for (size_t k = 0; k < count; ++k) {
        const size_t n = numbers[k];
        const PropertyDescriptor& p = d.properties.at(n);
        Scalar& v = values[k];
        // The vector may come back from an earlier record, so what that one left in the entry is
        // cleared.
        v.absent = false;
        v.none = false;
        v.text = {};
        v.bits = 0;
        uint32_t offset = 0;
        if (!body.offset(layout.slotOf[n], offset)) {
            // Unlike property, this does not look up the default: the caller is told that the
            // value is absent.
            v.absent = true;
            continue;
        }
        if (offset == kNoValue) {
            if (!allowsNone(p.kind)) throw RecordFormatError("the property " + p.name + " holds no value");
            v.none = true;
            continue;
        }
        Reader r = body.value(offset);
        switch (p.kind) {
            case StoredKind::Text:
            case StoredKind::OptText: v.text = r.textView(); break;
            case StoredKind::Int:
            case StoredKind::OptInt:
            case StoredKind::Double:
            case StoredKind::OptDouble:
            // The stored 64 bits as they are: an Int of -1 is 0xFFFFFFFFFFFFFFFF, a Double is its
            // bit pattern, a DateTime its microseconds. The caller needs the kind to make sense of
            // them.
            case StoredKind::DateTime: v.bits = r.u64(); break;
            case StoredKind::Bool: v.bits = r.flag() ? 1 : 0; break;
            default: throw RecordFormatError("the list " + p.name + " has no single value");
        }
    }
}

namespace {

// The bytes of the value of that kind starting at r (not a list of embedded records).
std::string_view valueSlice(Reader r, const PropertyDescriptor& p) {
    // The slice includes the length and count prefixes, so two slices of one kind are equal just
    // when the values are stored alike: the lists ab and a, b already differ in their counts.
    const char* start = r.p;
    switch (p.kind) {
        case StoredKind::Text:
        case StoredKind::OptText: {
            const uint32_t length = r.u32();
            r.need(length);
            r.p += length;
            break;
        }
        case StoredKind::Int:
        case StoredKind::OptInt:
        case StoredKind::Double:
        case StoredKind::OptDouble:
        case StoredKind::DateTime:
            r.need(8);
            r.p += 8;
            break;
        case StoredKind::Bool:
            r.need(1);
            r.p += 1;
            break;
        case StoredKind::ListText:
            for (size_t n = r.count(4); n > 0; --n) {
                const uint32_t length = r.u32();
                r.need(length);
                r.p += length;
            }
            break;
        case StoredKind::ListInt:
        // Relies on the rule, in C++ since C++17, that the right side of += is evaluated first:
        // count moves r.p past the number of elements, and their bytes are added after that. count
        // has tested that they fit.
        case StoredKind::ListDouble: r.p += r.count(8) * 8; break;
        case StoredKind::ListBool: r.p += r.count(1); break;
        case StoredKind::ListEmbedded: throw RecordFormatError("the list " + p.name + " has no single value");
    }
    return {start, static_cast<size_t>(r.p - start)};
}

// Whether the values of that kind starting at a and at b lie in the same bytes: valueSlice's
// answer and its refusals, a single value compared where it lies.
bool sameSlice(Reader a, Reader b, const PropertyDescriptor& p) {
    switch (p.kind) {
        case StoredKind::Int:
        case StoredKind::OptInt:
        case StoredKind::Double:
        case StoredKind::OptDouble:
        case StoredKind::DateTime:
            a.need(8);
            b.need(8);
            // Compares bits and not numbers, so the doubles 0.0 and -0.0 count as different.
            return std::memcmp(a.p, b.p, 8) == 0;
        case StoredKind::Bool:
            a.need(1);
            b.need(1);
            return *a.p == *b.p;
        case StoredKind::Text:
        case StoredKind::OptText: {
            const uint32_t length = a.u32();
            a.need(length);
            const uint32_t other = b.u32();
            b.need(other);
            // The lengths are compared first, so memcmp never reads beyond the shorter text.
            return length == other && std::memcmp(a.p, b.p, length) == 0;
        }
        default: return valueSlice(a, p) == valueSlice(b, p);
    }
}

}  // namespace

// Compares the listed properties as bytes, without decoding them. One layout serves both records,
// so both must have been written with its slots. An empty list of properties answers true.
bool CheckedRecord::sameValues(const CheckedRecord& other, const CollectionDescriptor& d, const StoredLayout& layout,
                               const std::vector<size_t>& properties) const {
    const Body mine = bodyOf(bytes_);
    const Body theirs = bodyOf(other.bytes_);
    for (const size_t n : properties) {
        const uint32_t slot = layout.slotOf.at(n);
        uint32_t a = 0, b = 0;
        // A property absent from either record, even from both, counts as different: the defaults
        // are not consulted here.
        if (!mine.offset(slot, a) || !theirs.offset(slot, b)) return false;
        if (a == kNoValue || b == kNoValue) {
            // Two nulls are equal; a null and a value are not.
            if (a != b) return false;
            continue;
        }
        if (!sameSlice(mine.value(a), theirs.value(b), d.properties[n])) return false;
    }
    return true;
}

// Used by both the writer and the reader, so a stricter rule here would make texts already stored
// unreadable. An empty text is valid.
bool RecordCodec::validUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        // Eight plain ASCII bytes at a time.
        if (end - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            // ASCII bytes have their top bit clear, so one test covers eight of them. If a bit is
            // set, the code below takes a single character and the next round tries eight again.
            if ((word & 0x8080808080808080ull) == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        // n counts the bytes that follow the first, and cp gathers the code point. E2 82 AC starts
        // with n = 2 and cp = 2, then gives 0x82 and 0x20AC.
        size_t n = 0;
        uint32_t cp = 0;
        if ((c & 0xE0) == 0xC0) n = 1, cp = c & 0x1F;
        else if ((c & 0xF0) == 0xE0) n = 2, cp = c & 0x0F;
        else if ((c & 0xF8) == 0xF0) n = 3, cp = c & 0x07;
        else return false;
        // The character needs n + 1 bytes; one cut off by the end of the text is refused before
        // the loop could read past it.
        if (static_cast<size_t>(end - p) <= n) return false;
        for (size_t i = 1; i <= n; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000)) return false;  // overlong
        // Refuses what lies beyond Unicode, such as F4 90 80 80 for 0x110000, and the surrogates,
        // which have no place in UTF-8.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        p += n + 1;
    }
    return true;
}

// --- Layouts ---

StoredLayout StoredLayout::merge(const CollectionDescriptor& d, std::string_view stored, bool& changed) {
    // Slots are appended and never moved or dropped, because the directories of stored records go
    // by slot number. An empty stored text starts a new layout. changed is true when a slot was
    // added here or in an embedded layout.
    StoredLayout layout;
    changed = false;
    // The text of the slots, then for each embedded list the text of its own layout.
    Reader r{stored.data(), stored.data() + stored.size()};
    std::vector<std::string> embeddedTexts;
    if (!stored.empty()) {
        const uint32_t n = r.u32();
        // A slot is stored as its kind in one byte, the length of its name in four, then the name.
        for (uint32_t i = 0; i < n; ++i) {
            Slot s;
            r.need(1);
            s.kind = static_cast<uint8_t>(*r.p++);
            const uint32_t length = r.u32();
            r.need(length);
            s.name.assign(r.p, length);
            r.p += length;
            layout.slots.push_back(std::move(s));
        }
        const uint32_t m = r.u32();
        for (uint32_t i = 0; i < m; ++i) {
            const uint32_t length = r.u32();
            r.need(length);
            embeddedTexts.emplace_back(r.p, length);
            r.p += length;
        }
    }
    layout.slotOf.resize(d.properties.size());
    layout.embedded.resize(d.properties.size());
    size_t embeddedSeen = 0;
    for (size_t i = 0; i < d.properties.size(); ++i) {
        const PropertyDescriptor& p = d.properties[i];
        const auto kind = static_cast<uint8_t>(p.kind);
        size_t slot = 0;
        // Name and kind must both match, so a property whose kind has changed gets a new slot and
        // the old bytes are never read as the new kind. With a and b stored and the properties b
        // and c, b keeps slot 1, c is added as slot 2, and slot 0 stays unused.
        while (slot < layout.slots.size() && !(layout.slots[slot].name == p.name && layout.slots[slot].kind == kind))
            ++slot;
        if (slot == layout.slots.size()) {
            layout.slots.push_back({p.name, kind});
            changed = true;
        }
        layout.slotOf[i] = static_cast<uint32_t>(slot);
    }
    // Embedded layouts are kept in the order of their lists' slots.
    for (size_t slot = 0; slot < layout.slots.size(); ++slot) {
        if (layout.slots[slot].kind != static_cast<uint8_t>(StoredKind::ListEmbedded)) continue;
        // A list added just now has its slot after the stored ones and no text yet, so its layout
        // starts from an empty one.
        const std::string text = embeddedSeen < embeddedTexts.size() ? embeddedTexts[embeddedSeen] : std::string();
        // Counted also for a list that no property uses any more, or the following lists would get
        // the wrong texts.
        ++embeddedSeen;
        for (size_t i = 0; i < d.properties.size(); ++i) {
            if (layout.slotOf[i] != slot) continue;
            bool inner = false;
            layout.embedded[i] = std::make_shared<StoredLayout>(merge(*d.properties[i].embedded, text, inner));
            changed = changed || inner;
        }
    }
    return layout;
}

// The layout for reading what encodeProperties wrote. With the properties 4 and 1 listed, 4 has
// slot 0, 1 has slot 1, and the others get slot 2, which a body of two slots does not have.
StoredLayout StoredLayout::ofProperties(const CollectionDescriptor& d, const std::vector<size_t>& properties) {
    StoredLayout layout;
    // A slot past the last one reads as absent.
    layout.slotOf.assign(d.properties.size(), static_cast<uint32_t>(properties.size()));
    layout.embedded.resize(d.properties.size());
    for (size_t k = 0; k < properties.size(); ++k) {
        const PropertyDescriptor& p = d.properties.at(properties[k]);
        layout.slots.push_back({p.name, static_cast<uint8_t>(p.kind)});
        // A property listed twice has two slots and is read from the later one.
        layout.slotOf[properties[k]] = static_cast<uint32_t>(k);
    }
    return layout;
}

// Writes the form that merge reads: the slots in order, then the texts of the embedded layouts in
// the order of their slots. slotOf is not stored, since merge works it out again from names and
// kinds.
std::string StoredLayout::toBytes() const {
    std::string out;
    putU32(out, static_cast<uint32_t>(slots.size()));
    for (const Slot& s : slots) {
        out.push_back(static_cast<char>(s.kind));
        putText(out, s.name);
    }
    std::vector<std::string> inner;
    for (size_t slot = 0; slot < slots.size(); ++slot) {
        if (slots[slot].kind != static_cast<uint8_t>(StoredKind::ListEmbedded)) continue;
        // Stays empty when no property uses the slot; it is still added, so that the position of
        // each text goes on matching its slot.
        std::string text;
        for (size_t i = 0; i < slotOf.size(); ++i)
            if (slotOf[i] == slot && embedded[i]) text = embedded[i]->toBytes();
        inner.push_back(std::move(text));
    }
    putU32(out, static_cast<uint32_t>(inner.size()));
    for (const std::string& t : inner) putText(out, t);
    return out;
}

}  // namespace neska
