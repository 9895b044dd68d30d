#include <gtest/gtest.h>

#include <QCoreApplication>

#include <optional>
#include <string>

#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"
#include "support/answer_of.h"
#include "support/loop_answer.h"
#include "support/recording_page_host.h"

// A named namespace: the test files of this folder share one unit in the merged build.
namespace neska::shared_answer_test {

using test::RecordingPageHost;

// Asks, and answers the button pressed ("nothing" when the page went without an answer).
Task<std::string> askToGoOn(PageRef page) {
    const std::string button = co_await page.popup(PopupRequest{"", "Go on?", {"OK"}, true});
    co_return button.empty() ? std::string("nothing") : button;
}

// As a test's helper does: spawns the flow on a held wait and returns while it waits.
test::SharedAnswer<std::string> startHeld(RecordingPageHost& host) {
    host.holdNextWait();
    test::SharedAnswer<std::string> answer;
    spawn(test::keepAnswer(askToGoOn(host.ref()), answer), [](const std::string& e) { ADD_FAILURE() << e; });
    EXPECT_FALSE(answer) << "the flow waits";
    return answer;
}

// Frames that take the stack where the helper's frame was, as the next calls of a test do.
void coverTheStack() {
    volatile char bytes[8192];
    for (volatile char& b : bytes) b = 0x5a;
}

// A flow that ends after its helper returned, answered by the test or woken by the host's
// destructor, writes its answer into the shared answer, never into the helper's gone frame
// (scripts/test-asan runs this program).
TEST(SharedAnswerTest, AFlowThatEndsAfterItsHelperReturnedWritesIntoTheSharedAnswer) {
    const struct {
        const char* name;
        bool destroyed;  // else answered by the test
        bool kept;       // whether the test still holds the answer
        const char* expected;
    } cases[] = {
        {"answered after the helper returned", false, true, "OK"},
        {"woken by the host's destructor", true, true, "nothing"},
        {"woken by the host's destructor, the answer let go", true, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::SharedAnswer<std::string> answer;
        {
            RecordingPageHost host;
            if (c.kept) answer = startHeld(host);
            else EXPECT_EQ(startHeld(host).get(), std::nullopt);
            coverTheStack();
            ASSERT_EQ(host.heldCount(), 1u);
            if (!c.destroyed) host.answerHeldPopup("OK");
        }
        if (c.kept) EXPECT_EQ(answer, std::string(c.expected));
    }
}

// A caller that gave up waiting in its event loop has returned when the flow ends: the flow's
// answer lands in what it shares with the caller, and the loop it would quit is gone.
TEST(SharedAnswerTest, AFlowThatEndsAfterTheLoopGaveUpQuitsNoLoop) {
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "shared_answer_test";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }
    std::optional<test::LoopAnswer<std::string>> gaveUp;
    {
        RecordingPageHost host;
        host.holdNextWait();
        // The held wait ends only with the host, so the loop ends by its guard, whatever the time.
        gaveUp = test::answerAfterLoop(askToGoOn(host.ref()), 1);
        coverTheStack();
        ASSERT_EQ(host.heldCount(), 1u);
    }
    ASSERT_TRUE(gaveUp);
    EXPECT_EQ(gaveUp->value, std::nullopt);
    EXPECT_EQ(gaveUp->failed, "");
}

}  // namespace neska::shared_answer_test
