#include <gtest/gtest.h>

#include <string>

#include "base/tools/vat_tools.h"

namespace neska {
namespace {

TEST(VatTools, EachCountryHasItsOwnForm) {
    const struct {
        std::string vat;
        bool valid;
    } cases[] = {
        // 1234567 mod 97 is 48, and 97 - 48 = 49.
        {"BE0123456749", true},
        {"BE0123456748", false},
        {"be 0123.456.749", true},  // cleaned first
        {"BE0123-456/749", true},
        {"BE0000009797", true},     // a multiple of 97 checks with 97
        {"BE123456749", false},     // 9 digits
        {"BE01234567490", false},
        {"BE012345674A", false},
        {"NL123456789B12", true},
        {"NL123456789X12", false},
        {"NL12345678B12", false},
        {"LU12345678", true},
        {"LU1234567", false},
        {"LU1234567A", false},
        {"IE1234567A", true},
        {"IE1234567AB", true},
        {"IE1A12345B", true},
        {"IE1234567ABC", false},  // 12 characters
        {"IEA234567B", false},    // the first must be a digit
        {"IE1A1234BB", false},    // the third to seventh must be digits
        {"FR40303265045", true},  // other countries are not tested here
        {"DE1", true},
        {"X", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(VatTools::isValidVatNumber(c.vat), c.valid) << c.vat;
}

TEST(VatTools, OtherCountriesExcludeTheFourTestedOnes) {
    for (const char* vat : {"BE", "LU1", "NL", "IE1234567A"}) EXPECT_FALSE(VatTools::isValidVatOther(vat)) << vat;
    EXPECT_TRUE(VatTools::isValidVatOther("SE"));
    // The per-country tests take a cleaned text only.
    EXPECT_FALSE(VatTools::isValidVatBE("be0123456749"));
}

}  // namespace
}  // namespace neska
