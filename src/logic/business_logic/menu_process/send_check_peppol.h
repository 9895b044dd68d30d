#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "logic/business_logic/base_bl.h"
#include "logic/services/isolate_tools.h"
#include "model/om_client/process_bl.h"

namespace neska {

struct Doc;

// The background run that sends a selection of customer invoices and credit notes to Peppol,
// gives the access point 10 seconds, then checks their statuses ("send"); or only checks them
// ("check"). Arguments: "action" (text) and "docIds" (local ids, in order). One object per run
// holds its counters.
class SendCheckPeppol {
public:
    static constexpr const char* kTaskCode = "process.SendCheckPeppol";

    // The job as the launcher starts it: type 0, its label and single step, entry _isolate.
    static BaseBL definition();
    // The worker's entry: returns when the run is over, its record final.
    static void _isolate(IsolateArgs& args);

    // The send phase, then the wait and the check phase. Throws the text that ends the run.
    void sendToPeppol(ProcessBL& process, const std::vector<int64_t>& docIds);
    // The check phase; stepsBefore (0 alone, 2 after sending) only numbers its log title.
    void checkPeppol(ProcessBL& process, const std::vector<int64_t>& docIds, int64_t stepsBefore);
    std::string _procSummary(const std::string& action) const;

    // The counters of the run. A document whose customer is not on Peppol is recorded as such
    // and counted apart: it was not sent.
    int64_t sentCount = 0;
    int64_t notOnPeppolCount = 0;
    int64_t updatedCount = 0;
    bool aborted = false;

private:
    // Throws "Aborted" when the stored record asks the run to stop.
    void abortTest(ProcessBL& process);
    Doc loadDoc(int64_t id);
    // The document's place in the progress shown: its label, then the next sub-step.
    static void showDoc(ProcessBL& process, const Doc& doc);
};

}  // namespace neska
