// The walk's own checks on widgets made to fail them: a control outside its page, and a widget
// that resizes itself from its own resize.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "screens/ui_gen/walk/screen_walk.h"

namespace neska {
namespace walk_checks_test {

using test::walk::CountingApplication;

// A widget that answers each resize by taking another width: without the fuse, a stack overflow.
class SeeSaw : public QWidget {
protected:
    void resizeEvent(QResizeEvent* event) override {
        ++rounds;
        resize(event->size().width() % 2 ? event->size().width() + 1 : event->size().width() - 1, height());
    }

public:
    int rounds = 0;
};

class WalkChecksTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CountingApplication::ensure(); }
    void SetUp() override {
        if (!CountingApplication::instance()) GTEST_SKIP() << "another application runs in this program";
    }
};

TEST_F(WalkChecksTest, ControlsOutsideThePageOrCutAreNamedButNotThoseScrolledAwayOrHidden) {
    QWidget window;
    window.resize(400, 300);
    auto* page = new QWidget(&window);
    page->setGeometry(0, 0, 400, 300);
    auto* inside = new QPushButton("Inside", page);
    inside->setGeometry(10, 10, 100, 30);
    auto* cut = new QPushButton("Cut at the right", page);
    cut->setObjectName("cut");
    cut->setGeometry(350, 50, 120, 30);
    auto* hidden = new QPushButton("Hidden", page);
    hidden->setGeometry(500, 50, 100, 30);
    hidden->hide();
    // A tall content in a scroll area: its lower buttons are scrolled away, not outside.
    auto* area = new QScrollArea(page);
    area->setGeometry(0, 100, 400, 200);
    auto* content = new QWidget;
    content->resize(380, 1000);
    auto* below = new QPushButton("Far below", content);
    below->setGeometry(10, 900, 100, 30);
    auto* half = new QLabel("Half shown", content);
    half->setGeometry(10, 180, 100, 40);
    area->setWidget(content);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const std::vector<std::string> outside = test::walk::controlsOutside(page);
    ASSERT_EQ(outside.size(), 1u) << (outside.empty() ? "" : outside.front());
    EXPECT_NE(outside.front().find("QPushButton#cut"), std::string::npos) << outside.front();
    EXPECT_NE(outside.front().find("shows at 350,50 120x30"), std::string::npos) << outside.front();

    // A control wider than its frame is cut by it, even well inside the page.
    auto* frame = new QWidget(page);
    frame->setObjectName("frame");
    frame->setGeometry(10, 60, 100, 30);
    auto* wide = new QPushButton("Wider than its frame", frame);
    wide->setGeometry(0, 0, 150, 30);
    frame->show();
    const std::vector<std::string> lines = test::walk::controlsOutside(page);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines.back().find("is cut by QWidget#frame(10,60 100x30): 100x30 of it shows"), std::string::npos)
        << lines.back();
    delete frame;

    // The page itself wider than the window: what lies beyond the window is outside.
    page->setGeometry(0, 0, 600, 300);
    cut->setGeometry(420, 50, 60, 30);
    EXPECT_EQ(test::walk::controlsOutside(page).size(), 1u);
}

TEST_F(WalkChecksTest, AResizeThatFeedsItselfIsCutAndNamedAndTheProgramStaysUp) {
    CountingApplication* app = CountingApplication::instance();
    QWidget window;
    window.resize(300, 200);
    auto* seesaw = new SeeSaw;
    seesaw->setParent(&window);
    seesaw->setObjectName("seesaw");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    app->restart();
    seesaw->resize(101, 20);
    EXPECT_NE(app->runaway().find("nested layout events"), std::string::npos) << app->runaway();
    EXPECT_NE(app->runaway().find("#seesaw"), std::string::npos) << app->runaway();
    EXPECT_LE(seesaw->rounds, CountingApplication::kMaxNesting + 1);
    EXPECT_GE(app->busiest(), CountingApplication::kMaxNesting);

    // A plain resize nests nothing and counts once.
    QWidget plain(&window);
    plain.show();
    app->restart();
    plain.resize(50, 50);
    EXPECT_TRUE(app->runaway().empty()) << app->runaway();
    EXPECT_EQ(app->busiest(), 1);
}

}  // namespace walk_checks_test
}  // namespace neska
