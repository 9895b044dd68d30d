#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/om_client/process_data.h"
#include "store/dao_sqlite/base_sdao.h"

namespace neska {

extern template class BaseSDAO<ProcessData>;

// The result rows of the background runs (local database).
class ProcessDataSDAO : public BaseSDAO<ProcessData> {
public:
    ProcessDataSDAO();

    // Removes every row of that run; SqlStoreError with the engine's text when it fails.
    void deleteAllProcessDataSync(int64_t processId) const;
    // Inserts count rows of that run (rowOrder 0..count-1), cellsOf(i, cells) filling the texts of
    // row i, through one statement prepared once, stored as a record's list is (bars escaped,
    // trailing empty cells left out). Meant inside the caller's transaction; "" or the first
    // error.
    [[nodiscard]] std::string insertRowsSync(int64_t processId, size_t count,
                                             const std::function<void(size_t, std::vector<std::string>&)>& cellsOf) const;
};

}  // namespace neska
