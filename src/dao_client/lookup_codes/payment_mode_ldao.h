#pragma once

#include <optional>
#include <vector>

#include "om_client/payment_mode.h"

namespace neska {

// The payment modes: codes of the lookup table "PAYMODE".
class PaymentModeLDAO {
public:
    // The modes kept in memory on this thread; absent until read, and made absent by every save
    // of a "PAYMODE" code so that the next use reads them again.
    static std::optional<std::vector<PaymentMode>>& paymentModes();
};

}  // namespace neska
