#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace neska {

class DicTable;
struct DicField;

// How the SQLite tables and indexes of a company folder follow from the data dictionary.
// Texts only: SqliteService runs them.
class SqliteSchema {
public:
    // The common columns that follow a table's dictionary columns.
    enum class CommonSet { none, server, admin };
    using ColumnDefs = std::vector<std::pair<std::string, std::string>>;  // name, "TYPE DEFAULT x"

    // The administration set for a name starting with "Admin", none for a local table, else the
    // server set.
    static CommonSet commonSet(const DicTable& table);
    static const ColumnDefs& serverColumns();
    static const ColumnDefs& adminColumns();

    // A name that can be written as a quoted SQL identifier: a letter or "_", then letters,
    // digits and "_".
    static bool isIdentifier(std::string_view name);
    // "[name]"; throws std::invalid_argument for a name that is not an identifier, so that no
    // text ever changes what a statement does.
    static std::string quote(std::string_view name);

    // "TEXT DEFAULT ''", "INTEGER DEFAULT 0" or "REAL DEFAULT 0.0"; throws std::invalid_argument
    // "Unsupported field type X" for any type but C, M, I, F, D, T and L (lists are TEXT).
    static std::string columnDefinition(const DicField& field);
    // The CREATE TABLE IF NOT EXISTS statement of the table; throws like the two above.
    static std::string createTableSql(const DicTable& table);
    // Every stored column: id, the dictionary's non-computed fields in order, the common set.
    static std::vector<std::string> columns(const DicTable& table);
    static bool hasColumns(const DicTable& table, const std::vector<std::string>& wanted);

    // The business key column: the table name with a lower-case first letter and "Id".
    static std::string keyColumn(std::string_view tableName);
    // "idx_", the table name, "_", the columns joined with "_", all in lower case.
    static std::string indexName(std::string_view tableName, const std::vector<std::string>& columns);

    // The columns of each index, in the order built: the common indexes (server id, the
    // to-synchronise mark in a cloud folder, the business key, the cross-device id), then the
    // table's own (the lookups the stores make most). An index whose columns the table lacks is
    // left out, so that one missing column never stops the others.
    static std::vector<std::vector<std::string>> commonIndexes(const DicTable& table, bool isCloud);
    static std::vector<std::vector<std::string>> ownIndexes(const DicTable& table);
};

}  // namespace neska
