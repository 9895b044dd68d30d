#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "model/om_api/base_convert.h"

namespace neska {

// An identifier given by the access point and the value it names (an account number, a name).
struct ZaviviIdValue {
    std::string id;  // empty until the access point gave one
    std::string value;

    // "id" only when not empty, then "value".
    Json toJson() const;
    static ZaviviIdValue fromJson(const Json& object);
    bool operator==(const ZaviviIdValue&) const = default;
};

// The company's numbers: the national one, and the VAT one (country code, then that number).
struct ZaviviEnterpriseIdentification {
    std::string enterpriseNumber;
    std::string vatNumber;

    Json toJson() const;
    static ZaviviEnterpriseIdentification fromJson(const Json& object);
    bool operator==(const ZaviviEnterpriseIdentification&) const = default;
};

// The "attributes" of a supplier at the access point.
struct ZaviviSupplierAttributes {
    ZaviviEnterpriseIdentification enterpriseIdentification;
    std::string contactEmail;
    std::vector<ZaviviIdValue> ibans;
    std::vector<ZaviviIdValue> names;
    std::string city;
    std::string country;  // in English
    std::string email;
    std::string homepage;
    std::string phoneNumber;
    std::string street;
    std::string streetNumber;
    std::string supportEmail;
    std::string supportPhone;
    std::string supportUrl;
    std::string zip;
    bool peppolReceiver = false;  // the company also receives documents
    // Read only, never sent.
    std::string onboardingStatus;  // the access point's registration state ("OFFBOARDED", ...)
    std::optional<DateTime> createdAt;

    // Every member from "enterpriseIdentification" to "peppolReceiver", in that order.
    Json toJson() const;
    // Throws std::runtime_error when "enterpriseIdentification" is not an object.
    static ZaviviSupplierAttributes fromJson(const Json& object);
};

// The company as a supplier at the access point (a JSON:API "data" object).
struct ZaviviSupplier {
    std::string id;  // empty before registration
    std::string type = "supplier";
    ZaviviSupplierAttributes attributes;

    // "id" only when not empty, "type", "attributes".
    Json toJson() const;
    // Throws std::runtime_error naming what is missing: an object without "attributes" or whose
    // attributes lack "enterpriseIdentification" is no supplier.
    static ZaviviSupplier fromJson(const Json& object);

    // "" when the supplier may be sent to the access point, else the first failing check's text.
    std::string checkAndReturnError() const;
};

}  // namespace neska
