/*
 * Builds DBF tables for tests with shapelib, reads them back through DbfTable, and sets up a
 * temporary package of such tables. DbfTestPackage::rows() joins the pieces: table() gives the
 * path, dbfTestColumns() the layout, and writeDbfTable() replaces the file. Problems with a table
 * are thrown as std::runtime_error, so a test does not go on with a half-made one. The package
 * also moves the current folder, which the whole process shares, so packages that overlap must end
 * in the reverse order of their making.
 */
#include "support/dbf_fixture.h"

#include <shapefil.h>

#include <charconv>
#include <fstream>
#include <stdexcept>

#include "base/tools/result.h"
#include "stand_ins/dbf_server/dbf_table.h"

namespace neska::test {

namespace fs = std::filesystem;

namespace {

// Changes ASCII letters alone and does not depend on the locale; bytes outside a-z pass through
// unchanged.
std::string dbfFixtureUpper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Right-aligns the number in its field: 12.5 with width 8 and 2 decimals becomes "12.50" behind
// three blanks. std::to_chars writes a point as the decimal mark under any locale, which the table
// needs even while a test runs with a decimal comma.
std::string dbfFixtureNumber(double v, const DbfTestColumn& c) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, c.decimals);
    std::string t(buf, p);
    if (static_cast<int>(t.size()) < c.width) t = std::string(static_cast<size_t>(c.width) - t.size(), ' ') + t;
    return t;
}

}  // namespace

void writeDbfTable(const fs::path& file, const std::vector<DbfTestColumn>& columns, const std::vector<DbfTestRow>& rows) {
    std::error_code ec;
    fs::remove(file, ec);
    fs::remove(dbfMemoPath(file, false), ec);
    // DBFCreate makes the file under this name before the rename below, so a leftover of it goes
    // too. The error code keeps a missing file from throwing.
    fs::remove(fs::path(file).replace_extension(".dbf"), ec);
    DBFHandle h = DBFCreate(file.string().c_str());
    if (!h) throw std::runtime_error("cannot create " + file.string());
    for (const DbfTestColumn& c : columns) {
        const std::string name = dbfFixtureUpper(c.name);
        if (DBFAddNativeFieldType(h, name.c_str(), c.type, c.width, c.decimals) < 0)
            throw std::runtime_error("cannot add the column " + c.name);
    }
    DbfMemoWriter memo(file);
    for (size_t r = 0; r < rows.size(); ++r) {
        const int row = static_cast<int>(r);
        for (size_t i = 0; i < columns.size(); ++i) {
            const DbfTestColumn& c = columns[i];
            // The fields were added to a new file in the order of columns, so the index here is
            // also shapelib's field number.
            const int field = static_cast<int>(i);
            auto it = rows[r].find(c.name);
            // Stays empty for a missing cell or a monostate and is still written below: the field
            // becomes blank, and a row without any cells still gets its record.
            std::string bytes;
            if (it != rows[r].end()) {
                const DbfTestCell& cell = it->second;
                if (const auto* s = std::get_if<std::string>(&cell)) {
                    // Widths count bytes of the tables' code page, so the text is converted before
                    // it is written or put in the memo.
                    std::optional<std::string> text = dbfUtf8ToText(*s);
                    if (!text) throw std::runtime_error("not in the tables' code page: " + *s);
                    bytes = *text;
                    if (c.type == 'M') {
                        Result<int64_t> block = memo.append(bytes);
                        if (!block.ok()) throw std::runtime_error(block.error());
                        // The memo's text goes to the .fpt; the table's field holds its block
                        // number, right-aligned like a number. Block 8 in a field of width 10 is
                        // nine blanks and "8".
                        bytes = dbfFixtureNumber(static_cast<double>(block.value()), DbfTestColumn{"", 'N', c.width, 0});
                    }
                } else if (const auto* d = std::get_if<double>(&cell)) {
                    bytes = dbfFixtureNumber(*d, c);
                } else if (const auto* b = std::get_if<bool>(&cell)) {
                    bytes = *b ? "T" : "F";
                }
            }
            DBFWriteAttributeDirectly(h, row, field, bytes.data());
        }
        // The mark comes after the fields because shapelib refuses it for a record that does not
        // exist yet. A "*" cell holding something other than true leaves the row undeleted.
        if (auto del = rows[r].find("*"); del != rows[r].end() && std::get_if<bool>(&del->second) &&
                                          std::get<bool>(del->second))
            DBFMarkRecordDeleted(h, row, 1);
    }
    // Closing writes out the header and the last record, so it must come before the rename.
    DBFClose(h);
    // shapelib names the file with a lower-case ".dbf": the name asked for is kept.
    const fs::path made = fs::path(file).replace_extension(".dbf");
    if (made != file) fs::rename(made, file);
    if (std::string e = memo.flush(); !e.empty()) throw std::runtime_error(e);
}

// Deleted rows are left out, so an index in the result need not be the record number. Trailing
// blanks are cut and leading ones kept; a null value reads as "", just like a blank text.
std::vector<std::map<std::string, std::string>> readDbfTable(const fs::path& file) {
    Result<std::shared_ptr<DbfTable>> t = DbfTable::open(file);
    if (!t.ok()) throw std::runtime_error(t.error());
    std::vector<std::map<std::string, std::string>> out;
    const DbfTable& table = *t.value();
    for (int r = 0; r < table.rowCount(); ++r) {
        if (table.isDeleted(r)) continue;
        std::map<std::string, std::string> row;
        for (size_t c = 0; c < table.columns().size(); ++c) {
            const DbfValue v = table.value(r, static_cast<int>(c));
            std::string text;
            switch (v.kind) {
                case DbfValue::Kind::Text:
                case DbfValue::Kind::Date: text = dbfTextToUtf8(v.text); break;
                case DbfValue::Kind::Bool: text = v.flag ? "T" : "F"; break;
                case DbfValue::Kind::Number: {
                    char buf[64];
                    // Without a format this gives the shortest text that reads back as the same
                    // number: 12.50 in the table comes out as "12.5" and 20.00 as "20".
                    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v.number);
                    text.assign(buf, p);
                    break;
                }
                case DbfValue::Kind::Null: break;
            }
            while (!text.empty() && text.back() == ' ') text.pop_back();
            row[table.columns()[c].name] = text;
        }
        out.push_back(std::move(row));
    }
    return out;
}

// Each entry is name, type, width and decimals, with 0 decimals where left out. The width of an N
// column includes the decimal mark and the sign: 123456789.01 just fills 12,2. Row keys must match
// these lower-case names, since cells are looked up by them.
std::vector<DbfTestColumn> dbfTestColumns(const std::string& table) {
    using C = DbfTestColumn;
    if (table == "jnl")
        return {C{"jnl", 'C', 8}, C{"type", 'C', 2}, C{"name", 'C', 30}, C{"name1", 'C', 30}, C{"name2", 'C', 30},
                C{"accountsoc", 'C', 10}, C{"number", 'N', 8}};
    if (table == "codes") return {C{"tableid", 'N', 6}, C{"name", 'C', 10}, C{"prompt1", 'C', 30}, C{"prompt2", 'C', 30}};
    if (table == "incodes")
        return {C{"incodesid", 'C', 12}, C{"tableid", 'N', 6}, C{"vala1", 'C', 40}, C{"vala2", 'C', 40},
                C{"valn1", 'N', 12, 2}, C{"vall1", 'L', 1}, C{"memo", 'M', 10}};
    if (table == "cust")
        return {C{"custid", 'C', 10}, C{"name", 'C', 40}, C{"vat", 'C', 20}, C{"vatcountry", 'C', 2},
                C{"endpointid", 'C', 30}, C{"currid2", 'C', 3}, C{"ana1", 'C', 10}, C{"ana2", 'C', 10},
                C{"ana3", 'C', 10}, C{"memo", 'M', 10}, C{"groupid", 'C', 10}, C{"adrstreet", 'C', 40},
                C{"adrzip", 'C', 10}, C{"adrcity", 'C', 30}, C{"adrcountry", 'C', 2}, C{"email", 'C', 60}};
    if (table == "dochead")
        return {C{"docheadid", 'C', 16}, C{"jnl", 'C', 8}, C{"number", 'N', 8}, C{"type", 'C', 2}, C{"date", 'D', 8},
                C{"thirdid", 'C', 10}, C{"thirdname", 'C', 40}, C{"currid", 'C', 3}, C{"topay", 'N', 12, 2},
                C{"basis1", 'N', 12, 2}, C{"vatid1", 'C', 5}, C{"vatpc1", 'N', 6, 2}, C{"vatamt1", 'N', 12, 2},
                C{"oper", 'C', 10}};
    if (table == "docdet")
        return {C{"docdetid", 'C', 16}, C{"jnl", 'C', 8}, C{"number", 'N', 8}, C{"lineorder", 'N', 4},
                C{"artid", 'C', 20}, C{"artname", 'C', 40}, C{"qty", 'N', 10, 3}, C{"unitprice", 'N', 12, 4},
                C{"amount", 'N', 12, 2}, C{"vatid", 'C', 5}, C{"vatpc", 'N', 6, 2}, C{"amtvatinc", 'N', 12, 2}};
    if (table == "attach")
        return {C{"table", 'C', 8}, C{"key", 'C', 16}, C{"path", 'C', 200}, C{"lib", 'C', 40}, C{"type", 'C', 10},
                C{"join", 'L', 1}};
    if (table == "hist")
        return {C{"histid", 'C', 20}, C{"histtype", 'C', 10}, C{"subject", 'C', 60}, C{"body", 'M', 10},
                C{"refjnl", 'C', 8}, C{"refnumber", 'N', 8}, C{"date", 'D', 8}, C{"time", 'C', 8},
                C{"histstatut", 'C', 10}, C{"closedate", 'D', 8}, C{"deleted", 'L', 1}};
    throw std::runtime_error("no test columns for " + table);
}

DbfTestPackage::DbfTestPackage(const std::string& dbName) : dbName_(dbName) {
    std::error_code ec;
    // On failure this stays empty, and the destructor then leaves the current folder alone.
    previous_ = fs::current_path(ec);
    fs::create_directories(packageFolder() / "bin");
    // The second DataPath belongs to the [printer] section; a reader that ignored sections and
    // took the last one would end up in /elsewhere/.
    put(packageFolder() / "LOGISTICS.INI", "; the test package\r\nDataPath=" + (root_.path() / "data").string() +
                                                "/\r\n[printer]\r\nDataPath=/elsewhere/\r\n");
    put(packageFolder() / "logistics.exe", "");
    fs::create_directories(data());
    for (const char* t : {"cust", "dochead", "docdet", "codes", "incodes", "jnl", "attach", "hist"}) rows(t, {});
    // Entered last: if a step above throws, the destructor does not run, and the process is still
    // in its former folder.
    fs::current_path(packageFolder() / "bin");
}

DbfTestPackage::~DbfTestPackage() {
    std::error_code ec;
    // Runs before root_ is destroyed, so the process has left the temporary folder by then;
    // Windows does not remove a folder that is some process's current one.
    if (!previous_.empty()) fs::current_path(previous_, ec);
}

fs::path DbfTestPackage::table(const std::string& name) const { return data() / (dbfFixtureUpper(name) + ".DBF"); }

void DbfTestPackage::rows(const std::string& name, const std::vector<DbfTestRow>& list) const {
    writeDbfTable(table(name), dbfTestColumns(name), list);
}

void DbfTestPackage::put(const fs::path& file, const std::string& text) const {
    fs::create_directories(file.parent_path());
    // Binary mode keeps "\r\n" as given on each platform, and the temporary stream closes the file
    // at the end of the statement.
    std::ofstream(file, std::ios::binary) << text;
}

}  // namespace neska::test
