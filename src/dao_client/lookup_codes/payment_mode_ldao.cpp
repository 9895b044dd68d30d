/*
 * Hands out each thread's own cache by reference, so callers fill or clear it in place.
 */
#include "dao_client/lookup_codes/payment_mode_ldao.h"

namespace neska {

std::optional<std::vector<PaymentMode>>& PaymentModeLDAO::paymentModes() {
    thread_local std::optional<std::vector<PaymentMode>> modes;
    return modes;
}

}  // namespace neska
