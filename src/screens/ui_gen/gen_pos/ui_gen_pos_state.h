#pragma once

#include <string>

#include "screens/simple_form_generator/gen_control.h"
#include "screens/ui_gen/gen_pos/ui_gen_pos.h"

namespace neska {

// What the screen keeps between two requests of its pages.
struct UiGenPos::State {
    // The text of the last confirmed scan, and whether the field changed since: a second
    // confirmation of the same entry (the field leaving the focus after Enter) is no second scan.
    std::string lastScan;
    bool changedSinceScan = true;
};

}  // namespace neska
