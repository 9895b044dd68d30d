/*
 * Checks how long a toast stays up and what reaches the sink that displays it. Toast::show() fills
 * in the colour, time and place the caller leaves out and hands one ToastRequest to the sink,
 * while hide() goes to a second callback.
 */
#include "base/services/toast.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace neska {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(ToastTest, TheDisplayTimeGrowsWithTheWords) {
    struct Case {
        std::string message;
        std::optional<milliseconds> given;
        milliseconds expected;
    };
    // The time is two seconds plus one for each full group of three words: five words give 2 + 1 =
    // 3, nine give 2 + 3 = 5. Runs of blanks, tabs and line breaks count as one gap. A given time
    // is taken as it is, even below two seconds.
    const std::vector<Case> cases = {
        {"Saved", {}, seconds(2)},
        {"", {}, seconds(2)},
        {" \t\n ", {}, seconds(2)},
        {"Record saved", {}, seconds(2)},
        {"The record is saved", {}, seconds(3)},
        {"one two three", {}, seconds(3)},
        {"  one   two\tthree\nfour five  ", {}, seconds(3)},
        {"one two three four five six", {}, seconds(4)},
        {"one two three four five six seven eight", {}, seconds(4)},
        {"one two three four five six seven eight nine", {}, seconds(5)},
        {"one two three four five six seven eight nine ten eleven twelve", {}, seconds(6)},
        {"Saved", seconds(10), seconds(10)},
        {"one two three four five six seven eight nine ten eleven twelve", milliseconds(150), milliseconds(150)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Toast::calculateDuration(c.message, c.given), c.expected) << '"' << c.message << '"';
    }
}

TEST(ToastTest, TheSinkGetsTheColourTimeAndPlaceAndHide) {
    std::vector<ToastRequest> shown;
    int hidden = 0;
    Toast::setSink([&](const ToastRequest& r) { shown.push_back(r); }, [&] { ++hidden; });
    Toast::show("Record saved");
    Toast::show("Cannot reach the server now", {Toast::kRed, seconds(10), ToastPosition::bottom});
    Toast::hide();
    // The callbacks refer to local variables, so they must be taken out before the test ends. The
    // two calls after this must reach nobody, which the counts below confirm.
    Toast::setSink({});
    Toast::show("nobody hears this");
    Toast::hide();

    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], (ToastRequest{"Record saved", 0xFF1967D2, seconds(2), ToastPosition::top}));
    EXPECT_EQ(shown[1], (ToastRequest{"Cannot reach the server now", 0xFFD32F2F, seconds(10), ToastPosition::bottom}));
    EXPECT_EQ(hidden, 1);
}

}  // namespace
}  // namespace neska
