#pragma once

#include <cstdint>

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
};

}  // namespace neska
