#pragma once

#include <cstdint>
#include <optional>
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
    // Whether the table keeps its deleted rows (every row whose flag is not 0, null included) in
    // a partial index of their own, so that its live rows are counted as all rows less those.
    static bool hasDeletedRowsIndex(const DicTable& table);
    // The condition of that index, as a query must state it for the index to serve.
    static constexpr const char* kDeletedRows = "[deleted] IS NOT 0";

    // The free-text index of a table, when it has one: an FTS5 trigram table over the columns
    // its list search reads, kept in step by triggers on insert, update and delete. It only
    // narrows a search down to candidate rows; the search's own conditions still decide.
    struct TextIndex {
        std::string name;                  // "fts_" and the table name in lower case
        std::vector<std::string> columns;  // in the order of the index
    };
    static std::optional<TextIndex> textIndex(std::string_view tableName);
    // The table and triggers that make it up, as (type, name) pairs of sqlite_master.
    static std::vector<std::pair<std::string, std::string>> textIndexObjects(std::string_view tableName);
    // What a batch of saves runs instead of the index's triggers, inside its transaction (see
    // TextIndexBatch): the names of the insert and update triggers it takes out and puts back as
    // they were, and the index entries of the given rows taken out, then made again from the
    // rows as stored; the rows named by one JSON array of ids bound to one parameter, or, for
    // rows whose ids follow each other (a batch of new rows), by the first and last id. Also the
    // index's stored merge setting read (no row: the engine's default, kTextIndexAutomerge) and
    // set, with the value bound: the batch writes its rows with merging off and puts it back.
    struct TextIndexBatchSql {
        std::vector<std::string> triggers;
        std::string remove;
        std::string add;
        std::string removeRange;
        std::string addRange;
        std::string readAutomerge;
        std::string setAutomerge;
    };
    // How many segments of one size the text index gathers before it merges them, when its
    // table holds no setting of its own.
    static constexpr int64_t kTextIndexAutomerge = 4;
    static std::optional<TextIndexBatchSql> textIndexBatchSql(std::string_view tableName);
    // What is left of it dropped, then it made again and filled from the rows already stored;
    // empty for a table without one.
    static std::vector<std::string> textIndexSql(std::string_view tableName);
    // Whether the index can serve a search for the text: the trigram index finds only texts of
    // three characters or more.
    static bool textIndexServes(std::string_view text);
    // The text as one FTS5 phrase: the rows where one of the columns contains it.
    static std::string textIndexPhrase(std::string_view text);

    // The triggers that clear an item's flag isOrderComputed whenever what its ordering records
    // are computed from changes: its stock, its minimum-stock entries, its open order rows, or its
    // own stock fields. Every writer (saves, stock moves, imports) passes through them.
    static std::vector<std::string> orderFlagTriggerSql();
    // Columns that an ordinary save never writes, on insert or update: only their own setter
    // does. A record read before the triggers cleared such a flag would otherwise set it again.
    static bool isWrittenByItsSetterOnly(std::string_view tableName, std::string_view column);
};

}  // namespace neska
