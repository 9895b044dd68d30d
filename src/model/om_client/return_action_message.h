#pragma once

#include <cstdint>
#include <string>

namespace neska {

// Whether an action may go on: result 1 with an empty message, or 0 with the reason.
struct ReturnActionMessage {
    std::string message;
    int64_t result = 1;
};

}  // namespace neska
