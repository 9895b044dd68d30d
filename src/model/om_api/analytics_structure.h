#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/base_om.h"

namespace neska {

// One analytic plan (level) of one entity (server table "anastru").
struct AnalyticsStructure : BaseOM {
    std::string entity;  // "A" item, "C" third party, "D" document, "L" row, "H" action, "F" folder
    std::string level;
    bool isChildOfPreviousLevel = false;
    std::vector<std::string> names;
    std::string fromFile;   // entity the default code is inherited from
    std::string fromLevel;  // plan the default code is inherited from
    std::optional<std::string> mandatoryForJournals;
    int64_t analyticsIdLength = 0;

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska
