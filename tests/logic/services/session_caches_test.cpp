/*
 * Exercises the journal and agent lists of a session against a test folder: which rows they hold,
 * in what order, what they log and how long they answer from memory. Tests write rows and rights
 * to the store first and then call login(), which sets the user and groups, clears the caches and
 * loads the rights again. Session, rights and caches are static state shared by the tests, so the
 * fixture logs in anew before each one. A row stored after a list was read shows up only after the
 * next CacheService::clear. The last test applies that rule to settings, counts, options, field
 * sizes and payment modes as well.
 */
#include "logic/services/session_caches.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/services/cache_service.h"
#include "base/services/session_service.h"
#include "logic/services/count.h"
#include "logic/services/field_size.h"
#include "logic/services/settings/settings.h"
#include "logic/services/use.h"
#include "model/om_api/user.h"
#include "store/dao_client/access_right_ldao.h"
#include "store/dao_client/agent_pos_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_codes/payment_mode_ldao.h"
#include "store/dao_sqlite/agent_pos_sdao.h"
#include "store/objectdb_dao/agent_pos_idao.h"
#include "store/services/right_service.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

class SessionCachesTest : public test::FolderTest {
protected:
    void SetUp() override {
        // The base comes first because login() loads the rights from the folder that it opens.
        test::FolderTest::SetUp();
        // Rights are held statically, so whatever a previous test in the same process loaded is
        // dropped here.
        RightService::clearAccessRights();
        login("JD", {"G1"});
    }
    // What a login does for these caches: the user, the groups, their rights, one clear.
    static void login(const std::string& userId, const std::vector<std::string>& groups) {
        // User and groups are set before the clear, so that a list computed after it is computed
        // for the new session.
        User u;
        u.userId = userId;
        SessionService::setUser(u);
        SessionService::setGroupList(groups);
        CacheService::clear();
        // A failing ASSERT leaves only this helper; the calling test runs on with the failure
        // recorded.
        ASSERT_EQ(RightService::loadAccessRights(groups), "");
    }
    static void storeJournal(const std::string& code, const std::string& type, int64_t displayOrder,
                             bool isHidden = false) {
        Journal j = must(JournalLDAO::create());
        j.journalId = code;
        j.type = type;
        j.name = "Journal " + code;
        j.displayOrder = displayOrder;
        j.isHidden = isHidden;
        ASSERT_EQ(JournalLDAO::save(j), "") << code;
    }
    // Writes one right row for a code and a group; for a journal the code is "J." plus its id. A
    // row with add = false is a refusal, which differs from having no row at all: a journal
    // without right rows is open to everyone.
    static void grantAdd(const std::string& code, const std::string& group, bool add) {
        AccessRight r;
        r.sysUId = SessionService::sysUId();
        r.accessRightId = code;
        r.userGroupId = group;
        r.canAdd = add;
        std::vector<AccessRight> rows{r};
        ASSERT_EQ(AccessRightLDAO::justSaveAllSync(rows), "");
    }
    static std::vector<std::string> ids() { return must(SessionCaches::journalIds()); }
    // An empty name is stored as it is, which the test of the missing names builds on.
    static void storeAgent(const std::string& code, const std::string& name, int64_t displayOrder) {
        AgentPos a = must(AgentPosLDAO::create());
        a.agentCode = code;
        a.name = name;
        a.displayOrder = displayOrder;
        // As the server sends them: it has no name column.
        ASSERT_EQ(AgentPosLDAO::justSaveSync(a), "") << code;
    }
};

TEST_F(SessionCachesTest, TheJournalsAreThoseOfTheThreeTypesInWhichTheUserMayAdd) {
    storeJournal("KT1", "KT", 3);
    storeJournal("CD1", "CD", 2);
    storeJournal("CO1", "CO", 1);
    storeJournal("CI1", "CI", 0);        // another type
    storeJournal("CD9", "CD", 0, true);  // hidden
    grantAdd("J.CD1", "G1", true);
    grantAdd("J.CO1", "G1", false);
    grantAdd("J.CO1", "G2", true);
    login("JD", {"G1"});

    // For JD in G1 the type rules out CI1, the hidden flag CD9 and the refused right CO1. What
    // remains is sorted by displayOrder: CD1 (2), then KT1 (3).
    EXPECT_EQ(ids(), (std::vector<std::string>{"CD1", "KT1"}));  // KT1 has no right row: open
    // The map is the same list with an empty choice in front, so it has one entry more than ids().
    EXPECT_EQ(must(SessionCaches::mapJournals()),
              (std::vector<std::pair<std::string, std::string>>{{"", ""}, {"CD1", "Journal CD1"}, {"KT1", "Journal KT1"}}));
    // The warning belongs to an empty result; refusing CO1 while others stay open is not logged.
    EXPECT_EQ(countOf(logText(), "has no access to the journals"), 0u);

    // Another user: computed again with that user's rights (CD1 is granted to G1 only).
    login("ANN", {"G2"});
    // CD1 has a row for G1 only. That row is enough to close it to G2, whereas KT1, with no row
    // for any group, stays open.
    EXPECT_EQ(ids(), (std::vector<std::string>{"CO1", "KT1"}));

    // The list is kept until the next clear, whatever the store holds meanwhile.
    storeJournal("CO2", "CO", 0);
    EXPECT_EQ(ids(), (std::vector<std::string>{"CO1", "KT1"}));
    CacheService::clear();
    // CO2 has no right row and displayOrder 0, so once it is read it comes first.
    EXPECT_EQ(ids(), (std::vector<std::string>{"CO2", "CO1", "KT1"}));
}

TEST_F(SessionCachesTest, NoJournalOpenIsAnEmptyListWarnedOnceUntilTheNextClear) {
    storeJournal("CD1", "CD", 2);
    storeJournal("CO1", "CO", 1);
    // Granting both journals to G2 alone closes them to the groups used below. The warning names
    // them by displayOrder, CO1 (1) before CD1 (2).
    grantAdd("J.CD1", "G2", true);
    grantAdd("J.CO1", "G2", true);

    const struct {
        std::vector<std::string> groups;
        // The clause about the groups drops out when there are none, which leaves two spaces
        // before "has" in the second text. Both texts are matched literally.
        const char* warning;
    } cases[] = {
        {{"G1", "G3"},
         "The user userId = JD , belonging to the user group(s) G1, G3, has no access to the journals CO1, CD1"},
        {{}, "The user userId = JD  has no access to the journals CO1, CD1"},
    };
    for (const auto& c : cases) {
        login("JD", c.groups);
        // Reset after the login, so that the count below covers just the reads of this case.
        LogService::resetStateForTest();
        EXPECT_TRUE(ids().empty());
        // The second read shows that an empty list is kept like any other: computing it again
        // would log the warning a second time. mapJournals() below works from the same kept list,
        // so three reads give one warning.
        EXPECT_TRUE(ids().empty());
        EXPECT_EQ(must(SessionCaches::mapJournals()), (std::vector<std::pair<std::string, std::string>>{{"", ""}}));
        EXPECT_EQ(countOf(logText(), c.warning), 1u) << logText();
    }
}

TEST_F(SessionCachesTest, NoJournalOfTheTypesIsWarnedOnce) {
    storeJournal("CI1", "CI", 0);
    EXPECT_TRUE(ids().empty());
    EXPECT_TRUE(ids().empty());
    // True although the list is empty: it tells that a list has been read and is held, not that
    // there are journals in it.
    EXPECT_TRUE(SessionCaches::hasJournals());
    EXPECT_EQ(countOf(logText(), "No journal of type customer order or customer delivery"), 1u);
    // With no journal of a fitting type there is nothing to refuse, so the warning about access
    // stays out.
    EXPECT_EQ(countOf(logText(), "has no access to the journals"), 0u);
}

TEST_F(SessionCachesTest, AgentsWithoutANameTakeTheirCodesDescriptionAndAreStoredBack) {
    LookupCodeLDAO agentCodes("AGENT");
    ASSERT_TRUE(agentCodes.isTable("agents"));
    LookupCode bob = LookupCodeLDAO::create();
    bob.code = "BOB";
    // Text value 0 repeats the code and text value 1 holds the description, which is what an agent
    // without a name receives.
    bob.valueAlphas[0] = "BOB";
    bob.valueAlphas[1] = "Bob Builder";
    ASSERT_EQ(LookupCodeLDAO("AGENT").save(bob), "");
    storeAgent("ANN", "Ann", 2);
    storeAgent("BOB", "", 1);
    storeAgent("CAL", "", 3);  // no code in the table: its code

    // getAgentName() does not read the store. Until listAgentPos() has run it gives back the code
    // it was asked for.
    EXPECT_EQ(SessionCaches::getAgentName("BOB"), "BOB");  // not read yet
    const std::vector<AgentPos> agents = must(SessionCaches::listAgentPos());
    std::vector<std::string> seen;
    for (const AgentPos& a : agents) seen.push_back(a.agentCode + "=" + a.name);
    // Sorted by displayOrder 1, 2, 3. BOB gets the description from the table, ANN keeps her own
    // name and CAL falls back on the code.
    EXPECT_EQ(seen, (std::vector<std::string>{"BOB=Bob Builder", "ANN=Ann", "CAL=CAL"}));
    EXPECT_EQ(countOf(logText(), "Update agent BOB name = Bob Builder"), 1u);
    EXPECT_EQ(countOf(logText(), "Update agent CAL name = CAL"), 1u);
    // Only agents whose name was filled in are written back; ANN had one, so nothing is logged for
    // her.
    EXPECT_EQ(countOf(logText(), "Update agent ANN"), 0u);

    const struct {
        const char* code;
        // ZED is no agent and answers with its own code, and an empty code gives an empty name, so
        // callers get a text in each case.
        const char* name;
    } names[] = {{"BOB", "Bob Builder"}, {"ANN", "Ann"}, {"CAL", "CAL"}, {"ZED", "ZED"}, {"", ""}};
    for (const auto& n : names) EXPECT_EQ(SessionCaches::getAgentName(n.code), n.name) << n.code;

    // Stored back: a fresh read needs no lookup.
    CacheService::clear();
    EXPECT_FALSE(SessionCaches::hasAgents());
    EXPECT_EQ(SessionCaches::getAgentName("BOB"), "BOB");
    // Empties the log, which still holds the "Update agent" lines of the first read.
    LogService::resetStateForTest();
    // Reads the agents through the LDAO instead of the session list, so the names must really be
    // in the store.
    for (const AgentPos& a : must(AgentPosLDAO::getList())) EXPECT_NE(a.name, "") << a.agentCode;
    ASSERT_EQ(must(SessionCaches::listAgentPos()).size(), 3u);
    EXPECT_EQ(countOf(logText(), "Update agent"), 0u);
}

TEST_F(SessionCachesTest, AFailedReadIsItsErrorAndIsNotKept) {
    storeJournal("CD1", "CD", 0);
    closeStore();
    EXPECT_FALSE(SessionCaches::listJournals().ok());
    EXPECT_FALSE(SessionCaches::mapJournals().ok());
    EXPECT_FALSE(SessionCaches::listAgentPos().ok());
    // A failed read leaves nothing behind, neither an error nor an empty list.
    EXPECT_FALSE(SessionCaches::hasJournals());
    EXPECT_FALSE(SessionCaches::hasAgents());
    reopenStore();
    // No clear comes between reopening and this read: had the failure been kept, CD1 would be
    // missing here.
    EXPECT_EQ(ids(), (std::vector<std::string>{"CD1"}));
}

// Each per-folder cache answers from memory until one CacheService::clear, and reads the folder
// again after it.
TEST_F(SessionCachesTest, OneClearMakesEveryCacheReadTheFolderAgain) {
    storeJournal("CD1", "CD", 0);
    storeAgent("ANN", "Ann", 0);
    LookupCodeLDAO modes("PAYMODE");
    ASSERT_TRUE(modes.isTable("modes"));
    LookupCode cash = LookupCodeLDAO::create();
    cash.code = "CASH";
    cash.valueAlphas[0] = "CASH";
    cash.valueAlphas[1] = "Cash money";
    ASSERT_EQ(LookupCodeLDAO("PAYMODE").save(cash), "");
    ASSERT_EQ(Settings::save("POS_SEARCH_NAME_1", DynValue(std::string("Brands"))), "");
    ASSERT_EQ(Count::saveSync("VAT", 5), "");
    ASSERT_EQ(Use::saveSync("STOCK", true), "");
    ASSERT_EQ(FieldSize::saveLengthSync("ART_NAME", 60), "");
    // Saving may have touched the caches, so they are emptied to make the first reads below come
    // from the store.
    CacheService::clear();

    // One cache under test. read() turns its answer into text so that a single loop can compare
    // them all; stored is the answer while the rows exist, fresh the one after they are deleted,
    // which is a default, a zero count or the bare code.
    struct Probe {
        const char* name;
        std::function<std::string()> read;
        const char* stored;
        const char* fresh;
    };
    // The agents probe calls listAgentPos() first because getAgentName() alone would not fill the
    // cache and would answer "ANN" from the start.
    const std::vector<Probe> probes{
        {"setting", [] { return Settings::get("POS_SEARCH_NAME_1").asString(); }, "Brands", "Families"},
        {"count", [] { return std::to_string(Count::get("VAT")); }, "5", "3"},
        {"option", [] { return std::string(Use::get("STOCK") ? "on" : "off"); }, "on", "off"},
        {"size", [] { return std::to_string(FieldSize::getLength("ART_NAME")); }, "60", "40"},
        {"paymentMode", [] { return must(PaymentModeLDAO::getName("CASH")); }, "Cash money", "CASH"},
        {"journals", [] { return std::to_string(ids().size()); }, "1", "0"},
        {"agents", [] { must(SessionCaches::listAgentPos()); return SessionCaches::getAgentName("ANN"); }, "Ann", "ANN"},
    };
    // This round also fills the caches, without which the "kept" round below would have nothing to
    // keep.
    for (const Probe& p : probes) EXPECT_EQ(p.read(), p.stored) << p.name;

    // Behind the caches' back, straight through the stores of the engine in use.
    LookupCodeLDAO::deleteAllSync();
    // Deleting the lookup codes has already removed the setting, count, option, size and payment
    // mode together. Journals and agents are stored apart and need their own deletes.
    JournalLDAO::deleteAllSync();
    if (onObjectDb()) AgentPosIDAO().deleteAllSync();
    else AgentPosSDAO().deleteAllSync();
    // The rows are gone but the old answers must stand. A delete that cleared a cache by itself
    // would fail here.
    for (const Probe& p : probes) EXPECT_EQ(p.read(), p.stored) << p.name << " kept";

    CacheService::clear();
    for (const Probe& p : probes) EXPECT_EQ(p.read(), p.fresh) << p.name << " read again";
}

}  // namespace
}  // namespace neska
