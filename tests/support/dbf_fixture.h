#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "support/temp_dir.h"

namespace neska::test {

// One column of a DBF table made by a test: C, N, L, D or M (memo in the .fpt beside it).
struct DbfTestColumn {
    std::string name;
    char type = 'C';
    int width = 10;
    int decimals = 0;
};

// A cell: nothing (blank), a text (UTF-8; a date as "YYYYMMDD"), a number or a logical value.
using DbfTestCell = std::variant<std::monostate, std::string, double, bool>;
using DbfTestRow = std::map<std::string, DbfTestCell>;

// Writes a DBF table through shapelib (memo texts through our .fpt writer); a file there is
// replaced. Rows with "*" set to true are marked deleted.
void writeDbfTable(const std::filesystem::path& file, const std::vector<DbfTestColumn>& columns,
                   const std::vector<DbfTestRow>& rows);
// The rows of a DBF table as the stand-in reads them, texts trimmed, in UTF-8 (for checks).
std::vector<std::map<std::string, std::string>> readDbfTable(const std::filesystem::path& file);

// The columns the tests give each bridged table.
std::vector<DbfTestColumn> dbfTestColumns(const std::string& table);

// A DBF package installed in a temporary folder, the process's current folder inside it as
// the program's: <root>/PKG/LOGISTICS.INI (upper-case names, as on the package's system) with
// DataPath=<root>/data/, logistics.exe, and the database "acme" whose DATA folder holds every
// required table, empty, with the columns above (the table files upper-case too).
class DbfTestPackage {
public:
    explicit DbfTestPackage(const std::string& dbName = "acme");
    ~DbfTestPackage();

    std::filesystem::path packageFolder() const { return root_.path() / "PKG"; }
    std::filesystem::path database() const { return root_.path() / "data" / dbName_; }
    std::filesystem::path data() const { return database() / "DATA"; }
    // The table's file (upper-case name).
    std::filesystem::path table(const std::string& name) const;
    // Replaces the table's rows.
    void rows(const std::string& name, const std::vector<DbfTestRow>& rows) const;
    void put(const std::filesystem::path& file, const std::string& text) const;

private:
    TempDir root_;
    std::string dbName_;
    std::filesystem::path previous_;
};

}  // namespace neska::test
