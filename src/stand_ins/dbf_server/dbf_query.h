#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace neska {

class DbfTable;

// What one run of the DBF server shares between its queries: the folder the tables must lie in,
// the tables already read, and the moment the run must give up.
struct DbfRunContext {
    std::filesystem::path root;
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    std::map<std::string, std::shared_ptr<DbfTable>> tables;

    // The table of a path named in a query: the file is found without regard to case and must lie
    // inside root. Throws std::runtime_error.
    std::shared_ptr<DbfTable> table(const std::string& latin1Path);
    // Throws std::runtime_error once the deadline has passed.
    void checkTime() const;
};

// Runs one query of the DBF server's dialect (Latin-1 text) and answers its rows as a JSON array
// in Latin-1 bytes. Only these forms are taken, anything else is refused with the reason:
//   SELECT * | a.* | col [AS name], ... | col, MIN(col) AS name | MAX(col) AS name
//   FROM "file" [a] [JOIN "file" b ON x == y] [WHERE condition] [GROUP BY col]
// with conditions made of AND, OR, brackets, ==, =, >=, <=, $, IN (SELECT one column ...), a
// logical column alone, and values made of columns, texts, numbers, {^YYYY/MM/DD}, "+", PADR, STR.
// Throws std::runtime_error.
std::string dbfRunQuery(const std::string& latin1Query, DbfRunContext& context);

}  // namespace neska
