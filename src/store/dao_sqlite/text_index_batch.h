#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/dao_sqlite/sqlite_schema.h"

namespace neska {

// A batch of saves into a table with a text index (an import's page, a list stored at once),
// inside the transaction that stores its rows: the index's insert and update triggers are taken
// out, the rows written are noted, and finish() fills the index for them in one statement and puts
// the triggers back as they were. A trigger on the table's inserts, even one that does nothing,
// makes every insert statement open the index as well; one insert per row into the index writes
// it out row by row. The index's merging is off meanwhile (see the constructor) and put back too.
//
// All of it happens inside the transaction: another connection, a later transaction or another
// program never sees the table without its triggers or its merge setting, and a transaction that
// rolls back takes the rows, their index entries and the triggers' absence together. A table
// without a text index, or one whose index is not in place (a folder being built), is left as it
// is.
class TextIndexBatch {
public:
    // Opens the batch on this thread (nothing when the table has no text index in place, when no
    // transaction is open, or when a batch of the same table is already open: the outer one
    // fills). A failure leaves the triggers as they were.
    explicit TextIndexBatch(std::string_view tableName);
    // A batch not finished is finished here, its error logged.
    ~TextIndexBatch();
    TextIndexBatch(const TextIndexBatch&) = delete;
    TextIndexBatch& operator=(const TextIndexBatch&) = delete;

    // The index entries of the rows noted made again from the rows as stored, and the triggers
    // put back; "" or the error text (the transaction must then not commit). Runs once.
    [[nodiscard]] std::string finish();

    // Called by the record store after it wrote a row of the table: with a batch of that table
    // open on this thread, the row is noted and true returned; false leaves it to the triggers.
    static bool noteRow(std::string_view tableName, int64_t id);
    // Whether a batch of the table is open on this thread.
    static bool isOpen(std::string_view tableName);

private:
    static TextIndexBatch* find(std::string_view tableName);
    // Puts back the triggers taken out; "" or the first error text.
    std::string restoreTriggers();

    std::string table_;
    std::optional<SqliteSchema::TextIndexBatchSql> sql_;
    std::vector<std::string> triggers_;  // the CREATE statements of the triggers taken out
    std::vector<int64_t> ids_;
    int64_t automerge_ = 0;  // the index's merge setting to put back; 0: none was changed
    TextIndexBatch* outer_ = nullptr;
    bool open_ = false;  // on this thread's chain
};

}  // namespace neska
