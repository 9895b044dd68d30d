#pragma once

#include <map>
#include <string>

#include "base/tools/date_time.h"
#include "screens/simple_form_generator/gen_control.h"

namespace neska::bench {

// The controls of a long record form, as a screen class hands them to the form page: nine framed
// groups of 20 (rows, captions, text fields, drop-downs with their entries, dates, switches, a card
// control, buttons), then the remark, the totals, the page buttons and the history: 200 controls.
// Every control, card and column that takes an id gets a new one.
inline constexpr int kLongFormControls = 200;
GenControls longForm(const std::map<std::string, std::string>& units, const DateTime& date);

}  // namespace neska::bench
