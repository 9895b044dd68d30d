#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/tools/dyn_value.h"
#include "model/services/maps.h"

namespace neska {

// What the settings pages and the facade know of one named setting. Built anew at every
// question, so that its texts are in the language of that moment.
struct Setting {
    DynValue defaultValue;  // its type is the setting's type
    std::string label;
    std::string explanation;
    int64_t length = 0;      // maximum length of a text; 0 for none
    bool isInteger = false;  // a number edited as an integer
    std::string tableName;   // the value is a code picked from this table
    std::optional<Maps::CodeLabels> valueLabels;  // the allowed values, when limited
    bool isLogisticsReadOnly = false;

    // A text setting with its label (and maximum length).
    static Setting of(DynValue defaultValue, std::string label, int64_t length = 0);

    // Shown read-only: the setting belongs to the other program of a "logistics" folder.
    bool isReadOnly() const;
    // The label as the settings pages show it: followed by " (1)" when read-only.
    std::string shownLabel() const;
};

}  // namespace neska
