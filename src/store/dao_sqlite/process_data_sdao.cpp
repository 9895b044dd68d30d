/*
 * Clears and bulk-writes the result rows of a run in the local SQLite database. For each row the
 * insert asks the caller for the texts, joins them into one list text, runs the fault check and
 * writes the row; the table change is noted once at the end. The delete throws when it fails,
 * while the insert returns the error text and stops, with the earlier rows already written, so
 * undoing them is up to the caller's transaction.
 */
#include "store/dao_sqlite/process_data_sdao.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/dictionary/tables/dic_process_data.h"
#include "store/services/change_feed.h"
#include "store/services/sqlite_service.h"
#include "store/services/store_faults.h"

namespace neska {

template class BaseSDAO<ProcessData>;

ProcessDataSDAO::ProcessDataSDAO() : BaseSDAO(std::make_shared<DicProcessData>(), [] { return ProcessData(); }) {}

void ProcessDataSDAO::deleteAllProcessDataSync(int64_t processId) const {
    std::string e =
        SqliteService::tryExecuteSqlSync("DELETE FROM " + quotedTable() + " WHERE [processId] = ?", {processId}, true);
    if (!e.empty()) throw SqlStoreError(e);
}

std::string ProcessDataSDAO::insertRowsSync(int64_t processId, size_t count,
                                            const std::function<void(size_t, std::vector<std::string>&)>& cellsOf) const {
    const std::string sql = "INSERT INTO " + quotedTable() + " ([processId], [rowOrder], [columns]) VALUES (?, ?, ?)";
    std::vector<std::string> cells;
    std::string list;
    for (size_t i = 0; i < count; ++i) {
        // The buffer is kept from row to row to reuse its memory, so it must be emptied first, or
        // a callback that appends would add to the texts of the row before.
        cells.clear();
        cellsOf(i, cells);
        // Counts back over the empty cells at the end: a, empty, b, empty gives used = 3 and the
        // text a||b. An empty cell in the middle stays, since the cells after it would otherwise
        // move one place.
        size_t used = cells.size();
        while (used > 0 && cells[used - 1].empty()) --used;
        list.clear();
        for (size_t c = 0; c < used; ++c) {
            if (c > 0) list += '|';
            for (char ch : cells[c]) {
                // The bar separates the cells, so a bar within a text is replaced; left as it is,
                // it would split that cell in two when the list is read.
                if (ch == '|') list += "&#124;";
                else list += ch;
            }
        }
        // This record is built for the fault check alone; the statement below writes the joined
        // text, not the record.
        ProcessData row;
        row.processId = processId;
        row.rowOrder = static_cast<int64_t>(i);
        row.columns.assign(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(used));
        if (std::string fault = StoreFaults::putFault(tableName(), row, true); !fault.empty()) return fault;
        // The statement text is the same each time: the connection keeps it prepared.
        if (std::string e = SqliteService::tryExecuteSqlSync(sql, {processId, static_cast<int64_t>(i), list}, true);
            !e.empty())
            return e;
    }
    // One note for the whole table stands for all the rows; a count of 0 wrote nothing and notes
    // nothing.
    if (count > 0) ChangeNotes::wholeTable(tableName(), true);
    return "";
}

}  // namespace neska
