#pragma once

#include <mutex>
#include <optional>
#include <utility>

namespace neska {

// The one order-to-supplier run of the program at a time: the computation (launcher, parameter
// screen, dashboard) and the supplier-order generation each hold it for their whole run, so that
// no two of them interleave their writes of the ordering records and the item flags. The same
// thread may take it again (a run started from inside another).
class OrderToSupplierLock {
public:
    // Waits until the other run has ended.
    OrderToSupplierLock() : lock_(mutex()) {}
    // None while another thread holds it: the caller skips its run.
    static std::optional<OrderToSupplierLock> tryAcquire() {
        std::unique_lock<std::recursive_mutex> lock(mutex(), std::try_to_lock);
        if (!lock.owns_lock()) return std::nullopt;
        return OrderToSupplierLock(std::move(lock));
    }

private:
    explicit OrderToSupplierLock(std::unique_lock<std::recursive_mutex> lock) : lock_(std::move(lock)) {}
    static std::recursive_mutex& mutex() {
        static std::recursive_mutex m;
        return m;
    }
    std::unique_lock<std::recursive_mutex> lock_;
};

}  // namespace neska
