#include "store/dao_client/order_ldao.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/record_id.h"
#include "store/dao_client/deposit_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/payment_mode_hooks.h"
#include "store/dao_client/unit_of_work.h"

namespace neska {

namespace {

// Quantities are summed over many rows: without this, 0.1 + 0.2 would fall short of 0.3.
double addQty(double a, double b) { return NumericTools::toDouble(a + b, 6); }

// What the deposit rules changed on a stored delivery: its deposit list and its stored deposit
// payment lines. The rest of the head is written as stored, not as the caller holds it.
std::string storeDeliveryDeposits(Doc& delivery) {
    Result<std::optional<Doc>> stored = DocLDAO::getSync(delivery.id);
    if (!stored.ok()) return stored.error();
    if (stored.value()) {
        Doc head = std::move(*stored.value());
        const std::string packed = DocDeposit::getJsonStringFromListDocDeposits(delivery.deposits);
        if (head.depositDeliverysJson.value_or("") != packed) {
            head.depositDeliverysJson = packed;
            head.deposits = delivery.deposits;
            if (std::string e = DocLDAO::justSaveSync(head); !e.empty()) return e;
        }
    }
    for (DocPayment& line : delivery.docPayments()) {
        if (isNewRecordId(line.id)) continue;  // the delivery's own save stores it
        if (!PaymentModeHooks::isDeposit) return PaymentModeHooks::kNotInstalled;
        Result<bool> isDeposit = PaymentModeHooks::isDeposit(line.paymentModeCode);
        if (!isDeposit.ok()) return isDeposit.error();
        if (!isDeposit.value()) continue;
        if (std::string e = DocPaymentLDAO::justSaveSync(line); !e.empty()) return e;
    }
    return "";
}

}  // namespace

void OrderLDAO::orderComputeDlv(DocRow& orderRow, const DocRow& delivery) {
    if (delivery.docRowId2 != orderRow.docRowId) return;
    orderRow.dlv = addQty(orderRow.dlv, delivery.qty);
    if (!FolderHooks::use("SIZE")) return;
    orderRow.dlvs.resize(delivery.qtys.size(), 0.0);
    for (size_t i = 0; i < delivery.qtys.size(); ++i) orderRow.dlvs[i] = addQty(orderRow.dlvs[i], delivery.qtys[i]);
}

bool OrderLDAO::isRowFullyDelivered(DocRow& orderRow) {
    if (orderRow.status == "X") return true;
    if (orderRow.dlv < orderRow.qty) return false;
    if (!FolderHooks::use("SIZE")) return true;
    orderRow.dlvs.resize(orderRow.qtys.size(), 0.0);
    orderRow.qtys.resize(orderRow.dlvs.size(), 0.0);
    for (size_t i = 0; i < orderRow.qtys.size(); ++i)
        if (orderRow.dlvs[i] < orderRow.qtys[i]) return false;
    return true;
}

bool OrderLDAO::isFullyDelivered(std::vector<DocRow>& rows) {
    bool fully = true;
    for (DocRow& row : rows) fully = isRowFullyDelivered(row) && fully;  // every row aligned
    return fully;
}

std::string OrderLDAO::orderStatusOf(const std::string& present, std::vector<DocRow>& rows) {
    if (isFullyDelivered(rows)) return "CL";
    double delivered = 0.0;
    double ordered = 0.0;
    for (const DocRow& row : rows) {
        delivered = addQty(delivered, row.status == "X" ? row.qty : row.dlv);
        ordered = addQty(ordered, row.qty);
    }
    if (delivered > 0.0 && delivered < ordered) return "PD";
    // A delivery status that no longer holds goes: an order whose deliveries were deleted is
    // open again, not still shown closed.
    if (present == "CL") return delivered > 0.0 ? "PD" : "";
    if (present == "PD" && delivered <= 0.0) return "";
    return present;
}

Result<bool> OrderLDAO::orderIsFullyDelivered(const Doc& orderDoc) {
    Result<std::vector<DocRow>> rows = DocRowLDAO::getListOfDocSync(orderDoc);
    if (!rows.ok()) return failure(rows.error());
    return isFullyDelivered(rows.value());
}

Result<std::string> OrderLDAO::getOrderStatus(const Doc& orderDoc) {
    Result<std::vector<DocRow>> rows = DocRowLDAO::getListOfDocSync(orderDoc);
    if (!rows.ok()) return failure(rows.error());
    return orderStatusOf(orderDoc.status, rows.value());
}

Result<std::optional<DocDocRow>> OrderLDAO::orderGetDocAndRowLinkedToDelivRow(const Doc& doc, const DocRow& row) {
    if (row.docRowId2.empty()) return std::optional<DocDocRow>{};
    Result<std::optional<DocRow>> found = DocRowLDAO::getByDocRowIdSync(row.docRowId2);
    if (!found.ok()) return failure(found.error());
    if (!found.value()) {
        LogService::error("*** " + doc.toString() + ": order row id " + row.docRowId2 + " not found");
        return std::optional<DocDocRow>{};
    }
    Result<std::optional<Doc>> orderDoc = DocLDAO::getSync(found.value()->doc_id);
    if (!orderDoc.ok()) return failure(orderDoc.error());
    if (!orderDoc.value()) {
        LogService::error("*** row " + found.value()->toString() + " : document id " +
                          std::to_string(found.value()->doc_id) + " not found");
        return std::optional<DocDocRow>{};
    }
    return std::optional<DocDocRow>{DocDocRow{std::move(*orderDoc.value()), std::move(*found.value())}};
}

std::string OrderLDAO::orderUpdateDlvOf(Doc& orderDoc, DocRow& orderRow, const Doc& delivery, bool isDeleteDeliv) {
    const double before = orderRow.dlv;
    orderRow.dlv = 0.0;
    std::fill(orderRow.dlvs.begin(), orderRow.dlvs.end(), 0.0);
    Result<std::vector<DocRow>> deliveries = DocRowLDAO::getByDocRowId2Sync(orderRow.docRowId);
    if (!deliveries.ok()) return deliveries.error();
    const bool leaveOut = isDeleteDeliv && !isNewRecordId(delivery.id);
    for (const DocRow& d : deliveries.value()) {
        if (leaveOut && d.doc_id == delivery.id) continue;  // every row of that document
        orderComputeDlv(orderRow, d);
    }
    // A closed row stays closed: it counts as delivered whatever comes.
    const bool fully = isRowFullyDelivered(orderRow);
    if (orderRow.status != "X") orderRow.status = fully ? "V" : "";
    orderRow.updateType = 1;
    if (std::string e = DocRowLDAO::save(orderRow, orderDoc, false, false); !e.empty()) return e;

    Result<std::vector<DocRow>> rows = DocRowLDAO::getListOfDocSync(orderDoc);
    if (!rows.ok()) return rows.error();
    const std::string status = orderStatusOf(orderDoc.status, rows.value());
    orderDoc.isClosed = isFullyDelivered(rows.value()) ? 1 : 0;
    orderDoc.status = status;
    LogService::info("orderUpdateDlv: order " + orderDoc.journalId + " " +
                     (orderDoc.date ? orderDoc.date->toIso8601() : std::string()) + " " + orderRow.itemId +
                     (isDeleteDeliv ? " (delete)" : "") + " dlv = " + NumericTools::formatShortest(before) + " -> " +
                     NumericTools::formatShortest(orderRow.dlv));
    // The delivery comes as the caller holds it (const): the deposit rules work on a copy, whose
    // deposit list and deposit lines are stored here, with the order.
    Doc deliveryCopy = delivery;
    if (std::string e = DepositLDAO::depositUpdateDeliveryPayment(orderDoc, deliveryCopy); !e.empty()) return e;
    if (!isNewRecordId(deliveryCopy.id)) {
        if (std::string e = storeDeliveryDeposits(deliveryCopy); !e.empty()) return e;
    }
    return DocLDAO::save(orderDoc);
}

std::string OrderLDAO::orderUpdateDlv(const Doc& doc, const DocRow& row, bool isDeleteDeliv) {
    if (row.docRowId2.empty()) return "";
    return UnitOfWork::run([&]() -> std::string {
        // Read inside the transaction: a run repeated after a lock starts from the store again.
        Result<std::optional<DocDocRow>> linked = orderGetDocAndRowLinkedToDelivRow(doc, row);
        if (!linked.ok()) return linked.error();
        if (!linked.value()) return "";
        return orderUpdateDlvOf(linked.value()->doc, linked.value()->row, doc, isDeleteDeliv);
    });
}

}  // namespace neska
