#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "tools/date_time.h"

namespace neska {

// Base of the stored record classes: the fields every record carries.
struct BaseOM {
    static constexpr int64_t kNeverStoredId = std::numeric_limits<int64_t>::min();

    int64_t id = kNeverStoredId;  // local id, never sent
    int64_t externalIntId = 0;    // server id ("sqlid")
    bool deleted = false;
    std::string options;
    std::string customs;
    bool isToSynchronize = false;
    std::string synchronizeError;
    std::optional<DateTime> sysCreationDateTime;
    std::optional<DateTime> sysModificationDateTime;
    std::string sysCreationUserId;
    std::string sysModificationUserId;
    std::string sysUId;

    virtual ~BaseOM() = default;
};

}  // namespace neska
