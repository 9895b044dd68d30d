#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/om_api/record_schema.h"

namespace neska {

class BaseConvert;
struct CollectionDescriptor;

// A stored record that cannot be read whole: a bad checksum, a cut record, a text that is not
// UTF-8, a newer format. The object database adds the collection and the id.
class RecordFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where each property of a collection lies in the stored records: the catalogue keeps, per
// collection, the list of (name, kind) slots in the order they first reached the file, and only
// ever appends to it. A record names how many slots its writer knew; the slots it lacks read as
// the record constructor's defaults. A property whose kind changed gets a new slot, so an old
// value is never read as another kind.
struct StoredLayout {
    struct Slot {
        std::string name;
        uint8_t kind = 0;
    };
    std::vector<Slot> slots;
    std::vector<uint32_t> slotOf;  // by property number
    // By property number: the layout of the embedded records of a list of them, else null.
    std::vector<std::shared_ptr<StoredLayout>> embedded;

    // The stored slots (empty text: none yet) with the descriptor's new properties appended;
    // changed tells whether anything was appended. Throws RecordFormatError for a damaged text.
    static StoredLayout merge(const CollectionDescriptor& descriptor, std::string_view stored, bool& changed);
    // The layout of RecordCodec::encodeProperties's bytes: slot k is properties[k]; any other
    // property reads as its default.
    static StoredLayout ofProperties(const CollectionDescriptor& descriptor, const std::vector<size_t>& properties);
    std::string toBytes() const;
};

// The record format: the format version and 3 zero bytes, the CRC-32 of everything else, the
// number of slots the writer's layout had, one 32-bit offset per slot (0: no value; all ones:
// not written) and the values, each at its own width, little-endian.
// One property reads through its offset without decoding the others.
class RecordCodec {
public:
    static constexpr uint8_t kFormatVersion = 1;

    static std::string encode(const BaseConvert& record, const CollectionDescriptor& descriptor,
                              const StoredLayout& layout);
    // The same, but a text property (or element of a list of texts) of the record that is not
    // valid UTF-8 is first mended in the record (repairedUtf8), so that every record written
    // reads back; a bad text of an embedded record still throws RecordFormatError.
    static std::string encodeRepairing(BaseConvert& record, const CollectionDescriptor& descriptor,
                                       const StoredLayout& layout);
    // The same format over those properties alone (by number, none a list of embedded records),
    // slot k holding properties[k]: the values an index entry carries, read back through a
    // layout of those slots (StoredLayout::ofProperties).
    static std::string encodeProperties(const BaseConvert& record, const CollectionDescriptor& descriptor,
                                        const std::vector<size_t>& properties);
    // The text with each byte that starts no well-formed UTF-8 sequence replaced by U+FFFD.
    static std::string repairedUtf8(std::string_view text);
    // Fills a record fresh from its constructor; throws RecordFormatError (the record is then to
    // be thrown away).
    static void decode(std::string_view bytes, const CollectionDescriptor& descriptor, const StoredLayout& layout,
                       BaseConvert& into);
    // The value of property `number`: what a whole decode would set, the constructor's default
    // when the record lacks it. Throws RecordFormatError; a list of embedded records has no
    // single value.
    static FieldValue decodeProperty(std::string_view bytes, const CollectionDescriptor& descriptor,
                                     const StoredLayout& layout, size_t number);
    // Whether the bytes are a whole record of a format this build reads (checksum included);
    // the reason when not.
    static std::string check(std::string_view bytes);
    static bool validUtf8(std::string_view text);
    // What the stored record looks like, for the stamp of a copy read from it (a fingerprint
    // marked as the object database's: BaseConvert::readStamp): its checksum, or, in a collection
    // with a property that only its setter writes, a checksum of the record without that value.
    // The bytes' header must have been checked.
    static uint64_t stampOf(std::string_view bytes, const CollectionDescriptor& descriptor, const StoredLayout& layout);
    static bool isObjectDbStamp(uint64_t stamp);
};

// A record whose header and checksum were checked once, so that several properties of one fetch
// read without checking the whole record again. The bytes must outlive it and stay unchanged
// (a read transaction's view does). Throws RecordFormatError at construction.
class CheckedRecord {
public:
    explicit CheckedRecord(std::string_view bytes);
    // The header checked but not the checksum: for a pass that only selects records, each of
    // which is read again whole (and checked) before it is answered. A record cut short, of no
    // known header or of a newer format still throws RecordFormatError.
    static CheckedRecord withoutChecksum(std::string_view bytes);
    void decode(const CollectionDescriptor& descriptor, const StoredLayout& layout, BaseConvert& into) const;
    FieldValue property(const CollectionDescriptor& descriptor, const StoredLayout& layout, size_t number) const;
    // Whether each of those properties (by number, none a list of embedded records) is stored in
    // the same bytes in the other record of the same layout: equal bytes are equal values, a
    // decimal by its bits. A property either record lacks (its writer did not know it) counts as
    // different. Throws RecordFormatError.
    bool sameValues(const CheckedRecord& other, const CollectionDescriptor& descriptor, const StoredLayout& layout,
                    const std::vector<size_t>& properties) const;

    // One value of a single kind as it lies in the bytes, for a reader that builds no
    // FieldValue: nothing is allocated and a text is a view of the bytes (checked as UTF-8).
    // `absent`: the record lacks the slot (it reads as the descriptor's default); `none`: no
    // value; `bits`: an integer, a decimal's bits, a flag (0 or 1) or a date-time's microseconds.
    struct Scalar {
        bool absent = false;
        bool none = false;
        std::string_view text;
        uint64_t bits = 0;
    };
    // The values of those properties (by number) into out[k], one pass over the record's
    // directory. Throws RecordFormatError as property() does, and for a list.
    void scalars(const CollectionDescriptor& descriptor, const StoredLayout& layout, const std::vector<size_t>& numbers,
                 std::vector<Scalar>& out) const;

private:
    struct NoChecksum {};
    CheckedRecord(std::string_view bytes, NoChecksum) : bytes_(bytes) {}
    std::string_view bytes_;
};

}  // namespace neska
