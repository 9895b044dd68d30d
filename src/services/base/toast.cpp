#include "services/base/toast.h"

#include <mutex>
#include <utility>

#include "services/base/log_service.h"

namespace neska {

namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

Toast::Sink& sinkSlot() {
    static Toast::Sink sink;
    return sink;
}

}  // namespace

void Toast::show(const std::string& text) {
    Sink sink;
    {
        std::lock_guard lock(sinkMutex());
        sink = sinkSlot();
    }
    LogService::info("Toast: " + text);
    if (sink) sink(text);
}

void Toast::setSink(Sink sink) {
    std::lock_guard lock(sinkMutex());
    sinkSlot() = std::move(sink);
}

}  // namespace neska
