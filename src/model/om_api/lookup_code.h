#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/om_api/base_om.h"

namespace neska {

// One code of a lookup table (server table "incodes"). The settings are codes of table 1.
struct LookupCode : BaseOM {
    std::string lookupCodeId;
    int64_t lookupTableId = 0;
    std::vector<std::string> valueAlphas;  // element 0 is the code itself
    std::string code;
    std::vector<double> valueNumerics;
    std::optional<std::string> valueComment;
    std::vector<bool> valueBooleans;

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

// The definition of one lookup table (server table "codes").
struct LookupTable : BaseOM {
    int64_t lookupTableId = 0;
    std::string name;
    std::vector<std::string> names;
    int64_t type = 0;
    bool isTranslation = false;
    std::string button;
    std::vector<std::string> titleAlphas;
    std::vector<int64_t> lengthAlphas;
    std::vector<std::string> pictureAlphas;
    std::vector<std::string> titleNumerics;
    std::vector<int64_t> lengthNumerics;
    std::vector<std::string> pictureNumerics;
    std::vector<std::string> titleBooleans;
    std::string titleComment;

    const RecordSchema& schema() const override { return recordSchema(); }
    static const RecordSchema& recordSchema();
};

}  // namespace neska
