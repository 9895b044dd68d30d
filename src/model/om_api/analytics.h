#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/om_api/base_om.h"

namespace neska {

// One analytic code of one plan of one entity (server table "anacode").
struct Analytics : BaseOM {
    std::string entity;
    std::string level;
    std::string analyticsId;
    std::string parentId;  // code in the previous plan
    std::vector<std::string> names;
    std::optional<std::string> comment;
    bool isHiddenInPos = false;

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska
