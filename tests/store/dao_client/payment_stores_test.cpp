// The stores of the payments, the documents' payment lines, the loyalty entries and the journals
// on either engine: a deleted record found by its server id (an import overwrites it, no twin),
// the writes inside a unit of work, a head never saved without lines and without a read.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/record_id.h"
#include "model/om_api/doc.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/loyalty_ldao.h"
#include "store/dao_client/payment_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/services/store_faults.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

class PaymentStoresTest : public test::FolderTest {};

// What the import does with a record of the server (TableLDAO's local match, then a put over it),
// for each table: the local id it overwrote (0: a new record) and the table's count after it.
struct ImportedOver {
    int64_t localId = 0;
    int64_t count = 0;
};

template <typename LDAO, typename T>
ImportedOver importOver(T imported) {
    const std::optional<T> local = must(LDAO::getLocalObject(imported));
    imported.id = local ? local->id : kNewRecordId;
    EXPECT_EQ(LDAO::justSaveSync(imported), "");
    return {local ? local->id : 0, must(LDAO::countAll())};
}

TEST_F(PaymentStoresTest, ADeletedRecordIsFoundByItsServerIdAndItsImportOverwritesIt) {
    struct Case {
        const char* table;
        // Stores a deleted record of server id 40 and answers its local id.
        std::function<int64_t()> storeDeleted;
        // Imports the server's live record of server id 40 (another key, the same sysUId).
        std::function<ImportedOver()> importLive;
        // The stored record of that local id is live again, with the server's data.
        std::function<bool(int64_t)> liveWithServerData;
    };
    const std::vector<Case> cases = {
        {"Payment",
         [] {
             Payment p;
             p.paymentId = "P1";
             p.sysUId = "uid-pay";
             p.externalIntId = 40;
             p.deleted = true;
             EXPECT_EQ(PaymentLDAO::justSaveSync(p), "");
             return p.id;
         },
         [] {
             Payment p;
             p.paymentId = "P1-server";
             p.sysUId = "uid-pay";
             p.externalIntId = 40;
             p.amount = 9.5;
             return importOver<PaymentLDAO>(p);
         },
         [](int64_t id) {
             const std::optional<Payment> p = must(PaymentLDAO::getSync(id));
             return p && !p->deleted && p->amount == 9.5 && p->paymentId == "P1-server";
         }},
        {"Loyalty",
         [] {
             Loyalty l;
             l.journalId = "SAL";
             l.number = 1;
             l.sysUId = "uid-loy";
             l.externalIntId = 40;
             l.deleted = true;
             EXPECT_EQ(LoyaltyLDAO::justSaveSync(l), "");
             return l.id;
         },
         [] {
             Loyalty l;
             l.journalId = "SAL";
             l.number = 2;
             l.sysUId = "uid-loy";
             l.externalIntId = 40;
             l.amount = 9.5;
             return importOver<LoyaltyLDAO>(l);
         },
         [](int64_t) {
             const std::vector<Loyalty> all = must(LoyaltyLDAO::getListFilter(0, {}));
             return all.size() == 1 && !all[0].deleted && all[0].amount == 9.5 && all[0].number == 2;
         }},
        {"DocPayment",
         [] {
             DocPayment line;
             line.docPaymentId = "DP1";
             line.doc_id = 3;
             line.sysUId = "uid-docpay";
             line.externalIntId = 40;
             line.deleted = true;
             EXPECT_EQ(DocPaymentLDAO::justSaveSync(line), "");
             return line.id;
         },
         [] {
             DocPayment line;
             line.docPaymentId = "DP1-server";
             line.doc_id = 3;
             line.sysUId = "uid-docpay";
             line.externalIntId = 40;
             line.amount = 9.5;
             return importOver<DocPaymentLDAO>(line);
         },
         [](int64_t id) {
             Doc doc;
             doc.id = 3;
             const std::vector<DocPayment> lines = must(DocPaymentLDAO::getListByDocSync(doc));
             return lines.size() == 1 && lines[0].id == id && lines[0].amount == 9.5 &&
                    lines[0].docPaymentId == "DP1-server";
         }},
        {"Journal",
         [] {
             Journal j = must(JournalLDAO::create());
             j.journalId = "INV";
             j.type = "CI";
             j.sysUId = "uid-jnl";
             j.externalIntId = 40;
             j.deleted = true;
             EXPECT_EQ(JournalLDAO::justSaveSync(j), "");
             return j.id;
         },
         [] {
             Journal j = must(JournalLDAO::create());
             j.journalId = "INV2";
             j.type = "CI";
             j.name = "from the server";
             j.sysUId = "uid-jnl";
             j.externalIntId = 40;
             return importOver<JournalLDAO>(j);
         },
         [](int64_t id) {
             const std::optional<Journal> j = must(JournalLDAO::get(id));
             return j && !j->deleted && j->name == "from the server" && j->journalId == "INV2";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const int64_t id = c.storeDeleted();
        ASSERT_FALSE(isNewRecordId(id));
        const ImportedOver done = c.importLive();
        EXPECT_EQ(done.localId, id) << "the deleted record of the server id is the import's match";
        EXPECT_EQ(done.count, 1) << "no twin";
        EXPECT_TRUE(c.liveWithServerData(id));
    }
    // The server-id lookups themselves keep the deleted ones.
    DocPayment gone;
    gone.docPaymentId = "DP2";
    gone.sysUId = "uid-gone";
    gone.externalIntId = 41;
    gone.deleted = true;
    ASSERT_EQ(DocPaymentLDAO::justSaveSync(gone), "");
    EXPECT_EQ(must(DocPaymentLDAO::getByExternalIdSync(41))->id, gone.id);
    EXPECT_FALSE(must(DocPaymentLDAO::getByDocPaymentIdSync("DP2")));
    Journal deletedJournal = must(JournalLDAO::create());
    deletedJournal.journalId = "OLD";
    deletedJournal.externalIntId = 42;
    deletedJournal.deleted = true;
    ASSERT_EQ(JournalLDAO::justSaveSync(deletedJournal), "");
    EXPECT_EQ(must(JournalLDAO::getByExternalIdSync(42))->id, deletedJournal.id);
    EXPECT_FALSE(must(JournalLDAO::getByJournalIdSync("OLD")));
}

TEST_F(PaymentStoresTest, PaymentWritesJoinTheUnitOfWorkAndGoWithItsRollback) {
    DocPayment kept;
    kept.docPaymentId = "KEPT";
    kept.doc_id = 9;
    kept.amount = 1;
    ASSERT_EQ(DocPaymentLDAO::justSaveSync(kept), "");
    Doc doc;
    doc.id = 9;

    // Each write of the unit: a payment, a loyalty entry, a line of the document and the removal
    // of the stored line.
    const auto writeAll = [&](int n) -> std::string {
        Payment p;
        p.paymentId = "P" + std::to_string(n);
        if (std::string e = PaymentLDAO::justSaveSync(p); !e.empty()) return e;
        Loyalty l;
        l.journalId = "SAL";
        l.number = n;
        if (std::string e = LoyaltyLDAO::justSaveSync(l); !e.empty()) return e;
        DocPayment line;
        line.docPaymentId = "L" + std::to_string(n);
        line.doc_id = 9;
        line.amount = 2;
        if (std::string e = DocPaymentLDAO::justSaveSync(line); !e.empty()) return e;
        std::vector<DocPayment> batch(2);
        batch[0].docPaymentId = "B" + std::to_string(n);
        batch[1].docPaymentId = "C" + std::to_string(n);
        if (std::string e = DocPaymentLDAO::justSaveAllSync(batch); !e.empty()) return e;
        return DocPaymentLDAO::delete_(kept);
    };
    struct Case {
        const char* what;
        std::string answer;  // what the unit's work answers after its writes
        int64_t payments, entries, lines;
        std::vector<double> linesOfTheDocument;
    };
    const std::vector<Case> cases = {
        {"refused: nothing of it stays", "refused", 0, 0, 1, {1}},
        {"committed: all of it", "", 1, 1, 3, {2}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        EXPECT_EQ(UnitOfWork::run([&]() -> std::string {
                      EXPECT_TRUE(UnitOfWork::isOpen());
                      if (std::string e = writeAll(n); !e.empty()) return e;
                      return c.answer;
                  }),
                  c.answer);
        EXPECT_EQ(must(PaymentLDAO::countAll()), c.payments);
        EXPECT_EQ(must(LoyaltyLDAO::countAll()), c.entries);
        EXPECT_EQ(must(DocPaymentLDAO::countAll()), c.lines);
        std::vector<double> amounts;
        for (const DocPayment& l : must(DocPaymentLDAO::getListByDocSync(doc))) amounts.push_back(l.amount);
        EXPECT_EQ(amounts, c.linesOfTheDocument);
    }
}

TEST_F(PaymentStoresTest, AHeadNeverSavedHasNoLinesAndNoReadIsMade) {
    DocPayment line;
    line.docPaymentId = "L1";
    line.doc_id = 5;
    ASSERT_EQ(DocPaymentLDAO::justSaveSync(line), "");
    // A line stored with no head (doc_id 0) is not a line of an unsaved head.
    DocPayment orphan;
    orphan.docPaymentId = "L0";
    orphan.doc_id = 0;
    ASSERT_EQ(DocPaymentLDAO::justSaveSync(orphan), "");
    StoreFaults::failReads("DocPayment", "read refused");

    struct Case {
        int64_t id;
        bool reads;  // a saved head asks the store (and meets its fault)
    };
    for (const Case& c : std::vector<Case>{{0, false}, {-1, false}, {kNewRecordId, false}, {5, true}}) {
        SCOPED_TRACE(c.id);
        Doc doc;
        doc.id = c.id;
        const Result<std::vector<DocPayment>> lines = DocPaymentLDAO::getListByDocSync(doc);
        if (c.reads) {
            ASSERT_FALSE(lines.ok());
            EXPECT_NE(lines.error().find("read refused"), std::string::npos) << lines.error();
        } else {
            ASSERT_TRUE(lines.ok()) << lines.error();
            EXPECT_TRUE(lines->empty());
        }
    }
    StoreFaults::clear();
    // With the store closed, still none and no error.
    closeStore();
    Doc fresh;
    fresh.id = 0;
    EXPECT_TRUE(must(DocPaymentLDAO::getListByDocSync(fresh)).empty());
    fresh.id = 5;
    EXPECT_FALSE(DocPaymentLDAO::getListByDocSync(fresh).ok());
    reopenStore();
}

}  // namespace
}  // namespace neska
