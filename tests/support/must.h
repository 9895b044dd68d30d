#pragma once

#include <gtest/gtest.h>

#include <utility>

#include "tools/result.h"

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

}  // namespace neska::test
