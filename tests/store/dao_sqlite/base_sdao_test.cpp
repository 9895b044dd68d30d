/*
 * Checks the operations that table stores share, mostly through ItemSDAO, with a table that has no
 * key and one whose key is a number for the special cases. Reads return a result in which an error
 * stays distinct from finding nothing, and writes return a text that is empty on success. The
 * stores hold no connection of their own here: they go through SqliteService, whose connection
 * belongs to the calling thread, so closing it, dropping a table or setting a retry hook affects
 * the store calls that follow. The later tests cover batches, which succeed or fail as a whole,
 * also under a lock from another connection.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <fstream>
#include <sstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/services/file_tools.h"
#include "sdao_fixture.h"
#include "store/dao_sqlite/lookup_table_sdao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// A new, unsaved item whose sysUId is derived from its key, so two items made with the same key
// share their sysUId as well.
Item item(const std::string& key, bool deleted = false) {
    Item i;
    i.itemId = key;
    i.sysUId = "uid-" + key;
    i.deleted = deleted;
    return i;
}

class BaseSDAOTest : public test::SdaoTest {
protected:
    // Opens the file afresh on each call, so lines written up to now are included; a file that
    // does not exist gives an empty text.
    std::string log() {
        std::ifstream in(LogService::dailyLogFilePath());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    ItemSDAO items;
};

TEST_F(BaseSDAOTest, KeyLookupsIgnoreDeletedRowsOnlyWhereTheyShould) {
    Item gone = item("A1", true);
    ASSERT_EQ(items.justSaveSync(gone), "");
    // A search by key passes over the deleted row, but idExists and get_idFromKeySync still see
    // it, as do the reads by id and by sysUId. A key of a deleted record therefore counts as
    // existing.
    EXPECT_FALSE(must(items.getByKeySync("A1")));
    EXPECT_TRUE(must(items.idExists("A1")));
    EXPECT_EQ(must(items.get_idFromKeySync("A1")), gone.id);
    EXPECT_TRUE(must(items.getSync(gone.id)));
    EXPECT_TRUE(must(items.getBySysUIdSync("uid-A1")));

    EXPECT_FALSE(must(items.idExists("nope")));
    // An unknown key gives id 0 and an unknown id gives an empty key; neither is an error.
    EXPECT_EQ(must(items.get_idFromKeySync("nope")), 0);
    EXPECT_EQ(must(items.getKeyFrom_idSync(999)), "");

    // A second live record with the key is found from the first, never the record itself.
    Item live = item("A1");
    ASSERT_EQ(items.justSaveSync(live), "");
    // The deleted A1 does not count as a rival, and the record's own id keeps it from finding
    // itself. With id 0, the copy below is no stored row, so live is reported.
    EXPECT_FALSE(must(items.getSameKeyObjectSync(live)));
    Item other = item("A1");
    other.id = 0;
    auto same = must(items.getSameKeyObjectSync(other));
    ASSERT_TRUE(same);
    EXPECT_EQ(same->id, live.id);
    EXPECT_EQ(must(items.getByKeySync("A1"))->id, live.id);
}

TEST_F(BaseSDAOTest, ValuesNeverChangeWhatAStatementDoes) {
    // Pasted into a statement between quotes, this would read itemId = 'x' OR '1'='1' and match
    // every row. The item "plain" is stored first so that there is a row to be found wrongly.
    const std::string tricky = "x' OR '1'='1";
    Item plain = item("plain");
    ASSERT_EQ(items.justSaveSync(plain), "");
    EXPECT_FALSE(must(items.getByKeySync(tricky)));
    EXPECT_FALSE(must(items.idExists(tricky)));
    Item quoted = item(tricky);
    ASSERT_EQ(items.justSaveSync(quoted), "");
    EXPECT_EQ(must(items.getByKeySync(tricky))->id, quoted.id);
    EXPECT_EQ(must(items.getListFilterSync({.filters = {{"itemId", tricky}}})).size(), 1u);
    EXPECT_EQ(must(items.countAllSync()), 2);
}

// The prepared form of the one-record filter search: the same record for the same equalities,
// deleted rows passed over, the lowest id among several; a name that is no column never runs.
TEST_F(BaseSDAOTest, TheFirstLiveRecordIsTheFilterListsFirst) {
    // The deleted K is saved first and gets the lowest id, so the expected answer is the second
    // row: it shows both that deleted rows are skipped and that the lowest live id wins.
    std::vector<Item> rows = {item("K", true), item("K"), item("K"), item("L")};
    for (Item& r : rows) r.familyCode = "F1";
    for (Item& r : rows) ASSERT_EQ(items.justSaveSync(r), "");
    struct Case {
        std::string itemId, family;
        int64_t expected;
    };
    // Built after the saves, because the expected ids exist only then. K with F2 expects 0, as
    // both equalities must hold in the same row.
    for (const Case& c : {Case{"K", "F1", rows[1].id}, Case{"K", "F2", 0}, Case{"L", "F1", rows[3].id},
                          Case{"x' OR '1'='1", "F1", 0}}) {
        const std::optional<Item> fast =
            must(items.getFirstLiveSync({{"itemId", DynValue(c.itemId)}, {"familyCode", DynValue(c.family)}}));
        // The list needs the deleted filter, the sort by id and the count of 1 spelled out to ask
        // the same question that getFirstLiveSync answers by itself.
        const std::vector<Item> listed = must(items.getListFilterSync(
            {.count = 1,
             .filters = {{"itemId", c.itemId}, {"familyCode", c.family}, {"deleted", false}},
             .sortProperties = {SqlSortProperty::asc("id")}}));
        EXPECT_EQ(fast ? fast->id : 0, c.expected) << c.itemId;
        EXPECT_EQ(listed.empty() ? 0 : listed.front().id, c.expected) << c.itemId;
    }
    // Set between brackets, this name would become [itemId] = '' OR [id], a condition of its own.
    // Values can be bound but column names cannot, so the name is refused, and the error quotes
    // it.
    const Result<std::optional<Item>> bad = items.getFirstLiveSync({{"itemId] = '' OR [id", DynValue(std::string("K"))}});
    ASSERT_FALSE(bad.ok());
    EXPECT_NE(bad.error().find("itemId] = '' OR [id"), std::string::npos) << bad.error();
}

TEST_F(BaseSDAOTest, EmptyTableAnswersZeroAndNothing) {
    // Emptiness is a valid answer: must() unwraps each of these, so none may come back as an
    // error.
    EXPECT_EQ(must(items.countAllSync()), 0);
    EXPECT_EQ(must(items.getLastIdSync()), 0);
    EXPECT_EQ(must(items.getLastExternalIntIdSync()), 0);
    EXPECT_FALSE(must(items.getLastObject()));
    EXPECT_TRUE(must(items.getExternalIds()).empty());
    EXPECT_TRUE(must(items.getListKeyStartsWith({""})).empty());
}

TEST_F(BaseSDAOTest, ServerIdsAndRecordsToSend) {
    // Three states: S1 is known to the server as 12, S2 waits without a server id, and S3 waits
    // too but is deleted and known as 30.
    Item sent = item("S1");
    sent.externalIntId = 12;
    Item pending = item("S2");
    pending.isToSynchronize = true;
    Item pendingDeleted = item("S3", true);
    pendingDeleted.isToSynchronize = true;
    pendingDeleted.externalIntId = 30;
    for (Item* i : {&sent, &pending, &pendingDeleted}) ASSERT_EQ(items.justSaveSync(*i), "");

    EXPECT_EQ(must(items.getByExternalIdSync(0))->id, pending.id);  // not sent yet
    EXPECT_EQ(must(items.getLastExternalIntIdSync()), 30);           // deleted rows count
    // Unlike the last id above, this list leaves out the deleted 30, and also S2, whose server id
    // is still 0.
    EXPECT_EQ(must(items.getExternalIds()), std::vector<int64_t>{12});
    // S3 is flagged as well, but it is deleted; the count and the list both pass over it and must
    // agree.
    EXPECT_EQ(must(items.countIsToSynchronizeSync()), 1);
    auto toSend = must(items.getListIsToSynchronizeSync());
    ASSERT_EQ(toSend.size(), 1u);
    EXPECT_EQ(toSend.front().itemId, "S2");
}

TEST_F(BaseSDAOTest, KeyPrefixesListLiveRecordsInKeyOrderOrAsSorted) {
    for (const char* k : {"B2", "A2", "B1", "C1", "D_1", "DX1", "E%"}) {
        Item i = item(k);
        // Only B1 gets "z", which makes the sort by unit below differ from the order by key within
        // the B keys.
        i.unit = std::string(k) == "B1" ? "z" : "a";
        ASSERT_EQ(items.justSaveSync(i), "");
    }
    Item gone = item("B0", true);
    ASSERT_EQ(items.justSaveSync(gone), "");

    auto keys = [](const Result<std::vector<Item>>& list) {
        std::vector<std::string> out;
        for (const Item& i : must(list)) out.push_back(i.itemId);
        return out;
    };
    // An empty prefix matches every live key. DX1 comes before D_1 because the order is by
    // character code, where "X" is below "_".
    EXPECT_EQ(keys(items.getListKeyStartsWith({""})),
              (std::vector<std::string>{"A2", "B1", "B2", "C1", "DX1", "D_1", "E%"}));
    EXPECT_EQ(keys(items.getListKeyStartsWith({"B", "C"})), (std::vector<std::string>{"B1", "B2", "C1"}));
    // A prefix is a plain text: "_" and "%" stand for themselves, the ASCII letters for either case.
    EXPECT_EQ(keys(items.getListKeyStartsWith({"d_"})), std::vector<std::string>{"D_1"});
    // Taken as a wildcard, "%" would list the whole table; as plain text, no key starts with it.
    EXPECT_EQ(keys(items.getListKeyStartsWith({"%"})), std::vector<std::string>{});
    EXPECT_EQ(keys(items.getListKeyStartsWith({"e%"})), std::vector<std::string>{"E%"});
    // The sort runs over the records of both prefixes together: B1 leads with unit "z", then B2
    // and C1 share "a" and follow by key.
    EXPECT_EQ(keys(items.getListKeyStartsWith({"B", "C"}, {SqlSortProperty::desc("unit"), SqlSortProperty::asc("itemId")})),
              (std::vector<std::string>{"B1", "B2", "C1"}));
    // An unknown sort column must be reported, not dropped in favour of the default order.
    auto unknownSort = items.getListKeyStartsWith({"B"}, {SqlSortProperty::asc("no_such")});
    EXPECT_FALSE(unknownSort.ok());
    EXPECT_NE(unknownSort.error(), "");
}

TEST_F(BaseSDAOTest, TableWithoutKeyRefusesKeyOperations) {
    StatusSDAO statuses;
    // The empty key field is what sets this table apart: each operation that needs a key answers
    // with an error naming itself and the table, so a caller cannot take it for "not found".
    EXPECT_EQ(statuses.keyField(), "");
    auto message = [](const auto& result) { return result.ok() ? std::string("no error") : result.error(); };
    EXPECT_EQ(message(statuses.idExists("x")), "idExists is not overridden for Status");
    EXPECT_EQ(message(statuses.getByKeySync("x")), "getByKeySync is not overridden for Status");
    EXPECT_EQ(message(statuses.get_idFromKeySync("x")), "get_idFromKeySync is not overridden for Status");
    EXPECT_EQ(message(statuses.getKeyFrom_idSync(1)), "getKeyFrom_idSync is not overridden for Status");
    EXPECT_EQ(message(statuses.getSameKeyObjectSync(Status())), "getSameKeyObject is not overridden for Status");
    EXPECT_EQ(message(statuses.getListKeyStartsWith({"x"})), "getListKeyStartsWith is not overridden for Status");

    // A numeric key is no text key.
    LookupTableSDAO tables;
    LookupTable t;
    t.lookupTableId = 5;
    t.sysUId = "t5";
    ASSERT_EQ(tables.justSaveSync(t), "");
    // The row exists and its key is 5, but the answer is an empty text, the same as for an unknown
    // id, and not "5".
    EXPECT_EQ(must(tables.getKeyFrom_idSync(t.id)), "");
}

TEST_F(BaseSDAOTest, ReadsOfAClosedDatabaseFailWithTheEngineText) {
    // Closes the connection of this thread only; the store object stays usable, and each call
    // below has to notice the state for itself.
    SqliteService::close();
    // Every kind of read: one record, a question, a number, a list. None answers "nothing".
    auto error = [](const auto& result) { return result.ok() ? std::string("no error") : result.error(); };
    const std::string closed = "Database is not open";
    EXPECT_EQ(error(items.getSync(1)), closed);
    EXPECT_EQ(error(items.getByKeySync("A")), closed);
    EXPECT_EQ(error(items.getBySysUIdSync("A")), closed);
    EXPECT_EQ(error(items.getSameKeyObjectSync(item("A"))), closed);
    EXPECT_EQ(error(items.countAllSync()), closed);
    EXPECT_EQ(error(items.idExists("A")), closed);
    EXPECT_EQ(error(items.sysUIdExists("A")), closed);
    EXPECT_EQ(error(items.get_idFromKeySync("A")), closed);
    EXPECT_EQ(error(items.getKeyFrom_idSync(1)), closed);
    EXPECT_EQ(error(items.getLastIdSync()), closed);
    EXPECT_EQ(error(items.getExternalIds()), closed);
    EXPECT_EQ(error(items.getListFilterSync({})), closed);
    EXPECT_EQ(error(items.getListIsToSynchronizeSync()), closed);
    EXPECT_EQ(error(items.getListKeyStartsWith({"A"})), closed);
    EXPECT_EQ(error(items.getCountFilterSync({})), closed);
    Item i = item("A");
    // Writes give the same text directly, without a result around it.
    EXPECT_EQ(items.justSaveSync(i), closed);
    std::vector<Item> batch{item("B")};
    EXPECT_EQ(items.justSaveAllSync(batch), closed);
}

TEST_F(BaseSDAOTest, AFailingStatementIsAnErrorNeverNothingFound) {
    Item i = item("A");
    ASSERT_EQ(items.justSaveSync(i), "");
    // The table is gone: each question that would have answered "no" now answers why not.
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("DROP TABLE [Item]"), "");
    for (const auto& [what, error] : std::vector<std::pair<std::string, std::string>>{
             {"idExists", items.idExists("A").error()},
             {"sysUIdExists", items.sysUIdExists("uid-A").error()},
             {"getByKeySync", items.getByKeySync("A").error()},
             {"countAllSync", items.countAllSync().error()},
             {"getListFilterSync", items.getListFilterSync({}).error()},
         }) {
        EXPECT_NE(error.find("no such table: Item"), std::string::npos) << what << ": " << error;
    }
}

TEST_F(BaseSDAOTest, AListSearchOnAColumnTheTableLacksIsLoggedAndAnError) {
    Item i = item("A");
    ASSERT_EQ(items.justSaveSync(i), "");
    EXPECT_FALSE(items.getListFilterSync({.filters = {{"nonsense", 1}}}).ok());
    // The second name tries to close the bracket and add a condition that is true for id 1; the
    // count must refuse it as the list refuses an unknown column.
    EXPECT_FALSE(items.getCountFilterSync({{"x] = 1 OR [id", 1}}).ok());
    EXPECT_NE(log().find("Error executing SQL:"), std::string::npos);
}

TEST_F(BaseSDAOTest, SingleSaveWritesTheNewIdBatchSaveLeavesIt) {
    Item single = item("A");
    ASSERT_EQ(items.justSaveSync(single), "");
    // The save takes the record by reference and writes the new id into it, so a later save of the
    // same object updates its row.
    EXPECT_GE(single.id, 1);

    std::vector<Item> batch{item("B"), item("C")};
    ASSERT_EQ(items.justSaveAllSync(batch), "");
    // The objects of a batch keep the id of a new record, so a caller that needs the stored ids
    // has to read the rows back; saving the same vector again would count as inserting new
    // records.
    EXPECT_EQ(batch[0].id, kNewRecordId);
    EXPECT_EQ(must(items.countAllSync()), 3);

    std::vector<Item> none;
    EXPECT_EQ(items.justSaveAllSync(none), "");

    // A stored record in a batch is updated, not inserted again.
    single.unit = "kg";
    // The copy carries the id that the single save wrote, and that id makes this an update: the
    // count stays at 3.
    std::vector<Item> update{single};
    ASSERT_EQ(items.justSaveAllSync(update), "");
    EXPECT_EQ(must(items.countAllSync()), 3);
    EXPECT_EQ(must(items.getSync(single.id))->unit, "kg");

    items.deleteAllSync();
    EXPECT_EQ(must(items.countAllSync()), 0);
}

TEST_F(BaseSDAOTest, AFailedBatchLeavesNoRowOfIt) {
    // RAISE(ABORT) undoes only the failing statement and leaves SQLite's transaction open, so the
    // rows before BAD disappear only if the batch rolls back itself.
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("CREATE TRIGGER refuse BEFORE INSERT ON [Item] WHEN NEW.itemId = 'BAD' "
                                               "BEGIN SELECT RAISE(ABORT, 'refused here'); END"),
              "");
    Item before = item("KEEP");
    ASSERT_EQ(items.justSaveSync(before), "");
    before.unit = "changed in the batch";

    // The order matters: an update and an insert succeed before BAD fails, so there is work of
    // both kinds to undo. The count of 1 below shows that N1 is gone and N2 was never kept.
    std::vector<Item> batch{before, item("N1"), item("BAD"), item("N2")};
    const std::string error = items.justSaveAllSync(batch);
    EXPECT_NE(error.find("refused here"), std::string::npos) << error;
    EXPECT_EQ(must(items.countAllSync()), 1);
    EXPECT_EQ(must(items.getSync(before.id))->unit, "");  // the update of the first record is undone too
    EXPECT_NE(log().find("Error saving object in Item"), std::string::npos);

    // The connection is usable again afterwards, outside any transaction.
    Item after = item("N3");
    EXPECT_EQ(items.justSaveSync(after), "");
    EXPECT_EQ(must(items.countAllSync()), 2);
}

TEST_F(BaseSDAOTest, ABatchThatMeetsALockRunsAgainAsAWhole) {
    const auto path = FileTools::getDbDir("acme") / "acme.db";
    // A second connection to the same database file. BEGIN IMMEDIATE takes the write lock at once,
    // so the first run of the batch cannot write.
    SQLite::Database other(path.string(), SQLite::OPEN_READWRITE);
    other.exec("BEGIN IMMEDIATE");
    other.exec("INSERT INTO Item (itemId) VALUES ('OTHER')");
    // The other writer lets go before the second run of the batch.
    bool committed = false;
    // Replaces the wait between attempts with nothing; the lock is released by the hook below and
    // not by time passing.
    SqliteService::setRetryPauseForTest([](int) {});
    SqliteService::setBeforeAttemptForTest([&](int attempt) {
        // The commit waits for attempt 2, so the first one is sure to meet the lock. The flag
        // keeps a further attempt from committing again, which would fail with no transaction
        // open.
        if (attempt == 2 && !committed) {
            other.exec("COMMIT");
            committed = true;
        }
    });
    std::vector<Item> batch{item("L1"), item("L2")};
    const std::string error = items.justSaveAllSync(batch);
    EXPECT_TRUE(committed);
    EXPECT_EQ(error, "");
    // OTHER, L1 and L2 once each: nothing from the blocked run was left behind to be doubled by
    // the second.
    EXPECT_EQ(must(items.countAllSync()), 3);
    EXPECT_NE(log().find("SQL successful after"), std::string::npos);
}

TEST_F(BaseSDAOTest, TwoThreadsSaveIntoTheSameFolderOverTheirOwnConnections) {
    constexpr int kEach = 60;
    // Each thread opens and closes its own connection and reports through its own string, which
    // the main thread reads only after join(), so the strings need no lock. A later failure
    // overwrites an earlier one.
    auto worker = [](const std::string& tag, std::string* failure) {
        if (SqliteService::isOpen()) *failure = "a new thread sees another thread's connection";
        if (!SqliteService::open("acme")) {
            *failure = SqliteService::lastError;
            return;
        }
        ItemSDAO store;
        for (int i = 0; i < kEach; ++i) {
            Item one = item(tag + "-s" + std::to_string(i));
            if (std::string e = store.justSaveSync(one); !e.empty()) *failure = e;
        }
        std::vector<Item> batch;
        for (int i = 0; i < kEach; ++i) batch.push_back(item(tag + "-b" + std::to_string(i)));
        if (std::string e = store.justSaveAllSync(batch); !e.empty()) *failure = e;
        SqliteService::close();
    };
    std::string failureA, failureB;
    std::thread a(worker, "a", &failureA);
    std::thread b(worker, "b", &failureB);
    a.join();
    b.join();
    EXPECT_EQ(failureA, "");
    EXPECT_EQ(failureB, "");
    EXPECT_TRUE(SqliteService::isOpen());  // the workers closed only their own
    // Two threads each save 60 records singly and 60 in a batch: 4 * 60 = 240. The tag in the key
    // keeps the threads apart, and "b-b" picks out just the batch of the second, 60 records.
    EXPECT_EQ(must(items.countAllSync()), 4 * kEach);
    EXPECT_EQ(must(items.getListKeyStartsWith({"b-b"})).size(), static_cast<size_t>(kEach));
}

}  // namespace
}  // namespace neska
