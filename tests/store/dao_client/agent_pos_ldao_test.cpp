/*
 * Runs AgentPosLDAO through saving, key lookup, listing, deleting and undeleting, first in a
 * local-only folder, then in a cloud folder whose server answers are scripted by the test. Agents
 * are built in memory, stored by save, which checks them, or by justSaveSync, which also takes one
 * without a code, and then read back. Writes return an error text, empty on success, while reads
 * return a Result that must() unwraps. The record passed to a write is updated in place, so later
 * steps rely on its new id and flags. delete_ is a switch: called on a deleted agent it undeletes,
 * with the key checks that this brings.
 */
#include "store/dao_client/agent_pos_ldao.h"

#include <tuple>

#include "logic/services/sync_service_export.h"
#include "store/dao_client/bridge/bridge_ldao.h"
#include "store/dao_client/reference_ldao.h"
#include "support/cloud_folder_test.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

// Has to be text that nothing else writes: the tests search whole logs and answers for it, and a
// chance match would fail them.
constexpr const char* kAgentSecret = "pin-7319-secret";

// The record is not stored yet. create() has already given it an agentPosId of its own, so two
// agents made with the same code clash by code alone unless a test copies the id too.
AgentPos newAgentPos(const std::string& code, const std::string& name, int64_t displayOrder = 0) {
    AgentPos a = must(AgentPosLDAO::create());
    a.agentCode = code;
    a.name = name;
    a.displayOrder = displayOrder;
    return a;
}

// Keeps the order of the list, so comparing the result checks the sorting as well as the
// selection.
std::vector<std::string> agentCodes(const std::vector<AgentPos>& agents) {
    std::vector<std::string> out;
    for (const AgentPos& a : agents) out.push_back(a.agentCode);
    return out;
}

using AgentPosLDAOTest = test::FolderTest;

TEST_F(AgentPosLDAOTest, CanSaveNeedsIdCodeAndNameAndTheSecretStaysOutOfEveryText) {
    AgentPos agent = must(AgentPosLDAO::create());
    EXPECT_FALSE(agent.sysUId.empty());
    EXPECT_FALSE(agent.agentPosId.empty());
    agent.password = kAgentSecret;

    struct Case {
        std::string agentPosId, agentCode, name, expected;
    };
    // The checks run in the order id, code, name and stop at the first failure: with code and name
    // both empty, the code is the one reported.
    const std::vector<Case> cases = {
        {"", "ANN", "Ann", "AgentPosLDAO.save(agentPosId =  agentCode = ANN ): agentPosId is empty"},
        {"A1", "", "Ann", "Agent Code is required"},
        {"A1", "", "", "Agent Code is required"},
        {"A1", "ANN", "", "Name is required"},
        {"A1", "ANN", "Ann", ""},
    };
    // The cases are written into one and the same agent, so their order matters: the valid one
    // comes last and leaves A1/ANN/Ann for the save after the loop.
    for (const Case& c : cases) {
        agent.agentPosId = c.agentPosId;
        agent.agentCode = c.agentCode;
        agent.name = c.name;
        EXPECT_EQ(AgentPosLDAO::canSave(agent), c.expected) << c.agentPosId << "/" << c.agentCode << "/" << c.name;
        // save must refuse with the very text of canSave. The valid case is not saved here, which
        // is why the count after the loop is still 0.
        if (!c.expected.empty()) {
            EXPECT_EQ(AgentPosLDAO::save(agent), c.expected);
        }
    }
    EXPECT_EQ(must(AgentPosLDAO::countAll()), 0);

    ASSERT_EQ(AgentPosLDAO::save(agent), "");
    EXPECT_FALSE(agent.isToSynchronize);  // a local-only folder exports nothing
    const auto stored = must(AgentPosLDAO::getSync(agent.id));
    ASSERT_TRUE(stored);
    // The store does keep the password; without this the searches below would pass for a secret
    // that was simply lost.
    EXPECT_EQ(stored->password, kAgentSecret);

    // The import's mismatch line writes both records as text.
    agent.externalIntId = 9;
    ASSERT_EQ(AgentPosLDAO::justSaveSync(agent), "");
    // The copy shares the server id 9 and the agentPosId A1 with the stored agent but has another
    // sysUId. The match by 9 is therefore refused and logged, and A1 finds the agent.
    AgentPos imported = agent;
    imported.id = 0;
    imported.sysUId = "other-uuid";
    const auto matched = must(AgentPosLDAO::getLocalObject(imported));
    ASSERT_TRUE(matched);  // by agentPosId, once the server id is refused
    EXPECT_EQ(matched->id, agent.id);
    EXPECT_NE(logText().find("AgentPosLDAO.getLocalObject: externalIntId 9 already exists with a different sysUId"),
              std::string::npos);

    agent.externalIntId = 0;  // no server to ask
    ASSERT_EQ(AgentPosLDAO::delete_(agent), "");
    // With the id empty, canSave takes the branch that writes fields of the record into its
    // message, so that text is searched for the password too.
    agent.agentPosId.clear();
    // A plug-in's filter list does not serve agents: its answer holds no password either.
    const std::string pluginAnswer = BridgeLDAO::getListFilterJson("", "AgentPos", {});
    EXPECT_NE(pluginAnswer.find("\"error\":true"), std::string::npos) << pluginAnswer;
    // The log searched here already holds the mismatch line provoked above, so the text made from
    // both records is covered.
    for (const std::string& text : {agent.toString(), agent.toString(true), agent.rowString(),
                                    ReferenceLDAO::_toString(agent), AgentPosLDAO::canSave(agent), pluginAnswer,
                                    logText()})
        EXPECT_EQ(text.find(kAgentSecret), std::string::npos) << text;
}

TEST_F(AgentPosLDAOTest, SameKeyIsTheIdThenTheCodeOfAnotherLiveAgent) {
    AgentPos ann = newAgentPos("ANN", "Ann");
    ASSERT_EQ(AgentPosLDAO::save(ann), "");
    AgentPos gone = newAgentPos("BOB", "Bob");
    ASSERT_EQ(AgentPosLDAO::save(gone), "");
    ASSERT_EQ(AgentPosLDAO::delete_(gone), "");

    // The record itself and deleted agents do not count.
    EXPECT_FALSE(must(AgentPosLDAO::getSameKeyObject(ann)));
    AgentPos bob = newAgentPos("BOB", "Bobby");
    EXPECT_FALSE(must(AgentPosLDAO::getSameKeyObject(bob)));

    // Its agentPosId is new, so the code is all that can lead to Ann.
    AgentPos sameCode = newAgentPos("ANN", "Anna");
    auto byCode = must(AgentPosLDAO::getSameKeyObject(sameCode));
    ASSERT_TRUE(byCode);
    EXPECT_EQ(byCode->id, ann.id);

    // The id is asked first: an agent with this one's id wins over another with its code.
    AgentPos other = newAgentPos("ZED", "Zed");
    ASSERT_EQ(AgentPosLDAO::save(other), "");
    // Two stored agents fit this record: Ann by its id and Zed by its code. Getting Ann back
    // proves the order of the two lookups.
    AgentPos both = newAgentPos("ZED", "Both");
    both.agentPosId = ann.agentPosId;
    auto byId = must(AgentPosLDAO::getSameKeyObject(both));
    ASSERT_TRUE(byId);
    EXPECT_EQ(byId->id, ann.id);

    // A quote in a key is a value, not SQL.
    AgentPos quoted = newAgentPos("O'R", "Quote");
    // Read as SQL, this would end the literal and add a condition true for any row, so a stored
    // agent would come back instead of none.
    quoted.agentPosId = "X' OR '1'='1";
    EXPECT_FALSE(must(AgentPosLDAO::getSameKeyObject(quoted)));
}

TEST_F(AgentPosLDAOTest, CodesCompareExactlyAndAnEmptyKeyMatchesNothing) {
    AgentPos upper = newAgentPos("AB", "Upper");
    ASSERT_EQ(AgentPosLDAO::save(upper), "");
    // Agents without code, as an import may bring them: both are stored.
    AgentPos first = newAgentPos("", "First");
    // The second argument false lets the agent in without the code that a plain save requires.
    ASSERT_EQ(AgentPosLDAO::save(first, false), "");
    AgentPos second = newAgentPos("", "Second");
    EXPECT_FALSE(must(AgentPosLDAO::getSameKeyObject(second)));
    ASSERT_EQ(AgentPosLDAO::save(second, false), "");
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(must(AgentPosLDAO::countAll()), 3);

    struct Case {
        std::string agentPosId, agentCode;
        int64_t found;  // the local id of the agent found, 0 for none
    };
    const std::vector<Case> cases = {
        {"X1", "ab", 0},  // "AB" never matches "ab"
        {"X2", "Ab", 0},
        {"X3", "AB", upper.id},
        {"X4", "", 0},                   // an empty code is no code
        {"", "", 0},                     // nor an empty id
        {first.agentPosId, "", first.id},  // the id still finds its agent
    };
    // The probes are never saved, so no case can influence the next one.
    for (const Case& c : cases) {
        AgentPos probe = newAgentPos(c.agentCode, "Probe");
        probe.agentPosId = c.agentPosId;
        const auto other = must(AgentPosLDAO::getSameKeyObject(probe));
        EXPECT_EQ(other ? other->id : 0, c.found) << c.agentPosId << "/" << c.agentCode;
    }
    // The stored agent without code does not find the other one either.
    EXPECT_FALSE(must(AgentPosLDAO::getSameKeyObject(first)));
}

// Each read must give the store's error rather than an empty result. From getSameKeyObject, for
// instance, an empty result would mean that the key is free.
TEST_F(AgentPosLDAOTest, AReadOfAClosedStoreIsAnErrorNeverNoAgent) {
    AgentPos agent = newAgentPos("ANN", "Ann");
    ASSERT_EQ(AgentPosLDAO::save(agent), "");
    closeStore();
    const std::string closed = closedStoreText();
    EXPECT_EQ(AgentPosLDAO::getSync(agent.id).error(), closed);
    EXPECT_EQ(AgentPosLDAO::getByExternalId(1).error(), closed);
    EXPECT_EQ(AgentPosLDAO::getSameKeyObject(agent).error(), closed);
    EXPECT_EQ(AgentPosLDAO::getList().error(), closed);
    EXPECT_EQ(AgentPosLDAO::countAll().error(), closed);
    EXPECT_EQ(AgentPosLDAO::getMap().error(), closed);
    EXPECT_EQ(AgentPosLDAO::getListed().error(), closed);
    reopenStore();
    EXPECT_TRUE(must(AgentPosLDAO::getSync(agent.id)));
}

// The two keys are tested one at a time: the agent that holds the code is deleted before another
// one takes the id, so each refusal has a single cause and names it.
TEST_F(AgentPosLDAOTest, UndeleteIsRefusedWhileAnotherAgentHoldsTheIdOrTheCode) {
    AgentPos first = newAgentPos("ANN", "Ann");
    ASSERT_EQ(AgentPosLDAO::save(first), "");
    ASSERT_EQ(AgentPosLDAO::delete_(first), "");
    EXPECT_TRUE(first.deleted);
    EXPECT_FALSE(first.isToSynchronize);

    // Saving this is allowed because the first ANN is deleted; the clash appears only when that
    // one is to come back.
    AgentPos byCode = newAgentPos("ANN", "Anna");
    ASSERT_EQ(AgentPosLDAO::save(byCode), "");
    EXPECT_EQ(AgentPosLDAO::undelete(first), "Another agentPos with the same key 'ANN' already exists");
    // A refusal must leave both the caller's record and the stored row deleted.
    EXPECT_TRUE(first.deleted);
    EXPECT_TRUE(must(AgentPosLDAO::getSync(first.id))->deleted);
    ASSERT_EQ(AgentPosLDAO::delete_(byCode), "");

    // The code differs from ANN, so the message has to name the internal id instead.
    AgentPos byId = newAgentPos("NEW", "New");
    byId.agentPosId = first.agentPosId;
    ASSERT_EQ(AgentPosLDAO::save(byId), "");
    EXPECT_EQ(AgentPosLDAO::delete_(first),
              "Another agentPos with the same key 'internal id = " + first.agentPosId + "' already exists");
    ASSERT_EQ(AgentPosLDAO::delete_(byId), "");

    // Once both keys are free, deleting the deleted agent brings it back.
    EXPECT_EQ(AgentPosLDAO::delete_(first), "");
    EXPECT_FALSE(first.deleted);
    EXPECT_FALSE(must(AgentPosLDAO::getSync(first.id))->deleted);

    // An agent that can no longer be saved stays deleted.
    AgentPos nameless = newAgentPos("NAM", "Nameless");
    ASSERT_EQ(AgentPosLDAO::save(nameless), "");
    ASSERT_EQ(AgentPosLDAO::delete_(nameless), "");
    // The name is cleared in memory only and the stored row still has it: undelete judges the
    // record it is given.
    nameless.name.clear();
    EXPECT_EQ(AgentPosLDAO::undelete(nameless), "Name is required");
    EXPECT_TRUE(nameless.deleted);
}

// Stores eight live agents, two of them without a code, and one deleted agent. The expected pages
// and counts below depend on exactly these rows.
class AgentPosListTest : public test::FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        // By display order: the 2nd and 4th have no code.
        for (const auto& [code, name, order] : std::vector<std::tuple<const char*, const char*, int>>{
                 {"CAT", "Cathy", 1}, {"", "Nobody", 2}, {"AL", "Alan", 3}, {"", "Nemo", 3}, {"BO", "Bo 50%", 4},
                 {"AB", "Abe", 4}, {"DAN", "Dan_x", 5}, {"EVE", "Eve", 6}}) {
            // BO is stored before AB with the same display order 4, so a list with AB first proves
            // the sorting by code, not by insertion.
            AgentPos a = newAgentPos(code, name, order);
            ASSERT_EQ(AgentPosLDAO::justSaveSync(a), "");
        }
        // With display order 0 it would head the list if deleted agents were not left out.
        AgentPos gone = newAgentPos("OLD", "Old", 0);
        ASSERT_EQ(AgentPosLDAO::save(gone), "");
        ASSERT_EQ(AgentPosLDAO::delete_(gone), "");
    }
};

TEST_F(AgentPosListTest, PagesHoldOnlyAgentsWithACodeByOrderThenCode) {
    using Codes = std::vector<std::string>;
    struct Case {
        AgentPosListOptions options;
        Codes expected;
    };
    // Count and offset apply after the agents without a code are dropped: CAT, AL, AB, BO, DAN,
    // EVE remain, so offset 2 with count 2 gives AB and BO. The filter "nemo" fits a name, but
    // that agent has no code and stays out. As wildcards, "%" and "_" would match all six; taken
    // literally, they find just "Bo 50%" and "Dan_x".
    const std::vector<Case> cases = {
        {{}, {"CAT", "AL", "AB", "BO", "DAN", "EVE"}},
        // Two of the first five by display order have no code: the page is still full.
        {{.count = 5}, {"CAT", "AL", "AB", "BO", "DAN"}},
        {{.count = 2, .offset = 2}, {"AB", "BO"}},
        {{.count = 5, .offset = 5}, {"EVE"}},
        {{.isDeleted = true}, {"OLD"}},
        {{.filter = "a"}, {"CAT", "AL", "AB", "DAN"}},  // code or name, either case
        {{.filter = "nemo"}, {}},
        // What the user types is looked for as it is.
        {{.filter = "%"}, {"BO"}},
        {{.filter = "_"}, {"DAN"}},
    };
    for (const Case& c : cases) {
        const std::vector<AgentPos> agents = must(AgentPosLDAO::getList(c.options));
        EXPECT_EQ(agentCodes(agents), c.expected)
            << c.options.count << "/" << c.options.filter << "/" << c.options.offset;
        // What the till's list reads of the same agents, in the same order.
        std::vector<AgentPosLDAO::Listed> listed;
        for (const AgentPos& a : agents) listed.push_back({a.id, a.agentCode, a.name});
        EXPECT_EQ(must(AgentPosLDAO::getListed(c.options)), listed)
            << c.options.count << "/" << c.options.filter << "/" << c.options.offset;
    }

    // The table browse sees every row, by agentPosId.
    const auto all = must(AgentPosLDAO::getListFilter(0, {}));
    // Nine is the eight live agents, with the two that lack a code, plus the deleted one; the
    // count for deleted = false below is therefore 8.
    ASSERT_EQ(all.size(), 9u);
    for (size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].agentPosId, all[i].agentPosId);
    EXPECT_EQ(must(AgentPosLDAO::getCountFilter({{"deleted", false}})), 8);
}

TEST_F(AgentPosListTest, TheMapKeepsListOrderAndALaterCodeTakesTheName) {
    // Display order 9 puts this second AL at the end of the list. The map keeps the place of the
    // first AL, after CAT, and takes the name of the last.
    AgentPos again = newAgentPos("AL", "Alice", 9);
    ASSERT_EQ(AgentPosLDAO::justSaveSync(again), "");
    using Map = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(must(AgentPosLDAO::getMap()), (Map{{"CAT", "Cathy"},
                                                 {"AL", "Alice"},
                                                 {"AB", "Abe"},
                                                 {"BO", "Bo 50%"},
                                                 {"DAN", "Dan_x"},
                                                 {"EVE", "Eve"}}));
}

using AgentPosCloudTest = test::CloudFolderTest;

TEST_F(AgentPosCloudTest, DeleteAsksTheServerFirstAndUndeleteChecksItsKeys) {
    AgentPos agent = newAgentPos("O'K", "Okke");
    agent.agentPosId = "AP1";
    agent.password = kAgentSecret;
    ASSERT_EQ(AgentPosLDAO::save(agent), "");
    // Unlike in the local-only folder, a save here starts an export and leaves the agent marked
    // for synchronizing.
    EXPECT_EQ(SyncServiceExport::lastStartApiName(), "agentpos");
    EXPECT_TRUE(agent.isToSynchronize);

    // The server id makes the deletion go to the server, and it becomes the last part of the
    // request's path, /agentpos/70.
    agent.externalIntId = 70;
    ASSERT_EQ(AgentPosLDAO::justSaveSync(agent), "");
    // The server refuses first: the deletion has to stop there, with the stored agent still live.
    server.del("/agentpos/.*", [](const httplib::Request&, httplib::Response& res) {
        res.status = 405;
        res.set_content("", "text/plain");
    });
    EXPECT_EQ(AgentPosLDAO::delete_(agent), "Access to the cloud server denied");
    EXPECT_FALSE(must(AgentPosLDAO::getSync(agent.id))->deleted);

    server.del("/agentpos/.*", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
    ASSERT_EQ(AgentPosLDAO::delete_(agent), "");
    EXPECT_EQ(server.requests().back().path, "/agentpos/70");
    EXPECT_TRUE(must(AgentPosLDAO::getSync(agent.id))->deleted);

    // The server has an agent of the same id and code: the server sends no name.
    server.get("/agentpos", [](const httplib::Request&, httplib::Response& res) {
        // Row 71 has another sqlid and uuid but the same id and code, so the message lists those
        // two keys and no others.
        res.set_content(R"([{"sqlid":71,"uuid":"u-71","agentposid":"AP1","agent":"O'K"}])", "application/json");
    });
    EXPECT_EQ(AgentPosLDAO::delete_(agent), "Another agentPos with the same key already exists on the server.\n"
                                            " has the same key:\n- agentPosId/agentposid = AP1\n- agentCode/agent = O'K");
    EXPECT_TRUE(must(AgentPosLDAO::getSync(agent.id))->deleted);
    // One request asks for all four keys, joined by OR, so a clash on any of them is found. The
    // quote in O'K is doubled to stay inside its literal.
    EXPECT_EQ(server.requests().back().params.find("where")->second,
              "[sqlid] = 70 OR [uuid] = '" + agent.sysUId + "' OR [agentposid] = 'AP1' OR [agent] = 'O''K' ");

    // Now the server id alone agrees, and it is the one key the message may name.
    server.get("/agentpos", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"([{"sqlid":70,"uuid":"u-70","agentposid":"AP9","agent":"ZZ"}])", "application/json");
    });
    EXPECT_EQ(AgentPosLDAO::canRecreateOnCloud(agent), "Another agentPos with the same key already exists on the server.\n"
                                                       " has the same key:\n- externalIntId/sqlid = 70");

    // An empty list means that no key is taken, so the same call now brings the agent back.
    server.get("/agentpos", [](const httplib::Request&, httplib::Response& res) { res.set_content("[]", "application/json"); });
    EXPECT_EQ(AgentPosLDAO::delete_(agent), "");
    EXPECT_FALSE(must(AgentPosLDAO::getSync(agent.id))->deleted);

    server.stop();
    // A server that cannot be reached must count as a refusal: an empty text would say that the
    // keys are free. The internal "[rethrow]" mark may not show in what the caller gets.
    const std::string unreachable = AgentPosLDAO::canRecreateOnCloud(agent);
    EXPECT_FALSE(unreachable.empty());
    EXPECT_EQ(unreachable.find("[rethrow]"), std::string::npos) << unreachable;

    // The server is still stopped, yet the answer is about the folder's kind and not about the
    // connection.
    setFolderKind("peppol");
    EXPECT_EQ(AgentPosLDAO::canRecreateOnCloud(agent), "Cannot undelete in DBF mode");

    // Only the server JSON carries the password.
    EXPECT_NE(agent.toJsonText().find(kAgentSecret), std::string::npos);
    EXPECT_EQ(logText().find(kAgentSecret), std::string::npos);
}

}  // namespace
}  // namespace neska
