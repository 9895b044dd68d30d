#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "tools/date_time.h"

namespace neska {

// One entry of the administration log. It has its own common fields instead of BaseOM's.
struct AdminLog {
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
};

}  // namespace neska
