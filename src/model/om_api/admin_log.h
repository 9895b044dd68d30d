#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/tools/date_time.h"
#include "model/om_api/admin_record.h"

namespace neska {

// One entry of the administration log.
struct AdminLog : AdminRecord<AdminLog> {
    std::string source;  // "C" for the entries this program writes
    int64_t resellerId = 0;
    int64_t databaseTokenId = 0;
    int64_t databaseId = 0;
    int64_t level = 0;
    std::string message;
    std::string stackTrace;
    int64_t count = 0;  // occurrences in one day

    static const RecordSchema& recordSchema();

    // An entry describes itself as the empty text.
    std::string toString(bool withSqlidUuid = false) const;
};

}  // namespace neska
