/*
 * Builds the status lists of sent and received Peppol documents, translated at each call. For the
 * two outbound lists the position of an entry matters as much as its code, because documents store
 * that position. The inbound list is keyed by digits instead.
 */
#include "model/services/maps.h"

#include "base/services/translation_service.h"
#include "model/services/maps_entries.h"

// Value lists of Maps: Peppol statuses.

namespace neska {

namespace {
using maps_detail::translated;
}  // namespace

// Positions run from 0 for "" to 10 for "not-registered"; a stored 4 means "sent". Add a new
// status at the end only: inserting or removing a row higher up would change the meaning of
// documents already stored.
Maps::CodeLabels Maps::zaviviOutboundDocumentTechnicalStatus() {
    return translated({
        {"", "3098^The document has not been sent yet."},
        {"unknown", "3099^The technical status of the document is unknown."},
        {"created", "2763^The invoice was successfully received by the access point of Neska and will be processed."},
        {"sending", "2764^The invoice is valid and will be sent to the customer."},
        {"sent", "2765^The invoice is sent to the Access Point of the customer. In this case you will receive a transmissionId."},
        {"acknowledged", "2766^The Access Point of the customer has acknowledged the invoice."},
        {"accepted", "2767^The Access Point of the customer has accepted the invoice."},
        {"rejected", "2768^The Access Point of the customer has rejected the invoice due to syntactic or semantic issues."},
        {"invalid", "2769^The invoice is not valid."},
        {"send-error", "2770^The invoice could not be sent to the customer."},
        {"not-registered", "3341^The document was not sent to Peppol because the customer is not registered or not UBL3 compatible."},
    });
}

// The same append-only rule holds, with positions 0 to 8. The two outbound lists number the same
// code differently: "accepted" is 6 in the technical list and 7 here, so a position must be read
// against the list it came from.
Maps::CodeLabels Maps::zaviviOutboundDocumentBusinessStatus() {
    return translated({
        {"", "3101^The business status is not defined."},
        {"unknown", "3102^The business status of the document is unknown."},
        {"acknowledged", "3103^The document was successfully acknowledged by the recipient and will be further processed."},
        {"in-process", "3104^The document is valid and will be sent to the customer."},
        {"under-query", "3105^The recipient will not continue processing the document without receiving additional information from the supplier."},
        {"conditionally-accepted", "3106^The recipient has conditionally accepted the document."},
        {"rejected", "3107^The recipient has rejected the document."},
        {"accepted", "3108^The recipient has accepted the document."},
        {"paid", "3109^The recipient indicates that the document has been partially or fully paid."},
    });
}

// Look entries up by code here. "6" stands before "5", so rejected is at index 5 and accepted at
// index 6, and using the position as the code would swap the two.
Maps::CodeLabels Maps::zaviviInboundDocumentBusinessStatus() {
    return translated({
        {"0", ""},
        {"1", "imported"},
        {"2", "warning"},
        {"3", "error"},
        {"4", "acknowledged"},
        {"6", "rejected"},
        {"5", "accepted"},
    });
}

}  // namespace neska
