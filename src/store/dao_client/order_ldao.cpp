#include "store/dao_client/order_ldao.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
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

// The order row's delivered quantities rebuilt from those of the delivery rows that count, and
// its status from them: a closed row ("X") stays closed.
template <class Counts>
void recountOrderRow(DocRow& orderRow, const std::vector<DocRow>& deliveries, const Counts& counts) {
    orderRow.dlv = 0.0;
    std::fill(orderRow.dlvs.begin(), orderRow.dlvs.end(), 0.0);
    for (const DocRow& d : deliveries)
        if (counts(d)) OrderLDAO::orderComputeDlv(orderRow, d);
    const bool fully = OrderLDAO::isRowFullyDelivered(orderRow);
    if (orderRow.status != "X") orderRow.status = fully ? "V" : "";
    orderRow.updateType = 1;
}

// The status the rows decide whatever the order's present one ("CL" or "PD"), else none; what
// they deliver in all.
const char* statusOfRows(std::vector<DocRow>& rows, double& delivered) {
    delivered = 0.0;
    if (OrderLDAO::isFullyDelivered(rows)) return "CL";
    double ordered = 0.0;
    for (const DocRow& row : rows) {
        delivered = addQty(delivered, row.status == "X" ? row.qty : row.dlv);
        ordered = addQty(ordered, row.qty);
    }
    if (delivered > 0.0 && delivered < ordered) return "PD";
    return nullptr;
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
    double delivered = 0.0;
    if (const char* decided = statusOfRows(rows, delivered)) return decided;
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
    // Without every row of that document when it is deleted.
    recountOrderRow(orderRow, deliveries.value(), [&](const DocRow& d) { return !(leaveOut && d.doc_id == delivery.id); });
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

std::string OrderLDAO::orderUpdateDlvOfRows(const Doc& delivery, const std::vector<DocRow>& rows) {
    constexpr size_t kNone = static_cast<size_t>(-1);
    // An order row the delivery points to, as stored before and as recounted, with every delivery
    // row that points to it.
    struct Line {
        DocRow stored;
        DocRow row;
        std::vector<DocRow> deliveries;
        size_t order;
    };
    // A delivery row that points to a line: where the row-by-row recount stood after it.
    struct Step {
        size_t line;
        size_t at;
    };
    return UnitOfWork::run([&]() -> std::string {
        // Read inside the transaction: a run repeated after a lock starts from the store again.
        std::vector<Line> lines;
        std::vector<Doc> orders;
        std::vector<Step> steps;
        std::unordered_map<std::string, size_t> lineOf;
        std::unordered_map<int64_t, size_t> orderOf;
        std::unordered_map<int64_t, size_t> position;
        for (size_t i = 0; i < rows.size(); ++i) position.emplace(rows[i].id, i);
        for (size_t i = 0; i < rows.size(); ++i) {
            const DocRow& row = rows[i];
            if (row.docRowId2.empty()) continue;
            auto known = lineOf.find(row.docRowId2);
            if (known == lineOf.end()) {
                size_t index = kNone;
                Result<std::optional<DocRow>> found = DocRowLDAO::getByDocRowIdSync(row.docRowId2);
                if (!found.ok()) return found.error();
                if (!found.value()) {
                    LogService::error("*** " + delivery.toString() + ": order row id " + row.docRowId2 + " not found");
                } else {
                    const int64_t orderId = found.value()->doc_id;
                    auto order = orderOf.find(orderId);
                    if (order == orderOf.end()) {
                        Result<std::optional<Doc>> orderDoc = DocLDAO::getSync(orderId);
                        if (!orderDoc.ok()) return orderDoc.error();
                        if (!orderDoc.value()) {
                            LogService::error("*** row " + found.value()->toString() + " : document id " +
                                              std::to_string(orderId) + " not found");
                            order = orderOf.emplace(orderId, kNone).first;
                        } else {
                            orders.push_back(std::move(*orderDoc.value()));
                            order = orderOf.emplace(orderId, orders.size() - 1).first;
                        }
                    }
                    if (order->second != kNone) {
                        Result<std::vector<DocRow>> deliveries = DocRowLDAO::getByDocRowId2Sync(row.docRowId2);
                        if (!deliveries.ok()) return deliveries.error();
                        DocRow stored = std::move(*found.value());
                        DocRow recounted = stored;
                        lines.push_back(Line{std::move(stored), std::move(recounted), std::move(deliveries).value(),
                                             order->second});
                        index = lines.size() - 1;
                    }
                }
                known = lineOf.emplace(row.docRowId2, index).first;
            }
            if (known->second != kNone) steps.push_back(Step{known->second, i});
        }

        const auto countsAll = [](const DocRow&) { return true; };
        for (size_t o = 0; o < orders.size(); ++o) {
            Doc& orderDoc = orders[o];
            Result<std::vector<DocRow>> read = DocRowLDAO::getListOfDocSync(orderDoc);
            if (!read.ok()) return read.error();
            const std::vector<DocRow> storedRows = std::move(read).value();
            std::unordered_map<std::string, size_t> rowAt;
            for (size_t r = 0; r < storedRows.size(); ++r) rowAt.emplace(storedRows[r].docRowId, r);
            std::vector<DocRow> orderRows = storedRows;
            for (Line& line : lines) {
                if (line.order != o) continue;
                recountOrderRow(line.row, line.deliveries, countsAll);
                if (auto at = rowAt.find(line.row.docRowId); at != rowAt.end()) orderRows[at->second] = line.row;
            }
            double delivered = 0.0;
            std::string status;
            if (const char* decided = statusOfRows(orderRows, delivered)) {
                status = decided;
            } else {
                // What the rows leave open depends on the status each row's recount left before:
                // followed step by step, in memory, as a row-by-row recount would have stored it.
                orderRows = storedRows;
                status = orderDoc.status;
                for (Line& line : lines)
                    if (line.order == o) line.row = line.stored;
                for (const Step& step : steps) {
                    Line& line = lines[step.line];
                    if (line.order != o) continue;
                    recountOrderRow(line.row, line.deliveries, [&](const DocRow& d) {
                        if (d.doc_id != delivery.id) return true;
                        auto p = position.find(d.id);
                        return p == position.end() || p->second <= step.at;
                    });
                    if (auto at = rowAt.find(line.row.docRowId); at != rowAt.end()) orderRows[at->second] = line.row;
                    status = orderStatusOf(status, orderRows);
                }
            }
            for (Line& line : lines) {
                if (line.order != o) continue;
                LogService::info("orderUpdateDlv: order " + orderDoc.journalId + " " +
                                 (orderDoc.date ? orderDoc.date->toIso8601() : std::string()) + " " +
                                 line.row.itemId + " dlv = " + NumericTools::formatShortest(line.stored.dlv) +
                                 " -> " + NumericTools::formatShortest(line.row.dlv));
                if (std::string e = DocRowLDAO::save(line.row, orderDoc, false, false); !e.empty()) return e;
            }
            orderDoc.isClosed = isFullyDelivered(orderRows) ? 1 : 0;
            orderDoc.status = status;
            if (std::string e = DocLDAO::save(orderDoc); !e.empty()) return e;
        }
        if (steps.empty()) return "";

        // The deposits over every order, once all are stored: the order of the last row counted
        // as it stands, the others as read.
        Doc deliveryCopy = delivery;
        const Doc& lastOrder = orders[lines[steps.back().line].order];
        if (std::string e = DepositLDAO::depositUpdateDeliveryPayment(lastOrder, deliveryCopy); !e.empty()) return e;
        if (!isNewRecordId(deliveryCopy.id)) return storeDeliveryDeposits(deliveryCopy);
        return "";
    });
}

}  // namespace neska
