/*
 * Reads a DBF table through shapelib into one flat byte buffer, decodes single fields from it on
 * request, and appends texts to the memo file beside the table. Opening checks the header's sizes
 * and the memo file's block size, copies the records and closes the handle, so later reads work on
 * memory except for the memo file, which is loaded at the first memo needed. The writer keeps its
 * own image of the memo file, and block numbers it hands out exist on disk only after a flush. The
 * text converters at the top work byte by byte and refuse a whole text rather than replace a
 * character.
 */
#include "stand_ins/dbf_server/dbf_table.h"

#include <shapefil.h>

#include <cctype>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace neska {

namespace fs = std::filesystem;

namespace {

char dbfTableLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string dbfTableLowerText(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = dbfTableLower(c);
    return out;
}

// NUL counts as a blank because fixed-width fields may be padded with either. The result points
// into the caller's text, so it must not outlive it.
std::string_view dbfTableTrim(std::string_view text) {
    size_t b = 0;
    size_t e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\0')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\0')) --e;
    return text.substr(b, e - b);
}

// Answers 0 when fewer than four bytes remain at the position, so a caller that must tell a real 0
// from a short text checks the size first, as memo() does.
uint32_t dbfTableBigEndian(const std::string& bytes, size_t at) {
    if (at + 4 > bytes.size()) return 0;
    return (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

// Overwrites four bytes in place without growing the text: the caller must have made them exist.
void dbfTablePutBigEndian(std::string& bytes, size_t at, uint32_t v) {
    bytes[at] = static_cast<char>((v >> 24) & 0xFF);
    bytes[at + 1] = static_cast<char>((v >> 16) & 0xFF);
    bytes[at + 2] = static_cast<char>((v >> 8) & 0xFF);
    bytes[at + 3] = static_cast<char>(v & 0xFF);
}

// These two shape a new memo file. An existing file keeps the block size of its own header.
constexpr uint32_t kDbfMemoBlockSize = 64;
constexpr size_t kDbfMemoHeaderSize = 512;

// The block size of a memo file's header. A size of 0 would put every block at the header, where
// each memo reads as an empty text: such a file is refused.
Result<uint32_t> dbfTableMemoBlockSize(const std::string& header, const fs::path& file) {
    if (header.size() < 8) return failure("the memo file '" + file.string() + "' has no header");
    // The size is two big-endian bytes at offset 6: 0x00 0x40 gives 64, 0x02 0x00 gives 512.
    const uint32_t size = (static_cast<uint32_t>(static_cast<unsigned char>(header[6])) << 8) |
                          static_cast<unsigned char>(header[7]);
    if (size == 0) return failure("the memo file '" + file.string() + "' gives a block size of 0");
    return size;
}

// The memo file of a table with memo columns is checked when the table opens, so that a broken
// one is refused before any row is read.
std::string dbfTableCheckMemoFile(const fs::path& tableFile) {
    const fs::path file = dbfMemoPath(tableFile, true);
    // A missing memo file does not stop the table from opening; it becomes an error in memo(),
    // when a row refers to a block.
    if (file.empty()) return "";
    std::ifstream in(file, std::ios::binary);
    if (!in) return "cannot read '" + file.string() + "'";
    std::string header(8, '\0');
    in.read(header.data(), static_cast<std::streamsize>(header.size()));
    // Cut to what was really read, so that a file shorter than eight bytes fails the header check
    // instead of passing as zeros.
    header.resize(static_cast<size_t>(in.gcount()));
    Result<uint32_t> size = dbfTableMemoBlockSize(header, file);
    return size.ok() ? "" : size.error();
}

}  // namespace

std::string dbfLatin1ToUtf8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (char ch : latin1) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            // Bytes from 0x80 up become two: 0xE9 gives 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Lead bytes 0xC2 and 0xC3 cover exactly U+0080 to U+00FF. For 0xC3 0xA9, the lead's low two bits
// give 0xC0 and the second byte adds 0x29, making 0xE9. Another lead byte, or a missing second
// byte, fails the whole text.
std::optional<std::string> dbfUtf8ToLatin1(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size() &&
                   (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
            out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
            ++i;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

namespace {

// 0x80 to 0x9F of Windows-1252; 0 where the byte is unassigned.
constexpr char16_t kDbfCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Three bytes are enough here, since the code points come from a single byte or from the 16-bit
// table above: 0x20AC gives 0xE2 0x82 0xAC.
void dbfTableAppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

char32_t dbfTextCodePoint(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0 && kDbfCp1252High[byte - 0x80] != 0) return kDbfCp1252High[byte - 0x80];
    return byte;
}

std::string dbfTextToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) dbfTableAppendUtf8(out, dbfTextCodePoint(static_cast<unsigned char>(ch)));
    return out;
}

// Decodes one UTF-8 character at a time and looks for its table byte. Four-byte sequences are
// refused at once, as the code page has nothing above U+FFFF.
std::optional<std::string> dbfUtf8ToText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        char32_t cp = 0;
        size_t n = 0;
        if (c < 0x80) cp = c, n = 1;
        else if ((c & 0xE0) == 0xC0) cp = c & 0x1F, n = 2;
        else if ((c & 0xF0) == 0xE0) cp = c & 0x0F, n = 3;
        else return std::nullopt;
        // A sequence cut off by the end of the text is refused before its missing bytes are
        // touched.
        if (i + n > utf8.size()) return std::nullopt;
        for (size_t k = 1; k < n; ++k) {
            const auto t = static_cast<unsigned char>(utf8[i + k]);
            if ((t & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (t & 0x3F);
        }
        i += n;
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        // The position in the table gives the byte: U+0192 stands at index 3 and becomes 0x83. The
        // zero entries cannot match, because code points below 0x80 were handled above.
        int byte = -1;
        for (int b = 0; b < 32 && byte < 0; ++b)
            if (kDbfCp1252High[b] == cp) byte = 0x80 + b;
        // An unassigned byte reads back as its own control character, so that one goes out unchanged.
        if (byte < 0 && cp >= 0x80 && cp < 0xA0 && kDbfCp1252High[cp - 0x80] == 0) byte = static_cast<int>(cp);
        // This also refuses a control character whose byte is assigned: U+0080 would go out as
        // 0x80 and read back as the euro sign.
        if (byte < 0) return std::nullopt;
        out += static_cast<char>(byte);
    }
    return out;
}

// With mustExist, an empty path means that there is no memo file; without it, the answer is a path
// that can be created.
fs::path dbfMemoPath(const fs::path& tableFile, bool mustExist) {
    const std::string name = tableFile.stem().string() + ".fpt";
    if (std::optional<fs::path> found = dbfFileNoCase(tableFile.parent_path(), name)) return *found;
    return mustExist ? fs::path() : tableFile.parent_path() / name;
}

DbfTable::~DbfTable() = default;

Result<std::shared_ptr<DbfTable>> DbfTable::open(const fs::path& file) {
    DBFHandle h = DBFOpen(file.string().c_str(), "rb");
    if (!h) return failure("cannot open the table '" + file.string() + "'");
    std::shared_ptr<DbfTable> t(new DbfTable());
    t->path_ = file;
    const int fields = DBFGetFieldCount(h);
    for (int i = 0; i < fields; ++i) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0;
        int decimals = 0;
        DBFGetFieldInfo(h, i, name, &width, &decimals);
        DbfColumn c;
        // Names are stored trimmed and in lower case because columnIndex() lowers just the wanted
        // name before it compares.
        c.name = dbfTableLowerText(dbfTableTrim(name));
        c.type = static_cast<char>(std::toupper(static_cast<unsigned char>(DBFGetNativeFieldType(h, i))));
        c.width = width;
        c.decimals = decimals;
        // Taken from shapelib's own handle. It counts from the start of the record, whose first
        // byte is the deletion flag, so raw() can add it to the record's start directly.
        c.offset = h->panFieldOffset[i];
        t->columns_.push_back(std::move(c));
    }
    t->recordLength_ = h->nRecordLength;
    const int rows = DBFGetRecordCount(h);
    // The header's record count is checked against the file before anything is reserved: a
    // count of billions would otherwise ask for that much memory.
    std::error_code sizeError;
    const uintmax_t fileSize = fs::file_size(file, sizeError);
    // A 97-byte header and 3 records of 20 bytes need 157 bytes. A longer file passes, as an end
    // mark may follow the records. The sum is made in 64 bits so that large counts do not overflow
    // an int.
    const uintmax_t needed = static_cast<uintmax_t>(h->nHeaderLength) +
                             static_cast<uintmax_t>(rows < 0 ? 0 : rows) * static_cast<uintmax_t>(t->recordLength_);
    if (sizeError || rows < 0 || t->recordLength_ <= 0 || needed > fileSize) {
        DBFClose(h);
        return failure("the table '" + file.string() + "' is damaged: its header gives " + std::to_string(rows) +
                       " records of " + std::to_string(t->recordLength_) + " bytes, more than its file " +
                       (sizeError ? std::string("(unreadable) holds") : "of " + std::to_string(fileSize) + " bytes holds"));
    }
    for (const DbfColumn& c : t->columns_) {
        if (c.type != 'M') continue;
        if (std::string e = dbfTableCheckMemoFile(file); !e.empty()) {
            DBFClose(h);
            return failure(e);
        }
        // One check is enough: all memo columns of a table share the same file.
        break;
    }
    t->records_.reserve(static_cast<size_t>(rows) * static_cast<size_t>(t->recordLength_));
    t->deleted_.reserve(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        const char* tuple = DBFReadTuple(h, r);
        if (!tuple) {
            DBFClose(h);
            return failure("cannot read record " + std::to_string(r + 1) + " of '" + file.string() + "'");
        }
        // Copied at once, because shapelib reuses its record buffer for the next read.
        t->records_.append(tuple, static_cast<size_t>(t->recordLength_));
        // Deleted records stay in the buffer with their flag, so row numbers keep matching the
        // record positions in the file. Callers skip them through isDeleted().
        t->deleted_.push_back(tuple[0] == '*' ? 1 : 0);
    }
    DBFClose(h);
    return t;
}

// With duplicate names the first column wins.
int DbfTable::columnIndex(std::string_view name) const {
    const std::string wanted = dbfTableLowerText(name);
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].name == wanted) return static_cast<int>(i);
    return -1;
}

// Row and column must be in range. With 20-byte records, row 2 of a column at offset 5 starts at
// byte 45. The view lasts as long as the table.
std::string_view DbfTable::raw(int row, int column) const {
    const DbfColumn& c = columns_[column];
    return std::string_view(records_).substr(
        static_cast<size_t>(row) * static_cast<size_t>(recordLength_) + static_cast<size_t>(c.offset),
        static_cast<size_t>(c.width));
}

DbfValue DbfTable::value(int row, int column) const {
    const DbfColumn& c = columns_[column];
    const std::string_view bytes = raw(row, column);
    switch (c.type) {
        case 'C': return DbfValue::ofText(std::string(bytes));
        case 'N':
        case 'F': {
            const std::string_view t = dbfTableTrim(bytes);
            // A blank field has no value, and asterisks are what DBF writers put where a number
            // did not fit its width; both read as null.
            if (t.empty() || t.front() == '*') return DbfValue::null();
            double v = 0;
            const char* b = t.data();
            // from_chars does not accept a leading plus sign.
            if (*b == '+') ++b;
            auto [p, ec] = std::from_chars(b, t.data() + t.size(), v);
            // The whole field must be consumed, so "12a" is an error and not 12.
            if (ec != std::errc() || p != t.data() + t.size())
                throw std::runtime_error("column " + c.name + ": '" + std::string(t) + "' is not a number");
            // Whether the number counts as integral depends on the column's declared decimals, not
            // on the value: "5.00" in a column with two decimals is not integral.
            return DbfValue::ofNumber(v, c.decimals == 0);
        }
        case 'L': {
            const char f = bytes.empty() ? ' ' : bytes.front();
            if (f == 'T' || f == 't' || f == 'Y' || f == 'y') return DbfValue::ofBool(true);
            if (f == 'F' || f == 'f' || f == 'N' || f == 'n') return DbfValue::ofBool(false);
            // Anything else, such as a blank or "?", is an undecided logical and reads as null.
            return DbfValue::null();
        }
        case 'D': {
            const std::string_view t = dbfTableTrim(bytes);
            if (t.size() != 8 || t == "00000000") return DbfValue::null();
            return DbfValue::ofDate(std::string(t));
        }
        case 'M': {
            const std::string_view t = dbfTableTrim(bytes);
            // A blank reference, like block 0 below, means an empty text and not null.
            if (t.empty()) return DbfValue::ofText("");
            int64_t block = 0;
            auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), block);
            if (ec != std::errc() || p != t.data() + t.size())
                throw std::runtime_error("column " + c.name + ": the memo reference is not a block number");
            return DbfValue::ofText(block == 0 ? std::string() : memo(block));
        }
        default: throw std::runtime_error("column " + c.name + ": the column type " + std::string(1, c.type) +
                                          " is not supported");
    }
}

// Although const, the first call fills memoFile_, and later calls reuse that image, so changes
// made to the file afterwards are not seen by this table.
std::string DbfTable::memo(int64_t block) const {
    if (!memoFile_) {
        const fs::path file = dbfMemoPath(path_, true);
        if (file.empty()) throw std::runtime_error("the memo file of '" + path_.string() + "' is missing");
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) throw std::runtime_error("cannot read '" + file.string() + "'");
        memoFile_ = std::move(bytes);
    }
    const std::string& f = *memoFile_;
    Result<uint32_t> blockSize = dbfTableMemoBlockSize(f, dbfMemoPath(path_, false));
    if (!blockSize.ok()) throw std::runtime_error(blockSize.error());
    // Blocks are counted from the start of the file, header included: block 8 of 64 bytes begins
    // at byte 512.
    const size_t at = static_cast<size_t>(block) * blockSize.value();
    if (at + 8 > f.size()) throw std::runtime_error("memo block " + std::to_string(block) + " lies outside its file");
    // A block starts with a four-byte kind and a four-byte length, both big-endian; the text
    // follows at offset 8 and may run across several blocks.
    const uint32_t length = dbfTableBigEndian(f, at + 4);
    if (at + 8 + length > f.size()) throw std::runtime_error("memo block " + std::to_string(block) + " is cut short");
    return f.substr(at + 8, length);
}

// Works on an image of the file loaded at the first call. The block number returned may be stored
// in a record, but it leads nowhere until flush() has succeeded.
Result<int64_t> DbfMemoWriter::append(const std::string& latin1) {
    if (!bytes_) {
        std::string read;
        const fs::path file = dbfMemoPath(tableFile_, false);
        std::error_code ec;
        if (fs::exists(file, ec)) {
            std::ifstream in(file, std::ios::binary);
            if (!in) return failure("cannot read the memo file '" + file.string() + "'");
            read.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
        // A missing file, or one too short for a header, starts afresh with 512 zero bytes. Its
        // next free block is 512 / 64 = 8, the first one after the header.
        if (read.size() < kDbfMemoHeaderSize) {
            read.assign(kDbfMemoHeaderSize, '\0');
            dbfTablePutBigEndian(read, 0, kDbfMemoHeaderSize / kDbfMemoBlockSize);
            read[6] = static_cast<char>((kDbfMemoBlockSize >> 8) & 0xFF);
            read[7] = static_cast<char>(kDbfMemoBlockSize & 0xFF);
        }
        bytes_ = std::move(read);
    }
    std::string& bytes = *bytes_;
    Result<uint32_t> size = dbfTableMemoBlockSize(bytes, dbfMemoPath(tableFile_, false));
    if (!size.ok()) return failure(size.error());
    const uint32_t blockSize = size.value();
    uint32_t next = dbfTableBigEndian(bytes, 0);
    // The file's size rounded up to blocks. When the header's next block lies below it, the size
    // wins, so existing bytes are not overwritten: 700 bytes in 64-byte blocks give 11, even if
    // the header says 8.
    const size_t minimum = (bytes.size() + blockSize - 1) / blockSize;
    if (next < minimum) next = static_cast<uint32_t>(minimum);
    std::string block(8, '\0');
    dbfTablePutBigEndian(block, 0, 1);  // a text block
    dbfTablePutBigEndian(block, 4, static_cast<uint32_t>(latin1.size()));
    block += latin1;
    // A text of 100 bytes makes 108 with its block header, so it takes 2 blocks and is padded to
    // 128.
    const size_t used = (block.size() + blockSize - 1) / blockSize;
    block.resize(used * blockSize, '\0');
    // Pads up to the start of the new block. It cannot cut anything off, since next is at least
    // the size in blocks.
    bytes.resize(static_cast<size_t>(next) * blockSize, '\0');
    bytes += block;
    // Keeps the header in step for the next append: a two-block text at block 8 moves the next
    // free block to 10.
    dbfTablePutBigEndian(bytes, 0, static_cast<uint32_t>(next + used));
    return static_cast<int64_t>(next);
}

std::string DbfMemoWriter::flush() {
    if (!bytes_) return "";
    const fs::path file = dbfMemoPath(tableFile_, false);
    // The whole image replaces the file, so anything another writer added since the first append
    // would be lost.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << *bytes_;
    out.flush();
    if (!out) return "cannot write the memo file '" + file.string() + "'";
    // Dropped only after a successful write: a failed flush keeps the texts for another try, and
    // the next append reads the file again.
    bytes_.reset();
    return "";
}

}  // namespace neska
