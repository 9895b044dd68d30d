#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/dao_sqlite/sqlite_schema.h"

namespace neska {

// A batch of saves into a table with a text index (an import's page, a list stored at once),
// inside the transaction that stores its rows: the index's insert and update triggers are held
// back, the rows written are noted, and finish() fills the index for them in one statement. One
// insert per row into the index would write it out at every row; one statement for the page
// writes it once.
//
// The mark that holds back the triggers is a row of a table of the index, written and removed
// inside the transaction: another connection, a later transaction or a program of its own never
// sees it, and a transaction that rolls back takes the rows and their index entries together.
// An older folder's index (triggers that read no mark) or a table without one is left to its
// triggers: the batch then does nothing.
class TextIndexBatch {
public:
    // Opens the batch on this thread (nothing when the table has no text index in place, or
    // when a batch of the same table is already open: the outer one fills). Must run inside the
    // transaction of the saves. A failure to set the mark leaves the triggers working.
    explicit TextIndexBatch(std::string_view tableName);
    // A batch not finished is finished here, its error logged.
    ~TextIndexBatch();
    TextIndexBatch(const TextIndexBatch&) = delete;
    TextIndexBatch& operator=(const TextIndexBatch&) = delete;

    // The index entries of the rows noted made again from the rows as stored, and the triggers
    // let run again; "" or the error text (the transaction must then not commit). Runs once.
    [[nodiscard]] std::string finish();

    // Called by the record store after it wrote a row of the table: with a batch of that table
    // open on this thread, the row is noted and true returned; false leaves it to the triggers.
    static bool noteRow(std::string_view tableName, int64_t id);
    // Whether a batch of the table is open on this thread.
    static bool isOpen(std::string_view tableName);

private:
    static TextIndexBatch* find(std::string_view tableName);

    std::string table_;
    std::optional<SqliteSchema::TextIndexBatchSql> sql_;  // set while the triggers are held back
    std::vector<int64_t> ids_;
    TextIndexBatch* outer_ = nullptr;
    bool open_ = false;  // on this thread's chain
};

}  // namespace neska
