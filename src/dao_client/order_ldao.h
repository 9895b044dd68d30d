#pragma once

#include <string>

#include "om_api/doc.h"
#include "om_api/doc_row.h"

namespace neska {

// The delivered quantities of order rows, rebuilt from the delivery rows that point to them
// (their docRowId2). Only the order row's own recount is here so far.
class OrderLDAO {
public:
    // Recounts the order row the delivery row points to from every not-deleted delivery row of
    // it (without the rows of the delivery document when isDeleteDeliv), marks it "V" when fully
    // delivered, and stores it. A missing order row or order document is logged and changes
    // nothing. "" or the store's error.
    static std::string orderUpdateDlv(const Doc& doc, const DocRow& row, bool isDeleteDeliv = false);
    // Closed ("X"), or every quantity (per size when sizes are used) delivered. Aligns the
    // lengths of qtys and dlvs.
    static bool isRowFullyDelivered(DocRow& orderRow);
};

}  // namespace neska
