#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "store/dao/base_dao.h"
#include "store/dao/loyalty_dao.h"
#include "store/dao/payment_dao.h"
#include "store/dao_client/loyalty_ldao.h"
#include "store/dao_client/payment_ldao.h"
#include "store/dao_client/synchronization_ldao.h"
#include "support/must.h"
#include "support/rest_import_test.h"
#include "support/rest_server.h"

namespace neska {
namespace {

using ServerJson = test::RestServer::Json;

class PaymentLoyaltyTest : public test::RestImportTest {
protected:
    void SetUp() override {
        RestImportTest::SetUp();
        rest.addTable("pay");
        rest.addTable("fidel");
    }

    static Loyalty localCard(const std::string& jnl, int64_t number, int64_t sqlid, const std::string& uuid,
                             bool deleted = false) {
        Loyalty l;
        l.journalId = jnl;
        l.number = number;
        l.thirdPartyId = "C1";
        l.amount = 3;
        l.isOpen = true;
        l.externalIntId = sqlid;
        l.sysUId = uuid;
        l.deleted = deleted;
        EXPECT_EQ(LoyaltyLDAO::justSaveSync(l), "");
        return l;
    }
    static Payment localPayment(const std::string& key, int64_t sqlid, bool marked = false, bool deleted = false) {
        Payment p;
        p.paymentId = key;
        p.paymentModeCode = "BANK";
        p.amount = 10;
        p.comment = "local " + key;
        p.externalIntId = sqlid;
        p.sysUId = "uuid-" + key;
        p.isToSynchronize = marked;
        p.deleted = deleted;
        EXPECT_EQ(PaymentLDAO::justSaveSync(p), "");
        return p;
    }
    static ServerJson serverCard(const std::string& jnl, int64_t number, int64_t sqlid, const std::string& uuid) {
        return {{"sqlid", sqlid}, {"jnl", jnl},     {"number", number}, {"custid", "C1"},
                {"amount", 4.25}, {"open", false}, {"uuid", uuid}};
    }
    static ServerJson serverPayment(const std::string& key, int64_t sqlid) {
        return {{"sqlid", sqlid}, {"payid", key}, {"type", "BANK"}, {"amount", 12.5}, {"memo", "server " + key},
                {"uuid", "uuid-" + key}};
    }
    static std::vector<Loyalty> cards() { return test::must(LoyaltyLDAO::getListFilter(0, {})); }
    static std::vector<Payment> payments() { return test::must(PaymentLDAO::getListFilter(0, {})); }
    static const Payment* paymentOf(const std::vector<Payment>& all, const std::string& key) {
        for (const Payment& p : all)
            if (p.paymentId == key) return &p;
        return nullptr;
    }
};

// A changed loyalty card unknown by server id replaces the local card of its document (not a
// deleted one, which stays history); a server id held under another sysUId is no match.
TEST_F(PaymentLoyaltyTest, ChangedLoyaltyCardsMatchByDocument) {
    const Loyalty open = localCard("ORD", 1, 0, "here-1");
    const Loyalty history = localCard("ORD", 2, 0, "here-2", true);
    const Loyalty other = localCard("ORD", 3, 300, "here-3");
    const int64_t version = rest.tables().currentVersion();
    rest.seed("fidel", {serverCard("ORD", 1, 100, "srv-1"), serverCard("ORD", 2, 101, "srv-2"),
                        serverCard("ORD", 4, 300, "srv-4")});
    LastModification last(version, std::nullopt);
    ImportArgs a = importArgs(0, &last);
    LoyaltyDAO::importInStore(a);

    struct Case {
        const char* uuid;
        int64_t localId;  // 0: a new local card
        int64_t sqlid;
    };
    const std::vector<Case> cases = {
        {"srv-1", open.id, 100},  // replaced: same document
        {"srv-2", 0, 101},        // the deleted card of the document is not replaced
        {"srv-4", 0, 300},        // same server id, another sysUId: inserted, the local one kept
    };
    const std::vector<Loyalty> all = cards();
    EXPECT_EQ(all.size(), 5u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uuid);
        const Loyalty* found = nullptr;
        for (const Loyalty& l : all)
            if (l.sysUId == c.uuid) found = &l;
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->externalIntId, c.sqlid);
        EXPECT_EQ(found->amount, 4.25);
        EXPECT_FALSE(found->isOpen);
        if (c.localId != 0) {
            EXPECT_EQ(found->id, c.localId);
        } else {
            EXPECT_NE(found->id, open.id);
        }
    }
    for (const Loyalty& l : all) {
        if (l.id == history.id) {
            EXPECT_TRUE(l.deleted);
        }
        if (l.id == other.id) {
            EXPECT_EQ(l.sysUId, "here-3");
        }
    }
    EXPECT_NE(logText().find("already exists with a different sysUId"), std::string::npos);
    EXPECT_NE(logText().find("[STORE] UPDATE loyalty "), std::string::npos);
    EXPECT_NE(logText().find("-> 3 loyaltys"), std::string::npos) << logText();
    EXPECT_TRUE(test::must(FolderHooks::readSettingIsolate("last_mod_date_fidel", DynValue())).isDateTime());
}

// Payments: a changed one replaces the local payment of its sysUId; a deletion marks it deleted
// with its local data; a full import of loyalty cards stores a page as it comes.
TEST_F(PaymentLoyaltyTest, PaymentImports) {
    const Payment mine = localPayment("P1", 0);
    const Payment gone = localPayment("P2", 201);
    rest.seed("pay", {serverPayment("P2", 201)});
    const int64_t version = rest.tables().currentVersion();
    rest.seed("pay", {serverPayment("P1", 200), serverPayment("P3", 202)});
    ASSERT_TRUE(rest.tables().remove("pay", 201));
    LastModification last(version, std::nullopt);
    ImportArgs a = importArgs(0, &last);
    PaymentDAO::importInStore(a);

    const std::vector<Payment> all = payments();
    ASSERT_EQ(all.size(), 3u);
    ASSERT_NE(paymentOf(all, "P1"), nullptr);
    EXPECT_EQ(paymentOf(all, "P1")->id, mine.id);
    EXPECT_EQ(paymentOf(all, "P1")->externalIntId, 200);
    EXPECT_EQ(paymentOf(all, "P1")->comment, "server P1");
    ASSERT_NE(paymentOf(all, "P2"), nullptr);
    EXPECT_TRUE(paymentOf(all, "P2")->deleted);
    EXPECT_EQ(paymentOf(all, "P2")->comment, "local P2");
    EXPECT_EQ(paymentOf(all, "P2")->id, gone.id);
    ASSERT_NE(paymentOf(all, "P3"), nullptr);
    EXPECT_EQ(paymentOf(all, "P3")->amount, 12.5);
    EXPECT_NE(logText().find("-> 3 payments"), std::string::npos) << logText();
    EXPECT_NE(logText().find("[STORE] DELETE payment "), std::string::npos);

    // A full import into an empty table stores the page as it comes.
    rest.seed("fidel", {serverCard("ORD", 7, 1, "f-1"), serverCard("ORD", 8, 2, "f-2")});
    ASSERT_EQ(FolderHooks::saveSettingIsolate("is_initial_import_fidel", DynValue(true)), "");
    LastModification full(0, std::nullopt);
    ImportArgs b = importArgs(2, &full);
    LoyaltyDAO::importInStore(b);
    EXPECT_EQ(cards().size(), 2u);
    EXPECT_FALSE(test::must(FolderHooks::readSettingIsolate("is_initial_import_fidel", DynValue(true))).asBool());
}

// A deletion still waiting here to be posted that the server already has is not posted again:
// the server's deletion clears the mark.
TEST_F(PaymentLoyaltyTest, ADeletionTheServerAlreadyHasLeavesNothingToSend) {
    const Payment both = localPayment("P4", 204, true, true);
    rest.seed("pay", {serverPayment("P4", 204)});
    const int64_t version = rest.tables().currentVersion();
    ASSERT_TRUE(rest.tables().remove("pay", 204));
    LastModification last(version, std::nullopt);
    ImportArgs a = importArgs(0, &last);
    PaymentDAO::importInStore(a);

    const std::vector<Payment> all = payments();
    ASSERT_NE(paymentOf(all, "P4"), nullptr);
    EXPECT_TRUE(paymentOf(all, "P4")->deleted);
    EXPECT_FALSE(paymentOf(all, "P4")->isToSynchronize);
    EXPECT_EQ(paymentOf(all, "P4")->id, both.id);
    EXPECT_EQ(test::must(PaymentLDAO::countToSynchronize()), 0);
}

// Posting: a marked payment gets its server id and loses its mark; a deleted one is unmarked
// and left out, and when it is the only one no request is sent.
TEST_F(PaymentLoyaltyTest, PaymentPostLeavesDeletedOnesOut) {
    Synchronization exportRun;
    exportRun.type = 1;
    ASSERT_EQ(SynchronizationLDAO::startSync(exportRun), "");

    const Payment deleted = localPayment("DEL", 0, true, true);
    auto onlyDeleted = PaymentDAO::postList(apiParam, false, {deleted}, exportRun);
    ASSERT_TRUE(onlyDeleted);
    EXPECT_TRUE(onlyDeleted->empty());
    EXPECT_EQ(rest.requestsTo("POST", "pay/list"), 0);
    EXPECT_FALSE(test::must(PaymentLDAO::getListFilter(0, {}))[0].isToSynchronize);

    localPayment("NEW", 0, true);
    const std::vector<Payment> marked = test::must(PaymentLDAO::getToSynchronize());
    ASSERT_EQ(marked.size(), 1u);
    auto sent = PaymentDAO::postList(apiParam, false, marked, exportRun);
    ASSERT_TRUE(sent);
    EXPECT_EQ(rest.requestsTo("POST", "pay/list"), 1);
    const std::vector<Payment> all = payments();
    ASSERT_NE(paymentOf(all, "NEW"), nullptr);
    EXPECT_GT(paymentOf(all, "NEW")->externalIntId, 0);
    EXPECT_FALSE(paymentOf(all, "NEW")->isToSynchronize);
    EXPECT_TRUE(test::must(PaymentLDAO::getToSynchronize()).empty());
    ASSERT_EQ(rest.tables().all("pay").size(), 1u);
    EXPECT_EQ(rest.tables().all("pay")[0].data.value("payid", ""), "NEW");
}

}  // namespace
}  // namespace neska
