#pragma once

#include <string>
#include <string_view>

namespace neska {

// Form checks of the VAT numbers of the countries whose companies register at the Peppol access
// point. A number is the country code followed by the national number; no registry is asked.
class VatTools {
public:
    // Separators ("/", ".", "-", ",", blank) removed and upper-cased first; then a number of BE,
    // LU, NL or IE must pass its own country's test, any other country code passes.
    static bool isValidVatNumber(std::string_view text);

    // Each on a cleaned text (no separators, upper case).
    // "BE" + 10 digits whose last two are 97 minus the first eight modulo 97.
    static bool isValidVatBE(std::string_view vat);
    // "LU" + 8 digits.
    static bool isValidVatLU(std::string_view vat);
    // "NL" + 9 digits + "B" + 2 digits.
    static bool isValidVatNL(std::string_view vat);
    // "IE" + 8 or 9 characters: a digit, any, five digits, then any.
    static bool isValidVatIE(std::string_view vat);
    // At least 2 characters, not beginning with BE, LU, NL or IE.
    static bool isValidVatOther(std::string_view vat);
};

}  // namespace neska
