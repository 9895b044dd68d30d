#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/doc.h"

namespace neska {

// The deposit of a customer order (its payments) following its goods: each delivery takes a
// share in proportion to what it delivers, and both sides settle their figures at termination.
class DepositLDAO {
public:
    // Recomputes what the delivery takes from each of its linked orders, keeps it in the
    // delivery's deposit list and on its deposit payment lines. Stores nothing. "" or the error.
    [[nodiscard]] static std::string depositUpdateDeliveryPayment(const Doc& order, Doc& delivery);
    // Recomputes the document's totals and settles its deposit figures; a delivery also updates
    // and stores each linked order. The document itself is stored by the caller. "" or the error.
    [[nodiscard]] static std::string depositTerminateAndSave(Doc& doc);
    // A row save that recounts an order stores the delivery's new deposit list and deposit lines;
    // the caller's delivery object takes them back from the store here before it saves itself,
    // so that its own save does not write the old ones over them. "" or the error.
    [[nodiscard]] static std::string refreshDeliveryDeposits(Doc& delivery);

private:
    // The local ids of the orders whose rows the delivery's rows deliver, each once, first met first.
    static Result<std::vector<int64_t>> _depositGetLinkedOrdersIds(const Doc& delivery);
    // The amount (VAT included) of the delivery's rows that deliver rows of the order.
    static Result<double> _depositGetTotalAmountDeliveredByDeliv(const Doc& order, const Doc& delivery);
    // The share of the order's deposit that the delivery takes.
    static Result<double> _depositGetDepositFromThisOrder(const Doc& order, const Doc& delivery);
    // Keeps the amount in the delivery's entry for that order (added when there is none).
    static void _depositSaveDepositInDelivery(Doc& delivery, const Doc& order, double amount);
    // The order a delivery's entry names: by its local id when that is the same document, else by
    // its docId; none when neither finds it.
    static Result<std::optional<Doc>> _depositGetOrderOfEntry(const DocDeposit& entry);
};

}  // namespace neska
