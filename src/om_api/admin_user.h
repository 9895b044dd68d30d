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

// The signed-in account's user on the administration server ("myadminuser").
struct AdminUser : BaseConvert {
    int64_t id = std::numeric_limits<int64_t>::min();
    int64_t externalIntId = 0;  // "sqlId"
    std::string login;
    std::string password;  // as the server sends it; never described or logged
    std::string email;
    std::string language;
    int64_t companyId = 0;  // externalIntId of the user's AdminCompany
    int64_t resellerId = 0;
    std::string logisticsUserid;
    std::string mobile;
    std::string firstName;
    std::string lastName;
    int64_t role = 0;
    std::string comment;
    std::optional<DateTime> start;
    std::optional<DateTime> stop;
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
    static AdminUser fromJson(const Json& object);
    static AdminUser fromJsonText(std::string_view text);

    std::optional<FieldValue> getField(std::string_view property) const;
    std::string setField(std::string_view property, FieldValue value);
    // "login = ... "; the server id pair is never added.
    std::string toString(bool withSqlidUuid = false) const;
};

}  // namespace neska
