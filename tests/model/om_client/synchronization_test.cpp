/*
 * Checks the record of a synchronization run and its list of tables. The list is held as objects
 * but written as one JSON text under the key "tablesJson", and tablesFromJsonText turns such a
 * text back into the list. The tests therefore compare exact text in one direction and feed it
 * back in the other, including texts that have to be refused.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/om_client/synchronization.h"

using namespace neska;

namespace {

// Collects the keys in iteration order, so that one comparison covers which keys there are and how
// they are ordered.
std::vector<std::string> keysOf(const Json& j) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : j.items()) keys.push_back(k);
    return keys;
}

}  // namespace

TEST(SynchronizationTest, NewRunIsWrittenWithItsThirteenKeys) {
    // Taken before the run is made, so a start time set by the constructor can't be earlier than
    // this.
    DateTime before = DateTime::now();
    Synchronization run;
    Json j = run.toJson();
    EXPECT_EQ(keysOf(j), (std::vector<std::string>{"id", "type", "start", "end", "elapsedMilliseconds",
                                                   "isStartedManually", "status", "countToSync", "countSynced",
                                                   "lastUpdate", "errorMessage", "synchronizingTable", "tablesJson"}));
    EXPECT_EQ(j["id"], std::numeric_limits<int64_t>::min());
    EXPECT_EQ(j["type"], 0);
    EXPECT_EQ(j["status"], 0);
    EXPECT_TRUE(j["end"].is_null());
    ASSERT_TRUE(run.start && run.lastUpdate);
    EXPECT_FALSE(run.start->isUtc());
    EXPECT_GE(*run.start, before);
    EXPECT_EQ(j["start"], run.start->toIso8601());
    EXPECT_EQ(j["tablesJson"], "[]");
}

TEST(SynchronizationTest, TablesTravelAsTheTextOfAnArray) {
    Synchronization run;
    run.tablesJson = "stale";  // the field itself is never written
    SyncTable first("dochead", 12);
    first.countSynced = 12;
    first.done = true;
    first.start = DateTime::local(2024, 3, 5, 10);
    first.end = DateTime::local(2024, 3, 5, 10, 0, 2, 500);
    first.elapsedMilliseconds = 2500;
    // The second table keeps its defaults, which shows that unset times are written as null.
    run.tables = {first, SyncTable("docdet")};

    const std::string tables =
        R"([{"tableName":"dochead","countToSync":12,"countSynced":12,"done":true,"start":"2024-03-05T10:00:00.000",)"
        R"("end":"2024-03-05T10:00:02.500","elapsedMilliseconds":2500,"errorMessage":""},)"
        R"({"tableName":"docdet","countToSync":0,"countSynced":0,"done":false,"start":null,"end":null,)"
        R"("elapsedMilliseconds":0,"errorMessage":""}])";
    EXPECT_EQ(run.toJson()["tablesJson"], tables);

    // The stored column reads back into the list; a damaged one is refused and changes nothing.
    Synchronization stored;
    EXPECT_EQ(stored.tablesFromJsonText(tables), "");
    EXPECT_EQ(stored.tablesToJsonText(), tables);
    // Three kinds of damage: a number where a bool belongs, an object instead of an array, and
    // text that is cut off. The two tables read before have to survive them.
    EXPECT_NE(stored.tablesFromJsonText("[{\"done\":1}]"), "");
    EXPECT_NE(stored.tablesFromJsonText("{\"a\":1}"), "");
    EXPECT_NE(stored.tablesFromJsonText("[1"), "");
    EXPECT_EQ(stored.tables.size(), 2u);
    // Empty text is not damage: it succeeds and empties the list.
    EXPECT_EQ(stored.tablesFromJsonText(""), "");
    EXPECT_TRUE(stored.tables.empty());
}

TEST(SynchronizationTest, IdIsSetByNameOnlyAsAnInteger) {
    Synchronization run;
    EXPECT_NE(run.setField("id", std::string("5")), "");
    EXPECT_NE(run.setField("id", 5.0), "");
    EXPECT_EQ(run.setField("id", int64_t{5}), "");
    EXPECT_EQ(run.id, 5);
    EXPECT_EQ(std::get<int64_t>(*run.getField("id")), 5);
    EXPECT_FALSE(run.getField("tables"));  // not a field value
}
