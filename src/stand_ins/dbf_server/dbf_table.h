#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/services/dbf_package.h"
#include "base/tools/result.h"

namespace neska {

// The server's result and error files are Latin-1 bytes; the rest of the program speaks UTF-8.
std::string dbfLatin1ToUtf8(std::string_view latin1);
// None when the text holds a character outside Latin-1.
std::optional<std::string> dbfUtf8ToLatin1(std::string_view utf8);

// Texts inside the tables (and the queries over them) are Windows-1252 bytes: Latin-1's printable
// characters and the 27 more of 0x80 to 0x9F, among them the "ƒ" of the local ids. An unassigned
// byte stands for the control character of its own code.
std::string dbfTextToUtf8(std::string_view bytes);
// None when the text holds a character that the code page lacks.
std::optional<std::string> dbfUtf8ToText(std::string_view utf8);
// The code point of one table byte.
char32_t dbfTextCodePoint(unsigned char byte);

struct DbfColumn {
    std::string name;  // lower case
    char type = 'C';   // C, N, F, L, D or M
    int width = 0;
    int decimals = 0;
    int offset = 0;  // in the record, after the deletion flag
};

// One value read from a DBF record. Texts keep their blanks and their Latin-1 bytes.
struct DbfValue {
    enum class Kind { Null, Text, Number, Bool, Date };
    Kind kind = Kind::Null;
    std::string text;     // Text; Date as "YYYYMMDD"
    double number = 0;    // Number
    bool integral = false;  // Number: written without decimals
    bool flag = false;    // Bool

    static DbfValue null() { return {}; }
    static DbfValue ofText(std::string t) { return {Kind::Text, std::move(t)}; }
    static DbfValue ofNumber(double n, bool whole) { return {Kind::Number, {}, n, whole}; }
    static DbfValue ofBool(bool b) { return {Kind::Bool, {}, 0, false, b}; }
    static DbfValue ofDate(std::string yyyymmdd) { return {Kind::Date, std::move(yyyymmdd)}; }
};

// A DBF table read whole into memory through shapelib, with its memo file (.fpt) read on demand.
// Memo references are the ten-character decimal block numbers of the FoxPro 2 form.
class DbfTable {
public:
    ~DbfTable();
    DbfTable(const DbfTable&) = delete;
    DbfTable& operator=(const DbfTable&) = delete;

    static Result<std::shared_ptr<DbfTable>> open(const std::filesystem::path& file);

    const std::filesystem::path& path() const { return path_; }
    const std::vector<DbfColumn>& columns() const { return columns_; }
    // The column of that name (any case); -1 when there is none.
    int columnIndex(std::string_view name) const;
    int rowCount() const { return static_cast<int>(deleted_.size()); }
    bool isDeleted(int row) const { return deleted_[row] != 0; }
    // The stored bytes of a field, blanks included.
    std::string_view raw(int row, int column) const;
    // The value of a field; throws std::runtime_error for an unreadable memo or number.
    DbfValue value(int row, int column) const;

private:
    DbfTable() = default;
    std::string memo(int64_t block) const;

    std::filesystem::path path_;
    std::vector<DbfColumn> columns_;
    int recordLength_ = 0;
    std::string records_;  // every record, deletion flag first
    std::vector<char> deleted_;
    mutable std::optional<std::string> memoFile_;  // the whole .fpt, read at the first memo
};

// The memo file beside a table: appends text blocks, kept in memory until flush().
class DbfMemoWriter {
public:
    explicit DbfMemoWriter(std::filesystem::path tableFile) : tableFile_(std::move(tableFile)) {}
    // The block number of the text appended, or the error.
    Result<int64_t> append(const std::string& latin1);
    // Writes the file when something was appended: "" or the error.
    std::string flush();

private:
    std::filesystem::path tableFile_;
    std::optional<std::string> bytes_;
};

// The memo file of a table: same stem, ".fpt", found without regard to case; ".fpt" beside the
// table when there is none yet.
std::filesystem::path dbfMemoPath(const std::filesystem::path& tableFile, bool mustExist);

}  // namespace neska
