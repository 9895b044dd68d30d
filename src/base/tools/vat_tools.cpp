#include "base/tools/vat_tools.h"

#include <cstdint>

#include "base/tools/string_tools.h"

namespace neska {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool digitsAt(std::string_view text, size_t from, size_t count) {
    if (text.size() < from + count) return false;
    for (size_t i = from; i < from + count; ++i)
        if (!isDigit(text[i])) return false;
    return true;
}

bool startsWith(std::string_view text, std::string_view code) { return text.substr(0, code.size()) == code; }

}  // namespace

bool VatTools::isValidVatNumber(std::string_view text) {
    std::string vat = StringTools::removeSeparators(text);
    for (char& c : vat)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return isValidVatBE(vat) || isValidVatLU(vat) || isValidVatNL(vat) || isValidVatIE(vat) || isValidVatOther(vat);
}

bool VatTools::isValidVatBE(std::string_view vat) {
    if (vat.size() != 12 || !startsWith(vat, "BE") || !digitsAt(vat, 2, 10)) return false;
    int64_t first = 0;
    for (size_t i = 2; i < 10; ++i) first = first * 10 + (vat[i] - '0');
    const int64_t check = (vat[10] - '0') * 10 + (vat[11] - '0');
    return check == 97 - first % 97;
}

bool VatTools::isValidVatLU(std::string_view vat) {
    return vat.size() == 10 && startsWith(vat, "LU") && digitsAt(vat, 2, 8);
}

bool VatTools::isValidVatNL(std::string_view vat) {
    return vat.size() == 14 && startsWith(vat, "NL") && digitsAt(vat, 2, 9) && vat[11] == 'B' && digitsAt(vat, 12, 2);
}

bool VatTools::isValidVatIE(std::string_view vat) {
    return (vat.size() == 10 || vat.size() == 11) && startsWith(vat, "IE") && digitsAt(vat, 2, 1) &&
           digitsAt(vat, 4, 5);
}

bool VatTools::isValidVatOther(std::string_view vat) {
    if (vat.size() < 2) return false;
    for (std::string_view code : {"BE", "LU", "NL", "IE"})
        if (startsWith(vat, code)) return false;
    return true;
}

}  // namespace neska
