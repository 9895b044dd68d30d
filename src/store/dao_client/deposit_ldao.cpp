#include "store/dao_client/deposit_ldao.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <unordered_set>

#include "base/services/log_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/record_id.h"
#include "model/om_api/journal.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/order_ldao.h"
#include "store/dao_client/payment_mode_hooks.h"
#include "store/dao_client/unit_of_work.h"

namespace neska {

namespace {

// A share that comes this close to what is left of the deposit takes all of it, so that no
// cents are left behind on the order.
constexpr double kDepositRestMargin = 0.03;

std::string depositAmountText(double value) { return NumericTools::formatShortest(value); }

std::string depositJournalType(const Doc& doc) {
    std::shared_ptr<const Journal> journal = doc.journal();
    return journal ? journal->type : doc.journalType;
}

// Whether the delivery's entry stands for that order: the same local id (unless it names
// another docId), or the same order docId.
bool depositEntryIsOrder(const DocDeposit& entry, const Doc& order) {
    if (!entry.orderDocId.empty() && entry.orderDocId == order.docId) return true;
    return entry.docheadid == std::to_string(order.id) && (entry.orderDocId.empty() || entry.orderDocId == order.docId);
}

double depositSumOf(const std::vector<DocDeposit>& list) {
    double sum = 0.0;
    for (const DocDeposit& d : list) sum += d.deposit;
    return NumericTools::round2(sum);
}

std::optional<int64_t> depositLocalId(const std::string& text) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || p != end) return std::nullopt;
    return value;
}

}  // namespace

Result<std::vector<int64_t>> DepositLDAO::_depositGetLinkedOrdersIds(const Doc& delivery) {
    Result<std::vector<DocRow>> rows = DocRowLDAO::getListOfDocSync(delivery);
    if (!rows.ok()) return failure(rows.error());
    std::vector<int64_t> ids;
    for (const DocRow& row : rows.value()) {
        if (row.docRowId2.empty()) continue;
        Result<std::optional<DocRow>> orderRow = DocRowLDAO::getByDocRowIdSync(row.docRowId2);
        if (!orderRow.ok()) return failure(orderRow.error());
        if (!orderRow.value()) continue;
        const int64_t id = orderRow.value()->doc_id;
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    return ids;
}

Result<double> DepositLDAO::_depositGetTotalAmountDeliveredByDeliv(const Doc& order, const Doc& delivery) {
    Result<std::vector<DocRow>> orderRows = DocRowLDAO::getListOfDocSync(order);
    if (!orderRows.ok()) return failure(orderRows.error());
    Result<std::vector<DocRow>> deliveryRows = DocRowLDAO::getListOfDocSync(delivery);
    if (!deliveryRows.ok()) return failure(deliveryRows.error());
    std::unordered_set<std::string> orderRowIds;
    for (const DocRow& r : orderRows.value()) orderRowIds.insert(r.docRowId);
    double sum = 0.0;
    for (const DocRow& r : deliveryRows.value())
        if (!r.docRowId2.empty() && orderRowIds.count(r.docRowId2)) sum += r.amountVatIncluded;
    return NumericTools::round2(sum);
}

Result<double> DepositLDAO::_depositGetDepositFromThisOrder(const Doc& order, const Doc& delivery) {
    if (order.depositTotal <= 0.0) return 0.0;
    Result<double> delivered = _depositGetTotalAmountDeliveredByDeliv(order, delivery);
    if (!delivered.ok()) return failure(delivered.error());
    Result<bool> fully = OrderLDAO::orderIsFullyDelivered(order);
    if (!fully.ok()) return failure(fully.error());
    double taken = 0.0;
    for (const DocDeposit& d : order.deposits)
        if (d.docheadid != delivery.docId) taken += d.deposit;
    const double remaining = NumericTools::round2(order.depositTotal - taken);
    // An order worth nothing has no proportion to share by: only its last delivery takes the rest.
    const double toPay = NumericTools::round2(order.amountToPay);
    if (toPay == 0.0) return fully.value() ? remaining : 0.0;
    const double share = NumericTools::round2(delivered.value() / toPay * order.depositTotal);
    if (!fully.value() && share <= remaining && NumericTools::round2(remaining - share) > kDepositRestMargin)
        return share;
    return remaining;
}

void DepositLDAO::_depositSaveDepositInDelivery(Doc& delivery, const Doc& order, double amount) {
    const std::string key = std::to_string(order.id);
    for (DocDeposit& d : delivery.deposits) {
        if (!depositEntryIsOrder(d, order)) continue;
        d.docheadid = key;
        d.orderDocId = order.docId;
        d.deposit = amount;
        return;
    }
    delivery.deposits.emplace_back(key, amount, order.docId);
}

Result<std::optional<Doc>> DepositLDAO::_depositGetOrderOfEntry(const DocDeposit& entry) {
    if (std::optional<int64_t> id = depositLocalId(entry.docheadid)) {
        Result<std::optional<Doc>> byId = DocLDAO::getSync(*id);
        if (!byId.ok()) return byId;
        if (byId.value() && (entry.orderDocId.empty() || byId.value()->docId == entry.orderDocId)) return byId;
    }
    if (entry.orderDocId.empty()) return std::optional<Doc>{};
    return DocLDAO::getByDocIdSync(entry.orderDocId);
}

std::string DepositLDAO::depositUpdateDeliveryPayment(const Doc& order, Doc& delivery) {
    LogService::info("");
    LogService::info("_updateDeposit(order=" + order.toString() + ", deliv=" + delivery.toString() + ")");
    Result<std::vector<int64_t>> ids = _depositGetLinkedOrdersIds(delivery);
    if (!ids.ok()) return ids.error();
    double deposit = 0.0;
    double total = 0.0;
    bool orderLinked = false;
    for (int64_t id : ids.value()) {
        std::optional<Doc> read;
        const Doc* linked = nullptr;
        if (!isNewRecordId(order.id) && id == order.id) {
            linked = &order;
            orderLinked = true;
        } else {
            Result<std::optional<Doc>> got = DocLDAO::get(id);
            if (!got.ok()) return got.error();
            read = std::move(got).value();
            if (read) linked = &*read;
        }
        if (!linked || linked->deleted || depositJournalType(*linked) != "CO") continue;
        Result<double> amount = _depositGetDepositFromThisOrder(*linked, delivery);
        if (!amount.ok()) return amount.error();
        _depositSaveDepositInDelivery(delivery, *linked, amount.value());
        const double tot = amount.value() > 0.0 ? linked->depositTotal : 0.0;
        LogService::info("-> deposit from order " + linked->toString(false) + " = " + depositAmountText(amount.value()) +
                         ", tot = " + depositAmountText(tot));
        deposit += amount.value();
        total += tot;
    }
    // An order this delivery no longer delivers from (its rows were deleted or moved) gives nothing.
    if (!orderLinked && !isNewRecordId(order.id)) {
        for (DocDeposit& d : delivery.deposits)
            if (depositEntryIsOrder(d, order)) d.deposit = 0.0;
    }
    deposit = NumericTools::round2(deposit);
    total = NumericTools::round2(total);

    std::vector<DocPayment>* lines = nullptr;
    try {
        lines = &delivery.docPayments();
    } catch (const std::exception& e) {
        LogService::error(std::string("DepositLDAO.depositUpdateDeliveryPayment: ") + e.what());
        return e.what();
    }
    for (DocPayment& line : *lines) {
        if (!PaymentModeHooks::isDeposit) return PaymentModeHooks::kNotInstalled;
        Result<bool> isDeposit = PaymentModeHooks::isDeposit(line.paymentModeCode);
        if (!isDeposit.ok()) return isDeposit.error();
        if (!isDeposit.value()) continue;
        line.amount = deposit;
        line.comment = "oper=AC";
    }

    LogService::info("=> deposit = " + depositAmountText(deposit) + ", totdeposit = " + depositAmountText(total));
    for (const DocDeposit& d : delivery.deposits)
        LogService::info("   order id " + d.docheadid + " = " + depositAmountText(d.deposit));
    LogService::info("");
    return "";
}

std::string DepositLDAO::depositTerminateAndSave(Doc& doc) {
    LogService::info("");
    LogService::info("updateDeposit(" + doc.toString() + ")");
    const Doc before = doc;
    // Every order a delivery settles is stored in one transaction: a failure stores none.
    std::string error = UnitOfWork::run([&]() -> std::string {
        doc = before;  // a run repeated after a lock starts from the caller's object
        if (std::string e = DocLDAO::computeTotals(doc); !e.empty()) return e;
        const std::string type = depositJournalType(doc);
        if (type == "CO") {
            doc.depositTotal = doc.amountPaid;
            doc.depositBalance = NumericTools::round2(doc.amountPaid - depositSumOf(doc.deposits));
            LogService::info("order " + doc.toString() + " : deposit balance = " +
                             depositAmountText(doc.depositBalance) + ", deposit total = " +
                             depositAmountText(doc.depositTotal));
            return "";
        }
        if (type != "CD") return "";
        LogService::info("delivery " + doc.toString() + " : deposit balance = " + depositAmountText(doc.depositBalance) +
                         ", deposit total = " + depositAmountText(doc.depositTotal));
        double deposit = 0.0;
        double total = 0.0;
        for (const DocDeposit& entry : doc.deposits) {
            deposit += entry.deposit;  // counts even when its order is gone
            Result<std::optional<Doc>> found = _depositGetOrderOfEntry(entry);
            if (!found.ok()) return found.error();
            if (!found.value() || found.value()->deleted) continue;
            Doc& order = *found.value();
            bool seen = false;
            bool same = true;
            for (DocDeposit& d : order.deposits) {
                if (d.docheadid != doc.docId) continue;
                seen = true;
                if (NumericTools::round2(d.deposit) != NumericTools::round2(entry.deposit)) {
                    same = false;
                    d.deposit = entry.deposit;
                }
            }
            if (seen && same) {
                total += order.depositTotal;
                continue;
            }
            if (!seen) order.deposits.emplace_back(doc.docId, entry.deposit);
            order.depositBalance = NumericTools::round2(order.depositTotal - depositSumOf(order.deposits));
            LogService::info("order " + order.toString() + " : deposit balance = " +
                             depositAmountText(order.depositBalance) + ", deposit total = " +
                             depositAmountText(order.depositTotal));
            order.updateType = 3;
            if (std::string e = DocLDAO::save(order, false, true, false); !e.empty()) return e;
            total += order.depositTotal;
        }
        doc.depositBalance = NumericTools::round2(deposit);
        doc.depositTotal = NumericTools::round2(total);
        doc.deposits = {};
        return "";
    });
    if (!error.empty()) {
        LogService::error("DepositLDAO.depositTerminateAndSave: " + doc.toString() + ": " + error);
        doc = before;
    }
    return error;
}

std::string DepositLDAO::refreshDeliveryDeposits(Doc& delivery) {
    if (isNewRecordId(delivery.id)) return "";
    Result<std::optional<Doc>> stored = DocLDAO::getSync(delivery.id);
    if (!stored.ok()) return stored.error();
    if (!stored.value()) return "";
    const Doc& head = *stored.value();
    delivery.depositDeliverysJson = head.depositDeliverysJson;
    delivery.deposits = head.deposits;
    std::vector<DocPayment> storedLines;
    try {
        storedLines = head.docPayments();
    } catch (const std::exception& e) {
        return e.what();
    }
    for (DocPayment& line : delivery.docPayments()) {
        if (isNewRecordId(line.id)) continue;
        for (const DocPayment& s : storedLines) {
            if (s.id != line.id) continue;
            if (!PaymentModeHooks::isDeposit) return PaymentModeHooks::kNotInstalled;
            Result<bool> isDeposit = PaymentModeHooks::isDeposit(s.paymentModeCode);
            if (!isDeposit.ok()) return isDeposit.error();
            if (isDeposit.value()) {
                line.amount = s.amount;
                line.comment = s.comment;
            }
        }
    }
    return "";
}

}  // namespace neska
