#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"

namespace neska {

// An order document with one of its rows: what a delivery row points to.
struct DocDocRow {
    Doc doc;
    DocRow row;
};

// The delivered quantities of order rows, always rebuilt from the delivery rows that point to
// them (their docRowId2), never adjusted by a difference; and the order's closed mark and status
// that follow from them.
class OrderLDAO {
public:
    // Recounts the order row the delivery row points to (without the rows of the delivery
    // document when isDeleteDeliv), then its order document. A missing order row or order
    // document is logged and changes nothing. The order row and the order are written in one
    // transaction: "" or the first error, and then nothing of the recount stays.
    [[nodiscard]] static std::string orderUpdateDlv(const Doc& doc, const DocRow& row, bool isDeleteDeliv = false);

    // The order document and row the delivery row points to; none (logged) when either is missing
    // or the row points nowhere.
    static Result<std::optional<DocDocRow>> orderGetDocAndRowLinkedToDelivRow(const Doc& doc, const DocRow& row);

    // The recount itself, on the given order and row (both updated as stored). A closed row ("X")
    // stays closed. "" or the first error of a read or a save.
    [[nodiscard]] static std::string orderUpdateDlvOf(Doc& orderDoc, DocRow& orderRow, const Doc& delivery,
                                                      bool isDeleteDeliv);

    // What saving each of the delivery's rows with its order recount leaves, for rows all just
    // written (in that order): every order row they point to recounted and stored once, each of
    // their orders once, then the delivery's deposits once. Missing order rows or orders are
    // logged and skipped. One transaction: "" or the first error, and then nothing of it stays.
    [[nodiscard]] static std::string orderUpdateDlvOfRows(const Doc& delivery, const std::vector<DocRow>& rows);

    // Adds the delivery row to the order row's delivered quantities when it points to it; per size
    // when sizes are used (dlvs takes the length of the delivery's qtys).
    static void orderComputeDlv(DocRow& orderRow, const DocRow& delivery);

    // Closed ("X"), or every quantity (per size when sizes are used) delivered. Aligns the
    // lengths of qtys and dlvs.
    static bool isRowFullyDelivered(DocRow& orderRow);

    // Every not-deleted row of the order fully delivered (an order without rows is).
    static Result<bool> orderIsFullyDelivered(const Doc& orderDoc);

    // The status the order should have: "CL" when fully delivered, "PD" when partly, else its
    // present status; a delivery status ("CL", "PD") that no longer holds is cleared.
    static Result<std::string> getOrderStatus(const Doc& orderDoc);

    // The same two answers over rows already read (their sizes aligned).
    static bool isFullyDelivered(std::vector<DocRow>& rows);
    static std::string orderStatusOf(const std::string& present, std::vector<DocRow>& rows);
};

}  // namespace neska
