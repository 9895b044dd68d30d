#pragma once

#include "model/om_api/doc.h"

namespace neska {

// What the point-of-sale agent of the session (SessionService::agentPos) may do to a document.
// Without an agent nothing is allowed; a document not yet stored is always the agent's to fill.
class PosRightsLDAO {
public:
    // Whether the agent may add or change the document's items: its own or another agent's
    // sales (customer deliveries, journal type "CD") or orders (every other type). A document
    // whose journal type cannot be told needs both the sales and the orders right.
    static bool canAddItem(const Doc& doc);
    // Whether the agent may change the document's payments: its own or another agent's.
    static bool canModifyPayment(const Doc& doc);
};

}  // namespace neska
