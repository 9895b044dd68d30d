/*
 * Rebuilds the delivered totals of an order row from its delivery rows instead of adjusting the
 * old figure, so repeating a call gives the same totals. orderUpdateDlv loads the order row and
 * its document, sums through addDelivery, takes the status from isRowFullyDelivered and saves the
 * row.
 */
#include "dao_client/order_ldao.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "dao_client/doc_ldao.h"
#include "dao_client/doc_row_ldao.h"
#include "services/base/folder_hooks.h"
#include "services/base/log_service.h"
#include "tools/numeric_tools.h"

namespace neska {

namespace {

void addDelivery(DocRow& orderRow, const DocRow& delivery) {
    if (delivery.docRowId2 != orderRow.docRowId) return;
    orderRow.dlv += delivery.qty;
    if (!FolderHooks::use("SIZE")) return;
    orderRow.dlvs.resize(delivery.qtys.size(), 0.0);
    for (size_t i = 0; i < delivery.qtys.size(); ++i) orderRow.dlvs[i] += delivery.qtys[i];
}

}  // namespace

bool OrderLDAO::isRowFullyDelivered(DocRow& orderRow) {
    if (orderRow.status == "X") return true;
    if (orderRow.dlv < orderRow.qty) return false;
    if (!FolderHooks::use("SIZE")) return true;
    orderRow.dlvs.resize(orderRow.qtys.size(), 0.0);
    orderRow.qtys.resize(orderRow.dlvs.size(), 0.0);
    // The total can match while a size is short: ordered 2 and 3, delivered 3 and 2, both add up
    // to 5, yet the second size still lacks one and the row stays open.
    for (size_t i = 0; i < orderRow.qtys.size(); ++i)
        if (orderRow.dlvs[i] < orderRow.qtys[i]) return false;
    return true;
}

std::string OrderLDAO::orderUpdateDlv(const Doc& doc, const DocRow& row, bool isDeleteDeliv) {
    // A row that points to no order row has nothing to recount.
    if (row.docRowId2.empty()) return "";
    Result<std::optional<DocRow>> found = DocRowLDAO::getByDocRowIdSync(row.docRowId2);
    if (!found.ok()) return found.error();
    if (!found.value()) {
        LogService::error("*** " + doc.toString() + ": order row id " + row.docRowId2 + " not found");
        return "";
    }
    DocRow orderRow = std::move(*found.value());
    Result<std::optional<Doc>> orderDoc = DocLDAO::getSync(orderRow.doc_id);
    if (!orderDoc.ok()) return orderDoc.error();
    if (!orderDoc.value()) {
        LogService::error("*** row " + orderRow.toString() + " : document id " + std::to_string(orderRow.doc_id) +
                          " not found");
        return "";
    }

    const double before = orderRow.dlv;
    // The totals must start from zero because addDelivery only adds to them; the old figure is
    // kept just for the log line.
    orderRow.dlv = 0.0;
    std::fill(orderRow.dlvs.begin(), orderRow.dlvs.end(), 0.0);
    Result<std::vector<DocRow>> deliveries = DocRowLDAO::getByDocRowId2Sync(orderRow.docRowId);
    if (!deliveries.ok()) return deliveries.error();
    for (const DocRow& delivery : deliveries.value()) {
        // During a delete the document's own rows can still be among those read, so they are left
        // out by document id.
        if (isDeleteDeliv && delivery.doc_id == doc.id) continue;
        addDelivery(orderRow, delivery);
    }
    orderRow.status = isRowFullyDelivered(orderRow) ? "V" : "";
    orderRow.updateType = 1;
    LogService::info("orderUpdateDlv: order " + orderDoc.value()->journalId + " " + orderRow.itemId +
                     (isDeleteDeliv ? " (delete)" : "") + " dlv = " + NumericTools::formatShortest(before) + " -> " +
                     NumericTools::formatShortest(orderRow.dlv));
    return DocRowLDAO::save(orderRow, *orderDoc.value(), false, false);
}

}  // namespace neska
