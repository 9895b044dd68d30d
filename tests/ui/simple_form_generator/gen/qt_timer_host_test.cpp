#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <thread>

#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/ui/shared/qt_timer_host.h"

using namespace neska;

namespace {

// Runs the main thread's events until done or 5 s.
template <typename Done>
void spinUntil(Done done) {
    QElapsedTimer watch;
    watch.start();
    while (!done() && watch.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace

TEST(QtTimerHostTest, ATimerAskedFromAWorkerTicksOnTheMainThreadAndItsCancelHolds) {
    test::ensureWidgetApplication();
    QtTimerHost host;
    int ticks = 0;
    bool onMain = true;
    int64_t id = 0;
    std::thread([&] {
        id = host.startPeriodic(5, [&] {
            ++ticks;
            onMain = onMain && QThread::currentThread() == QCoreApplication::instance()->thread();
        });
    }).join();
    EXPECT_GT(id, 0);
    spinUntil([&] { return ticks >= 2; });
    EXPECT_GE(ticks, 2);
    EXPECT_TRUE(onMain);

    std::thread([&] { host.cancel(id); }).join();
    QCoreApplication::processEvents();  // the cancel is carried out on the main thread
    const int atCancel = ticks;
    QElapsedTimer watch;
    watch.start();
    while (watch.elapsed() < 50) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(ticks, atCancel);

    // Asked on the main thread, a timer starts at once; an unknown id is ignored.
    int mainTicks = 0;
    const int64_t second = host.startPeriodic(5, [&] { ++mainTicks; });
    EXPECT_NE(second, id);
    host.cancel(9999);
    spinUntil([&] { return mainTicks >= 1; });
    EXPECT_GE(mainTicks, 1);
}
