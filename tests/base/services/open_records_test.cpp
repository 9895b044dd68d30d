#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "base/services/open_records.h"

using neska::OpenRecords;

TEST(OpenRecordsTest, ARecordStaysOpenWhileAnyHandleLives) {
    EXPECT_FALSE(OpenRecords::isOpen("Journal", 7));
    {
        auto first = OpenRecords::open("Journal", 7);
        auto second = OpenRecords::open("Journal", 7);
        EXPECT_TRUE(OpenRecords::isOpen("Journal", 7));
        // Class and id both name the record.
        EXPECT_FALSE(OpenRecords::isOpen("Journal", 8));
        EXPECT_FALSE(OpenRecords::isOpen("Item", 7));

        first.release();
        first.release();  // a second release must not take the other card's hold
        EXPECT_TRUE(OpenRecords::isOpen("Journal", 7));
        second.release();
        EXPECT_FALSE(OpenRecords::isOpen("Journal", 7));
    }
    EXPECT_FALSE(OpenRecords::isOpen("Journal", 7));
}

TEST(OpenRecordsTest, MovingAHandleMovesItsHold) {
    OpenRecords::Handle kept;
    {
        auto opened = OpenRecords::open("Item", 3);
        kept = std::move(opened);
    }  // the moved-from handle goes away and holds nothing
    EXPECT_TRUE(OpenRecords::isOpen("Item", 3));

    OpenRecords::Handle constructed(std::move(kept));
    kept.release();
    EXPECT_TRUE(OpenRecords::isOpen("Item", 3));

    // Assigning another record lets the first one go.
    constructed = OpenRecords::open("Item", 4);
    EXPECT_FALSE(OpenRecords::isOpen("Item", 3));
    EXPECT_TRUE(OpenRecords::isOpen("Item", 4));
    constructed = OpenRecords::Handle();
    EXPECT_FALSE(OpenRecords::isOpen("Item", 4));
}

// The screens open records on the window thread while an import asks from its worker.
TEST(OpenRecordsTest, TwoThreadsOpenAndReleaseTheSameRecord) {
    auto held = OpenRecords::open("Journal", 42);
    std::atomic<int> seenClosed{0};
    auto churn = [&seenClosed] {
        for (int i = 0; i < 20000; ++i) {
            auto h = OpenRecords::open("Journal", 42);
            auto other = OpenRecords::open("Journal", 1000 + i % 5);
            if (!OpenRecords::isOpen("Journal", 42)) ++seenClosed;
        }
    };
    std::thread a(churn);
    std::thread b(churn);
    for (int i = 0; i < 20000; ++i)
        if (!OpenRecords::isOpen("Journal", 42)) ++seenClosed;
    a.join();
    b.join();

    EXPECT_EQ(seenClosed.load(), 0);
    EXPECT_TRUE(OpenRecords::isOpen("Journal", 42));
    for (int id = 1000; id < 1005; ++id) EXPECT_FALSE(OpenRecords::isOpen("Journal", id)) << id;

    // A hold taken in one thread may be let go in another.
    std::thread releaser([h = std::move(held)]() mutable { h.release(); });
    releaser.join();
    EXPECT_FALSE(OpenRecords::isOpen("Journal", 42));
}
