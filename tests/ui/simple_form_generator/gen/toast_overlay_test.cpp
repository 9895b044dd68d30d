/*
 * Checks a notice laid over a window: its time, its replacement by the next one, its thread and
 * its clicks. Toast reaches the overlay through a sink shared by the whole process, and what it
 * sends may arrive later, so those tests wait; showToast on the overlay takes effect at once and
 * is compared directly.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <string>
#include <thread>

#include "base/services/toast.h"
#include "support/widget_app.h"
#include "ui/simple_form_generator/gen/ui/shared/toast_overlay.h"

using namespace neska;
using namespace std::chrono_literals;

namespace {

// A window of 800 by 600 with a button across its top, where a notice shows.
class ToastOverlayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test::ensureWidgetApplication();
    }

    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        beneath = new QPushButton("beneath", window.get());
        beneath->setGeometry(0, 0, 800, 200);
        QObject::connect(beneath, &QPushButton::clicked, [this] { ++clicks; });
        overlay = ToastOverlay::install(window.get());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override {
        // The sink is emptied before the window goes, so a later notice cannot reach a deleted
        // overlay.
        Toast::setSink({});
        window.reset();
    }

    std::unique_ptr<QWidget> window;
    QPushButton* beneath = nullptr;
    ToastOverlay* overlay = nullptr;
    int clicks = 0;
};

TEST_F(ToastOverlayTest, ANoticeStaysItsTimeFadesInAndGoes) {
    Toast::show("one two three four five six seven eight nine ten eleven twelve");
    QTRY_VERIFY(overlay->isShown());
    // Twelve words with no duration given come to 6 seconds.
    EXPECT_EQ(overlay->request().duration, 6s);
    EXPECT_GT(overlay->remainingTime(), 5000);
    EXPECT_EQ(overlay->request().backgroundColor, 0xFF1967D2u);
    QTRY_COMPARE(overlay->opacity(), 1.0);

    Toast::show("Saved", {.duration = 10s});
    // The first notice is still up, so isShown would prove nothing; the message tells when the new
    // one has arrived. More than 9000 ms left cannot stem from the first one's 6 seconds.
    QTRY_COMPARE(overlay->request().message, std::string("Saved"));
    EXPECT_GT(overlay->remainingTime(), 9000);

    // Its own time up, it goes by itself.
    Toast::show("Saved", {.duration = 50ms});
    // QTRY_VERIFY gives up after 5 seconds by default, so this fails if the earlier 10 seconds
    // still counted.
    QTRY_VERIFY(!overlay->isShown());
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(ToastOverlayTest, TheNextNoticeReplacesTheShownOneWithItsOwnFullTime) {
    overlay->showToast(Toast::makeRequest("first", {.duration = 3s}));
    overlay->showToast(Toast::makeRequest("second", {.duration = 9s}));
    EXPECT_EQ(overlay->request().message, "second");
    EXPECT_GT(overlay->remainingTime(), 8000);

    // A long first notice does not keep a short second one on screen.
    overlay->showToast(Toast::makeRequest("long", {.duration = 9s}));
    overlay->showToast(Toast::makeRequest("short", {.duration = 100ms}));
    EXPECT_EQ(overlay->request().message, "short");
    QTRY_VERIFY(!overlay->isShown());

    overlay->showToast(Toast::makeRequest("gone on hide", {.duration = 9s}));
    Toast::hide();
    QTRY_VERIFY(!overlay->isShown());
}

TEST_F(ToastOverlayTest, ANoticeFromAWorkerThreadShowsOnTheWindowThread) {
    std::thread worker([] { Toast::show("from a worker", {.backgroundColor = Toast::kRed, .duration = 5s}); });
    // The join blocks the window's thread, so show must return without waiting for it. The notice
    // appears once the next line lets events run.
    worker.join();
    QTRY_VERIFY(overlay->isShown());
    EXPECT_EQ(overlay->request().message, "from a worker");
    EXPECT_EQ(overlay->request().backgroundColor, Toast::kRed);
}

TEST_F(ToastOverlayTest, ClicksPassThroughTheNoticeToThePageBeneath) {
    overlay->showToast(Toast::makeRequest("Saved", {.duration = 9s}));
    const QRect box = overlay->boxRect();
    EXPECT_EQ(box.top(), 50);
    EXPECT_EQ(box.left(), 24);
    // 24 pixels are left free on both sides, which makes 752 of 800.
    EXPECT_EQ(box.width(), 800 - 48);
    const QPoint inside = box.center();
    ASSERT_TRUE(beneath->geometry().contains(inside));
    EXPECT_EQ(window->childAt(inside), beneath);
    // Sent to the window and not to the button, so that Qt itself picks the widget under the
    // point.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, inside);
    QTRY_COMPARE(clicks, 1);
    EXPECT_TRUE(overlay->isShown());

    // The notice is drawn over the page, in its colour.
    QTRY_COMPARE(overlay->opacity(), 1.0);
    const QImage picture = window->grab().toImage();
    EXPECT_EQ(QColor(picture.pixel(box.left() + 30, box.center().y())), QColor(0xFF1967D2));
}

}  // namespace
