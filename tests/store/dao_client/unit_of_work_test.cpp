#include "store/dao_client/item_ldao.h"
#include "store/dao_client/unit_of_work.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/services/file_tools.h"
#include "logic/services/sync_service_export.h"
#include "store/dao_client/admin_log_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/inventory_ldao.h"
#include "store/dao_client/item_order_ldao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/admin_log_sdao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/admin_log_idao.h"
#include "store/objectdb_dao/doc_idao.h"
#include "store/objectdb_dao/doc_payment_idao.h"
#include "store/objectdb_dao/doc_row_idao.h"
#include "store/objectdb_dao/object_db.h"
#include "store/services/store/sync_and_store_service.h"
#include "store/services/store_faults.h"
#include "store/services/change_feed.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// Three stores of a document save, as the document classes will have them.
struct DocOps : TableLDAO<DocOps, Doc, DocSDAO, DocIDAO> {
    static constexpr const char* kClassName = "DocLDAO";
    static constexpr const char* kCollection = "docs";
};
struct DocRowOps : TableLDAO<DocRowOps, DocRow, DocRowSDAO, DocRowIDAO> {
    static constexpr const char* kClassName = "DocRowLDAO";
    static constexpr const char* kCollection = "docRows";
};
struct DocPaymentOps : TableLDAO<DocPaymentOps, DocPayment, DocPaymentSDAO, DocPaymentIDAO> {
    static constexpr const char* kClassName = "DocPaymentLDAO";
    static constexpr const char* kCollection = "docPayments";
};
// The administration log's own table, on the engine in use.
struct AdminLogOps : TableLDAO<AdminLogOps, AdminLog, AdminLogSDAO, AdminLogIDAO> {};

// Whether a write transaction of either engine is open on this thread.
bool inTransaction() { return SqliteService::inTransaction() || ObjectDb::inWriteTransaction(); }

// A cloud folder, where every save asks for an export.
class UnitOfWorkTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        setFolderKind("logistics");
    }
    void TearDown() override {
        AdminLogLDAO::setStoreForTest(nullptr);
        SqliteService::setRetryPauseForTest(nullptr);
        test::FolderTest::TearDown();
    }

    // A document with two rows and a payment; the payment is refused when badPayment.
    std::string saveDocument(bool badPayment) {
        Doc doc = must(DocOps::createBase());
        doc.docId = "D1";
        if (std::string e = DocOps::save(doc); !e.empty()) return e;
        for (const char* id : {"R1", "R2"}) {
            DocRow row = must(DocRowOps::createBase());
            row.docRowId = id;
            row.doc_id = doc.id;
            if (std::string e = DocRowOps::save(row); !e.empty()) return e;
        }
        DocPayment payment = must(DocPaymentOps::createBase());
        payment.docPaymentId = badPayment ? "BAD" : "P1";
        payment.doc_id = doc.id;
        return DocPaymentOps::save(payment);
    }
    // The payment "BAD" is refused by its store, on either engine.
    static void refusePayments() {
        StoreFaults::failPuts("DocPayment", "refused here", StoreFaults::Put::any, [](const BaseConvert& r) {
            return static_cast<const DocPayment&>(r).docPaymentId == "BAD";
        });
    }
    // The records of the table that another connection sees: only what was committed. On the
    // object database another thread reads them, in a read transaction of its own (opening a
    // handle there would wait for the write transaction of this thread).
    int64_t rows(const char* table) const {
        if (!onObjectDb()) {
            SQLite::Database other((FileTools::getDbDir("acme") / "acme.db").string(), SQLite::OPEN_READONLY);
            return other.execAndGet(std::string("SELECT COUNT(*) FROM [") + table + "]").getInt64();
        }
        int64_t n = -1;
        const std::shared_ptr<ObjectDb> db = SyncAndStoreService::current();
        std::thread reader([&] {
            try {
                n = db->count(table);
            } catch (const std::exception& e) {
                ADD_FAILURE() << table << ": " << e.what();
            }
        });
        reader.join();
        return n;
    }
    static int64_t itemOrders() { return static_cast<int64_t>(must(ItemOrderLDAO::getListSync()).size()); }
};

TEST_F(UnitOfWorkTest, AFailureInTheLastTableLeavesNothingAndStartsNoExport) {
    refusePayments();
    const int64_t exports = SyncServiceExport::requestCount();
    const std::string error = UnitOfWork::run([this] { return saveDocument(true); });
    EXPECT_NE(error.find("refused here"), std::string::npos) << error;
    EXPECT_FALSE(UnitOfWork::isOpen());
    for (const char* table : {"Doc", "DocRow", "DocPayment"}) EXPECT_EQ(rows(table), 0) << table;
    EXPECT_EQ(must(DocOps::countAll()), 0);
    EXPECT_EQ(SyncServiceExport::requestCount(), exports);

    // Without a unit of work the same saves stop at the payment, the rest stored and exported.
    EXPECT_NE(saveDocument(true).find("refused here"), std::string::npos);
    EXPECT_EQ(rows("Doc"), 1);
    EXPECT_EQ(rows("DocRow"), 2);
    EXPECT_EQ(rows("DocPayment"), 0);
    EXPECT_EQ(SyncServiceExport::requestCount(), exports + 3);
}

TEST_F(UnitOfWorkTest, ASuccessfulOneStartsEachTableExportOnceAfterTheCommit) {
    const int64_t exports = SyncServiceExport::requestCount();
    struct Seen {
        int64_t exports = -1;
        int64_t docs = -1;
        bool inTransaction = true;
    } during, afterFirstExport;
    const std::string error = UnitOfWork::run([&]() -> std::string {
        Doc doc = must(DocOps::createBase());
        doc.docId = "D1";
        if (std::string e = DocOps::save(doc); !e.empty()) return e;
        // Queued after the first export: it runs between the exports, once the work is committed.
        auto seen = [&] { afterFirstExport = {SyncServiceExport::requestCount(), rows("Doc"), inTransaction()}; };
        if (onObjectDb()) ObjectDb::afterCommit(seen);
        else SqliteService::afterCommit(seen);
        if (std::string e = saveDocument(false); !e.empty()) return e;  // a second document
        during = {SyncServiceExport::requestCount(), rows("Doc"), UnitOfWork::isOpen()};
        return "";
    });
    ASSERT_EQ(error, "");
    // Inside: nothing exported, nothing visible to another connection.
    EXPECT_EQ(during.exports, exports);
    EXPECT_EQ(during.docs, 0);
    EXPECT_TRUE(during.inTransaction);
    // After the commit: the rows are there when the exports start, one per table.
    EXPECT_EQ(afterFirstExport.exports, exports + 1);
    EXPECT_EQ(afterFirstExport.docs, 2);
    EXPECT_FALSE(afterFirstExport.inTransaction);
    EXPECT_EQ(SyncServiceExport::requestCount(), exports + 3);
    EXPECT_EQ(SyncServiceExport::lastStartApiName(), "docpay");
    EXPECT_EQ(rows("DocRow"), 2);
    EXPECT_EQ(rows("DocPayment"), 1);
}

TEST_F(UnitOfWorkTest, ANestedUnitJoinsTheOuterOne) {
    const int64_t exports = SyncServiceExport::requestCount();
    // The inner unit succeeds, the outer one fails afterwards: nothing of either stays.
    std::string innerResult = "not run";
    const std::string error = UnitOfWork::run([&]() -> std::string {
        innerResult = UnitOfWork::run([&] { return saveDocument(false); });
        if (!innerResult.empty()) return innerResult;
        EXPECT_TRUE(UnitOfWork::isOpen());  // the inner end did not commit
        return "the outer work failed";
    });
    EXPECT_EQ(innerResult, "");
    EXPECT_EQ(error, "the outer work failed");
    for (const char* table : {"Doc", "DocRow", "DocPayment"}) EXPECT_EQ(rows(table), 0) << table;
    EXPECT_EQ(SyncServiceExport::requestCount(), exports);

    // An inner failure is the outer's answer when passed on, and rolls back the whole.
    refusePayments();
    const std::string passed = UnitOfWork::run([&] { return UnitOfWork::run([&] { return saveDocument(true); }); });
    EXPECT_NE(passed.find("refused here"), std::string::npos) << passed;
    EXPECT_EQ(rows("Doc"), 0);
    EXPECT_EQ(SyncServiceExport::requestCount(), exports);
}

TEST_F(UnitOfWorkTest, TheLocalDatabaseIsPartOfTheUnit) {
    // The item orders are kept in the folder's local database on SQLite.
    const std::string error = UnitOfWork::run([&]() -> std::string {
        ItemOrder order(0, "I1", "", "");
        if (std::string e = ItemOrderLDAO::saveSync(order); !e.empty()) return e;
        return saveDocument(false).empty() ? "refused after both databases were written" : "unexpected";
    });
    EXPECT_EQ(error, "refused after both databases were written");
    EXPECT_EQ(itemOrders(), 0);
    EXPECT_EQ(rows("Doc"), 0);

    ASSERT_EQ(UnitOfWork::run([&]() -> std::string {
                  ItemOrder order(0, "I2", "", "");
                  return ItemOrderLDAO::saveSync(order);
              }),
              "");
    EXPECT_EQ(itemOrders(), 1);
}

TEST_F(UnitOfWorkTest, TheLogOfAFailureOutlivesItsRollback) {
    // The administration log keeps its lines here in the folder's own table.
    struct Stored {
        std::string message;
        bool inTransaction;
    };
    std::vector<Stored> stored;
    AdminLogLDAO::setStoreForTest([&stored](const AdminLog& entry) {
        stored.push_back({entry.message, inTransaction()});
        AdminLog copy = entry;
        EXPECT_EQ(AdminLogOps::justSaveSync(copy), "");
    });
    refusePayments();
    const std::string error = UnitOfWork::run([&]() -> std::string {
        const std::string e = saveDocument(true);
        EXPECT_TRUE(stored.empty());  // kept until the transaction has ended
        return e;
    });
    ASSERT_NE(error, "");
    EXPECT_EQ(rows("DocPayment"), 0);
    ASSERT_FALSE(stored.empty());
    for (const Stored& s : stored) EXPECT_FALSE(s.inTransaction) << s.message;
    auto logged = must(AdminLogLDAO::getList(std::nullopt, 0, "", false, 0, 0, false));
    bool found = false;
    for (const AdminLog& entry : logged) found = found || entry.message.find("Error saving object in DocPayment") == 4;
    EXPECT_TRUE(found) << logged.size() << " entries";

    // Outside any transaction a line is stored at once.
    stored.clear();
    LogService::error("a plain failure");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front().message, "ERR:a plain failure");
}

// However many levels a save passes through (its statements, a transaction, the log lines of
// its failure), a lock held by another connection costs one round of retries: 9 pauses of
// 200 ms, not rounds inside rounds.
TEST_F(UnitOfWorkTest, ALockedSaveWaitsOneRoundOfRetriesAndLeavesNothing) {
    ItemOrderSDAO orders;
    auto newDoc = [](const char* id) {
        Doc doc = must(DocOps::createBase());
        doc.docId = id;
        return doc;
    };
    struct Case {
        const char* name;
        const char* lockedFile;
        std::function<std::string()> save;
    };
    const std::vector<Case> cases = {
        {"one record", "acme.db",
         [&] {
             Doc doc = newDoc("D1");
             return DocOps::save(doc);
         }},
        {"a unit of work", "acme.db", [this] { return UnitOfWork::run([this] { return saveDocument(false); }); }},
        {"a batch", "acme.db",
         [&] {
             std::vector<Doc> docs = {newDoc("D1"), newDoc("D2")};
             return DocOps::justSaveAllSync(docs);
         }},
        {"a transaction that writes the other database", "acme-local.db",
         [&] {
             return SqliteService::runInTransaction([&] {
                 ItemOrder order = orders.newObject();
                 order.itemId = "I1";
                 return orders.justSaveSync(order);
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SQLite::Database holder((FileTools::getDbDir("acme") / c.lockedFile).string(), SQLite::OPEN_READWRITE);
        holder.exec("BEGIN IMMEDIATE");
        int pauses = 0;
        SqliteService::setRetryPauseForTest([&pauses](int) { ++pauses; });
        const std::string error = c.save();
        SqliteService::setRetryPauseForTest(nullptr);
        holder.exec("ROLLBACK");

        EXPECT_NE(error.find("database is locked"), std::string::npos) << error;
        EXPECT_EQ(pauses, SqliteService::kMaxAttempts - 1);
        for (const char* table : {"Doc", "DocRow", "DocPayment"}) EXPECT_EQ(rows(table), 0) << table;
        EXPECT_EQ(must(orders.countAllSync()), 0);
    }
}


// --- Change announcements ---

// The sets published while it lives, for the tables named, as texts: "Doc 3 | DocRow 4,5",
// "Item *" for a whole table.
struct Announced {
    std::vector<std::string> sets;
    ChangeSubscription subscription;

    explicit Announced(std::vector<std::string> tables)
        : subscription(ChangeFeed::subscribe(std::move(tables), [this](const ChangeSet& set) {
              std::string text;
              for (const TableChanges& t : set.tables) {
                  if (!text.empty()) text += " | ";
                  text += t.table + " ";
                  if (t.whole) text += "*";
                  for (size_t i = 0; i < t.ids.size(); ++i) text += (i ? "," : "") + std::to_string(t.ids[i]);
              }
              sets.push_back(text);
          })) {}
};

// In a folder without server, where no save starts an export worker beside the test.
class ChangeAnnounceTest : public UnitOfWorkTest {
protected:
    void SetUp() override {
        UnitOfWorkTest::SetUp();
        setFolderKind("local-only");
    }
    static Doc newDoc(const char* id) {
        Doc doc = must(DocOps::createBase());
        doc.docId = id;
        return doc;
    }
    static DocRow newRow(const Doc& doc, const char* id) {
        DocRow row = must(DocRowOps::createBase());
        row.docRowId = id;
        row.doc_id = doc.id;
        return row;
    }
    // The stored local id of a document.
    static std::string docIdOf(const std::string& docId) {
        const std::optional<Doc> doc = must(DocLDAO::getByDocIdSync(docId));
        return doc ? std::to_string(doc->id) : "none";
    }
};

TEST_F(ChangeAnnounceTest, EachCommittedChangeIsAnnouncedOnce) {
    Item item;
    item.itemId = "I1";
    item.stockMethod = 1;
    item.sysUId = "uid-I1";
    ASSERT_EQ(ItemLDAO::justSaveSync(item), "");
    Doc stored = newDoc("D0");
    ASSERT_EQ(DocOps::save(stored), "");
    const std::string storedId = std::to_string(stored.id);

    struct Case {
        const char* name;
        // Writes, and answers the one set expected, or the error.
        std::function<std::pair<std::string, std::string>()> write;
    };
    const std::vector<Case> cases = {
        {"a save outside a unit",
         [] {
             Doc doc = newDoc("D1");
             std::string e = DocOps::save(doc);
             return std::pair{e, "Doc " + std::to_string(doc.id)};
         }},
        {"a unit saving a record twice beside other tables",
         [] {
             Doc doc = newDoc("D2");
             DocRow first, second;
             std::string e = UnitOfWork::run([&]() -> std::string {
                 if (std::string e = DocOps::save(doc); !e.empty()) return e;
                 first = newRow(doc, "R1");
                 second = newRow(doc, "R2");
                 if (std::string e = DocRowOps::save(first); !e.empty()) return e;
                 if (std::string e = DocRowOps::save(second); !e.empty()) return e;
                 doc.docId = "D2B";
                 return DocOps::save(doc);
             });
             return std::pair{e, "Doc " + std::to_string(doc.id) + " | DocRow " + std::to_string(first.id) + "," +
                                     std::to_string(second.id)};
         }},
        {"a delete that marks the record",
         [&] {
             stored.deleted = true;
             return std::pair{DocOps::save(stored), "Doc " + storedId};
         }},
        {"a delete of the row", [&] { return std::pair{DocLDAO::justDeleteSync(stored), "Doc " + storedId}; }},
        {"a stock move",
         [&] {
             std::string e = InventoryLDAO::update("", 1, "", item, {}, "W1", 5);
             Inventory position = must(InventoryLDAO::getByItemColorWarehouseBatchSerial("I1", "", "W1", ""));
             return std::pair{e, "Inventory " + std::to_string(position.id)};
         }},
        {"a batch",
         [] {
             std::vector<Doc> docs = {newDoc("B1"), newDoc("B2")};
             std::string e = DocOps::justSaveAllSync(docs);
             return std::pair{e, "Doc " + docIdOf("B1") + "," + docIdOf("B2")};
         }},
        {"a batch of many, as an import page",
         [] {
             std::vector<Doc> docs;
             for (int i = 0; i < 300; ++i) docs.push_back(newDoc(("M" + std::to_string(i)).c_str()));
             return std::pair{DocOps::justSaveAllSync(docs), std::string("Doc *")};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Announced announced({"Doc", "DocRow", "Inventory"});
        const auto [error, expected] = c.write();
        ASSERT_EQ(error, "");
        ASSERT_EQ(announced.sets.size(), 1u);
        EXPECT_EQ(announced.sets.front(), expected);
    }
    // A subscriber hears only of its tables, and of no set without them.
    Announced rows({"DocRow"});
    Doc doc = newDoc("D3");
    ASSERT_EQ(DocOps::save(doc), "");
    EXPECT_TRUE(rows.sets.empty());
    ASSERT_EQ(UnitOfWork::run([&] {
                  DocRow row = newRow(doc, "R3");
                  if (std::string e = DocRowOps::save(row); !e.empty()) return e;
                  return DocOps::save(doc);
              }),
              "");
    ASSERT_EQ(rows.sets.size(), 1u);
    EXPECT_EQ(rows.sets.front().find("DocRow "), 0u) << rows.sets.front();
    EXPECT_EQ(rows.sets.front().find("Doc "), std::string::npos) << rows.sets.front();
}

TEST_F(ChangeAnnounceTest, NestedUnitsAnnounceOnceAtTheOutermostCommit) {
    Announced announced({"Doc", "DocRow", "DocPayment"});
    size_t duringOuter = 99;
    ASSERT_EQ(UnitOfWork::run([&]() -> std::string {
                  if (std::string e = UnitOfWork::run([this] { return saveDocument(false); }); !e.empty()) return e;
                  duringOuter = announced.sets.size();
                  Doc doc = newDoc("D2");
                  return UnitOfWork::run([&] { return DocOps::save(doc); });
              }),
              "");
    EXPECT_EQ(duringOuter, 0u);
    ASSERT_EQ(announced.sets.size(), 1u);
    EXPECT_EQ(announced.sets.front().find("Doc " + docIdOf("D1") + "," + docIdOf("D2") + " | DocRow "), 0u)
        << announced.sets.front();
    EXPECT_NE(announced.sets.front().find(" | DocPayment "), std::string::npos) << announced.sets.front();
}

TEST_F(ChangeAnnounceTest, NothingOfARolledBackRunIsAnnounced) {
    Announced announced({"Doc", "DocRow", "DocPayment", "Item", "ItemOrder"});
    // A failure in the last table, and an outer failure after an inner unit succeeded.
    refusePayments();
    EXPECT_NE(UnitOfWork::run([this] { return saveDocument(true); }), "");
    EXPECT_EQ(UnitOfWork::run([this]() -> std::string {
                  if (std::string e = UnitOfWork::run([this] { return saveDocument(false); }); !e.empty()) return e;
                  return "the outer work failed";
              }),
              "the outer work failed");
    EXPECT_EQ(rows("Doc"), 0);
    EXPECT_TRUE(announced.sets.empty()) << announced.sets.front();
}

TEST_F(ChangeAnnounceTest, ARunThatMetALockAnnouncesOnlyWhatItsSecondRunWrote) {
    Announced announced({"Doc", "DocRow", "DocPayment", "Item", "ItemOrder"});
    // A run that met a lock is run again: only what the second run wrote is announced. The first
    // run writes an item, then meets the lock of the local database held by another connection,
    // which lets go before the second run; that one writes a document instead.
    SQLite::Database holder((FileTools::getDbDir("acme") / "acme-local.db").string(), SQLite::OPEN_READWRITE);
    holder.exec("BEGIN IMMEDIATE");
    SqliteService::setRetryPauseForTest([&holder](int) {
        if (!sqlite3_get_autocommit(holder.getHandle())) holder.exec("ROLLBACK");
    });
    ItemOrderSDAO orders;
    int runs = 0;
    Doc doc = newDoc("D9");
    ItemOrder order = orders.newObject();
    const std::string error = SqliteService::runInTransaction([&]() -> std::string {
        if (++runs == 1) {
            Item item;
            item.itemId = "I9";
            item.sysUId = "uid-I9";
            if (std::string e = ItemLDAO::justSaveSync(item); !e.empty()) return e;
        } else if (std::string e = DocOps::save(doc); !e.empty()) {
            return e;
        }
        order = orders.newObject();
        order.itemId = "I9";
        return orders.justSaveSync(order);
    });
    SqliteService::setRetryPauseForTest(nullptr);
    ASSERT_EQ(error, "");
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(rows("Item"), 0);
    ASSERT_EQ(announced.sets.size(), 1u);
    EXPECT_EQ(announced.sets.front(), "Doc " + std::to_string(doc.id) + " | ItemOrder " + std::to_string(order.id));
}

}  // namespace
}  // namespace neska
