#include "dao_client/unit_of_work.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <functional>

#include "dao_client/admin_log_ldao.h"
#include "dao_client/table_ldao.h"
#include "dao_sqlite/admin_log_sdao.h"
#include "dao_sqlite/table_sdaos.h"
#include "services/base/file_tools.h"
#include "services/sync_service_export.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// Three stores of a document save, as the document classes will have them.
struct DocOps : TableLDAO<DocOps, Doc, DocSDAO> {
    static constexpr const char* kClassName = "DocLDAO";
    static constexpr const char* kCollection = "docs";
    static constexpr const char* kServerTable = "dochead";
};
struct DocRowOps : TableLDAO<DocRowOps, DocRow, DocRowSDAO> {
    static constexpr const char* kClassName = "DocRowLDAO";
    static constexpr const char* kCollection = "docRows";
    static constexpr const char* kServerTable = "docdet";
};
struct DocPaymentOps : TableLDAO<DocPaymentOps, DocPayment, DocPaymentSDAO> {
    static constexpr const char* kClassName = "DocPaymentLDAO";
    static constexpr const char* kCollection = "docPayments";
    static constexpr const char* kServerTable = "docpay";
};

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
    static void refusePayments() {
        ASSERT_EQ(SqliteService::tryExecuteSqlSync("CREATE TRIGGER refuse BEFORE INSERT ON [DocPayment] WHEN "
                                                   "NEW.docPaymentId = 'BAD' BEGIN SELECT RAISE(ABORT, 'refused "
                                                   "here'); END"),
                  "");
    }
    static int64_t rows(const char* table) {
        // Through a connection of its own: only what was committed.
        SQLite::Database other((FileTools::getDbDir("acme") / "acme.db").string(), SQLite::OPEN_READONLY);
        return other.execAndGet(std::string("SELECT COUNT(*) FROM [") + table + "]").getInt64();
    }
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
        SqliteService::afterCommit([&] {
            afterFirstExport = {SyncServiceExport::requestCount(), rows("Doc"), SqliteService::inTransaction()};
        });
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
    ItemOrderSDAO orders;
    const std::string error = UnitOfWork::run([&]() -> std::string {
        ItemOrder order = orders.newObject();
        order.itemId = "I1";
        if (std::string e = orders.justSaveSync(order); !e.empty()) return e;
        return saveDocument(false).empty() ? "refused after both databases were written" : "unexpected";
    });
    EXPECT_EQ(error, "refused after both databases were written");
    EXPECT_EQ(must(orders.countAllSync()), 0);
    EXPECT_EQ(rows("Doc"), 0);

    ASSERT_EQ(UnitOfWork::run([&]() -> std::string {
                  ItemOrder order = orders.newObject();
                  order.itemId = "I2";
                  return orders.justSaveSync(order);
              }),
              "");
    EXPECT_EQ(must(orders.countAllSync()), 1);
}

TEST_F(UnitOfWorkTest, TheLogOfAFailureOutlivesItsRollback) {
    // The administration log keeps its lines here in the folder's own table.
    struct Stored {
        std::string message;
        bool inTransaction;
    };
    std::vector<Stored> stored;
    AdminLogLDAO::setStoreForTest([&stored](const AdminLog& entry) {
        stored.push_back({entry.message, SqliteService::inTransaction()});
        AdminLog copy = entry;
        EXPECT_EQ(AdminLogSDAO().justSaveSync(copy), "");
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
    auto logged = must(AdminLogSDAO().getListFilterSync({}));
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

}  // namespace
}  // namespace neska
