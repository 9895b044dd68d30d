#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace neska {

// A typed view of one code of the lookup table "VAT".
struct Vat {
    std::string code;
    std::vector<std::string> names;  // English, French, Dutch
    std::string bookingCode;
    std::string peppolVatCategory;
    double vatPcToPay = 0.0;
    double vatPcToBook = 0.0;
    int64_t displayOrder = 0;
    int64_t type = 0;    // 1 purchase, 2 sale, 3 both
    int64_t region = 0;  // 1 national, 2 community, 3 international, 4 all
    bool isNotInIntrastat = false;
};

}  // namespace neska
