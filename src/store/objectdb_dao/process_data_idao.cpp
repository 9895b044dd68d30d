/*
 * Adds to the common store operations the removal and the bulk insertion of one run's rows, each
 * done inside a single write call. Removal reports failure by throwing, insertion by the text it
 * returns.
 */
#include "store/objectdb_dao/process_data_idao.h"

#include <exception>
#include <memory>

#include "model/dictionary/tables/dic_process_data.h"
#include "store/services/store_faults.h"

namespace neska {

template class BaseIDAO<ProcessData>;

ProcessDataIDAO::ProcessDataIDAO() : BaseIDAO(std::make_shared<DicProcessData>()) {}

void ProcessDataIDAO::deleteAllProcessDataSync(int64_t processId) const {
    ObjectDb& database = db();
    ObjectDb::throwIfError(database.write([&]() -> std::string {
        // The ids are collected in full first, so the removals do not alter the index while it is
        // being walked.
        const std::vector<int64_t> ids =
            database.ids(collection(), ObjectDbQuery::walk(IndexRange::equalTo("processId_rowOrder", {DynValue(processId)})));
        for (const int64_t id : ids) database.remove(collection(), id);
        return "";
    }));
}

std::string ProcessDataIDAO::insertRowsSync(int64_t processId, size_t count,
                                            const std::function<void(size_t, std::vector<std::string>&)>& cellsOf) const {
    try {
        ObjectDb& database = db();
        return database.write([&]() -> std::string {
            for (size_t i = 0; i < count; ++i) {
                ProcessData row;
                row.processId = processId;
                row.rowOrder = static_cast<int64_t>(i);
                // Only empty cells at the end go, so positions hold: "a", "", "b", "" is kept as
                // "a", "", "b".
                cellsOf(i, row.columns);
                while (!row.columns.empty() && row.columns.back().empty()) row.columns.pop_back();
                // A fault ends the loop before this row is put, and its text becomes the answer.
                if (std::string fault = StoreFaults::putFault(collection(), row, true); !fault.empty()) return fault;
                database.put(row);
            }
            return "";
        });
    } catch (const std::exception& e) {
        return failed("insertRowsSync", e.what());
    }
}

}  // namespace neska
