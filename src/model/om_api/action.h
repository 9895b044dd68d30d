#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/om_api/base_om.h"

namespace neska {

// One entry of the follow-up history of third parties and documents (server table "hist"):
// a call, a visit, a task, or the sending of a document over Peppol.
struct Action : BaseOM {
    // The action type code of the Peppol sendings.
    static constexpr std::string_view kPeppolActionType = "PEPPOL";

    std::string actionId;
    std::string actionTypeId;  // the code of an ActionType
    // third party
    std::string thirdPartyId;
    std::string contactId;
    // description
    std::string subject;
    std::optional<std::string> body;
    std::optional<std::string> bodyInRawText;
    std::optional<std::string> location;
    // classification
    std::string status;
    int64_t priority = 0;  // 0 none, 1 low, 2 normal, 3 high
    std::string userId;
    std::optional<DateTime> dueDate;
    std::string actionFolderId;
    // linked document
    std::string docJournalId;
    int64_t docNumber = 0;
    std::string linkedActionId;
    // closing
    std::optional<DateTime> closeDate;
    std::string closeUserId;
    // analytics
    std::vector<std::string> analyticss;
    // timesheet
    std::optional<DateTime> startDate;
    std::string startTime;  // "HH:mm:ss" text
    std::optional<DateTime> endDate;
    std::string endTime;
    double hoursToBill = 0.0;
    int64_t elapsedSeconds = 0;
    // billing
    int64_t billingStatus = 0;  // 0 none, 1 no billing, 2 to check, 3 to bill
    double unitPrice = 0.0;
    double qty = 0.0;
    double discountPc = 0.0;
    double travelUnitPrice = 0.0;
    double travelCount = 0.0;
    double travelDiscountPc = 0.0;
    std::string invoiceJournalId;
    int64_t invoiceNumber = 0;
    std::string invoiceDocRowId;

    // The subject of a Peppol sending: the technical status, then "/" and the business status
    // when there is one.
    static std::string peppolSubject(std::string_view technicalStatus, std::string_view businessStatus);
    // The two statuses read back from subject: the part before the first "/", and all after it.
    std::string peppolTechnicalStatus() const;
    std::string peppolBusinessStatus() const;

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska
