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

// One entry of the administration log. It has its own common fields instead of BaseOM's, with
// camel-case keys.
struct AdminLog : BaseConvert {
    int64_t id = std::numeric_limits<int64_t>::min();  // local; the default means not stored yet
    int64_t externalIntId = 0;                         // "sqlId"
    std::string source;                                // "C" for the entries this program writes
    int64_t resellerId = 0;
    int64_t databaseTokenId = 0;
    int64_t databaseId = 0;
    int64_t level = 0;
    std::string message;
    std::string stackTrace;
    int64_t count = 0;  // occurrences in one day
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
    static AdminLog fromJson(const Json& object);
    static AdminLog fromJsonText(std::string_view text);

    std::optional<FieldValue> getField(std::string_view property) const;
    // Empty on success; an unknown name or a value of another kind is refused with a text.
    std::string setField(std::string_view property, FieldValue value);
    // An entry describes itself as the empty text.
    std::string toString(bool withSqlidUuid = false) const;
};

}  // namespace neska
