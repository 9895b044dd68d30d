#pragma once

#include <string>
#include <vector>

#include "model/om_api/base_om.h"

namespace neska {

// A named colour grid (server table "colrange"; key colorGridId).
struct ColorGrid : BaseOM {
    std::string colorGridId;
    std::vector<std::string> names;  // one per user language

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska
