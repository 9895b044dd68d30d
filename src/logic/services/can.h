#pragma once

#include "model/om_api/doc.h"

namespace neska {

// The three questions of the document screens: the journal rights of the user, the rules of
// documents (closed, sent over Peppol) and those of the point-of-sale agent.
class Can {
public:
    // A customer invoice or credit note ("CI", "CC") that is closed, or whose last Peppol sending
    // was not rejected by the access point, is not modified. In a point-of-sale session other
    // documents follow the agent's rights.
    static bool docModify(const Doc& doc);
    // As docModify, plus the journal's delete right; at the point of sale only a document never
    // terminated.
    static bool docDelete(const Doc& doc);
    static bool docModifyPayment(const Doc& doc);
};

}  // namespace neska
