#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace neska {

struct LookupCode;

// A typed view of one code of the lookup table "PAYMODE"; neither stored nor sent by itself.
struct PaymentMode {
    std::string code;
    std::vector<std::string> names;  // one per language; the first is the name shown
    int64_t displayOrder = 0;
    bool isCash = false;          // displayOrder 1
    bool isDeposit = false;       // a down-payment mode
    bool isCurrencyCash = false;  // cash in a foreign currency

    // The code's values: names from text values 2 to 4 (missing ones empty), the display order
    // from the first numeric value (fraction dropped), the deposit mark from the second one,
    // and the currency-cash mark from the first logical value.
    static PaymentMode fromLookupCode(const LookupCode& lookupCode);
};

}  // namespace neska
