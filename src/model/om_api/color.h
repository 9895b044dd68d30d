#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/om_api/base_om.h"

namespace neska {

// One colour of a colour grid (server table "color"; key colorGridId, colorId).
struct Color : BaseOM {
    std::string colorGridId;
    std::string colorId;
    std::vector<std::string> names;  // one per item language
    int64_t rgb = 0;  // lowest byte red, then green, then blue

    int red() const { return static_cast<int>(rgb & 0xFF); }
    int green() const { return static_cast<int>((rgb >> 8) & 0xFF); }
    int blue() const { return static_cast<int>((rgb >> 16) & 0xFF); }

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska
