#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/base_om.h"

namespace neska {

// One line of the bill of materials of a compound item (server table "artpart"). It has no
// business key: a line is matched by its sysUId and server id.
struct ItemComponent : BaseOM {
    std::string itemId;  // the compound item
    std::string itemColorId;
    int64_t order = 0;
    std::string componentItemId;
    std::string componentColorId;
    double qty = 0;
    std::vector<double> qtys;  // per size
    std::optional<std::string> comment;
    int64_t level = 0;
    std::string componentTypeCode;

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska
