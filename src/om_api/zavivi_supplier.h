#pragma once

#include <string>
#include <vector>

namespace neska {

// An identifier given by the access point and the value it names (an account number, a name).
struct ZaviviIdValue {
    std::string id;  // empty until the access point gave one
    std::string value;
};

// The "attributes" of a supplier at the access point.
struct ZaviviSupplierAttributes {
    std::string vatNumber;  // enterpriseIdentification.vatNumber: country code, then the number
    std::vector<ZaviviIdValue> ibans;
    std::vector<ZaviviIdValue> names;
};

// The company as a supplier at the access point (a JSON:API "data" object).
struct ZaviviSupplier {
    std::string id;  // empty before registration
    std::string type = "supplier";
    ZaviviSupplierAttributes attributes;
};

}  // namespace neska
