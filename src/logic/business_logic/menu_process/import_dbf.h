#pragma once

#include <cstdint>
#include <vector>

#include "logic/business_logic/base_bl.h"
#include "store/dao_client/bridge/dbf_tools.h"

namespace neska {

// The import of new documents from the DBF files of the package: one run of the DBF server for
// all the queries, then each row made into a record and each query's records stored, the
// progress counted per row and per query.
class ImportDbf {
public:
    // The background process "process.ImportDbf". Its parameter "queries" (a
    // std::vector<DbfQuery>; absent: none) lists the queries in their order.
    static BaseBL definition();

    // The worker entry: returns when the run has ended, with its final status stored.
    static void _isolate(IsolateArgs& args);
    // The run: status 3 with the error of the DBF exchange (nothing stored) or of a row or store
    // (the queries stored before stay stored); else the summary of displayResults.
    static void importDbf(ProcessBL& process, const std::vector<DbfQuery>& queries);
    // The documents per journal (status 2), or "905^No documents selected" (status 5).
    static void displayResults(ProcessBL& process, const DbfRecords& docs);
    // The number of rows of every query.
    static int64_t countAllObjs(const DbfResults& results);
};

}  // namespace neska
