#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/tools/date_time.h"
#include "base/tools/result.h"
#include "logic/business_logic/base_bl.h"
#include "logic/services/isolate_tools.h"
#include "model/om_client/process_bl.h"
#include "model/sheet/neska_sheet.h"

namespace neska {

class ExpressionSolver;

// What every report run does around its own reading and summing: marks the run as running,
// makes its sheet, counts its sub-steps (saving every 100th, where a stop asked by the user is
// read), stores the sheet and ends the run. A stop ends it as aborted (4) without storing any
// sheet; whatever the body throws ends it as failed (3) with the text, and no sheet either.
class ReportRun {
public:
    static constexpr int64_t kSaveEvery = 100;

    // The body reads its records and adds its rows; run() does the rest.
    struct Options {
        // The two inventory reports also append the stack trace to the result summary.
        bool traceInSummary = false;
        // The body marks the run as running itself (start()), after a look that may end it
        // with no data first.
        bool bodyStarts = false;
    };
    using Body = std::function<void(ReportRun& run, const IsolateArgs& args)>;
    static void run(IsolateArgs& args, const Body& body, Options options);
    static void run(IsolateArgs& args, const Body& body) { run(args, body, Options{}); }

    ProcessBL& process() { return process_; }
    // Marks the run as running (done before the body unless the body starts it).
    void start();

    // Makes the sheet and attaches it to the run; throws the sheet's refusal.
    void makeSheet(NeskaSheetArgs args);
    // Adds a row (merged by key while the sheet has key columns); throws the refusal.
    void addRow(SheetRow row);
    // The sheet's rows replaced by those, with that key-column count (the rest of the sheet
    // kept); throws the refusal.
    void replaceRows(std::vector<SheetRow> rows, int keyColumnCount);
    const NeskaSheet& sheet() const;
    // Ends without a sheet: status 5, "no data". The body returns after it.
    void noData();
    bool ended() const { return ended_; }
    // The next step, with its number of records.
    void nextStep(int64_t subStepCount);
    // One record handled; every kSaveEvery-th the record is saved, after the stop request of
    // the stored record is read (throws to end the run as aborted).
    void subStep();
    // Throws to end the run as aborted when the stored record asks for it.
    void checkAbort();
    // Work that is no step of its own (a row passed over, a row added back): every
    // kCheckEvery-th call asks checkAbort, so a stop is seen while no step moves.
    static constexpr int64_t kCheckEvery = 500;
    void between();
    // A line added to the result summary.
    void addSummaryLine(const std::string& line);

private:
    explicit ReportRun(ProcessBL& process) : process_(process) {}
    void finish();

    ProcessBL& process_;
    bool ended_ = false;
    int64_t between_ = 0;
};

// A store scan whose handling of each record may throw (a stop, a failed read): the throw is
// kept out of the store, which would take it for a failed read, and raised again after it.
// scan(eachRecord) answers the store's Result; each handles one record.
template <typename T, typename Scan, typename Each>
void reportScan(const Scan& scan, const Each& each) {
    std::exception_ptr thrown;
    Result<int64_t> scanned = scan([&](T& record) {
        try {
            each(record);
            return true;
        } catch (...) {
            thrown = std::current_exception();
            return false;
        }
    });
    if (thrown) std::rethrow_exception(thrown);
    if (!scanned.ok()) throw std::runtime_error(scanned.error());
}

// The value, or the read's error thrown to end the run.
template <typename T>
T reportValue(Result<T> result) {
    if (!result.ok()) throw std::runtime_error(result.error());
    return std::move(result).value();
}

// The stored columns read of the records of an alias: those the sums need, and the field the
// first column names when it is one of this alias's stored fields; every column (an empty list)
// when it names another field of the alias (a computed one, or one the solver reads otherwise),
// so that the key reads what a whole record would give.
std::vector<std::string> reportColumnsRead(const ExpressionSolver& solver, const std::string& alias,
                                           const std::string& firstColumn, std::vector<std::string> needed);

// A text parameter; missing or empty-valued gives the default. Throws when of another type.
std::string reportTextArg(const IsolateArgs& args, const std::string& key, const std::string& def = "");
// A date-time (or its ISO text); missing gives the default.
DateTime reportDateArg(const IsolateArgs& args, const std::string& key, const DateTime& def);
// A list of texts; a missing key gives an empty list.
std::vector<std::string> reportListArg(const IsolateArgs& args, const std::string& key);
// A yes/no; missing gives the default. Throws when of another type.
bool reportBoolArg(const IsolateArgs& args, const std::string& key, bool def = false);

}  // namespace neska
