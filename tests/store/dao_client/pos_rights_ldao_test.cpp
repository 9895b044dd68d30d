/*
 * Checks which documents the agent of the session may add items to and whose payments he may
 * change. A test puts an agent into SessionService, then asks PosRightsLDAO about a document, so
 * the agent has to be set before the question. The answer depends on the agent's flags, on whether
 * the document carries his code, on the type of its journal and on whether it is new. Journals are
 * stored by the fixture, and the session's agent is shared state that it clears after the test.
 */
#include "store/dao_client/pos_rights_ldao.h"

#include <memory>

#include "base/services/session_service.h"
#include "model/om_api/agent_pos.h"
#include "model/om_api/journal.h"
#include "store/dao_client/journal_ldao.h"
#include "support/folder_test.h"

namespace neska {
namespace {

// Each right of the agent as a bit, so that a case names exactly the rights it grants.
enum PosRight : unsigned {
    hisSales = 1,
    allSales = 2,
    hisOrders = 4,
    allOrders = 8,
    hisPayments = 16,
    allPayments = 32,
    // The sum of the six bits above, 1 + 2 + 4 + 8 + 16 + 32; a new right has to be added here
    // too.
    everyRight = 63,
};

// Builds an agent whose flags are exactly the given bits: a masked value that is not zero becomes
// true. With rights 9 (hisSales | allOrders) just canModifyHisSales and canModifyAllOrders are
// set.
std::shared_ptr<const AgentPos> posRightsAgent(const std::string& code, unsigned rights) {
    auto agent = std::make_shared<AgentPos>();
    agent->agentPosId = "ID-" + code;
    agent->agentCode = code;
    agent->canModifyHisSales = rights & hisSales;
    agent->canModifyAllSales = rights & allSales;
    agent->canModifyHisOrders = rights & hisOrders;
    agent->canModifyAllOrders = rights & allOrders;
    agent->canModifyHisPayments = rights & hisPayments;
    agent->canModifyAllPayments = rights & allPayments;
    return agent;
}

// A document with no more than the fields the rights depend on. The journal type stays empty
// unless a case sets it, so the type then has to come from the stored journal.
Doc posRightsDoc(const std::string& agentCode, const std::string& journalId, bool isNew = false,
                 const std::string& journalType = "") {
    Doc doc;
    doc.agentCode = agentCode;
    doc.journalId = journalId;
    doc.journalType = journalType;
    doc.isNew = isNew;
    return doc;
}

// Stores the journals TK and ORD for the cases; GONE is deliberately absent from this list, so
// cases can use it as a journal that is not stored.
class PosRightsLDAOTest : public test::FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        // Tickets are customer deliveries; the stored type wins over what a document carries.
        for (const auto& [id, type] : {std::pair{"TK", "CD"}, std::pair{"ORD", "CC"}}) {
            Journal j;
            j.journalId = id;
            j.type = type;
            j.sysUId = std::string("uid-jnl-") + id;
            ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
        }
    }
    void TearDown() override {
        // The agent is held statically and would otherwise still be set when the next test begins.
        SessionService::setAgentPos(nullptr);
        FolderTest::TearDown();
    }
};

TEST_F(PosRightsLDAOTest, NoAgentMayDoNothingEvenOnANewTicket) {
    SessionService::setAgentPos(nullptr);
    // The last document has an empty agent code: a missing agent must not pass as the owner of a
    // document without one.
    for (const Doc& doc : {posRightsDoc("ANN", "TK", true), posRightsDoc("ANN", "TK"), posRightsDoc("", "ORD")}) {
        EXPECT_FALSE(PosRightsLDAO::canAddItem(doc));
        EXPECT_FALSE(PosRightsLDAO::canModifyPayment(doc));
    }
    // Logout clears a chosen agent again.
    SessionService::setAgentPos(posRightsAgent("ANN", everyRight));
    EXPECT_TRUE(PosRightsLDAO::canAddItem(posRightsDoc("ANN", "TK")));
    SessionService::setAgentPos(nullptr);
    EXPECT_FALSE(PosRightsLDAO::canAddItem(posRightsDoc("ANN", "TK")));
}

TEST_F(PosRightsLDAOTest, EachDocumentNeedsTheRightOfItsKindAndOwner) {
    struct Case {
        const char* what;
        unsigned rights;
        Doc doc;
        bool addItem;
        bool modifyPayment;
    };
    // The agent is ANN throughout, so ANN's documents are his own and BOB's are another's. An
    // "all" right covers the documents of others and does not include his own. For example, rights
    // 1 on ANN's TK: the stored type is CD, a delivery, so hisSales allows the item, while the
    // payment is refused because no payment bit is set.
    const std::vector<Case> cases = {
        {"a new document, no flag", 0, posRightsDoc("BOB", "TK", true), true, true},
        {"a new order of another agent, no flag", 0, posRightsDoc("BOB", "ORD", true), true, true},
        {"own delivery, his sales", hisSales, posRightsDoc("ANN", "TK"), true, false},
        {"own delivery, all sales only", allSales, posRightsDoc("ANN", "TK"), false, false},
        {"own delivery, his orders only", hisOrders, posRightsDoc("ANN", "TK"), false, false},
        {"own order, his orders", hisOrders, posRightsDoc("ANN", "ORD"), true, false},
        {"own order, his sales only", hisSales, posRightsDoc("ANN", "ORD"), false, false},
        {"other's delivery, all sales", allSales, posRightsDoc("BOB", "TK"), true, false},
        {"other's delivery, his sales only", hisSales | allOrders, posRightsDoc("BOB", "TK"), false, false},
        {"other's order, all orders", allOrders, posRightsDoc("BOB", "ORD"), true, false},
        {"other's order, his orders only", hisOrders | allSales, posRightsDoc("BOB", "ORD"), false, false},
        {"own payments", hisPayments, posRightsDoc("ANN", "TK"), false, true},
        {"own payments, all payments only", allPayments, posRightsDoc("ANN", "TK"), false, false},
        {"other's payments", allPayments, posRightsDoc("BOB", "ORD"), false, true},
        {"other's payments, his payments only", hisPayments, posRightsDoc("BOB", "ORD"), false, false},
        // The stored journal's type is read: the document's own copy says otherwise.
        {"stored type wins", hisSales, posRightsDoc("ANN", "TK", false, "CC"), true, false},
        // A journal that is not stored: the type the document carries.
        {"unknown journal, document says delivery", hisSales, posRightsDoc("ANN", "GONE", false, "CD"), true, false},
        {"unknown journal, document says order", hisSales, posRightsDoc("ANN", "GONE", false, "CC"), false, false},
        // Nothing tells the type: both rights are needed.
        {"no type at all, his sales only", hisSales, posRightsDoc("ANN", "GONE"), false, false},
        {"no type at all, his orders only", hisOrders, posRightsDoc("ANN", ""), false, false},
        {"no type at all, both", hisSales | hisOrders, posRightsDoc("ANN", "GONE"), true, false},
    };
    for (const Case& c : cases) {
        // Replaces the agent of the previous case, so no right carries over.
        SessionService::setAgentPos(posRightsAgent("ANN", c.rights));
        EXPECT_EQ(PosRightsLDAO::canAddItem(c.doc), c.addItem) << c.what;
        EXPECT_EQ(PosRightsLDAO::canModifyPayment(c.doc), c.modifyPayment) << c.what;
    }
}

}  // namespace
}  // namespace neska
