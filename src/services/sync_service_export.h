#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "om_client/synchronization.h"

namespace neska {

struct ExportAllOptions {
    bool isForce = false;           // also when automatic export is off; documents included
    bool isTransaction = false;     // documents posted in one server transaction
    std::vector<std::string> only;  // server codes of the tables to take; empty: all
    std::string startApiName;       // the server code of the table shown first in the run
};

// The export half of the synchronisation: sends the records of a cloud folder that are marked
// for export. The export run itself (counting the waiting records per table, the background
// worker, the run record and the closing import) is not built yet: a request is logged and
// counted, and no run is answered.
class SyncServiceExport {
public:
    // None outside a cloud folder, where nothing happens. In a cloud folder the run's record once
    // the run exists; for now none.
    static std::optional<Synchronization> exportAll(const ExportAllOptions& options = {});
    // The common call: after a save of a record of the table with that server code.
    static std::optional<Synchronization> exportAll(const std::string& startApiName);

    // Export requests made in a cloud folder on this thread, and the start table of the last one,
    // so that the callers' tests can see that an export was asked for.
    static int64_t requestCount();
    static std::string lastStartApiName();
};

}  // namespace neska
