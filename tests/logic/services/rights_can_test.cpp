/*
 * Checks which actions a user may take, first from the access-right table alone and then for whole
 * documents. RightsTest stores rows, loads them for a set of groups and reads the answers of
 * RightService as a short text such as "am-". CanTest builds on it and asks Can about documents,
 * where journal rights, invoice state, Peppol history and the point-of-sale agent come together.
 * Stored rows have no effect until loadAccessRights() runs, and with no table loaded everything is
 * allowed, so a test that expects refusals from rights has to load them first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "logic/services/can.h"
#include "model/om_api/action.h"
#include "model/om_api/agent_pos.h"
#include "model/om_api/user.h"
#include "store/dao_client/access_right_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/services/right_service.h"
#include "store/services/sqlite_service.h"
#include "support/folder_test.h"
#include "support/must.h"
#include "store/dao_client/action_ldao.h"

namespace neska {
namespace {

// One access-right row; flags: 'a' add, 'm' modify, 'd' delete, 'v' view.
AccessRight rightsRow(const std::string& code, const std::string& group, const std::string& flags,
                      bool deleted = false) {
    // A letter missing from flags is a refusal, not an unset value: "m" means modify yes, and
    // view, add and delete no.
    AccessRight r;
    r.sysUId = SessionService::sysUId();
    r.accessRightId = code;
    r.userGroupId = group;
    r.canView = flags.find('v') != std::string::npos;
    r.canAdd = flags.find('a') != std::string::npos;
    r.canModify = flags.find('m') != std::string::npos;
    r.canDelete = flags.find('d') != std::string::npos;
    r.deleted = deleted;
    return r;
}

User rightsUser(const std::string& id, bool pos = false) {
    User u;
    u.userId = id;
    u.usePosUi = pos;
    return u;
}

class RightsTest : public test::FolderTest {
protected:
    // The loaded rights, the user and the agent are shared by the whole program, so they are reset
    // on both sides of a test. The user "JD" is an ordinary one, because the system user would
    // pass every check.
    void SetUp() override {
        test::FolderTest::SetUp();
        RightService::clearAccessRights();
        SessionService::setUser(rightsUser("JD"));
        SessionService::setAgentPos(nullptr);
    }
    void TearDown() override {
        RightService::clearAccessRights();
        SessionService::setUser(std::nullopt);
        SessionService::setAgentPos(nullptr);
        test::FolderTest::TearDown();
    }
    static void storeRights(std::vector<AccessRight> rows) { ASSERT_EQ(AccessRightLDAO::justSaveAllSync(rows), ""); }
    // "amd" for the three answers of a code, a dash for each refusal.
    static std::string answers(const std::string& code) {
        // RightService answers with an empty text for "allowed" and a message for "refused", so
        // empty() is the yes here.
        std::string out;
        out += RightService::canAdd(code).empty() ? 'a' : '-';
        out += RightService::canModify(code).empty() ? 'm' : '-';
        out += RightService::canDelete(code).empty() ? 'd' : '-';
        return out;
    }
};

TEST_F(RightsTest, EachFlagCombinesOverTheUsersGroupsOnlyAndCodesMatchWhole) {
    storeRights({
        rightsRow("J.VF1", "G1", "m"), rightsRow("J.VF1", "G3", "d"),  // delete only for another group
        rightsRow("T.ITEMS", "G1", "a"), rightsRow("T.ITEMS", "G2", "m"),
        rightsRow("J.CD1", "G3", "vamd"),      // only another group: present, nothing granted
        rightsRow("J.GONE", "G1", "", true),   // deleted: the code has no row
        rightsRow("", "G1", ""),               // no code: left out
    });
    // G3 is left out on purpose: its rows must add nothing, yet they still count as rows for their
    // code.
    ASSERT_EQ(RightService::loadAccessRights({"G1", "G2"}), "");
    ASSERT_TRUE(RightService::isLoaded());

    // A code without a live row is open to everyone, while a code with a row allows only what the
    // user's groups grant. So J.GONE gives "amd" and J.CD1, which has a row for G3 alone, gives
    // "---". T.ITEMS joins 'a' from G1 and 'm' from G2 to "am-".
    const struct {
        const char* code;
        const char* expected;
    } cases[] = {
        {"J.VF1", "-m-"}, {"T.ITEMS", "am-"}, {"J.CD1", "---"}, {"J.GONE", "amd"}, {"J.NONE", "amd"},
        {"", "amd"},
        // No prefix, case or blank matching.
        {"J.VF", "amd"}, {"J.VF1X", "amd"}, {"j.vf1", "amd"}, {"J.VF1 ", "amd"}, {"J.", "amd"},
    };
    for (const auto& c : cases) EXPECT_EQ(answers(c.code), c.expected) << c.code;

    // The journal calls take the bare id and look it up under "J.", so "VF1" gives the answers of
    // "J.VF1".
    EXPECT_TRUE(RightService::journalCanModify("VF1"));
    EXPECT_FALSE(RightService::journalCanDelete("VF1"));
    EXPECT_TRUE(RightService::journalCanDelete("NONE"));

    const std::optional<AccessRight> cd1 = RightService::combinedRight("J.CD1");
    ASSERT_TRUE(cd1);
    EXPECT_EQ(cd1->accessRightId, "J.CD1");
    // The group is empty because the result stands for the user's groups together, not for one
    // stored row.
    EXPECT_EQ(cd1->userGroupId, "");
    EXPECT_FALSE(cd1->canView || cd1->canAdd || cd1->canModify || cd1->canDelete);
    EXPECT_FALSE(RightService::combinedRight(""));
    EXPECT_FALSE(RightService::combinedRight("J.GONE"));

    // The checks above already asked about J.VF1, so the log is reset to count the line of the
    // single call that follows.
    LogService::resetStateForTest();
    EXPECT_NE(RightService::canDelete("J.VF1").find("J.VF1"), std::string::npos);
    EXPECT_EQ(countOf(logText(), "RightService.canDelete: J.VF1 => false"), 1u);
}

TEST_F(RightsTest, NoTableTheSystemUserAndAWorkerAllowEverything) {
    storeRights({rightsRow("J.CD1", "G1", "")});
    EXPECT_EQ(answers("J.CD1"), "amd");  // nothing loaded yet

    ASSERT_EQ(RightService::loadAccessRights({"G1"}), "");
    EXPECT_EQ(answers("J.CD1"), "---");
    std::string inWorker;
    // The table counts only for the thread that loaded it; a worker sees none and is allowed
    // everything. The join comes before inWorker is read, so the two threads do not touch it at
    // once.
    std::thread([&] { inWorker = answers("J.CD1"); }).join();
    EXPECT_EQ(inWorker, "amd");

    SessionService::setUser(rightsUser("SYSTEM"));
    EXPECT_TRUE(RightService::isUserSystem());
    EXPECT_EQ(answers("J.CD1"), "amd");
    // The id is compared with its case, so "system" is an ordinary user bound by the table.
    SessionService::setUser(rightsUser("system"));
    EXPECT_FALSE(RightService::isUserSystem());
    EXPECT_EQ(answers("J.CD1"), "---");
    SessionService::setUser(std::nullopt);
    EXPECT_FALSE(RightService::isUserSystem());

    RightService::clearAccessRights();
    EXPECT_FALSE(RightService::isLoaded());
    EXPECT_EQ(answers("J.CD1"), "amd");
}

TEST_F(RightsTest, ALoadReplacesTheTableAndAFailedReadIsItsErrorWithNoStaleRights) {
    storeRights({rightsRow("J.CD1", "G1", "a"), rightsRow("J.CD1", "G2", "")});
    ASSERT_EQ(RightService::loadAccessRights({"G2"}), "");
    EXPECT_EQ(answers("J.CD1"), "---");
    ASSERT_EQ(RightService::loadAccessRights({"G1"}), "");  // another user's groups
    EXPECT_EQ(answers("J.CD1"), "a--");
    // With no groups nothing is granted, but the rows for J.CD1 still exist, so it is refused.
    // Were a load merged into the previous table, the answer would stay "a--".
    ASSERT_EQ(RightService::loadAccessRights({}), "");
    EXPECT_EQ(answers("J.CD1"), "---");

    // The store is gone: the read's error, and the previous table is not left in force.
    closeStore();
    // After a failed read no table is loaded, so the codes are open again as before any load; the
    // returned error is what tells the caller that the rights were not read.
    const std::string error = RightService::loadAccessRights({"G2"});
    EXPECT_NE(error, "");
    EXPECT_FALSE(RightService::isLoaded());
    EXPECT_EQ(answers("J.CD1"), "amd");
    reopenStore();
}

class CanTest : public RightsTest {
protected:
    // The journal stays VF1 whatever the type, so one set of J.VF1 rows governs these documents.
    // The agent code is the one posSession() gives its agent, which makes the document "his".
    static Doc doc(const std::string& type, int64_t number, int64_t isClosed = 0, bool isNew = false) {
        Doc d;
        d.journalId = "VF1";
        d.journalType = type;
        d.number = number;
        d.isClosed = isClosed;
        d.isNew = isNew;
        d.agentCode = "ANN";
        return d;
    }
    // The action is tied to its document by journal and number, and its subject holds the Peppol
    // status.
    static void peppolAction(const Doc& d, const std::string& subject) {
        Action a;
        a.sysUId = SessionService::sysUId();
        a.docJournalId = d.journalId;
        a.docNumber = d.number;
        a.actionTypeId = std::string(Action::kPeppolActionType);
        a.subject = subject;
        ASSERT_EQ(ActionLDAO::justSaveSync(a), "");
    }
    // Can answers with a plain bool, true for allowed, unlike the texts of RightService.
    static std::string canAnswers(const Doc& d) {
        std::string out;
        out += Can::docModify(d) ? 'm' : '-';
        out += Can::docDelete(d) ? 'd' : '-';
        out += Can::docModifyPayment(d) ? 'p' : '-';
        return out;
    }
    // One flag sets both the sales and the orders right, so the types "CD" and "CO" can share a
    // table of cases.
    static void posSession(bool hisSales, bool hisPayments) {
        SessionService::setUser(rightsUser("TILL", true));
        auto agent = std::make_shared<AgentPos>();
        agent->agentCode = "ANN";
        agent->canModifyHisSales = hisSales;
        agent->canModifyHisOrders = hisSales;
        agent->canModifyHisPayments = hisPayments;
        SessionService::setAgentPos(agent);
    }
};

TEST_F(CanTest, AnInvoiceIsChangedWhileOpenAndNeverSentOrRejectedByTheAccessPoint) {
    // Only the latest status counts: "sent" after "send-error" locks the invoice, while
    // "not-registered" after "sent" frees it again. A locked or closed invoice still takes
    // payments, which is why 'p' stays in every row.
    const struct {
        const char* type;
        int64_t isClosed;
        std::vector<std::string> subjects;  // Peppol actions, oldest first
        const char* expected;
    } cases[] = {
        {"CI", 0, {}, "mdp"},
        {"CI", 1, {}, "--p"},
        {"CC", 1, {"rejected"}, "--p"},
        {"CI", 0, {"rejected"}, "mdp"},
        {"CC", 0, {"invalid/whatever"}, "mdp"},
        {"CI", 0, {"accepted"}, "--p"},
        {"CI", 0, {"send-error", "sent"}, "--p"},  // the last action counts
        {"CI", 0, {"sent", "not-registered"}, "mdp"},
        {"CI", 0, {"rejected-later"}, "--p"},      // a status is matched whole
        // Other documents: neither closing nor a Peppol history stops them.
        {"CD", 1, {"accepted"}, "mdp"},
        {"", 1, {}, "mdp"},
    };
    int64_t number = 0;
    for (const auto& c : cases) {
        // A new number for each case keeps the stored actions of one document from counting for
        // the next.
        const Doc d = doc(c.type, ++number, c.isClosed);
        for (const std::string& s : c.subjects) peppolAction(d, s);
        EXPECT_EQ(canAnswers(d), c.expected) << number << " " << c.type;
    }
}

TEST_F(CanTest, TheJournalRightsComeFirst) {
    // Payments follow the modify right, so 'm' alone gives "m-p". With both groups, the row of G2
    // that grants nothing takes nothing away from G1.
    storeRights({rightsRow("J.VF1", "G1", "m"), rightsRow("J.VF1", "G2", "")});
    const struct {
        std::vector<std::string> groups;
        const char* expected;
    } cases[] = {{{"G1"}, "m-p"}, {{"G2"}, "---"}, {{"G1", "G2"}, "m-p"}};
    for (const auto& c : cases) {
        ASSERT_EQ(RightService::loadAccessRights(c.groups), "");
        EXPECT_EQ(canAnswers(doc("CD", 1)), c.expected) << c.groups.size();
        EXPECT_EQ(canAnswers(doc("CI", 2)), c.expected) << c.groups.size();
    }
}

TEST_F(CanTest, AtThePointOfSaleTheAgentDecidesAndOnlyANewDocumentIsDeleted) {
    // For the invoice stored with both flags off, the invoice rules allow the change, the agent's
    // payment right refuses the payment, and deletion fails because the document is not new:
    // "m--".
    const struct {
        bool hisSales, hisPayments, isNew;
        const char* type;
        const char* expected;
    } cases[] = {
        {true, true, false, "CD", "m-p"},   // terminated: never deleted at the till
        {true, true, true, "CD", "mdp"},
        {false, false, false, "CD", "---"},
        {false, true, false, "CO", "--p"},
        {true, false, false, "CO", "m--"},
        {false, false, true, "CD", "mdp"},  // a document not stored yet is the agent's to fill
        // An invoice follows the invoice rules, not the agent's sales right.
        {false, false, false, "CI", "m--"},
        {false, false, true, "CI", "mdp"},
    };
    for (const auto& c : cases) {
        posSession(c.hisSales, c.hisPayments);
        ASSERT_TRUE(SessionService::isPos());
        EXPECT_EQ(canAnswers(doc(c.type, 1, 0, c.isNew)), c.expected)
            << c.type << c.hisSales << c.hisPayments << c.isNew;
    }
    // No agent at the till: nothing but the invoice rules.
    SessionService::setAgentPos(nullptr);
    // The user is still a point-of-sale user, so a missing agent refuses a stored document instead
    // of falling back to the rules outside the till.
    EXPECT_EQ(canAnswers(doc("CD", 1)), "---");

    // The journal right still comes first.
    posSession(true, true);
    // The row grants only adding. The agent may do everything and the document is new, which gave
    // "mdp" above, so the "---" comes from the journal right alone.
    storeRights({rightsRow("J.VF1", "G1", "a")});
    ASSERT_EQ(RightService::loadAccessRights({"G1"}), "");
    EXPECT_EQ(canAnswers(doc("CD", 1, 0, true)), "---");
}

}  // namespace
}  // namespace neska
