#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/om_api/base_om.h"

namespace neska {

// One status that documents of a journal type, actions or folders can take (server table "status").
struct Status : BaseOM {
    std::string entity;
    std::string journalType;
    std::string status;
    std::vector<std::string> names;
    int64_t displayOrder = 0;
    bool isMandatory = false;
    std::string standardStatus;

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska
