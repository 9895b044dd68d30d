#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

#include "base/services/background_worker.h"
#include "base/tools/signal_stack.h"

namespace {

using neska::SignalStack;

size_t mappingCount() {
    std::ifstream maps("/proc/self/maps");
    size_t n = 0;
    for (std::string line; std::getline(maps, line);) ++n;
    return n;
}

// A thread starts without an alternate stack; the program's workers get one, a second call
// keeps it, and the stack is given back when the thread ends: many threads leave no mappings.
TEST(SignalStackTest, EachWorkerHasItsOwnWhileItRunsAndGivesItBackAtItsEnd) {
    bool plainThread = true;
    std::thread([&] { plainThread = SignalStack::activeOnThisThread(); }).join();
    EXPECT_FALSE(plainThread);

    bool worker = false;
    neska::BackgroundWorker::start("signal stack", [&] {
        worker = SignalStack::activeOnThisThread() && SignalStack::ensureForThisThread();
    });
    neska::BackgroundWorker::waitAll();
    EXPECT_TRUE(worker);
    EXPECT_GE(SignalStack::size(), size_t{64} << 10);

    const size_t before = mappingCount();
    for (int i = 0; i < 300; ++i)
        std::thread([] { EXPECT_TRUE(SignalStack::ensureForThisThread()); }).join();
    EXPECT_LT(mappingCount(), before + 20);
}

}  // namespace
