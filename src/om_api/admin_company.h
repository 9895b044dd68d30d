#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "om_api/base_convert.h"
#include "om_api/record_schema.h"
#include "tools/date_time.h"

namespace neska {

// The signed-in account's company on the administration server ("myadmincompany").
struct AdminCompany : BaseConvert {
    int64_t id = std::numeric_limits<int64_t>::min();
    int64_t externalIntId = 0;  // "sqlId"
    std::string code;
    std::string name;
    int64_t resellerId = 0;
    std::string address;
    std::string phone;
    std::string vatCountry;  // two-letter prefix of the VAT number
    std::string vatNumber;   // without the prefix
    std::string contact;
    std::string email;
    std::string language;
    std::string serialNumber;
    std::string comment;
    std::string cloudStorageProvider;
    std::string cloudStorageJson;  // the provider's parameters
    std::string emailProvider;
    std::string emailJson;
    std::string emailProvidersJson;
    std::optional<DateTime> peppolStart;
    int64_t peppolStartUserId = 0;
    std::string peppolIBANs;
    std::string peppolVatId;
    std::string peppolNameId;
    std::string peppolIBANIds;
    std::string peppolHistory;
    std::string peppolReasonBlocked;
    bool isToSynchronize = false;
    std::string synchronizeError;
    bool deleted = false;
    std::optional<DateTime> created;
    std::optional<DateTime> modified;
    std::string createdBy;
    std::string modifiedBy;

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();

    Json toJson() const;
    std::string toJsonText() const;
    // Throws TypeError: "sqlId", "createdBy" and "modifiedBy" are required.
    static AdminCompany fromJson(const Json& object);
    static AdminCompany fromJsonText(std::string_view text);

    std::optional<FieldValue> getField(std::string_view property) const;
    std::string setField(std::string_view property, FieldValue value);
    // "code = ... name = ... "; the server id pair is never added.
    std::string toString(bool withSqlidUuid = false) const;
};

}  // namespace neska
