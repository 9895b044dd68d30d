#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "base/tools/result.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_payment.h"
#include "model/om_client/payment_mode.h"

namespace neska {

struct Journal;

// One operation that a user may record by hand in the cash drawer.
struct CashDrawerOperation {
    std::string code;
    std::string label;  // translated
};

// What the drawer holds since its last opening. Every money figure is exact to the cent.
struct StatCashDrawer {
    std::string agentName;
    std::optional<DateTime> openingDate;  // none: the drawer was never opened
    double startingCash = 0.0;
    double cashPayments = 0.0;  // payments of documents in the cash mode
    double cashOut = 0.0;       // cash operations of zero or negative amount
    double cashIn = 0.0;        // cash operations of positive amount
    double expectedCash = 0.0;
    // One line per point-of-sale mode in mode order, then the mode "?" for unknown modes.
    std::vector<DocPayment> salesPayments;
    int64_t salesCount = 0;  // deliveries
    double salesNetTotal = 0.0;
    double salesDiscount = 0.0;
    std::vector<DocPayment> ordersPayments;
    int64_t ordersCount = 0;  // orders
    double ordersNetTotal = 0.0;
    double ordersDiscount = 0.0;
};

// The point-of-sale cash drawer: its operations, its state, its figures since the last opening
// and the proposed closing.
//
// The figures and the proposed closing read the same documents (dated after the last opening and
// no longer new) and count the same cash: the payments in the cash mode, plus the first line of
// every cash operation except openings, closings and deposits. A deposit's money already reaches
// the drawer as a payment line of its order, so counting the deposit document too would count it
// twice. The closing's cash line therefore always equals the figures' expected cash.
class CashDrawerLDAO {
public:
    // +1, -1 or 0 (unknown code).
    static int cashDrawerGetOperationSign(const std::string& code);
    // The six operations of the hand entry, in the order DD, PF, TB, RD, PC, FB.
    static std::vector<CashDrawerOperation> cashDrawerGetOperations();
    // Openings and closings are not the drawer's cash movements (nor deposits, see above).
    static bool isCountedCashOperation(const std::string& posOperation);
    // The cash mode: the first point-of-sale mode. The error when there is none.
    static Result<std::string> cashModeCode(const std::vector<PaymentMode>& posModes);

    static Result<std::optional<Doc>> cashDrawerGetLastOpening();
    // Open after an opening that no later closing follows.
    static Result<bool> cashDrawerIsOpen();
    // The error when the folder has no point-of-sale mode, or a read fails.
    static Result<StatCashDrawer> cashDrawerGetStat();
    // The closing lines, one per point-of-sale mode, each with its computed amount (in `comment`);
    // nothing is stored. Without an opening it starts today at midnight with nothing in the drawer.
    static Result<std::vector<DocPayment>> cashDrawerComputeClosing();
    // The sum over the discounted rows of (gross - amount with VAT), each term to the cent.
    static Result<double> _cashDrawerGetDiscountAmount(const Doc& doc);

    // Sample operations: an opening with 1000 in the drawer, and an expense of 10; both saved.
    static Result<Doc> cashDrawerAddOpening(const Journal& journal, const std::string& agentCode);
    static Result<Doc> cashDrawerAddTransaction(const Journal& journal, const std::string& agentCode);
};

}  // namespace neska
