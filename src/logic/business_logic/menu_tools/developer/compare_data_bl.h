#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "logic/business_logic/base_bl.h"
#include "logic/services/isolate_tools.h"
#include "model/dictionary/dic_field.h"
#include "model/om_client/process_bl.h"

namespace neska {

struct BaseOM;
class DicTable;

// The tool of a cloud folder that compares, table by table, every record the server holds with
// the local record of the same server id, and lists each difference as one row of its result
// sheet (table, id, key, field, server value, local value). It also lists the server records
// without a local record and the local records known to the server that it no longer returns.
// It changes no compared record; it writes only its own process record and sheet.
//
// Values compare in their text form with an empty format (decimals to 2 places), but booleans
// as "true"/"false" and times as instants to the second. The codes of lookup table 9 are left
// out on both sides. A failure keeps the rows found so far (stored, status 3); a stop asked by
// the user ends the run with the rows found so far and status 4.
class CompareDataBL {
public:
    static constexpr const char* kTaskCode = "tool.CompareData";
    // Progress is saved (and a stop request read) every that many records of a loop.
    static constexpr int64_t kSaveEvery = 100;
    // The lookup table whose codes are compared on neither side.
    static constexpr int64_t kSkippedLookupTable = 9;

    // The task definition: type 2 (tool), its label and the 22 step labels, one per table.
    static BaseBL definition();
    // The worker entry; the launch map holds "process", "withDateTime" and "onlyDoc".
    static void _isolate(IsolateArgs& args);

    // One pass per table: each adds its rows to the process's sheet and answers their number.
    // A server or local failure, and a stop request, are thrown.
    static int64_t compareAccessRight(ProcessBL& process);
    static int64_t compareAgentPos(ProcessBL& process);
    static int64_t compareAnalyticsStructure(ProcessBL& process);
    static int64_t compareAnalytics(ProcessBL& process);
    static int64_t compareBarcode(ProcessBL& process);
    static int64_t compareBatchSerial(ProcessBL& process);
    static int64_t compareColorGrid(ProcessBL& process);
    static int64_t compareColor(ProcessBL& process);
    static int64_t compareCustomField(ProcessBL& process);
    static int64_t compareDiscount(ProcessBL& process);
    static int64_t compareDocument(ProcessBL& process);
    static int64_t compareDocumentRow(ProcessBL& process);
    static int64_t compareDocPayment(ProcessBL& process);
    static int64_t compareItem(ProcessBL& process);
    static int64_t compareItemPrice(ProcessBL& process);
    static int64_t compareJournal(ProcessBL& process);
    static int64_t compareLookupCode(ProcessBL& process);
    static int64_t compareSizeGrid(ProcessBL& process);
    static int64_t compareThirdParty(ProcessBL& process);
    static int64_t compareUser(ProcessBL& process);
    static int64_t compareUserGroup(ProcessBL& process);
    static int64_t compareAttachment(ProcessBL& process);

    // Compares two records of the dictionary's table (server first) and adds one row per
    // difference; mapCount fixes the expected length of the lists of its keys. withDateTime
    // also compares the creation and modification times. Answers the number of rows added.
    static int64_t compare(ProcessBL& process, const DicTable& dictionary, const std::string& key,
                           const BaseOM& server, const BaseOM& local, const CountMap& mapCount = {},
                           bool withDateTime = false);

    // Two times are the same when both are absent, or both present and in the same second as
    // instants (a local and a UTC time of the same moment are the same).
    static bool sameInstantToSecond(const std::optional<DateTime>& first, const std::optional<DateTime>& second);
};

}  // namespace neska
