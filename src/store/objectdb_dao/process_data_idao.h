#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/om_client/process_data.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<ProcessData>;

// The result rows of the background runs in the object database: the twin of ProcessDataSDAO,
// a run's rows read in order through the index processId_rowOrder.
class ProcessDataIDAO : public BaseIDAO<ProcessData> {
public:
    ProcessDataIDAO();

    // Removes every row of that run; ObjectDbError with the engine's text when it fails.
    void deleteAllProcessDataSync(int64_t processId) const;
    // Inserts count rows of that run (rowOrder 0..count-1), cellsOf(i, cells) filling the texts
    // of row i (trailing empty cells left out, as the SQLite store keeps them). Meant inside the
    // caller's transaction; "" or the first error.
    [[nodiscard]] std::string insertRowsSync(int64_t processId, size_t count,
                                             const std::function<void(size_t, std::vector<std::string>&)>& cellsOf) const;
};

}  // namespace neska
