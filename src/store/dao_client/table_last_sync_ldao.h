#pragma once

#include <cstdint>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/table_last_sync.h"

namespace neska {

struct ApiParam;

// The two questions an import asks the server before it starts: the server's change-tracking
// version and, per table, how much there is to fetch. A failure is logged once (address, elapsed
// time) and answers its text; it aborts the import.
class TableLastSyncLDAO {
public:
    // GET "changetracking": the body is the version as a decimal integer.
    // Network: may call the server; run it as a background job.
    static Result<int64_t> getChangeTrackingCurrentVersion(const ApiParam& apiParam);
    // POST "tablelastsync" with the entries; the server's entries (count and maxSqlId filled) in
    // its order. An empty list makes no request and answers an empty list.
    // Network: may call the server; run it as a background job.
    static Result<std::vector<TableLastSync>> getList(const std::vector<TableLastSync>& list, const ApiParam& apiParam);
};

}  // namespace neska
