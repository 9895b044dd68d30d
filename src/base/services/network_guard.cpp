/*
 * Stops the program when a guarded operation is entered on the window thread while an atomic
 * switch is on; with the switch off, the check ends after one load of it.
 */
#include "base/services/network_guard.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace neska {

namespace {

std::atomic<bool> failOnWindowThreadSwitch{false};

// Set while the library is loaded, which happens on the program's main thread.
const std::thread::id programMainThread = std::this_thread::get_id();

}  // namespace

void NetworkGuard::enter(const char* className, const char* operation) {
    if (!failOnWindowThreadSwitch.load(std::memory_order_relaxed) || !isWindowThread()) return;
    std::fprintf(stderr, "NetworkGuard: %s.%s may call the server and was called on the window thread\n", className,
                 operation);
    // abort does not promise to flush streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}

void NetworkGuard::setFailOnWindowThreadForTest(bool on) { failOnWindowThreadSwitch.store(on); }

bool NetworkGuard::failsOnWindowThreadForTest() { return failOnWindowThreadSwitch.load(); }

bool NetworkGuard::isWindowThread() {
    if (const QCoreApplication* app = QCoreApplication::instance()) return app->thread() == QThread::currentThread();
    // Before a Qt application exists, the thread that loaded the library stands in.
    return std::this_thread::get_id() == programMainThread;
}

}  // namespace neska
