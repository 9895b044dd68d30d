#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "base/tools/date_time.h"
#include "base/tools/record_id.h"

namespace neska {

// One company folder that the user may open (not a stored record).
struct CloudDbAccess {
    int64_t id = kNewRecordId;
    std::string dbType;
    std::string dbName;
    std::string dbToken;
    std::optional<DateTime> dbTokenExpiringDate;
    std::string prefixId;
    int64_t databaseId = 0;
    int64_t companyId = 0;
    int64_t resellerId = 0;
    std::string companyCode;
    std::string companyVatCountry;
    std::string companyVatNumber;
    std::string serialNumber;

    // Reads one JSON object; throws std::invalid_argument (a type error naming the key)
    // when the text is not a JSON object, a required key is missing or a value has the wrong
    // JSON type. Code that already holds JSON uses cloud_db_access_json.h.
    static CloudDbAccess fromJsonText(const std::string& jsonObjectText);
    // The compact JSON object, keys in the fixed order; no expiry is written as null.
    std::string toJsonText() const;

    bool operator==(const CloudDbAccess& o) const = default;
};

}  // namespace neska
