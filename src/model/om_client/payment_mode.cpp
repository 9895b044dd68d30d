/*
 * Turns the positional values of a lookup code into the named members of a PaymentMode, with
 * defaults for missing values.
 */
#include "model/om_client/payment_mode.h"

#include "base/tools/numeric_tools.h"
#include "model/om_api/lookup_code.h"

namespace neska {

PaymentMode PaymentMode::fromLookupCode(const LookupCode& c) {
    PaymentMode m;
    m.code = c.code;
    for (size_t i = 1; i <= 3; ++i) m.names.push_back(i < c.valueAlphas.size() ? c.valueAlphas[i] : std::string());
    const auto& n = c.valueNumerics;
    m.displayOrder = n.empty() ? 0 : NumericTools::toInt(n[0]);
    // Tested after the fraction is dropped, so 1.5 still means cash, whereas the deposit mark
    // needs exactly 1.0.
    m.isCash = m.displayOrder == 1;
    m.isDeposit = n.size() > 1 && n[1] == 1.0;
    m.isCurrencyCash = !c.valueBooleans.empty() && c.valueBooleans[0];
    return m;
}

}  // namespace neska
