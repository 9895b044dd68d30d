#pragma once

#include <string>
#include <vector>

#include "base/tools/date_time.h"

namespace neska::bench {

// The folder the report benchmarks read: documents of every kind over 2019 to 2025 with their
// rows and payments, the items they sell (some hidden, some deleted, some with a size grid), the
// customers (with e-mails and civility codes, namesakes among them) and the suppliers. Filled
// once per run by direct SQL in one transaction and kept open for every benchmark of the run;
// small in smoke mode.
struct ReportBenchFolder {
    int documents = 0;
    int rows = 0;
    int items = 0;
    int customers = 0;
    int suppliers = 0;
    // The rows of the month documents (all at the point of sale, in December 2025).
    int monthRows = 0;
    DateTime monthFrom;
    DateTime monthTo;
    DateTime allFrom;
    DateTime allTo;
    // The two point-of-sale journals (one with VAT-included prices, one without).
    std::vector<std::string> posJournals;
    // Every journal of the documents: point of sale, invoices, customer and supplier credit
    // notes, purchases, stock corrections.
    std::vector<std::string> allJournals;
};

// Opens the folder, filling it on the first call of the run; exits when it cannot be made.
const ReportBenchFolder& reportBenchFolder();

}  // namespace neska::bench
