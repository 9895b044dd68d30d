#pragma once

#include <cstdint>
#include <functional>

namespace neska {

// The blocking waits of background jobs (such as the seconds given to the Peppol access point
// before a status check). Tests put their own function in place, so that nothing sleeps.
class Pause {
public:
    static void forMs(int64_t ms);
    // null: the real sleep.
    static void setForTest(std::function<void(int64_t ms)> pause);
};

}  // namespace neska
