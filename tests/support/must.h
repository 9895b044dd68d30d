#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "base/tools/result.h"

namespace neska::test {

// The value of a read that must succeed. A failure is reported with its text, and the test goes
// on with an empty value, so that the assertions after it fail too rather than crash.
template <class T>
T must(Result<T> result) {
    if (!result.ok()) {
        ADD_FAILURE() << "the read failed: " << result.error();
        return T{};
    }
    return std::move(result).value();
}

// The text of the std::out_of_range that call throws; "" when it throws none.
inline std::string outOfRangeThrown(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::out_of_range& e) {
        return e.what();
    }
    return "";
}

}  // namespace neska::test
