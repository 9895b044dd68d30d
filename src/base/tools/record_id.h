#pragma once

#include <cstdint>
#include <limits>

namespace neska {

// The local id of a record that no store has written yet.
inline constexpr int64_t kNewRecordId = std::numeric_limits<int64_t>::min();

// Stores hand out local ids from 1 up, so every smaller id, the marker above included, means
// "not stored yet". The one test of the whole program: ask it rather than compare ids.
constexpr bool isNewRecordId(int64_t id) { return id < 1; }

}  // namespace neska
