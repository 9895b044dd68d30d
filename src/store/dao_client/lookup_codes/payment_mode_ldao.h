#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_client/payment_mode.h"

namespace neska {

// The payment modes: codes of the lookup table "PAYMODE". Modes for cash in a foreign currency
// and modes whose display order is 99 or more are left out; the cash mode is the one whose
// display order is 1.
class PaymentModeLDAO {
public:
    // The modes kept in memory on this thread; absent until read, and made absent by every save
    // of a "PAYMODE" code so that the next use reads them again.
    static std::optional<std::vector<PaymentMode>>& paymentModes();

    // The modes by display order (creating the table when missing); nothing is kept while the
    // table has no code.
    static Result<std::vector<PaymentMode>> getList();
    // The same without creating the table (its absence is logged); with pos only the modes
    // whose display order is above 0.
    static Result<std::vector<PaymentMode>> getListSync(bool pos = false);
    static Result<std::optional<PaymentMode>> get(const std::string& code);
    // The first name of the mode, or the code itself when there is no such mode.
    static Result<std::string> getName(const std::string& code);
    static Result<bool> isDeposit(const std::string& code);
    // The code of the cash mode; the code "CASH" (translated) is created when there is none.
    // The error when it cannot be created (logged).
    static Result<std::string> getCashCode();
};

}  // namespace neska
