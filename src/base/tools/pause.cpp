/*
 * Waits through the replacement function when one is set, else by a real sleep.
 */
#include "base/tools/pause.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

namespace neska {

namespace {

std::mutex& pauseMutex() {
    static std::mutex m;
    return m;
}

std::function<void(int64_t)>& pauseSlot() {
    static std::function<void(int64_t)> f;
    return f;
}

}  // namespace

void Pause::forMs(int64_t ms) {
    std::function<void(int64_t)> f;
    {
        std::lock_guard lock(pauseMutex());
        // Copied so that the call runs without the lock: a replacement may then call setForTest
        // itself, and waits of several threads do not queue.
        f = pauseSlot();
    }
    if (f) {
        f(ms);
        return;
    }
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void Pause::setForTest(std::function<void(int64_t ms)> pause) {
    std::lock_guard lock(pauseMutex());
    pauseSlot() = std::move(pause);
}

}  // namespace neska
