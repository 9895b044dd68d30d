#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_client/payment_mode.h"

namespace neska {

// The payment modes that the document payment lines use. Their data access sits beside this
// folder and builds on it, so it is reached through these functions, set once at start-up before
// any worker starts; until then the call answers kNotInstalled.
struct PaymentModeHooks {
    static constexpr const char* kNotInstalled = "The payment modes are not available.";

    // The point-of-sale modes (display order above 0), by display order.
    static inline std::function<Result<std::vector<PaymentMode>>()> posModes;
    // The first name of the mode, or the code itself when there is no such mode.
    static inline std::function<Result<std::string>(const std::string& code)> modeName;
    // The folder's cash mode code, made when the folder has none.
    static inline std::function<Result<std::string>()> cashCode;
    // Whether the code is a deposit (down-payment) mode.
    static inline std::function<Result<bool>(const std::string& code)> isDeposit;
};

}  // namespace neska
